#pragma once
// The one event type of the platform layer: what the window receives from the host (input,
// window changes, devices), already translated from the host's own form. The engine's view
// handles it, and the game's window hook sees it too.
#include <cstdint>

namespace q2d {

enum class ccPlatformEventType : int {
    None = 0,
    // Ends the main loop at once with `exitCode` (posted when the window is destroyed).
    Quit,
    // The player asked to close the window (or the process was asked to stop).
    Close,
    KeyDown,
    KeyUp,
    // Typed text, UTF-8, in `text`.
    Text,
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    FingerDown,
    FingerMove,
    FingerUp,
    // The window gained or lost the input focus.
    Activated,
    Deactivated,
    Minimized,
    Restored,
    // The drawing surface's size changed (`width`, `height` in pixels).
    Resized,
    // Part of the window must be drawn again.
    Exposed,
    // A game controller or joystick was attached or removed (`device` is the host's index or id).
    DeviceAdded,
    DeviceRemoved,
    // A game controller's button (`device` is the controller's instance id, `button` the host's
    // controller button), or a joystick's button (`device` its instance id, `button` its number).
    ControllerButtonDown,
    ControllerButtonUp,
    JoystickButtonDown,
    JoystickButtonUp,
    // Anything else the host reports; only the window hook looks at it.
    Other,
};

// Modifier keys held when the event happened.
enum : unsigned {
    kPlatformModShift = 1u << 0,
    kPlatformModCtrl = 1u << 1,
    kPlatformModAlt = 1u << 2,
};

// Mouse buttons, as indices and as bits of `buttons`.
enum : int { kPlatformMouseLeft = 0, kPlatformMouseRight = 1, kPlatformMouseMiddle = 2 };

struct CCPlatformEvent {
    ccPlatformEventType type = ccPlatformEventType::None;
    // Quit.
    int exitCode = 0;
    // KeyDown, KeyUp: the virtual key (0 when the key has none), the host's key code and whether
    // the key is held down and repeating.
    int virtualKey = 0;
    int scancode = 0;
    bool repeat = false;
    // Modifier keys (kPlatformMod...), for key and mouse events.
    unsigned modifiers = 0;
    // Text: zero-terminated UTF-8.
    char text[32] = {};
    // Mouse events: position in window pixels, the button of a button event and the buttons held
    // after the event (bit per button index). Controller and joystick button events: the button.
    int x = 0;
    int y = 0;
    int button = 0;
    unsigned buttons = 0;
    // A mouse event that the host made up from a touch (the finger events carry the touch).
    bool fromTouch = false;
    // MouseWheel: notches, positive away from the player.
    float wheel = 0.0f;
    // Finger events: the host's finger id and the position in window pixels.
    int64_t fingerId = 0;
    float fingerX = 0.0f;
    float fingerY = 0.0f;
    // Resized.
    int width = 0;
    int height = 0;
    // DeviceAdded, DeviceRemoved; the controller and joystick button events.
    int device = 0;
    bool isGameController = false;
    // The host's own event (an SDL_Event), null from the headless back end.
    const void* native = nullptr;
};

// The game's window hook: sees every event that the view handles after the view, and every other
// event before anything else. Setting *handled makes its result the event's result.
using CCWindowHook = long (*)(const CCPlatformEvent& event, bool* handled);

}  // namespace q2d
