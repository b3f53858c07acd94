// The Quorvex program.
#include "game/app/sound/machine_sound_output.h"
#include "game/app/startup/application_main.h"

int main(int argc, char** argv) {
    program_sound_install();
    const int status = quorvex_program_main(argc, argv);
    program_sound_shutdown();
    return status;
}
