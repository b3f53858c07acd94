// Game controllers and a joystick made by SDL's virtual-joystick driver: no hardware needed.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/app/input/controls.h"
#include "game/app/input/force_feedback.h"
#include "game/app/input/input_devices.h"
#include "game/app/input/input_machine_services.h"
#include "game/machine/cabinet_input.h"

namespace {

using q2d::ccPlatformEventType;

// Records each rumble request the virtual driver passes on, so a test can see what the game sent
// to the motors.
struct RUMBLE_LOG {
    std::vector<std::pair<int, int>> calls;  // low (left), high (right)
};

// Rumble callback for the virtual joystick descriptor: it appends the pair to the log in userdata
// and returns 0 to report success to SDL.
int SDLCALL record_rumble(void* userdata, Uint16 low, Uint16 high) {
    static_cast<RUMBLE_LOG*>(userdata)->calls.emplace_back(low, high);
    return 0;
}

// Controls over the real devices, with bindings and settings of the test's own.
class DEVICE_CONTROLS_HOOKS final : public CONTROLS_HOOKS {
public:
    // Starts with every binding empty, so a control only has an input when a test writes one into
    // bindings.
    DEVICE_CONTROLS_HOOKS() {
        for (int& code : bindings) code = INPUT_CODE_NONE;
    }
    const int* control_bindings() override { return bindings; }
    bool analogue_nudge_enabled() override { return false; }
    float analogue_nudge_exponent() override { return 1.0f; }
    bool vibration_enabled() override { return true; }
    void set_nudge_strengths(float, float) override {}
    bool glass_removed() override { return false; }
    float visible_height() override { return 600.0f; }

    // Each control has two slots. The tests put keyboard codes at control * 2 and pad or joystick
    // codes at control * 2 + 1.
    int bindings[GAME_CONFIG::CONTROL_BINDING_COUNT];
};

class VirtualDevices : public ::testing::Test {
protected:
    // Devices come up before the hooks are set and the controls reset. Force feedback starts with
    // no pulse left over from an earlier test.
    void SetUp() override {
        input_devices_init();
        controls_set_hooks(&hooks);
        controls_reset();
        FORCE_FEEDBACK::instance()->reset();
    }
    void TearDown() override {
        // Detaches any virtual device a test left attached, looking up its current index from the
        // instance id, then undoes SetUp in reverse.
        for (int index : attached) SDL_JoystickDetachVirtual(device_index_of(index));
        FORCE_FEEDBACK::instance()->reset();
        controls_set_hooks(nullptr);
        input_devices_shutdown();
    }

    // Attaches a virtual device and tells the hook, as the window does on a device change. Returns
    // the device's instance id.
    int attach(bool game_controller, RUMBLE_LOG* rumble = nullptr) {
        // Game controllers get every standard axis and button so SDL maps them as a pad. The
        // flight stick gets two axes and 20 buttons, more than the 17 joystick button codes cover.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = game_controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
        desc.naxes = game_controller ? SDL_CONTROLLER_AXIS_MAX : 2;
        desc.nbuttons = game_controller ? SDL_CONTROLLER_BUTTON_MAX : 20;
        desc.name = game_controller ? "Quorvex test pad" : "Quorvex test stick";
        desc.userdata = rumble;
        desc.Rumble = rumble != nullptr ? record_rumble : nullptr;
        // SDL returns the device index, which shifts as devices come and go, so the test keeps the
        // instance id instead.
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        const int instance = SDL_JoystickGetDeviceInstanceID(index);
        attached.push_back(instance);
        device_changed(ccPlatformEventType::DeviceAdded);
        return instance;
    }
    void detach(int instance) {
        ASSERT_EQ(SDL_JoystickDetachVirtual(device_index_of(instance)), 0) << SDL_GetError();
        std::erase(attached, instance);
        device_changed(ccPlatformEventType::DeviceRemoved);
    }
    // Linear search over the current device indices; it returns -1 once the instance is no longer
    // attached.
    static int device_index_of(int instance) {
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == instance) return index;
        }
        return -1;
    }
    static void device_changed(ccPlatformEventType type) {
        q2d::CCPlatformEvent event;
        event.type = type;
        bool handled = false;
        input_window_message_hook(event, &handled);
        // The hook must not mark a device change as handled.
        EXPECT_FALSE(handled);
    }
    // What the device would report, seen at the next frame's poll.
    static void set_axis(int instance, int axis, int value) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(instance), axis, static_cast<Sint16>(value)), 0);
    }
    static void set_button(int instance, int button, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(instance), button, down ? 1 : 0), 0);
    }
    // Pumps SDL's joystick state first, so values set on the virtual device are visible to the
    // game's poll.
    static void frame() {
        SDL_JoystickUpdate();
        input_devices_poll();
    }

    DEVICE_CONTROLS_HOOKS hooks;
    std::vector<int> attached;
};

TEST_F(VirtualDevices, AStickAndATriggerGiveTheirCodes) {
    const int pad = attach(true);
    ASSERT_EQ(input_pad_instance_id(0), pad);
    EXPECT_EQ(input_joystick_instance_id(), -1) << "a game controller is read once, as a pad only";
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // up
    set_axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    frame();
    // Each stick axis splits into two codes that read 0 to 1. Full right reads 1 on the right code
    // and 0 on the left, and -32768 on the Y axis reads as full up.
    EXPECT_FLOAT_EQ(input_code_value(INPUT_PAD_LEFT_STICK_RIGHT), 1.0f);
    EXPECT_TRUE(input_code_is_down(INPUT_PAD_LEFT_STICK_RIGHT));
    EXPECT_EQ(input_code_value(INPUT_PAD_LEFT_STICK_LEFT), 0.0f);
    EXPECT_FLOAT_EQ(input_code_value(INPUT_PAD_LEFT_STICK_UP), 1.0f);
    EXPECT_EQ(input_code_value(INPUT_PAD_LEFT_STICK_DOWN), 0.0f);
    EXPECT_FLOAT_EQ(input_code_value(INPUT_PAD_RIGHT_TRIGGER), 1.0f);

    set_axis(pad, SDL_CONTROLLER_AXIS_LEFTX, 7849);  // the dead zone
    // The virtual pad's trigger axes span the whole axis range, scaled to the controller's 0 to
    // 32767: -25057 gives 3855, which is 30 of 255; -24799 gives 3984, which is 31.
    set_axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -25057);
    frame();
    EXPECT_EQ(input_code_value(INPUT_PAD_LEFT_STICK_RIGHT), 0.0f);
    EXPECT_EQ(input_code_value(INPUT_PAD_RIGHT_TRIGGER), 0.0f);
    set_axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -24799);
    frame();
    // The trigger reads 0 up to 30 of 255 and scales the rest over the 225 steps above that, so 31
    // gives (31 - 30) / 225.
    EXPECT_FLOAT_EQ(input_code_value(INPUT_PAD_RIGHT_TRIGGER), 1.0f / 225.0f);
}

TEST_F(VirtualDevices, ARumblePulseReachesThePadAndStopsOnTime) {
    RUMBLE_LOG rumble;
    attach(true, &rumble);
    FORCE_FEEDBACK& feedback = *FORCE_FEEDBACK::instance();
    // Drops anything recorded while the pad was being attached, so only the pulse's calls are
    // checked.
    rumble.calls.clear();
    feedback.pulse_right_motor();
    for (int update = 1; update <= 3; ++update) {
        feedback.update();
        ASSERT_FALSE(rumble.calls.empty());
        // The right motor maps to SDL's high-frequency value, and full strength is 65535.
        EXPECT_EQ(rumble.calls.back(), std::make_pair(0, 65535)) << update;
    }
    feedback.update();
    EXPECT_EQ(rumble.calls.back(), std::make_pair(0, 0));
}

// Only the first connected pad drives the pad codes and receives vibration. A later pad stays idle
// until the slots before it are empty.
TEST_F(VirtualDevices, ASecondPadCountsOnlyOnceTheFirstIsGone) {
    RUMBLE_LOG first_rumble, second_rumble;
    const int first = attach(true, &first_rumble);
    const int second = attach(true, &second_rumble);
    ASSERT_EQ(input_pad_instance_id(0), first);
    ASSERT_EQ(input_pad_instance_id(1), second);
    set_button(second, SDL_CONTROLLER_BUTTON_A, true);
    frame();
    EXPECT_FALSE(input_code_is_down(INPUT_PAD_A)) << "the second pad drives nothing";
    input_set_vibration(1.0f, 0.5f);
    ASSERT_FALSE(first_rumble.calls.empty());
    // Strengths scale to 0..65535 and are truncated: 0.5 gives 32767, not 32768.
    EXPECT_EQ(first_rumble.calls.back(), std::make_pair(65535, 32767));
    EXPECT_TRUE(second_rumble.calls.empty());

    detach(first);
    frame();
    // The second pad's A has been held since before the detach, so it reads down as soon as that
    // pad leads.
    EXPECT_EQ(input_first_connected_pad(), 1);
    EXPECT_TRUE(input_code_is_down(INPUT_PAD_A));
    input_set_vibration(0.25f, 2.0f);  // clamped to 1
    ASSERT_FALSE(second_rumble.calls.empty());
    // 0.25 of 65535 is 16383.75, truncated to 16383, and 2.0 clamps to 65535.
    EXPECT_EQ(second_rumble.calls.back(), std::make_pair(16383, 65535));

    // A pad plugged in now takes the free first slot, and leads again.
    const int third = attach(true);
    EXPECT_EQ(input_pad_instance_id(0), third);
    frame();
    EXPECT_FALSE(input_code_is_down(INPUT_PAD_A));
}

TEST_F(VirtualDevices, UnpluggingMidPressReleasesTheButton) {
    input_install_machine_services();
    // Fire is bound to pad A in the fire control's second slot. The services and the cabinet input
    // are set up around the attach and torn down in reverse at the end.
    hooks.bindings[GAME_CONFIG::CONTROL_FIRE * 2 + 1] = INPUT_PAD_A;
    const int pad = attach(true);
    cabinet_input_init();
    set_button(pad, SDL_CONTROLLER_BUTTON_A, true);
    // Only SDL's state is pumped here, not frame(), so the cabinet poll has to pick up the button
    // state by itself.
    SDL_JoystickUpdate();
    EXPECT_EQ(cabinet_input_poll(1.0f / 60.0f) & CABINET_FIRE, CABINET_FIRE);
    EXPECT_TRUE(controls_was_pressed(GAME_CONFIG::CONTROL_FIRE));

    // Unplugging while A is held must release fire on the next poll rather than leave it stuck
    // down.
    detach(pad);
    SDL_JoystickUpdate();
    EXPECT_EQ(cabinet_input_poll(1.0f / 60.0f) & CABINET_FIRE, 0);
    EXPECT_FALSE(input_code_is_down(INPUT_PAD_A));
    cabinet_input_shutdown();
    input_uninstall_machine_services();
}

TEST_F(VirtualDevices, AJoystickThatIsNotAGameControllerGivesTheJoystickCodes) {
    const int stick = attach(false);
    ASSERT_EQ(input_joystick_instance_id(), stick);
    EXPECT_EQ(input_first_connected_pad(), -1) << "read once, as a joystick only";
    set_axis(stick, 0, -32768);  // left
    set_axis(stick, 1, 32767);   // down
    // Button index 16 is the last one with a code, since codes 324 to 340 name buttons 1 to 17.
    // Index 17 maps to nothing.
    set_button(stick, 16, true);
    set_button(stick, 17, true);  // past the buttons that have codes
    frame();
    EXPECT_FLOAT_EQ(input_code_value(INPUT_JOY_LEFT), 1.0f);
    EXPECT_FLOAT_EQ(input_code_value(INPUT_JOY_DOWN), 1.0f);
    EXPECT_EQ(input_code_value(INPUT_JOY_RIGHT), 0.0f) << "the other way reads 0, not -1";
    EXPECT_FALSE(input_code_is_down(INPUT_JOY_UP));
    EXPECT_TRUE(input_code_is_down(INPUT_JOY_BUTTON_LAST));
    EXPECT_FALSE(input_code_is_down(INPUT_JOY_BUTTON_LAST + 1));

    // Once the stick is unplugged and a frame runs, its id is cleared and all its codes read
    // released.
    detach(stick);
    frame();
    EXPECT_EQ(input_joystick_instance_id(), -1);
    EXPECT_FALSE(input_code_is_down(INPUT_JOY_BUTTON_LAST));
    EXPECT_EQ(input_code_value(INPUT_JOY_LEFT), 0.0f);
}

// Taps shorter than a frame, as a quick finger or a key-sending tool makes them: a press and a
// release (or a release and a new press) between two frames each reach the cabinet word for a frame
// of their own, in order, from the keyboard, a pad and a joystick alike.
struct TAP_CASE {
    const char* name;
    bool game_controller;  // the device attached; none for the keyboard
    bool keyboard;
    INPUT_CODE code;
    int button;  // the host's button of the event
};

class TapBetweenFrames : public VirtualDevices, public ::testing::WithParamInterface<TAP_CASE> {
protected:
    // Sends press and release events straight to the window hook, as the host would for a key, a
    // controller button or a joystick button of the attached device.
    void send(bool down) {
        const TAP_CASE& c = GetParam();
        q2d::CCPlatformEvent event;
        if (c.keyboard) {
            event.type = down ? ccPlatformEventType::KeyDown : ccPlatformEventType::KeyUp;
            event.virtualKey = c.code;
        } else if (c.game_controller) {
            event.type = down ? ccPlatformEventType::ControllerButtonDown : ccPlatformEventType::ControllerButtonUp;
        } else {
            event.type = down ? ccPlatformEventType::JoystickButtonDown : ccPlatformEventType::JoystickButtonUp;
        }
        event.device = device;
        event.button = c.button;
        input_window_message_hook(event, nullptr);
    }
    int device = -1;
};

TEST_P(TapBetweenFrames, ReachesTheCabinetWordForOneFrame) {
    const TAP_CASE& c = GetParam();
    input_install_machine_services();
    // The key goes in the fire control's keyboard slot, and device buttons go in the second slot.
    hooks.bindings[GAME_CONFIG::CONTROL_FIRE * 2 + (c.keyboard ? 0 : 1)] = c.code;
    if (!c.keyboard) device = attach(c.game_controller);
    cabinet_input_init();
    std::string held, newly;
    // Polls count frames, adding one character per frame to held (fire in the polled word) and to
    // newly (fire newly pressed).
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            held += (cabinet_input_poll(1.0f / 60.0f) & CABINET_FIRE) != 0 ? '1' : '0';
            newly += (cabinet_input.newly_pressed & CABINET_FIRE) != 0 ? '1' : '0';
        }
    };
    send(true);
    send(false);
    frames(2);
    send(true);
    frames(1);
    send(false);
    send(true);
    frames(2);
    // Each edge gets a frame of its own. The press and release before frame 1 give 1, then 0. The
    // later press gives frame 3. The release and new press between frames 3 and 4 give 0 in frame
    // 4 and 1 in frame 5.
    EXPECT_EQ(held, "10101");
    EXPECT_EQ(newly, "10101");
    send(false);
    cabinet_input_shutdown();
    input_uninstall_machine_services();
}

// Each device's code matches the button it sends, so joystick button 2 is the third joystick code.
INSTANTIATE_TEST_SUITE_P(Cases, TapBetweenFrames,
                         ::testing::Values(TAP_CASE{"Key", false, true, 32, 0},
                                           TAP_CASE{"PadButton", true, false, INPUT_PAD_A, SDL_CONTROLLER_BUTTON_A},
                                           TAP_CASE{"JoystickButton", false, false, INPUT_JOY_BUTTON_FIRST + 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pad with no rumble callback must stay connected and in slot 0 after a pulse and an update.
TEST_F(VirtualDevices, APadWithoutMotorsTakesRumbleQuietly) {
    attach(true);
    FORCE_FEEDBACK::instance()->pulse_left_motor();
    FORCE_FEEDBACK::instance()->update();
    frame();
    EXPECT_EQ(input_first_connected_pad(), 0);
}

}  // namespace
