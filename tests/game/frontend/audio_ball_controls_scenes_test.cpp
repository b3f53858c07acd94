// The audio, ball and control settings screens driven by taps, drags and injected input codes:
// what each stores, that it reads back after a restart, and the capture of a binding.
#include <gtest/gtest.h>

#include <string>

#include "game/app/input/input_codes.h"
#include "game/frontend/audio_settings_scene.h"
#include "game/frontend/ball_settings_scene.h"
#include "game/frontend/controls_settings_scene.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/machine/machine_sound.h"
#include "tests/game/frontend/settings_scenes_fixture.h"

namespace {

using frontend_test::SettingsScenesTest;

// --- audio ------------------------------------------------------------------------------------

class AudioSettingsTest : public SettingsScenesTest {
protected:
    // A drag along the slider's groove to a fraction of its length, a frame per step.
    void release() { touch(2, last.x, last.y); }
    // The touch with code 0 goes down at from, then steps touches with code 1 move it toward to,
    // one frame each; the end point is kept in last so that release() can lift the finger there
    // with code 2.
    void drag(UI_SLIDER* slider, float from, float to, int steps) {
        q2d::extension::CCControlSlider* control = slider->get_slider();
        const q2d::CCSize size = control->getContentSize();
        // Maps a fraction of the groove to a world point at that share of the width and half the
        // height; for a width of 400, f = 0.9 gives x = 360 in the slider's own space.
        auto at = [&](float f) { return control->convertToWorldSpace(q2d::CCPoint(f * size.width, size.height / 2)); };
        q2d::CCPoint p = at(from);
        touch(0, p.x, p.y);
        frames(1.0f / 60.0f);
        for (int i = 1; i <= steps; ++i) {
            // Step i lies at from + (to − from)·i/steps; for 0.9 to 0.4 in 10 steps, i = 1 gives
            // 0.85 and i = 10 lands exactly on 0.4.
            p = at(from + (to - from) * float(i) / float(steps));
            touch(1, p.x, p.y);
            frames(1.0f / 60.0f);
            // After every move the playing music volume already equals the slider's volume, before
            // the finger lifts.
            EXPECT_EQ(sound_state.music_volume, AUDIO_SETTINGS_SCENE::volume_of(slider)) << "heard while dragged";
        }
        last = p;
    }
    q2d::CCPoint last;
};

TEST_F(AudioSettingsTest, ThumbsShowTheStoredVolumesAndNothingIsWrittenUntilOneMoves) {
    GAME_CONFIG::set_sound_music_volume(63);
    GAME_CONFIG::set_sound_speech_and_fx_volume(0);
    GAME_CONFIG::set_sound_mechanical_volume(127);
    AUDIO_SETTINGS_SCENE* audio = AUDIO_SETTINGS_SCENE::create();
    open(audio);
    // Stored volumes run from 0 to 127 and are shown as fractions of 127, so 63 puts the thumb at
    // about 0.496.
    EXPECT_FLOAT_EQ(audio->get_music_slider()->get_value(), 63.0f / 127.0f);
    EXPECT_FLOAT_EQ(audio->get_effects_slider()->get_value(), 0.0f);
    EXPECT_FLOAT_EQ(audio->get_mechanical_slider()->get_value(), 1.0f);
    // The write count taken here must not change over a second of frames, because opening the
    // screen with unchanged volumes stores nothing.
    const unsigned writes = settings_values::write_count();
    frames(1.0f);
    EXPECT_EQ(settings_values::write_count(), writes) << "an unchanged volume is not written again";
    EXPECT_EQ(GAME_CONFIG::get_sound_music_volume(), 63);
    EXPECT_EQ(sound_state.music_volume, 63);
    EXPECT_EQ(sound_state.category_volumes[SOUND_CATEGORY_SPEECH_AND_FX], 0);
    EXPECT_EQ(sound_state.category_volumes[SOUND_CATEGORY_MECHANICAL], 127);
    screenshot(scene, "audio_settings_1920x1080.png");

    // Every volume survives the trip through the slider's value.
    for (int v = 0; v <= 127; ++v) {
        // Every integer volume set as v/127 reads back as the same v, so the conversion through
        // float loses no step.
        audio->get_effects_slider()->set_value(float(v) / 127.0f);
        EXPECT_EQ(AUDIO_SETTINGS_SCENE::volume_of(audio->get_effects_slider()), v);
    }
}

TEST_F(AudioSettingsTest, ADraggedThumbIsHeardAtOnceAndStoredOnlyWhenItsValueChanges) {
    GAME_CONFIG::set_sound_music_volume(127);
    AUDIO_SETTINGS_SCENE* audio = AUDIO_SETTINGS_SCENE::create();
    open(audio);
    frames(0.1f);
    const unsigned writes = settings_values::write_count();
    drag(audio->get_music_slider(), 0.9f, 0.4f, 10);
    const int dragged = AUDIO_SETTINGS_SCENE::volume_of(audio->get_music_slider());
    // From a full thumb, a drag from 0.9 to 0.4 of the groove must land well inside the range, not
    // at either end.
    EXPECT_LT(dragged, 100);
    EXPECT_GT(dragged, 20);
    // This bound allows one write per touch event: the down and the ten moves.
    EXPECT_LE(settings_values::write_count() - writes, 11u);
    // Held still: heard, not written.
    const unsigned held = settings_values::write_count();
    // With the finger still down and the thumb not moving, half a second of frames adds no writes.
    frames(0.5f);
    EXPECT_EQ(settings_values::write_count(), held);
    release();
    frames(1.0f / 60.0f);
    // One frame after the release, the stored music volume is the dragged value.
    EXPECT_EQ(GAME_CONFIG::get_sound_music_volume(), dragged);

    close_scene();
    // The volume survives a restart both in the stored settings and in the thumb of a newly opened
    // screen.
    restart();
    EXPECT_EQ(GAME_CONFIG::get_sound_music_volume(), dragged);
    AUDIO_SETTINGS_SCENE* again = AUDIO_SETTINGS_SCENE::create();
    open(again);
    EXPECT_EQ(AUDIO_SETTINGS_SCENE::volume_of(again->get_music_slider()), dragged);
}

// --- ball -------------------------------------------------------------------------------------

TEST_F(SettingsScenesTest, BallsStepWithoutWrapEachStepStoredAndShownAfterARestart) {
    BALL_SETTINGS_SCENE* balls = BALL_SETTINGS_SCENE::create();
    open(balls);
    // With fresh settings the screen opens on ball 0.
    ASSERT_EQ(balls->get_current_ball(), 0);
    screenshot(scene, "ball_settings_1920x1080.png");
    const unsigned writes = settings_values::write_count();
    tap_node(balls->get_previous_button());
    EXPECT_EQ(balls->get_current_ball(), 0);
    EXPECT_EQ(settings_values::write_count(), writes) << "previous on the first ball does nothing";

    // Indexed by ball; entry 0 is never read, because the loop starts from ball 1.
    const char* names[] = {"Standard Ball", "Gold Ball", "Custom Ball", "Custom Ball", "Custom Ball", "Custom Ball"};
    for (int ball = 1; ball < BALL_SETTINGS_SCENE::BALL_COUNT; ++ball) {
        tap_node(balls->get_next_button());
        EXPECT_EQ(balls->get_current_ball(), ball);
        // Each step of next is stored at once, and only the chosen ball's image is visible.
        EXPECT_EQ(GAME_CONFIG::get_graphics_custom_ball_type(), ball);
        EXPECT_STREQ(balls->get_ball_name_label()->getString(), names[ball]);
        for (int other = 0; other < BALL_SETTINGS_SCENE::BALL_COUNT; ++other) {
            ASSERT_NE(balls->get_ball_image(other), nullptr);
            EXPECT_EQ(balls->get_ball_image(other)->isVisible(), other == ball) << ball << " " << other;
        }
    }
    const unsigned at_last = settings_values::write_count();
    tap_node(balls->get_next_button());
    // The loop stops on BALL_COUNT − 1, which this line expects to be 5; next does not wrap around
    // to ball 0.
    EXPECT_EQ(balls->get_current_ball(), 5);
    EXPECT_EQ(settings_values::write_count(), at_last) << "next on the last ball does nothing";
    tap_node(balls->get_previous_button());
    // Stepping back from the last ball stores 4, and after the restart that ball is the one shown.
    EXPECT_EQ(GAME_CONFIG::get_graphics_custom_ball_type(), 4);

    close_scene();
    restart();
    BALL_SETTINGS_SCENE* again = BALL_SETTINGS_SCENE::create();
    open(again);
    EXPECT_EQ(again->get_current_ball(), 4);
    EXPECT_TRUE(again->get_ball_image(4)->isVisible());
    EXPECT_FALSE(again->get_ball_image(0)->isVisible());
}

// --- controls ---------------------------------------------------------------------------------

class ControlSettingsTest : public SettingsScenesTest {
protected:
    void SetUp() override {
        SettingsScenesTest::SetUp();
        // If the base SetUp skipped the test, no scene is opened and controls stays null.
        if (IsSkipped()) return;
        controls = CONTROL_SETTINGS_SCENE::create();
        open(controls);
    }
    CONTROL_BUTTON* button(int control, int slot) { return controls->get_row(control)->get_button(slot); }
    std::string label(int control, int slot) { return button(control, slot)->get_button()->get_label()->getString(); }
    // Each control has two binding slots stored side by side, so control 3, slot 1 is entry 7.
    int binding(int control, int slot) { return GAME_CONFIG::control_bindings()[control * 2 + slot]; }
    // Scrolls the list until the row shows, then taps its button; first a pause, as a player's, for
    // an ended capture's layer to go.
    void tap_binding(int control, int slot) {
        frames(0.5f);
        UI_SCROLL_VIEW* list = controls->get_scroll_view();
        // Scrolls at most 20 times until the button's centre, taken into the view's parent space,
        // lies inside the view's box; if it never does, the tap goes ahead anyway.
        for (int i = 0; i < 20; ++i) {
            const q2d::CCPoint p = centre_of(button(control, slot)->get_button());
            const q2d::CCPoint view = list->get_view()->getParent()->convertToNodeSpace(p);
            if (list->get_view()->boundingBox().containsPoint(view)) break;
            list->on_down_pressed(nullptr);
        }
        tap_node(button(control, slot)->get_button());
    }

    CONTROL_SETTINGS_SCENE* controls = nullptr;
};

TEST_F(ControlSettingsTest, EveryControlHasARowTheLeaveControlIncluded) {
    ASSERT_EQ(controls->get_row_count(), GAME_CONFIG::CONTROL_COUNT);
    EXPECT_EQ(controls->get_row_count(), 15);
    // The ids of the name texts are consecutive: control 0 has 236 and control 13 has 249,
    // thirteen apart.
    EXPECT_EQ(CONTROL_SETTINGS_SCENE::control_name_text(0), 236);
    EXPECT_EQ(CONTROL_SETTINGS_SCENE::control_name_text(13), 249);
    EXPECT_STREQ(ui_text(CONTROL_SETTINGS_SCENE::control_name_text(GAME_CONFIG::CONTROL_OPMENU_LEAVE)),
                 "Operator\u2019s Menu Leave");
    // Defaults: the left flipper on the left shift key; leave on End and the pad's Back.
    EXPECT_EQ(label(GAME_CONFIG::CONTROL_OPMENU_LEAVE, 0),
              controls_code_display_name(binding(GAME_CONFIG::CONTROL_OPMENU_LEAVE, 0)));
    EXPECT_FALSE(label(GAME_CONFIG::CONTROL_OPMENU_LEAVE, 1).empty());
    // The exit-application keyboard slot has no default binding, so its label is empty.
    EXPECT_TRUE(label(GAME_CONFIG::CONTROL_EXIT_APPLICATION, 0).empty());
    screenshot(scene, "control_settings_1920x1080.png");
}

TEST_F(ControlSettingsTest, AKeyboardSlotRefusesAPadButtonTakesAKeyAndTheKeyWorksAfterARestart) {
    tap_binding(GAME_CONFIG::CONTROL_LEFT_FLIPPER, 0);
    ASSERT_TRUE(button(0, 0)->is_capturing());
    // Starting a capture clears the old binding at once, so a capture that is left unanswered
    // leaves the slot unbound.
    EXPECT_EQ(binding(0, 0), INPUT_CODE_NONE) << "cleared at the start of the capture";
    EXPECT_TRUE(button(0, 0)->get_button()->has_icon());
    EXPECT_TRUE(label(0, 0).empty());
    screenshot(scene, "control_settings_capturing_1920x1080.png");

    // Nothing else can be pressed while it waits.
    tap_binding(GAME_CONFIG::CONTROL_RIGHT_FLIPPER, 0);
    EXPECT_FALSE(button(1, 0)->is_capturing());

    press(INPUT_PAD_A);
    press(INPUT_JOY_BUTTON_FIRST);
    EXPECT_TRUE(button(0, 0)->is_capturing()) << "controller inputs do not bind a keyboard slot";
    EXPECT_EQ(binding(0, 0), INPUT_CODE_NONE);

    // Two keys in one frame: the lower code wins.
    input.down = {'Q', 'P'};
    frames(1.0f / 60.0f);
    input.down.clear();
    EXPECT_FALSE(button(0, 0)->is_capturing());
    EXPECT_EQ(binding(0, 0), 'P');
    EXPECT_EQ(label(0, 0), "P");
    EXPECT_FALSE(button(0, 0)->get_button()->has_icon());

    // The same key on a second control is allowed; both answer to it.
    tap_binding(GAME_CONFIG::CONTROL_START, 0);
    press('P');
    EXPECT_EQ(binding(GAME_CONFIG::CONTROL_START, 0), 'P');

    close_scene();
    restart();
    EXPECT_EQ(binding(0, 0), 'P');
    // After the restart, holding 'P' and updating the controls once marks both bound controls as
    // pressed.
    input.down = {'P'};
    controls_clear_pressed();
    controls_update();
    EXPECT_TRUE(controls_was_pressed(GAME_CONFIG::CONTROL_LEFT_FLIPPER));
    EXPECT_TRUE(controls_was_pressed(GAME_CONFIG::CONTROL_START));
}

TEST_F(ControlSettingsTest, AControllerSlotRefusesAKeyAndTakesAPadOrJoystickInput) {
    tap_binding(GAME_CONFIG::CONTROL_FIRE, 1);
    ASSERT_TRUE(button(GAME_CONFIG::CONTROL_FIRE, 1)->is_capturing());
    // A key leaves the controller slot still capturing; only the pad trigger ends the capture.
    press('A');
    EXPECT_TRUE(button(GAME_CONFIG::CONTROL_FIRE, 1)->is_capturing());
    press(INPUT_PAD_RIGHT_TRIGGER);
    EXPECT_FALSE(button(GAME_CONFIG::CONTROL_FIRE, 1)->is_capturing());
    EXPECT_EQ(binding(GAME_CONFIG::CONTROL_FIRE, 1), INPUT_PAD_RIGHT_TRIGGER);
    EXPECT_EQ(label(GAME_CONFIG::CONTROL_FIRE, 1), controls_code_display_name(INPUT_PAD_RIGHT_TRIGGER));
}

TEST_F(ControlSettingsTest, EachSlotAcceptsItsOwnRangesExactlyToTheirEnds) {
    struct CASE {
        int slot;
        INPUT_CODE code;
        bool accepted;
    };
    // Slot 0 accepts 0–255 and 384–395, and slot 1 accepts 256–280 and 320–375; each range is
    // checked at both ends and one step outside them, and both slots refuse 396 and 447.
    const CASE cases[] = {
        {0, 0, true},    {0, 255, true},  {0, 256, false}, {0, 383, false}, {0, 384, true},  {0, 395, true},
        {0, 396, false}, {0, 447, false}, {1, 255, false}, {1, 256, true},  {1, 280, true},  {1, 281, false},
        {1, 319, false}, {1, 320, true},  {1, 375, true},  {1, 376, false}, {1, 396, false}, {1, 447, false},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(CONTROL_BUTTON::accepts(c.slot, c.code), c.accepted) << "slot " << c.slot << " code " << c.code;
    }
}

TEST_F(ControlSettingsTest, ACaptureWithoutAnAcceptedPressEndsAfterFiveSecondsUnbound) {
    tap_binding(GAME_CONFIG::CONTROL_MAGNOSAVE, 0);
    ASSERT_TRUE(button(GAME_CONFIG::CONTROL_MAGNOSAVE, 0)->is_capturing());
    // The capture is still waiting after 4.9 s, and it has ended 0.15 s later, so the timeout is
    // five seconds.
    frames(4.9f);
    EXPECT_TRUE(button(GAME_CONFIG::CONTROL_MAGNOSAVE, 0)->is_capturing());
    frames(0.15f);
    EXPECT_FALSE(button(GAME_CONFIG::CONTROL_MAGNOSAVE, 0)->is_capturing());
    EXPECT_EQ(binding(GAME_CONFIG::CONTROL_MAGNOSAVE, 0), INPUT_CODE_NONE);
    EXPECT_TRUE(label(GAME_CONFIG::CONTROL_MAGNOSAVE, 0).empty());
    // The screen takes taps again.
    tap_binding(GAME_CONFIG::CONTROL_PAUSE_SIM, 1);
    EXPECT_TRUE(button(GAME_CONFIG::CONTROL_PAUSE_SIM, 1)->is_capturing());

    close_scene();
    restart();
    EXPECT_EQ(binding(GAME_CONFIG::CONTROL_MAGNOSAVE, 0), INPUT_CODE_NONE);
}

TEST_F(ControlSettingsTest, RestoreDefaultsPutsBackEveryBindingAndRelabelsTheRows) {
    int defaults[GAME_CONFIG::CONTROL_BINDING_COUNT];
    GAME_CONFIG::default_control_bindings(defaults);
    tap_binding(GAME_CONFIG::CONTROL_EXIT_APPLICATION, 0);
    press('X');
    tap_binding(GAME_CONFIG::CONTROL_OPMENU_LEAVE, 0);
    press('L');
    ASSERT_EQ(binding(GAME_CONFIG::CONTROL_EXIT_APPLICATION, 0), 'X');
    ASSERT_EQ(binding(GAME_CONFIG::CONTROL_OPMENU_LEAVE, 0), 'L');

    frames(0.5f);
    tap_node(controls->get_restore_button());
    // Entry i belongs to row i/2 and slot i%2, so entry 5 is row 2, slot 1; every binding and its
    // label must match the defaults.
    for (int i = 0; i < GAME_CONFIG::CONTROL_BINDING_COUNT; ++i) {
        EXPECT_EQ(GAME_CONFIG::control_bindings()[i], defaults[i]) << i;
        EXPECT_EQ(label(i / 2, i % 2), controls_code_display_name(defaults[i])) << i;
    }
    close_scene();
    restart();
    // Restoring the defaults returns the exit-application slot to its default, which is unbound,
    // and the restart shows that this was stored.
    EXPECT_EQ(binding(GAME_CONFIG::CONTROL_EXIT_APPLICATION, 0), INPUT_CODE_NONE);
    EXPECT_EQ(binding(GAME_CONFIG::CONTROL_OPMENU_LEAVE, 0), defaults[GAME_CONFIG::CONTROL_OPMENU_LEAVE * 2]);
}

TEST_F(ControlSettingsTest, TheVibrationRowStoresItsChoice) {
    SETTING<bool>* row = controls->get_vibration_setting();
    ASSERT_EQ(row->option_count(), 2);
    EXPECT_EQ(row->get_value(), GAME_CONFIG::get_controls_vibration_enabled());
    // Option 0 stores false and option 1 stores true, and the value chosen last is the one that
    // survives the restart.
    tap_node(row->option(0)->button);
    EXPECT_FALSE(GAME_CONFIG::get_controls_vibration_enabled());
    EXPECT_FALSE(row->get_value());
    tap_node(row->option(1)->button);
    EXPECT_TRUE(row->get_value());
    close_scene();
    restart();
    EXPECT_TRUE(GAME_CONFIG::get_controls_vibration_enabled());
}

}  // namespace
