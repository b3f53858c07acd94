// The Quorvex program.
#include "game/app/startup/application_main.h"

int main(int argc, char** argv) { return quorvex_program_main(argc, argv); }
