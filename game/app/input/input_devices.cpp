/*
 * Keeps every device's state in one file-scope record, g_devices. The window hook feeds key and
 * button changes into INPUT_LATCH entries as they arrive. Once per frame, input_devices_poll
 * advances every latch, reads the pads and the joystick from SDL, folds what it read into their
 * latches and fixes the buttons that frame sees. input_code_value and input_code_is_down read only
 * those per-frame results, and pad codes come from the first connected slot. init must come before
 * polling; shutdown closes everything and resets the record so init can run again.
 */
#include "game/app/input/input_devices.h"

#include <SDL2/SDL.h>

#include "game/app/input/input_latch.h"

#include <algorithm>

#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCEGLView.h"
#include "game/app/settings/game_config.h"

namespace {

// The rumble is sent every machine tick; a bounded duration stops it on its own should the ticks
// stop (a pause, a hang) while a motor runs.
constexpr Uint32 kRumbleDurationMs = 500;

// Pad buttons by their bit in the button word.
constexpr int kPadButtonBits = 16;

// A slot is connected only between a successful open in input_find_connected_pads and close_pad;
// an empty slot has no controller and instance -1.
struct PAD_SLOT {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
    bool connected = false;
    PAD_STATE state;             // as last read
    // Indexed by the bit of the button word; bits 10 and 11 have no controller button mapped to
    // them.
    INPUT_LATCH buttons[kPadButtonBits];
    // Rebuilt by pad_next_frame from the latches; input_code_value uses it in place of
    // state.buttons.
    uint16_t frame_buttons = 0;  // the buttons this frame reads
};

struct INPUT_DEVICES {
    bool initialised = false;
    bool sdl_started = false;
    // Keys, and the joystick's buttons, as the frames read them: a change between two frames
    // reaches a frame even when it is undone before that frame.
    INPUT_LATCH keys[INPUT_KEY_LAST + 1];
    bool keyboard_registered = false;
    bool game_active = false;
    // Tracked apart from initialised, so shutdown gives the settings back whenever save ran.
    bool accessibility_saved = false;
    bool legacy_messages = true;
    // Stays -1 until register_keyboard first runs.
    int keyboard_mode = -1;
    PAD_SLOT pads[INPUT_PAD_SLOTS];
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID joystick_instance = -1;
    JOYSTICK_STATE joystick_state;  // as last read
    INPUT_LATCH joystick_buttons[JOYSTICK_BUTTON_COUNT];
    JOYSTICK_STATE joystick_frame;  // what this frame reads
};

INPUT_DEVICES g_devices;

INPUT_ACCESSIBILITY_BACKEND g_default_accessibility;
// Never null: input_set_accessibility_backend puts the default back when given null.
INPUT_ACCESSIBILITY_BACKEND* g_accessibility = &g_default_accessibility;

// Null before a shared view exists, so callers must handle running without a window.
q2d::CCEGLView* current_view() {
    return q2d::CCEGLView::sharedOpenGLViewExists() ? q2d::CCEGLView::sharedOpenGLView() : nullptr;
}

// Replacing each latch also drops its pending changes, so every key reads up from the next frame
// on.
void clear_keys() {
    for (INPUT_LATCH& key : g_devices.keys) key = INPUT_LATCH{};
}

// Resetting the whole slot clears connected, the instance, the last state and every button latch
// together.
void close_pad(PAD_SLOT& pad) {
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
    pad = PAD_SLOT{};
}

// Clearing the frame and the latches too means a later joystick starts from all-released.
void close_joystick() {
    if (g_devices.joystick != nullptr) SDL_JoystickClose(g_devices.joystick);
    g_devices.joystick = nullptr;
    g_devices.joystick_instance = -1;
    g_devices.joystick_state = JOYSTICK_STATE{};
    g_devices.joystick_frame = JOYSTICK_STATE{};
    for (INPUT_LATCH& button : g_devices.joystick_buttons) button = INPUT_LATCH{};
}

// Lets input_find_connected_pads skip a controller already open in a slot, so one device never
// fills two slots.
bool pad_slot_holds(SDL_JoystickID instance) {
    for (const PAD_SLOT& pad : g_devices.pads) {
        if (pad.connected && pad.instance == instance) return true;
    }
    return false;
}

void read_pad(PAD_SLOT& pad) {
    SDL_GameController* c = pad.controller;
    static constexpr struct {
        SDL_GameControllerButton button;
        uint16_t bit;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_BUTTON_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_BUTTON_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_BUTTON_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_BUTTON_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, PAD_BUTTON_START},
        {SDL_CONTROLLER_BUTTON_BACK, PAD_BUTTON_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_BUTTON_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_BUTTON_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_BUTTON_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_BUTTON_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, PAD_BUTTON_A},
        {SDL_CONTROLLER_BUTTON_B, PAD_BUTTON_B},
        {SDL_CONTROLLER_BUTTON_X, PAD_BUTTON_X},
        {SDL_CONTROLLER_BUTTON_Y, PAD_BUTTON_Y},
    };
    // A new PAD_STATE each read, so no bit from the previous read carries over; the button table
    // only ORs in pressed buttons.
    PAD_STATE state;
    for (const auto& entry : kButtons) {
        if (SDL_GameControllerGetButton(c, entry.button) != 0) state.buttons |= entry.bit;
    }
    // Triggers and y axes go through the device-value helpers, while the x axes are stored as SDL
    // reports them.
    state.left_trigger = pad_trigger_from_controller(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state.right_trigger = pad_trigger_from_controller(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state.left_x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    state.left_y = pad_y_from_controller(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    state.right_x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    state.right_y = pad_y_from_controller(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    pad.state = state;
}

PAD_SLOT* pad_of_instance(SDL_JoystickID instance) {
    for (PAD_SLOT& pad : g_devices.pads) {
        if (pad.connected && pad.instance == instance) return &pad;
    }
    return nullptr;
}

// The button word's bit of a controller button; -1 for one the pad codes leave out.
int pad_button_bit(int button) {
    // Must agree with the PAD_BUTTON bits in read_pad's table: the hook latches by this bit, and
    // pad_next_frame compares the same bit of state.buttons. For example, the A button latches
    // into buttons[12].
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return 0;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 3;
    case SDL_CONTROLLER_BUTTON_START: return 4;
    case SDL_CONTROLLER_BUTTON_BACK: return 5;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 6;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 9;
    case SDL_CONTROLLER_BUTTON_A: return 12;
    case SDL_CONTROLLER_BUTTON_B: return 13;
    case SDL_CONTROLLER_BUTTON_X: return 14;
    case SDL_CONTROLLER_BUTTON_Y: return 15;
    default: return -1;
    }
}

// The state just read counts as a change too (the events may not have been pumped), then the
// frame takes its buttons from the latches.
void pad_next_frame(PAD_SLOT& pad) {
    // Rebuilt from zero, so a button whose latch reads up drops out this frame.
    pad.frame_buttons = 0;
    for (int bit = 0; bit < kPadButtonBits; ++bit) {
        INPUT_LATCH& latch = pad.buttons[bit];
        // A state the latch is already heading for changes nothing, so an event the hook latched
        // is not counted twice. Trace: the hook saw A go down, then up, within one frame (down
        // true, fresh, pending 1). The read says up, which matches the latest state, so nothing
        // changes. This frame reads A down, and the next frame reads it up.
        input_latch_set(latch, (pad.state.buttons & (1u << bit)) != 0);
        input_latch_next_frame(latch);
        if (latch.down) pad.frame_buttons = static_cast<uint16_t>(pad.frame_buttons | (1u << bit));
    }
}

void poll_pads() {
    for (PAD_SLOT& pad : g_devices.pads) {
        if (!pad.connected) continue;
        // A detached pad is closed here, which frees its slot for the next
        // input_find_connected_pads.
        if (SDL_GameControllerGetAttached(pad.controller) != SDL_TRUE) {
            // Gone: nothing it held stays pressed.
            close_pad(pad);
            continue;
        }
        read_pad(pad);
    }
}

// The first joystick that is not a game controller (a game controller is read only as a pad).
void find_joystick() {
    // Does nothing without SDL, and keeps a joystick that is already open.
    if (!g_devices.sdl_started || g_devices.joystick != nullptr) return;
    q2d::CCLog("%s", "Looking for joystick");
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        const char* name = SDL_JoystickNameForIndex(index);
        q2d::CCLog("Found device %s", name != nullptr ? name : "");
        if (SDL_IsGameController(index) == SDL_TRUE) {
            q2d::CCLog("%s", "Ignored as is Xinput device");
            continue;
        }
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (joystick == nullptr) {
            q2d::CCLog("CreateDevice failed %s", SDL_GetError());
            continue;
        }
        q2d::CCLog("%s", "Device created");
        // Only the first joystick that opens is kept; any later ones are not looked at.
        g_devices.joystick = joystick;
        g_devices.joystick_instance = SDL_JoystickInstanceID(joystick);
        return;
    }
    q2d::CCLog("%s", "Joystick not found");
}

// Axes 0 and 1 are read only when the device has them, else 0; buttons at or past the device's
// count read up.
void poll_joystick() {
    SDL_Joystick* joystick = g_devices.joystick;
    if (joystick == nullptr) return;
    if (SDL_JoystickGetAttached(joystick) != SDL_TRUE) {
        close_joystick();
        return;
    }
    JOYSTICK_STATE& state = g_devices.joystick_state;
    state.x = SDL_JoystickNumAxes(joystick) > 0 ? SDL_JoystickGetAxis(joystick, 0) : 0;
    state.y = SDL_JoystickNumAxes(joystick) > 1 ? SDL_JoystickGetAxis(joystick, 1) : 0;
    const int buttons = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < JOYSTICK_BUTTON_COUNT; ++i) {
        state.buttons[i] = i < buttons && SDL_JoystickGetButton(joystick, i) != 0;
    }
}

// Axes are copied as read, and the buttons are replaced by their latched states.
void joystick_next_frame() {
    if (g_devices.joystick == nullptr) return;
    JOYSTICK_STATE& frame = g_devices.joystick_frame;
    frame = g_devices.joystick_state;
    for (int i = 0; i < JOYSTICK_BUTTON_COUNT; ++i) {
        INPUT_LATCH& latch = g_devices.joystick_buttons[i];
        input_latch_set(latch, g_devices.joystick_state.buttons[i]);
        input_latch_next_frame(latch);
        frame.buttons[i] = latch.down;
    }
}

// The host delivers every key to the view and the hook in every mode; the mode only decides the
// accessibility keys and is kept for the window's state queries.
void register_keyboard(int mode) {
    g_devices.legacy_messages = mode < 2;
    g_devices.keyboard_mode = mode;
    g_devices.keyboard_registered = true;
}

}  // namespace

// The default back end only logs on save and switch_off, and restore does nothing.
void INPUT_ACCESSIBILITY_BACKEND::save() {
    q2d::CCLog("%s", "Accessibility shortcut keys: nothing to save on this host");
}
void INPUT_ACCESSIBILITY_BACKEND::restore() {}
void INPUT_ACCESSIBILITY_BACKEND::switch_off() {
    q2d::CCLog("%s", "Accessibility shortcut keys: nothing to switch off on this host");
}

void input_set_accessibility_backend(INPUT_ACCESSIBILITY_BACKEND* backend) {
    g_accessibility = backend != nullptr ? backend : &g_default_accessibility;
}

// Running again while initialised does nothing. A failed SDL start still marks the record
// initialised; the pad and joystick searches then return at once.
void input_devices_init() {
    if (g_devices.initialised) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        g_devices.sdl_started = true;
    } else {
        q2d::CCLog("Game controllers are not available: %s", SDL_GetError());
    }
    g_devices.initialised = true;
    input_find_connected_pads();
    find_joystick();
    // The hook is installed only when a view already exists.
    if (q2d::CCEGLView* view = current_view()) view->setWndProc(input_window_message_hook);
    // Saved before input_update_raw_keyboard can switch the keys off.
    g_accessibility->save();
    g_devices.accessibility_saved = true;
    input_update_raw_keyboard();
}

void input_devices_shutdown() {
    // Runs before the initialised check, so the settings come back even if init never finished.
    if (g_devices.accessibility_saved) {
        g_accessibility->restore();
        g_devices.accessibility_saved = false;
    }
    if (!g_devices.initialised) return;
    // Stopped while the pads are still open, since input_set_vibration needs a connected pad.
    input_set_vibration(0.0f, 0.0f);
    if (q2d::CCEGLView* view = current_view()) {
        // Removed only if the view still holds this hook, so a hook installed later stays.
        if (view->getWndProc() == input_window_message_hook) view->setWndProc(nullptr);
    }
    for (PAD_SLOT& pad : g_devices.pads) close_pad(pad);
    close_joystick();
    if (g_devices.sdl_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The default record drops every flag, including game_active, so the next init starts fresh.
    g_devices = INPUT_DEVICES{};
}

void input_enter_game_mode() {
    g_devices.game_active = true;
    input_update_raw_keyboard();
}

void input_leave_game_mode() {
    g_devices.game_active = false;
    input_update_raw_keyboard();
}

// For example, full screen in the game gives 3, and a windowed menu gives 0.
int input_keyboard_mode_for(bool full_screen, bool game_active) {
    if (full_screen) return game_active ? 3 : 1;
    return game_active ? 2 : 0;
}

int input_keyboard_mode() { return g_devices.keyboard_mode; }

void input_update_raw_keyboard() {
    q2d::CCEGLView* view = current_view();
    const bool full_screen = view != nullptr && view->isFullScreen();
    const int mode = input_keyboard_mode_for(full_screen, g_devices.game_active);
    register_keyboard(mode);
    // Every mode other than 3 calls restore, even when the settings are already restored.
    if (mode == 3) {
        g_accessibility->switch_off();
    } else {
        g_accessibility->restore();
    }
}

// Pad codes read the first connected slot with its frame buttons in place of the raw buttons, so a
// tap shorter than a frame still shows. The result is clamped to 0 to 1, and an unbound or
// unassigned code reads 0.
float input_code_value(INPUT_CODE code) {
    float value = 0.0f;
    if (input_code_is_pad(code)) {
        const int slot = input_first_connected_pad();
        if (slot >= 0) {
            PAD_STATE state = g_devices.pads[slot].state;
            state.buttons = g_devices.pads[slot].frame_buttons;
            value = pad_code_value(state, code);
        }
    } else if (input_code_is_joystick(code)) {
        if (g_devices.joystick != nullptr) value = joystick_code_value(g_devices.joystick_frame, code);
    } else if (input_code_is_key(code)) {
        value = g_devices.keys[code].down ? 1.0f : 0.0f;
    }
    return std::clamp(value, 0.0f, 1.0f);
}

bool input_code_is_down(INPUT_CODE code) {
    // Pads and joysticks count as down above half, so an analogue input is down past the halfway
    // point.
    if (input_code_is_pad(code) || input_code_is_joystick(code)) return input_code_value(code) > 0.5f;
    if (input_code_is_key(code)) return g_devices.keys[code].down;
    return false;
}

void input_devices_poll() {
    // Keys advance first and even without SDL, so the keyboard works without controllers; each
    // call lets a latch show at most one pending change.
    for (INPUT_LATCH& key : g_devices.keys) input_latch_next_frame(key);
    if (!g_devices.sdl_started) return;
    poll_pads();
    for (PAD_SLOT& pad : g_devices.pads) {
        if (pad.connected) pad_next_frame(pad);
    }
    // Read first, then folded into the latches, so this frame sees the read just made.
    poll_joystick();
    joystick_next_frame();
}

// Only the first connected pad rumbles.
void input_set_vibration(float left, float right) {
    const int slot = input_first_connected_pad();
    if (slot < 0) return;
    // NaN clamps to 0 too.
    auto scale = [](float strength) {
        const float clamped = strength >= 0.0f ? std::min(strength, 1.0f) : 0.0f;
        // For example, 0.5 gives 32767, 2 gives 65535 and -1 gives 0.
        return static_cast<Uint16>(clamped * 65535.0f);
    };
    // A pad without motors refuses; that is no error.
    SDL_GameControllerRumble(g_devices.pads[slot].controller, scale(left), scale(right), kRumbleDurationMs);
}

void input_toggle_full_screen() {
    q2d::CCEGLView* view = current_view();
    if (view == nullptr) return;
    view->toggleFullScreenMode();
    // The config stores the state the view ends in, not the one asked for.
    GAME_CONFIG::set_graphics_full_screen_mode_enabled(view->isFullScreen());
    input_update_raw_keyboard();
}

long input_window_message_hook(const q2d::CCPlatformEvent& event, bool* handled) {
    (void)handled;  // never set: the view goes on with every event
    using q2d::ccPlatformEventType;
    switch (event.type) {
    case ccPlatformEventType::KeyDown:
    case ccPlatformEventType::KeyUp: {
        const int code = event.virtualKey;
        if (code <= 0 || code >= 255) break;  // no key, or the fake key of an escape sequence
        const bool down = event.type == ccPlatformEventType::KeyDown;
        input_latch_set(g_devices.keys[code], down);
        // F11 is still latched like any key; only its first press, not a repeat, toggles the
        // screen.
        if (down && !event.repeat && code == INPUT_KEY_F11) input_toggle_full_screen();
        break;
    }
    case ccPlatformEventType::ControllerButtonDown:
    case ccPlatformEventType::ControllerButtonUp: {
        // A button from a device in no slot, or one with no bit, is dropped.
        PAD_SLOT* pad = pad_of_instance(event.device);
        const int bit = pad_button_bit(event.button);
        if (pad != nullptr && bit >= 0)
            input_latch_set(pad->buttons[bit], event.type == ccPlatformEventType::ControllerButtonDown);
        break;
    }
    case ccPlatformEventType::JoystickButtonDown:
    case ccPlatformEventType::JoystickButtonUp:
        // The bounds check keeps the index inside joystick_buttons.
        if (g_devices.joystick != nullptr && event.device == g_devices.joystick_instance && event.button >= 0 &&
            event.button < JOYSTICK_BUTTON_COUNT) {
            input_latch_set(g_devices.joystick_buttons[event.button],
                            event.type == ccPlatformEventType::JoystickButtonDown);
        }
        break;
    case ccPlatformEventType::Deactivated:
        // Releases are not seen while another window has the focus.
        clear_keys();
        break;
    case ccPlatformEventType::DeviceAdded:
    case ccPlatformEventType::DeviceRemoved:
        q2d::CCLog("%s", event.type == ccPlatformEventType::DeviceAdded ? "Device arrival" : "Device removed");
        // Before init a device change is only logged. Each poll runs before its find, so a removed
        // device is closed before its slot or place is filled again.
        if (g_devices.initialised) {
            poll_pads();
            input_find_connected_pads();
            poll_joystick();
            find_joystick();
        }
        break;
    default:
        break;
    }
    return 0;
}

// First closes slots whose controller went away, then gives each new game controller the lowest
// free slot. A controller that fails to open is skipped, and the search stops once all slots are
// full.
void input_find_connected_pads() {
    if (!g_devices.sdl_started) return;
    q2d::CCLog("%s", "Finding connected xinput devices");
    for (PAD_SLOT& pad : g_devices.pads) {
        if (pad.connected && SDL_GameControllerGetAttached(pad.controller) != SDL_TRUE) close_pad(pad);
    }
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (SDL_IsGameController(index) != SDL_TRUE) continue;
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
        if (instance < 0 || pad_slot_holds(instance)) continue;
        int slot = 0;
        while (slot < INPUT_PAD_SLOTS && g_devices.pads[slot].connected) ++slot;
        if (slot == INPUT_PAD_SLOTS) break;
        SDL_GameController* controller = SDL_GameControllerOpen(index);
        if (controller == nullptr) {
            q2d::CCLog("Game controller %d could not be opened: %s", index, SDL_GetError());
            continue;
        }
        PAD_SLOT& pad = g_devices.pads[slot];
        pad.controller = controller;
        pad.instance = instance;
        pad.connected = true;
        // Read at once, so the pad has a state before the next poll.
        read_pad(pad);
        q2d::CCLog("Found device %d", slot);
    }
}

// The lowest connected slot; if slot 0 disconnects, the pad in slot 1 drives the pad codes and the
// rumble.
int input_first_connected_pad() {
    for (int slot = 0; slot < INPUT_PAD_SLOTS; ++slot) {
        if (g_devices.pads[slot].connected) return slot;
    }
    return -1;
}

// An out-of-range slot also gives -1.
int input_pad_instance_id(int slot) {
    if (slot < 0 || slot >= INPUT_PAD_SLOTS || !g_devices.pads[slot].connected) return -1;
    return g_devices.pads[slot].instance;
}

int input_joystick_instance_id() { return g_devices.joystick != nullptr ? g_devices.joystick_instance : -1; }
