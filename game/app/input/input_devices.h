#pragma once
// The game's own input devices: the keyboard by key position (virtual-key codes, whatever the
// layout), up to four game controllers with rumble, and one joystick that is not a game
// controller. They answer, for any input code, its value (0 to 1) and whether it is down.
// Main thread only; nothing here runs in a slave.
#include "engine/platform/window/CCPlatformEvent.h"
#include "game/app/input/device_values.h"
#include "game/app/input/input_codes.h"

constexpr int INPUT_PAD_SLOTS = 4;

// The accessibility shortcut keys (sticky, toggle and filter keys) that a full-screen game
// switches off. The host has no such settings: the default back end only logs.
class INPUT_ACCESSIBILITY_BACKEND {
public:
    virtual ~INPUT_ACCESSIBILITY_BACKEND() = default;
    virtual void save();
    virtual void restore();
    virtual void switch_off();
};
// Installs the back end (not owned); null puts the default back.
void input_set_accessibility_backend(INPUT_ACCESSIBILITY_BACKEND* backend);

// Opens the devices and installs the window hook. Safe to call again after a shutdown.
void input_devices_init();
// Gives back the accessibility settings, stops the rumble and closes the devices.
void input_devices_shutdown();

// The game scene's start and end.
void input_enter_game_mode();
void input_leave_game_mode();

// 0 to 1 (a joystick direction pulled the other way reads 0); 0 for codes nothing reports.
float input_code_value(INPUT_CODE code);
bool input_code_is_down(INPUT_CODE code);

// Once per frame: reads the pads and the joystick. A device that went away reads 0 from now on.
void input_devices_poll();
// Motor strengths 0 to 1 (clamped) for the first connected pad; nothing without one.
void input_set_vibration(float left, float right);
void input_toggle_full_screen();

// Keyboard mode by window state: 0 windowed menus, 1 full-screen menus, 2 windowed game,
// 3 full-screen game (only mode 3 switches the accessibility keys off).
int input_keyboard_mode_for(bool full_screen, bool game_active);
// The current mode; -1 before the first registration.
int input_keyboard_mode();
// Re-registers the keyboard for the current window state and game state.
void input_update_raw_keyboard();

// The view's window hook. Never marks an event handled.
long input_window_message_hook(const q2d::CCPlatformEvent& event, bool* handled);

// Looks for connected game controllers again (also on every device change).
void input_find_connected_pads();
// The pad slot that drives the pad codes and the rumble; -1 when no pad is connected.
int input_first_connected_pad();
// The SDL instance id of a slot's pad; -1 for an empty slot.
int input_pad_instance_id(int slot);
// The SDL instance id of the joystick; -1 without one.
int input_joystick_instance_id();
