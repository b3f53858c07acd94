/*
 * Turns SDL2 events into CCPlatformEvent for the one window named by a CCSDLEventContext.
 * ccTranslateSDLEvent resets the output, points it at the SDL event, drops window-bound events of
 * another window through belongsToWindow, then fills only the fields each event kind uses. Window
 * sub-events go through translateWindowEvent, mouse buttons through buttonIndex and buttonMask,
 * and key modifiers through ccPlatformModifiersFromSDL, which is also exported.
 */
#include "engine/platform/window/CCPlatformEventsSDL.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>

#include <cstring>

#include "engine/platform/window/CCKeyMapping.h"

namespace q2d {

namespace {

// With a context id of 0 every event passes; otherwise only events with the matching id or with no
// window id pass.
bool belongsToWindow(uint32_t eventWindow, const CCSDLEventContext& context) {
    // Events without a window (keys while no window has the focus) still count.
    return context.windowId == 0 || eventWindow == 0 || eventWindow == context.windowId;
}

// Reorders SDL's numbering (left 1, middle 2, right 3) into the engine's (left 0, right 1, middle
// 2). Any other button keeps SDL's number less one, so X1 (4) becomes 3 and X2 (5) becomes 4.
int buttonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return kPlatformMouseLeft;
        case SDL_BUTTON_RIGHT:
            return kPlatformMouseRight;
        case SDL_BUTTON_MIDDLE:
            return kPlatformMouseMiddle;
        default:
            return sdlButton - 1;
    }
}

// Only the three named buttons become bits, so a held X1 or X2 leaves no trace. Example: left and
// right held give 1 | 2 = 3.
unsigned buttonMask(uint32_t sdlState) {
    unsigned mask = 0;
    if ((sdlState & SDL_BUTTON_LMASK) != 0) mask |= 1u << kPlatformMouseLeft;
    if ((sdlState & SDL_BUTTON_RMASK) != 0) mask |= 1u << kPlatformMouseRight;
    if ((sdlState & SDL_BUTTON_MMASK) != 0) mask |= 1u << kPlatformMouseMiddle;
    return mask;
}

// Sub-events not listed here, such as moves and the mouse entering or leaving, become Other, so
// only the window hook acts on them.
void translateWindowEvent(const SDL_WindowEvent& window, CCPlatformEvent* out) {
    switch (window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out->type = ccPlatformEventType::Close;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out->type = ccPlatformEventType::Activated;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out->type = ccPlatformEventType::Deactivated;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out->type = ccPlatformEventType::Minimized;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            out->type = ccPlatformEventType::Restored;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->type = ccPlatformEventType::Resized;
            out->width = window.data1;
            out->height = window.data2;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out->type = ccPlatformEventType::Exposed;
            break;
        default:
            out->type = ccPlatformEventType::Other;
            break;
    }
}

}  // namespace

// KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover the left and the right key, so either side sets
// the flag; other SDL bits such as Caps Lock are dropped.
unsigned ccPlatformModifiersFromSDL(unsigned sdlModifiers) {
    unsigned modifiers = 0;
    if ((sdlModifiers & KMOD_SHIFT) != 0) modifiers |= kPlatformModShift;
    if ((sdlModifiers & KMOD_CTRL) != 0) modifiers |= kPlatformModCtrl;
    if ((sdlModifiers & KMOD_ALT) != 0) modifiers |= kPlatformModAlt;
    return modifiers;
}

// Answers false only for window-bound events of another window; device, controller, joystick and
// unknown events always answer true, unknown ones as Other.
bool ccTranslateSDLEvent(const SDL_Event& in, const CCSDLEventContext& context, CCPlatformEvent* out) {
    *out = CCPlatformEvent();
    // The reset above leaves every field a case does not set at its default. native points at the
    // caller's SDL_Event, so that event must outlive any use of out->native.
    out->native = &in;
    switch (in.type) {
        case SDL_QUIT:
            // Only a request to stop (a signal): the window closes through the director.
            out->type = ccPlatformEventType::Close;
            return true;
        case SDL_WINDOWEVENT:
            if (!belongsToWindow(in.window.windowID, context)) return false;
            translateWindowEvent(in.window, out);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!belongsToWindow(in.key.windowID, context)) return false;
            out->type = in.type == SDL_KEYDOWN ? ccPlatformEventType::KeyDown : ccPlatformEventType::KeyUp;
            // scancode keeps SDL's physical key code; virtualKey is looked up from it and is 0 for
            // keys without one.
            out->scancode = in.key.keysym.scancode;
            out->virtualKey = ccVirtualKeyForScancode(in.key.keysym.scancode);
            out->repeat = in.key.repeat != 0;
            out->modifiers = ccPlatformModifiersFromSDL(in.key.keysym.mod);
            return true;
        case SDL_TEXTINPUT: {
            if (!belongsToWindow(in.text.windowID, context)) return false;
            out->type = ccPlatformEventType::Text;
            // strnlen bounds the scan in case SDL's buffer is full with no terminator. At most
            // sizeof(out->text) - 1 = 31 bytes are copied, so the zero always fits.
            const size_t length = strnlen(in.text.text, sizeof(in.text.text));
            const size_t kept = length < sizeof(out->text) - 1 ? length : sizeof(out->text) - 1;
            std::memcpy(out->text, in.text.text, kept);
            out->text[kept] = '\0';
            return true;
        }
        case SDL_MOUSEMOTION:
            if (!belongsToWindow(in.motion.windowID, context)) return false;
            out->type = ccPlatformEventType::MouseMove;
            out->x = in.motion.x;
            out->y = in.motion.y;
            out->buttons = buttonMask(in.motion.state);
            // SDL marks the mouse events it makes from a touch with SDL_TOUCH_MOUSEID; the same
            // touch also arrives as finger events.
            out->fromTouch = in.motion.which == SDL_TOUCH_MOUSEID;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (!belongsToWindow(in.button.windowID, context)) return false;
            out->type = in.type == SDL_MOUSEBUTTONDOWN ? ccPlatformEventType::MouseButtonDown
                                                       : ccPlatformEventType::MouseButtonUp;
            out->x = in.button.x;
            out->y = in.button.y;
            out->button = buttonIndex(in.button.button);
            out->fromTouch = in.button.which == SDL_TOUCH_MOUSEID;
            return true;
        case SDL_MOUSEWHEEL: {
            if (!belongsToWindow(in.wheel.windowID, context)) return false;
            out->type = ccPlatformEventType::MouseWheel;
            // preciseY carries fractional scrolling; when it is zero the whole-notch y is used. A
            // flipped direction is negated so positive means away from the player, e.g. flipped
            // 1.5 becomes -1.5.
            float notches = in.wheel.preciseY != 0.0f ? in.wheel.preciseY : static_cast<float>(in.wheel.y);
            if (in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            out->wheel = notches;
            out->fromTouch = in.wheel.which == SDL_TOUCH_MOUSEID;
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (!belongsToWindow(in.tfinger.windowID, context)) return false;
            out->type = in.type == SDL_FINGERDOWN     ? ccPlatformEventType::FingerDown
                        : in.type == SDL_FINGERMOTION ? ccPlatformEventType::FingerMove
                                                      : ccPlatformEventType::FingerUp;
            out->fingerId = in.tfinger.fingerId;
            // SDL gives finger positions from 0 to 1 across the window. Scaling by the context
            // size gives pixels: x 0.25 in an 800-wide window is 200. A context size of 0 puts
            // every finger at 0.
            out->fingerX = in.tfinger.x * static_cast<float>(context.windowWidth);
            out->fingerY = in.tfinger.y * static_cast<float>(context.windowHeight);
            return true;
        // Device events carry no window id, so they skip the window filter.
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            out->type = in.type == SDL_CONTROLLERDEVICEADDED ? ccPlatformEventType::DeviceAdded
                                                             : ccPlatformEventType::DeviceRemoved;
            // For an added controller SDL's which is the device index; for a removed one it is the
            // instance id.
            out->device = in.cdevice.which;
            out->isGameController = true;
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            out->type = in.type == SDL_CONTROLLERBUTTONDOWN ? ccPlatformEventType::ControllerButtonDown
                                                            : ccPlatformEventType::ControllerButtonUp;
            out->device = in.cbutton.which;
            out->button = in.cbutton.button;
            out->isGameController = true;
            return true;
        // Joystick events leave isGameController false; button is the joystick's own button
        // number.
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            out->type = in.type == SDL_JOYBUTTONDOWN ? ccPlatformEventType::JoystickButtonDown
                                                     : ccPlatformEventType::JoystickButtonUp;
            out->device = in.jbutton.which;
            out->button = in.jbutton.button;
            return true;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            out->type = in.type == SDL_JOYDEVICEADDED ? ccPlatformEventType::DeviceAdded
                                                      : ccPlatformEventType::DeviceRemoved;
            out->device = in.jdevice.which;
            return true;
        // native still points at the SDL event, so the hook can read what it is.
        default:
            out->type = ccPlatformEventType::Other;
            return true;
    }
}

}  // namespace q2d
