/*
 * Serves the machine's controls and rumble by forwarding each call to the game's controls and
 * touch functions and to the FORCE_FEEDBACK singleton. Two file-scope objects are what the install
 * puts into the machine's services.
 */
#include "game/app/input/input_machine_services.h"

#include "game/app/input/controls.h"
#include "game/app/input/force_feedback.h"

int32_t INPUT_MACHINE_CONTROLS::read_button_word() { return controls_read_button_word(); }
void INPUT_MACHINE_CONTROLS::update() { controls_update(); }
void INPUT_MACHINE_CONTROLS::reset() { controls_reset(); }
bool INPUT_MACHINE_CONTROLS::has_free_touch() { return touch_has_free_touch(); }
float INPUT_MACHINE_CONTROLS::free_touch_x() { return touch_free_touch_x(); }
float INPUT_MACHINE_CONTROLS::free_touch_y() { return touch_free_touch_y(); }

void INPUT_MACHINE_RUMBLE::update() { FORCE_FEEDBACK::instance()->update(); }
void INPUT_MACHINE_RUMBLE::pulse_left_motor() { FORCE_FEEDBACK::instance()->pulse_left_motor(); }
void INPUT_MACHINE_RUMBLE::pulse_right_motor() { FORCE_FEEDBACK::instance()->pulse_right_motor(); }

namespace {
INPUT_MACHINE_CONTROLS g_controls;
INPUT_MACHINE_RUMBLE g_rumble;
}  // namespace

// Starts from the installed services, so only the controls and rumble pointers change.
void input_install_machine_services() {
    MACHINE_SERVICES services = machine_services_installed();
    services.controls = &g_controls;
    services.rumble = &g_rumble;
    machine_services_install(services);
}

// A pointer is cleared only if it still points at this file's object, so a service installed by
// other code afterwards stays.
void input_uninstall_machine_services() {
    MACHINE_SERVICES services = machine_services_installed();
    if (services.controls == &g_controls) services.controls = nullptr;
    if (services.rumble == &g_rumble) services.rumble = nullptr;
    machine_services_install(services);
}
