/*
 * Checks ccTranslateSDLEvent, which turns one SDL_Event into a CCPlatformEvent for the window
 * described by a context of id and size. It returns false for events that belong to another
 * window. The helpers build events addressed to window 7 and a context of 800 by 600, and
 * translate expects each conversion to succeed.
 */
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/window/CCPlatformEventsSDL.h"

namespace {

using q2d::CCPlatformEvent;
using q2d::ccPlatformEventType;
using q2d::ccTranslateSDLEvent;

constexpr uint32_t kWindow = 7;

// The 800 by 600 size is what finger positions are scaled by.
q2d::CCSDLEventContext context() {
    q2d::CCSDLEventContext c;
    c.windowId = kWindow;
    c.windowWidth = 800;
    c.windowHeight = 600;
    return c;
}

// Defaults address the event to the test's window, with no size data.
SDL_Event windowEvent(uint8_t what, int data1 = 0, int data2 = 0, uint32_t window = kWindow) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

SDL_Event keyEvent(uint32_t type, SDL_Scancode scancode, uint16_t mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = kWindow;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// EXPECT_TRUE records a failure but still returns the event as filled, so the checks that follow
// still run.
CCPlatformEvent translate(const SDL_Event& in) {
    CCPlatformEvent out;
    EXPECT_TRUE(ccTranslateSDLEvent(in, context(), &out));
    return out;
}

// Each SDL window event maps to one engine type. Moved has no type of its own and becomes Other.
TEST(SDLEvents, WindowEventsBecomeActivationSizeAndClose) {
    struct Case {
        uint8_t sdl;
        ccPlatformEventType expected;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_CLOSE, ccPlatformEventType::Close},
        {SDL_WINDOWEVENT_FOCUS_GAINED, ccPlatformEventType::Activated},
        {SDL_WINDOWEVENT_FOCUS_LOST, ccPlatformEventType::Deactivated},
        {SDL_WINDOWEVENT_MINIMIZED, ccPlatformEventType::Minimized},
        {SDL_WINDOWEVENT_RESTORED, ccPlatformEventType::Restored},
        {SDL_WINDOWEVENT_EXPOSED, ccPlatformEventType::Exposed},
        {SDL_WINDOWEVENT_MOVED, ccPlatformEventType::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translate(windowEvent(c.sdl)).type, c.expected) << static_cast<int>(c.sdl);
    }
    // A size change carries the new width and height in data1 and data2.
    const CCPlatformEvent resized = translate(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768));
    EXPECT_EQ(resized.type, ccPlatformEventType::Resized);
    EXPECT_EQ(resized.width, 1024);
    EXPECT_EQ(resized.height, 768);

    // A process asked to stop closes through the same road as the window's close button.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(translate(quit).type, ccPlatformEventType::Close);
}

// Window events and key events both come with a window id of 8, one past the test's 7, and both
// are refused.
TEST(SDLEvents, EventsOfAnotherWindowAreDropped) {
    CCPlatformEvent out;
    EXPECT_FALSE(ccTranslateSDLEvent(windowEvent(SDL_WINDOWEVENT_CLOSE, 0, 0, kWindow + 1), context(), &out));
    SDL_Event key = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
    key.key.windowID = kWindow + 1;
    EXPECT_FALSE(ccTranslateSDLEvent(key, context(), &out));
}

// Left and right modifier keys fold into one flag each, so right control with left alt becomes
// Ctrl plus Alt. A repeat field of 1 becomes true.
TEST(SDLEvents, KeysCarryVirtualKeyModifiersAndRepeat) {
    const CCPlatformEvent down = translate(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F1, KMOD_LSHIFT, true));
    EXPECT_EQ(down.type, ccPlatformEventType::KeyDown);
    EXPECT_EQ(down.virtualKey, 0x70);
    EXPECT_EQ(down.scancode, SDL_SCANCODE_F1);
    EXPECT_TRUE(down.repeat);
    EXPECT_EQ(down.modifiers, q2d::kPlatformModShift);

    const CCPlatformEvent up = translate(keyEvent(SDL_KEYUP, SDL_SCANCODE_V, KMOD_RCTRL | KMOD_LALT));
    EXPECT_EQ(up.type, ccPlatformEventType::KeyUp);
    EXPECT_EQ(up.virtualKey, 'V');
    EXPECT_FALSE(up.repeat);
    EXPECT_EQ(up.modifiers, q2d::kPlatformModCtrl | q2d::kPlatformModAlt);
}

TEST(SDLEvents, TextKeepsItsUtf8Bytes) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = kWindow;
    // The text field holds bytes, so UTF-8 text must come through byte for byte, multi-byte
    // characters included.
    std::strcpy(e.text.text, "\xC3\xA9t\xC3\xA9");
    const CCPlatformEvent out = translate(e);
    EXPECT_EQ(out.type, ccPlatformEventType::Text);
    EXPECT_STREQ(out.text, "\xC3\xA9t\xC3\xA9");
}

TEST(SDLEvents, MouseEventsAndTheirTouchOrigin) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = kWindow;
    motion.motion.x = 10;
    motion.motion.y = 20;
    // SDL's left button mask becomes the bit at kPlatformMouseLeft in the buttons field.
    motion.motion.state = SDL_BUTTON_LMASK;
    CCPlatformEvent out = translate(motion);
    EXPECT_EQ(out.type, ccPlatformEventType::MouseMove);
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.y, 20);
    EXPECT_EQ(out.buttons, 1u << q2d::kPlatformMouseLeft);
    EXPECT_FALSE(out.fromTouch);

    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = kWindow;
    button.button.button = SDL_BUTTON_RIGHT;
    // A mouse event whose which is SDL's touch mouse id is marked fromTouch.
    button.button.which = SDL_TOUCH_MOUSEID;
    out = translate(button);
    EXPECT_EQ(out.type, ccPlatformEventType::MouseButtonDown);
    EXPECT_EQ(out.button, q2d::kPlatformMouseRight);
    EXPECT_TRUE(out.fromTouch);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = kWindow;
    wheel.wheel.y = -2;
    // A flipped wheel turns its y around, so -2 becomes 2.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    out = translate(wheel);
    EXPECT_EQ(out.type, ccPlatformEventType::MouseWheel);
    EXPECT_FLOAT_EQ(out.wheel, 2.0f);
}

TEST(SDLEvents, FingersArePlacedInWindowPixels) {
    SDL_Event finger{};
    finger.type = SDL_FINGERMOTION;
    finger.tfinger.windowID = kWindow;
    finger.tfinger.fingerId = 0;
    // Finger positions come in as fractions of the window: 0.25 times 800 gives 200, and 0.5 times
    // 600 gives 300.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.5f;
    const CCPlatformEvent out = translate(finger);
    EXPECT_EQ(out.type, ccPlatformEventType::FingerMove);
    EXPECT_EQ(out.fingerId, 0);
    EXPECT_FLOAT_EQ(out.fingerX, 200.0f);
    EXPECT_FLOAT_EQ(out.fingerY, 300.0f);
}

TEST(SDLEvents, DevicesAndEverythingElse) {
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // A controller device is marked as a game controller, while a plain joystick device is not.
    added.cdevice.which = 3;
    CCPlatformEvent out = translate(added);
    EXPECT_EQ(out.type, ccPlatformEventType::DeviceAdded);
    EXPECT_EQ(out.device, 3);
    EXPECT_TRUE(out.isGameController);

    SDL_Event removed{};
    removed.type = SDL_JOYDEVICEREMOVED;
    removed.jdevice.which = 9;
    out = translate(removed);
    EXPECT_EQ(out.type, ccPlatformEventType::DeviceRemoved);
    EXPECT_FALSE(out.isGameController);

    // Buttons come as events too, so a press and release between two frames is not lost.
    SDL_Event pad_button{};
    pad_button.type = SDL_CONTROLLERBUTTONUP;
    pad_button.cbutton.which = 4;
    pad_button.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    out = translate(pad_button);
    EXPECT_EQ(out.type, ccPlatformEventType::ControllerButtonUp);
    EXPECT_EQ(out.device, 4);
    EXPECT_EQ(out.button, SDL_CONTROLLER_BUTTON_B);

    SDL_Event stick_button{};
    stick_button.type = SDL_JOYBUTTONDOWN;
    stick_button.jbutton.which = 7;
    stick_button.jbutton.button = 16;
    out = translate(stick_button);
    EXPECT_EQ(out.type, ccPlatformEventType::JoystickButtonDown);
    EXPECT_EQ(out.device, 7);
    EXPECT_EQ(out.button, 16);

    // An axis event is still translated successfully but gets type Other. Its native field points
    // back at the SDL event it came from.
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    out = translate(axis);
    EXPECT_EQ(out.type, ccPlatformEventType::Other);
    // The hook can read the host's own event.
    EXPECT_EQ(static_cast<const SDL_Event*>(out.native)->type, static_cast<uint32_t>(SDL_CONTROLLERAXISMOTION));
}

}  // namespace
