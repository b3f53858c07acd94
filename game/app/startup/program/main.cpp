// The Quorvex program.
#include "game/app/sound/machine_sound_output.h"
#include "game/app/startup/application_main.h"
#include "game/presentation/scene/simulation_program.h"

// Installs sound and the simulation program before the main body runs, then shuts sound down and
// answers the body's status.
int main(int argc, char** argv) {
    program_sound_install();
    simulation_program_install();
    const int status = quorvex_program_main(argc, argv);
    program_sound_shutdown();
    return status;
}
