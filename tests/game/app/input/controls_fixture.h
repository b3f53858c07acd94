/*
 * The fake answers every hook the controls module calls from plain fields the tests set, and it
 * records each poll, nudge strength, vibration and touch hand-off so the tests can check them.
 * ControlsTest installs the fake, resets the module and runs one update. It then clears the
 * latches and force feedback so nothing carries over between tests. TearDown resets the module
 * again before it unhooks the fake, so no later code reaches a destroyed fixture.
 */
#pragma once
// Controls over a fake device layer and fake settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "game/app/input/controls.h"
#include "game/app/input/force_feedback.h"

namespace input_test {

class FAKE_CONTROLS_HOOKS : public CONTROLS_HOOKS {
public:
    // Every control starts with both slots unbound, so a test binds only the controls it uses.
    FAKE_CONTROLS_HOOKS() { std::fill(std::begin(bindings), std::end(bindings), INPUT_CODE_NONE); }

    void poll_devices() override { ++polls; }
    // A code the test never set reads 0, as an idle device would.
    float code_value(INPUT_CODE code) override {
        auto it = values.find(code);
        return it != values.end() ? it->second : 0.0f;
    }
    // Down means strictly above one half, so 0.5 reads as up and small analogue values like 0.2
    // never count as held.
    bool code_is_down(INPUT_CODE code) override { return code_value(code) > 0.5f; }
    const int* control_bindings() override { return bindings; }
    bool analogue_nudge_enabled() override { return analogue_nudge; }
    float analogue_nudge_exponent() override { return exponent; }
    bool vibration_enabled() override { return vibration; }
    void set_nudge_strengths(float side, float forward) override { nudge = {side, forward}; }
    void set_vibration(float left, float right) override { vibrations.emplace_back(left, right); }
    INPUT_CODE ingame_ui_input_code_at_touch(const TOUCH_INFO& touch) override {
        auto it = buttons_under_touch.find(touch.id);
        return it != buttons_under_touch.end() ? it->second : INPUT_CODE_NONE;
    }
    void ingame_ui_touch_began(const TOUCH_INFO& touch) override { began.push_back(touch.id); }
    void ingame_ui_touch_ended(const TOUCH_INFO& touch) override { ended.push_back(touch.id); }
    bool glass_removed() override { return glass; }
    float visible_height() override { return 600.0f; }

    // Each control has two slots side by side. For example, control 3, slot 1 lands at index 7.
    // The slot must be 0 or 1.
    void bind(int control, int slot, INPUT_CODE code) { bindings[control * 2 + slot] = code; }

    int bindings[GAME_CONFIG::CONTROL_BINDING_COUNT];
    std::map<INPUT_CODE, float> values;
    std::map<int, INPUT_CODE> buttons_under_touch;
    bool analogue_nudge = false;
    float exponent = 2.0f;
    bool vibration = true;
    bool glass = false;
    int polls = 0;
    // The -1 starting values match no strength a test expects, so seeing them means
    // set_nudge_strengths has not been called.
    std::pair<float, float> nudge{-1.0f, -1.0f};
    std::vector<std::pair<float, float>> vibrations;
    std::vector<int> began;
    std::vector<int> ended;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        controls_set_hooks(&hooks);
        controls_reset();
        controls_update();  // forget the previous test's down states
        // The update just above can latch presses from the fresh bindings, so clearing after it
        // starts each test with no pending press.
        controls_clear_pressed();
        FORCE_FEEDBACK::instance()->reset();
        hooks.vibrations.clear();
    }
    void TearDown() override {
        controls_reset();
        controls_set_hooks(nullptr);
    }

    FAKE_CONTROLS_HOOKS hooks;
};

}  // namespace input_test
