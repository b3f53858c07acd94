// Latches, the cabinet input word, analogue nudges and touches over in-game buttons.
#include <cmath>

#include "engine/input/CCTouch.h"
#include "tests/game/app/input/controls_fixture.h"

namespace {

using input_test::ControlsTest;

// The expected count of six is the SetUp update plus the five updates here, at one device poll per
// update.
TEST_F(ControlsTest, AHeldKeyLatchesOnceUntilPressedAnew) {
    hooks.bind(GAME_CONFIG::CONTROL_FIRE, 0, 13);
    hooks.values[13] = 1.0f;
    controls_update();
    EXPECT_TRUE(controls_was_pressed(GAME_CONFIG::CONTROL_FIRE));
    EXPECT_TRUE(input_code_was_pressed(13));
    // After the latch is cleared, further updates with the key still down latch nothing, because a
    // press is only a change from up to down.
    controls_clear_pressed();
    controls_update();
    controls_update();
    EXPECT_FALSE(input_code_was_pressed(13)) << "still held: no new press";
    hooks.values[13] = 0.0f;
    controls_update();
    EXPECT_FALSE(input_code_was_pressed(13));
    hooks.values[13] = 1.0f;
    controls_update();
    EXPECT_TRUE(input_code_was_pressed(13));
    EXPECT_EQ(hooks.polls, 6);
}

// Negative codes, 448 and beyond, and controls below zero or at CONTROL_COUNT all read false.
TEST_F(ControlsTest, LatchesAndHoldsRefuseCodesAndControlsOutOfRange) {
    for (int code : {-1, 448, 100000}) {
        EXPECT_FALSE(input_code_was_pressed(code)) << code;
        EXPECT_FALSE(touch_code_held(code)) << code;
    }
    for (int control : {-1, static_cast<int>(GAME_CONFIG::CONTROL_COUNT)}) {
        EXPECT_FALSE(controls_was_pressed(control)) << control;
        EXPECT_FALSE(controls_is_pressed(control)) << control;
    }
}

// A bit of -1 marks a control that owns no bit in the button word.
struct BIT_CASE {
    const char* name;
    int control;
    int bit;
};

class ControlBit : public ControlsTest, public ::testing::WithParamInterface<BIT_CASE> {};

// The button word reflects the live values without an update, and either slot alone sets exactly
// the control's bit. For example, Fire gives 1 << 2 = 4.
TEST_P(ControlBit, EitherSlotSetsItsBitAlone) {
    const BIT_CASE& c = GetParam();
    hooks.bind(c.control, 0, 65);
    hooks.bind(c.control, 1, INPUT_PAD_A);
    EXPECT_EQ(controls_read_button_word(), 0);
    hooks.values[65] = 1.0f;
    // For the control without a bit, the word stays 0 even though the control itself reads as
    // pressed.
    EXPECT_EQ(controls_read_button_word(), c.bit < 0 ? 0 : 1 << c.bit);
    hooks.values[65] = 0.0f;
    hooks.values[INPUT_PAD_A] = 1.0f;
    EXPECT_EQ(controls_read_button_word(), c.bit < 0 ? 0 : 1 << c.bit);
    EXPECT_TRUE(controls_is_pressed(c.control));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlBit,
    ::testing::Values(BIT_CASE{"LeftFlipper", GAME_CONFIG::CONTROL_LEFT_FLIPPER, 0},
                      BIT_CASE{"RightFlipper", GAME_CONFIG::CONTROL_RIGHT_FLIPPER, 1},
                      BIT_CASE{"Fire", GAME_CONFIG::CONTROL_FIRE, 2}, BIT_CASE{"Start", GAME_CONFIG::CONTROL_START, 3},
                      BIT_CASE{"Magnosave", GAME_CONFIG::CONTROL_MAGNOSAVE, 5},
                      BIT_CASE{"Nudge", GAME_CONFIG::CONTROL_NUDGE, 6},
                      BIT_CASE{"NudgeLeftside", GAME_CONFIG::CONTROL_NUDGE_LEFTSIDE, 7},
                      BIT_CASE{"NudgeRightside", GAME_CONFIG::CONTROL_NUDGE_RIGHTSIDE, 8},
                      BIT_CASE{"PauseSim", GAME_CONFIG::CONTROL_PAUSE_SIM, 9},
                      BIT_CASE{"OpmenuNext", GAME_CONFIG::CONTROL_OPMENU_NEXT, 12},
                      BIT_CASE{"OpmenuPrevious", GAME_CONFIG::CONTROL_OPMENU_PREVIOUS, 13},
                      BIT_CASE{"OpmenuSelect", GAME_CONFIG::CONTROL_OPMENU_SELECT, 14},
                      BIT_CASE{"OpmenuCancel", GAME_CONFIG::CONTROL_OPMENU_CANCEL, 15},
                      BIT_CASE{"OpmenuLeave", GAME_CONFIG::CONTROL_OPMENU_LEAVE, 16},
                      BIT_CASE{"ExitApplicationHasNoBit", GAME_CONFIG::CONTROL_EXIT_APPLICATION, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// These codes set bits 20 to 27 with every control unbound, so they need no binding. Codes 89 and
// 90 share bit 26.
TEST_F(ControlsTest, FixedKeysSetTheirBits) {
    const std::pair<INPUT_CODE, int> keys[] = {{37, 20}, {39, 21}, {38, 22}, {40, 23}, {27, 24},
                                               {13, 25}, {89, 26}, {90, 26}, {32, 27}};
    for (const auto& [code, bit] : keys) {
        // The values are cleared each round, so exactly one code is down and the word must be that
        // single bit.
        hooks.values.clear();
        hooks.values[code] = 1.0f;
        EXPECT_EQ(controls_read_button_word(), 1 << bit) << code;
    }
}

TEST_F(ControlsTest, BothSlotsUnboundIsNeverPressed) {
    hooks.bind(GAME_CONFIG::CONTROL_START, 0, INPUT_CODE_NONE);
    hooks.bind(GAME_CONFIG::CONTROL_START, 1, INPUT_CODE_NONE);
    // The fake reports INPUT_CODE_NONE as held, yet an unbound control must still never count as
    // down.
    hooks.values[INPUT_CODE_NONE] = 1.0f;
    controls_update();
    EXPECT_FALSE(controls_is_pressed(GAME_CONFIG::CONTROL_START));
    EXPECT_FALSE(controls_was_pressed(GAME_CONFIG::CONTROL_START));
    EXPECT_EQ(controls_read_button_word(), 0);
}

// With analogue nudge on, a side bit needs a value strictly above 0.1. The strength sent on update
// is value^exponent, so 0.2^1.5 ≈ 0.089 for the side, and 0.5^1.5 ≈ 0.354 forward once
// CONTROL_NUDGE is bound.
TEST_F(ControlsTest, AnalogueNudgeBitIsSetAboveATenthAndTheStrengthIsRaised) {
    hooks.analogue_nudge = true;
    hooks.exponent = 1.5f;
    hooks.bind(GAME_CONFIG::CONTROL_NUDGE_LEFTSIDE, 1, INPUT_PAD_LEFT_STICK_LEFT);
    hooks.values[INPUT_PAD_LEFT_STICK_LEFT] = 0.05f;
    controls_update();
    EXPECT_EQ(controls_read_button_word() & (1 << 7), 0);
    hooks.values[INPUT_PAD_LEFT_STICK_LEFT] = 0.1f;
    // No update runs here, so the word is read straight from the new value of 0.1, which is not
    // above the threshold.
    EXPECT_EQ(controls_read_button_word() & (1 << 7), 0) << "exactly a tenth is not above it";
    hooks.values[INPUT_PAD_LEFT_STICK_LEFT] = 0.2f;
    controls_update();
    EXPECT_EQ(controls_read_button_word(), 1 << 7);
    EXPECT_FLOAT_EQ(hooks.nudge.first, std::pow(0.2f, 1.5f));
    EXPECT_FLOAT_EQ(hooks.nudge.second, 0.0f);

    hooks.bind(GAME_CONFIG::CONTROL_NUDGE, 0, INPUT_PAD_RIGHT_TRIGGER);
    hooks.values[INPUT_PAD_RIGHT_TRIGGER] = 0.5f;
    controls_update();
    EXPECT_FLOAT_EQ(hooks.nudge.second, std::pow(0.5f, 1.5f));
}

// The side strength is the stronger of the two sides, whichever it is; each side sets its own bit.
TEST_F(ControlsTest, AnalogueSideStrengthIsTheStrongerSideEitherWay) {
    hooks.analogue_nudge = true;
    hooks.exponent = 2.0f;
    // The stick directions are crossed on purpose: the case's left value drives NUDGE_LEFTSIDE
    // (bit 7) and its right value drives NUDGE_RIGHTSIDE (bit 8).
    hooks.bind(GAME_CONFIG::CONTROL_NUDGE_LEFTSIDE, 1, INPUT_PAD_LEFT_STICK_RIGHT);
    hooks.bind(GAME_CONFIG::CONTROL_NUDGE_RIGHTSIDE, 1, INPUT_PAD_LEFT_STICK_LEFT);
    const struct {
        float left, right;
        int32_t word;
        float strength;
    } cases[] = {
        {0.0f, 0.5f, 1 << 8, 0.25f},
        {0.5f, 0.0f, 1 << 7, 0.25f},
        {0.3f, 0.6f, 1 << 7 | 1 << 8, 0.36f},
        {0.6f, 0.3f, 1 << 7 | 1 << 8, 0.36f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << ", right " << c.right);
        hooks.values[INPUT_PAD_LEFT_STICK_RIGHT] = c.left;
        hooks.values[INPUT_PAD_LEFT_STICK_LEFT] = c.right;
        controls_update();
        EXPECT_EQ(controls_read_button_word(), c.word);
        EXPECT_FLOAT_EQ(hooks.nudge.first, c.strength);
        EXPECT_FLOAT_EQ(hooks.nudge.second, 0.0f);
    }
}

// With analogue off, a touch held over the button for code 78 sets the nudge bit 6, and both
// strengths are sent as full 1.0. Switching analogue on drops the bit, since touch holds no longer
// count toward the nudge.
TEST_F(ControlsTest, AnalogueNudgeIgnoresTouchHoldsAndOffGivesFullStrength) {
    hooks.bind(GAME_CONFIG::CONTROL_NUDGE, 0, 78);
    q2d::CCTouch touch;
    touch.setTouchInfo(1, 10.0f, 10.0f);
    touch_began(&touch);
    // The button under the touch is looked up during the update, so setting it after touch_began
    // is enough.
    hooks.buttons_under_touch[1] = 78;
    controls_update();
    EXPECT_EQ(controls_read_button_word(), 1 << 6);
    EXPECT_EQ(hooks.nudge, std::make_pair(1.0f, 1.0f));
    hooks.analogue_nudge = true;
    EXPECT_EQ(controls_read_button_word(), 0);
}

// Every nudge input is unbound and reads 0 here. Since pow(0, -2) is infinite, the expected 0, 0
// shows that a non-positive exponent gives zero strength.
TEST_F(ControlsTest, AnExponentOfZeroOrBelowNeverGivesAnInfinitePush) {
    hooks.analogue_nudge = true;
    hooks.exponent = -2.0f;
    controls_update();
    EXPECT_EQ(hooks.nudge, std::make_pair(0.0f, 0.0f));
}

// Code 160 is bound to the left flipper, so the held touch sets bit 0 and the word reads 1. After
// the touch slides off, the code stays held through three updates and drops on the fourth.
TEST_F(ControlsTest, ATouchSlidingOffAButtonHoldsItsCodeForThreeMoreUpdates) {
    hooks.bind(GAME_CONFIG::CONTROL_LEFT_FLIPPER, 0, 160);
    q2d::CCTouch touch;
    touch.setTouchInfo(7, 50.0f, 100.0f);
    touch_began(&touch);
    hooks.buttons_under_touch[7] = 160;
    controls_update();
    EXPECT_TRUE(touch_code_held(160));
    EXPECT_TRUE(controls_was_pressed(GAME_CONFIG::CONTROL_LEFT_FLIPPER));
    EXPECT_EQ(controls_read_button_word(), 1);
    hooks.buttons_under_touch.erase(7);  // slid off
    for (int update = 1; update <= 3; ++update) {
        controls_update();
        EXPECT_TRUE(touch_code_held(160)) << update;
    }
    controls_update();
    EXPECT_FALSE(touch_code_held(160));
    EXPECT_EQ(controls_read_button_word(), 0);
}

// An ended touch is handed back only after an update has seen it. This lets a tap shorter than one
// frame still latch exactly one press, and the following update then ends it.
TEST_F(ControlsTest, ATouchBeganAndEndedBetweenTwoUpdatesIsDownForOneAndUpInTheNext) {
    hooks.bind(GAME_CONFIG::CONTROL_PAUSE_SIM, 0, 190);
    hooks.buttons_under_touch[5] = 190;
    q2d::CCTouch touch;
    touch.setTouchInfo(5, 40.0f, 60.0f);
    touch_began(&touch);
    touch_ended(&touch);
    EXPECT_TRUE(hooks.ended.empty()) << "the button keeps the touch until an update has seen it";
    EXPECT_EQ(touch_count(), 1);
    controls_update();
    EXPECT_TRUE(controls_was_pressed(GAME_CONFIG::CONTROL_PAUSE_SIM));
    EXPECT_TRUE(hooks.ended.empty());
    controls_clear_pressed();
    controls_update();
    EXPECT_EQ(hooks.ended, (std::vector<int>{5}));
    EXPECT_EQ(touch_count(), 0);
    EXPECT_FALSE(controls_was_pressed(GAME_CONFIG::CONTROL_PAUSE_SIM)) << "pressed once";

    // Two quick touches with one id before an update: the later one is the one the update sees.
    hooks.ended.clear();
    touch_began(&touch);
    touch_ended(&touch);
    // Beginning id 5 again while its quick touch is still waiting ends the waiting one first, so
    // the count stays at 1.
    touch_began(&touch);
    EXPECT_EQ(hooks.ended, (std::vector<int>{5}));
    EXPECT_EQ(touch_count(), 1);
    touch_ended(&touch);
    // Five updates is more than enough for the second quick touch to be seen and then ended.
    for (int update = 0; update < 5; ++update) controls_update();
    EXPECT_EQ(hooks.ended, (std::vector<int>{5, 5}));
    EXPECT_EQ(touch_count(), 0);

    // A touch an update has seen ends at once, as before.
    touch_began(&touch);
    // This touch was seen by an update before it ended, so touch_ended finishes it at once and the
    // ended list grows to three entries.
    controls_update();
    touch_ended(&touch);
    EXPECT_EQ(hooks.ended.size(), 3u);
    EXPECT_EQ(touch_count(), 0);
}

// A free touch exists only while the glass is removed, and it is the first touch, in order of
// beginning, that sits over no button. Touch 1 is over button 266, so touch 2 is chosen.
TEST_F(ControlsTest, TouchesKeepTheirOrderAndTheFirstFreeTouchIsOffButtons) {
    q2d::CCTouch a, b, c;
    a.setTouchInfo(1, 10.0f, 100.0f);
    b.setTouchInfo(2, 20.0f, 200.0f);
    c.setTouchInfo(3, 30.0f, 300.0f);
    touch_began(&a);
    touch_began(&b);
    touch_began(&c);
    EXPECT_EQ(hooks.began, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(touch_has_free_touch()) << "the glass is on";
    hooks.glass = true;
    hooks.buttons_under_touch[1] = 266;
    controls_update();
    ASSERT_TRUE(touch_has_free_touch());
    EXPECT_FLOAT_EQ(touch_free_touch_x(), 20.0f);
    // The y value is measured from the bottom of the visible area: 600 - 200 = 400.
    EXPECT_FLOAT_EQ(touch_free_touch_y(), 400.0f) << "y from the bottom of the visible area";
    touch_ended(&b);
    EXPECT_EQ(hooks.ended, (std::vector<int>{2}));
    // Ending b shifts c down to index 1. An id not in the list reads as the largest int.
    EXPECT_EQ(touch_index_of(3), 1);
    EXPECT_EQ(touch_index_of(2), 2147483647);
    touch_ended(&b);  // not in the list any more: ignored
    EXPECT_EQ(hooks.ended.size(), 1u);
    // No update is needed here: the free touch moves to c, at x 30, as soon as b ends.
    EXPECT_FLOAT_EQ(touch_free_touch_x(), 30.0f);
    hooks.glass = false;
    controls_update();
    EXPECT_FALSE(touch_has_free_touch());
    // With the glass back on, there is no free touch and its coordinates read 0.
    EXPECT_EQ(touch_free_touch_x(), 0.0f);
}

TEST_F(ControlsTest, AMoveOfAnUnknownTouchBeginsItAndAMoveSetsTheMovedFlag) {
    q2d::CCTouch touch;
    touch.setTouchInfo(9, 5.0f, 10.0f);
    // A move for an id not yet in the list begins that touch, which is why the began hook sees id
    // 9.
    touch_moved(&touch);
    ASSERT_EQ(touch_count(), 1);
    EXPECT_EQ(hooks.began, (std::vector<int>{9}));
    touch.setTouchInfo(9, 6.0f, 10.0f);
    touch_moved(&touch);
    // The second move sets moved and records the previous x of 5, while start_location keeps the
    // first x. The next update clears moved.
    EXPECT_TRUE(touch_at(0)->moved);
    EXPECT_FLOAT_EQ(touch_at(0)->previous_location.x, 5.0f);
    EXPECT_FLOAT_EQ(touch_at(0)->start_location.x, 5.0f);
    controls_update();
    EXPECT_FALSE(touch_at(0)->moved);
    controls_reset();
    EXPECT_EQ(touch_count(), 0);
    // After the reset empties the list, null touches are ignored and add nothing.
    touch_began(nullptr);
    touch_moved(nullptr);
    touch_ended(nullptr);
    EXPECT_EQ(touch_count(), 0);
}

}  // namespace
