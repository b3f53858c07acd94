/*
 * These tests drive the cabinet input layer through a headless machine. Each poll reads the
 * headless controls word, masks it by the current mode and keeps three bit sets: the current bits,
 * the bits newly pressed since the last poll, and the auto-repeat pulses timed by the seconds
 * passed in. A button still held when the mode changes stays blocked until it is released, except
 * the flippers. The tests also cover mapping the touch point through a 4x4 view matrix, init and
 * shutdown of the state flag, and the ball search phase counter. Every test starts with a power-up
 * reset followed by `cabinet_input_init`.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/machine/cabinet_input.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"

namespace {

class CabinetInputTest : public ::testing::Test {
protected:
    // The host is silenced, the machine state is reset, and only then is input initialised. As a
    // result each test starts in CABINET_MODE_GAME, and the headless touch state has been reset
    // exactly once.
    void SetUp() override {
        headless.host.quiet = true;
        machine_power_up_reset();
        cabinet_input_init();
    }

    // Polls `count` times holding `word`; returns the polls (0-based) whose auto-repeat had `bit`.
    std::vector<int32_t> repeat_polls(int32_t word, int32_t bit, int32_t count, float seconds) {
        std::vector<int32_t> polls;
        headless.controls.word = word;
        for (int32_t poll = 0; poll < count; ++poll) {
            cabinet_input_poll(seconds);
            // The pulse bit is read after each poll, so the returned indices count polls from 0,
            // with poll 0 being the press itself.
            if (cabinet_input.auto_repeat & bit) polls.push_back(poll);
        }
        return polls;
    }

    HEADLESS_MACHINE headless;
};

// `newly_pressed` holds the bits that are set now but were clear on the previous poll. Adding the
// right flipper reports only that flipper. Releasing and pressing the left flipper again reports
// it again.
TEST_F(CabinetInputTest, NewlyPressedOnlyOnThePollThatSeesThePress) {
    headless.controls.word = CABINET_LEFT_FLIPPER;
    EXPECT_EQ(cabinet_input_poll(1.0f / 60), CABINET_LEFT_FLIPPER);
    EXPECT_EQ(cabinet_input.newly_pressed, CABINET_LEFT_FLIPPER);
    headless.controls.word = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    cabinet_input_poll(1.0f / 60);
    EXPECT_EQ(cabinet_input.current, CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER);
    EXPECT_EQ(cabinet_input.newly_pressed, CABINET_RIGHT_FLIPPER);
    cabinet_input_poll(1.0f / 60);
    EXPECT_EQ(cabinet_input.newly_pressed, 0);
    headless.controls.word = 0;
    cabinet_input_poll(1.0f / 60);
    EXPECT_EQ(cabinet_input.current, 0);
    EXPECT_EQ(cabinet_input.newly_pressed, 0);
    headless.controls.word = CABINET_LEFT_FLIPPER;
    cabinet_input_poll(1.0f / 60);
    EXPECT_EQ(cabinet_input.newly_pressed, CABINET_LEFT_FLIPPER);
}

TEST_F(CabinetInputTest, AutoRepeatAfterTwoThirdsOfASecondThenEverySeventhPollAtSixty) {
    // Held from poll 0: the press itself, then the first poll past 0.67 s (41/60 s), then each
    // poll that takes the time since the last pulse past 0.1 s.
    const std::vector<int32_t> polls = repeat_polls(CABINET_FIRE, CABINET_FIRE, 70, 1.0f / 60);
    // Poll n ends (n + 1)/60 s after the press, so poll 40 (41/60 ≈ 0.683 s) is the first past
    // 0.67 s. Six more polls make only 0.1 s, so each later pulse comes seven polls after the last
    // one.
    EXPECT_EQ(polls, (std::vector<int32_t>{0, 40, 47, 54, 61, 68}));
}

TEST_F(CabinetInputTest, AutoRepeatWithTheMachineFramesOfSeventeenAndEighteenTicks) {
    // The machine polls with count / 1050 s; these are the pulses of a button held from poll 0.
    std::vector<int32_t> polls;
    headless.controls.word = CABINET_FIRE;
    for (int32_t poll = 0; poll < 70; ++poll) {
        // With 1050 ticks a second, a 60 Hz frame is 17.5 ticks, so frames alternate between 17
        // and 18 ticks (poll 0: 17 − 0, poll 1: 35 − 17 = 18). Every pair of frames is exactly
        // 1/30 s, and that is why the pulses land on the same polls as with even 1/60 s steps.
        const int32_t ticks = ((poll + 1) * 1050) / 60 - (poll * 1050) / 60;
        cabinet_input_poll(static_cast<float>(ticks / 1050.0));
        if (cabinet_input.auto_repeat & CABINET_FIRE) polls.push_back(poll);
    }
    EXPECT_EQ(polls, (std::vector<int32_t>{0, 40, 47, 54, 61, 68}));
}

TEST_F(CabinetInputTest, ANewPressRestartsTheRepeatDelay) {
    headless.controls.word = CABINET_FIRE;
    for (int32_t poll = 0; poll < 30; ++poll) cabinet_input_poll(1.0f / 60);
    // Start joins fire after 30 polls. The new press restarts the delay for every held bit, so the
    // count below starts again from this poll.
    headless.controls.word = CABINET_FIRE | CABINET_START;  // another button: a new press
    cabinet_input_poll(1.0f / 60);
    int32_t next_pulse = -1;
    for (int32_t poll = 1; poll < 60 && next_pulse < 0; ++poll) {
        cabinet_input_poll(1.0f / 60);
        if (cabinet_input.auto_repeat) next_pulse = poll;
    }
    EXPECT_EQ(next_pulse, 40);
    // The pulse comes 40 polls after the new press, as in the first case, and it covers both held
    // bits.
    EXPECT_EQ(cabinet_input.auto_repeat, CABINET_FIRE | CABINET_START);
}

TEST_F(CabinetInputTest, ModesMaskTheWord) {
    struct MASK_CASE {
        int32_t mode;
        int32_t raw;
        int32_t expected;
    };
    const int32_t everything = 0x0FFFFFFF;
    // The game mode keeps the low ten bits (0x3FF). The operator menu adds 0x1FC00, giving
    // 0x1F3FF. The fixed keys are 0x3F00000. Modes 0 and 1 take the game bits plus the fixed keys.
    // Mode 7 is not matched and passes the whole word.
    const MASK_CASE cases[] = {
        {CABINET_MODE_GAME, everything, 0x3FF},  // no fixed keys, no menu bits
        {CABINET_MODE_OPERATOR_MENU, everything, 0x1F3FF},
        {CABINET_MODE_FIXED_KEYS, everything, 0x3F00000},
        {CABINET_MODE_0, everything, 0x3F003FF},
        {CABINET_MODE_1, everything, 0x3F003FF},
        {7, everything, everything},
    };
    for (const MASK_CASE& c : cases) {
        // Each case resets and initialises again with nothing held, so no button is left blocked
        // from the previous mode change.
        machine_power_up_reset();
        headless.controls.word = 0;
        cabinet_input_init();
        cabinet_input_set_mode(c.mode);
        headless.controls.word = c.raw;
        EXPECT_EQ(cabinet_input_poll(0.0f), c.expected) << "mode " << c.mode;
    }
}

// Start and fire held across the switch into the menu read as nothing there. Releasing start lifts
// its block, so pressing it again counts as a new press, while fire, never released, stays
// blocked.
TEST_F(CabinetInputTest, StartThatOpenedTheMenuActsThereOnlyAfterRelease) {
    headless.controls.word = CABINET_FIRE | CABINET_START;
    cabinet_input_poll(1.0f / 60);
    cabinet_input_set_mode(CABINET_MODE_OPERATOR_MENU);
    cabinet_input_poll(1.0f / 60);
    EXPECT_EQ(cabinet_input.current, 0);
    EXPECT_EQ(cabinet_input.newly_pressed, 0);
    headless.controls.word = CABINET_FIRE;  // start released, fire still held (and still blocked)
    cabinet_input_poll(1.0f / 60);
    EXPECT_EQ(cabinet_input.current, 0);
    headless.controls.word = CABINET_FIRE | CABINET_START;
    cabinet_input_poll(1.0f / 60);
    EXPECT_EQ(cabinet_input.current, CABINET_START);
    EXPECT_EQ(cabinet_input.newly_pressed, CABINET_START);
}

// The left flipper held through the return to the game comes through at once, but start, held at
// the same moment, is blocked. Fire was held when the game mode was last left, and it is not
// blocked on the way back in.
TEST_F(CabinetInputTest, FlippersHeldWhenReturningToTheGameAreNeverBlocked) {
    cabinet_input_set_mode(CABINET_MODE_OPERATOR_MENU);
    headless.controls.word = CABINET_LEFT_FLIPPER | CABINET_START;
    cabinet_input_set_mode(CABINET_MODE_GAME);
    EXPECT_EQ(cabinet_input_poll(0.0f), CABINET_LEFT_FLIPPER);
    // A button held when its mode was last left is not blocked on return either.
    headless.controls.word = CABINET_FIRE;
    cabinet_input_set_mode(CABINET_MODE_OPERATOR_MENU);
    cabinet_input_set_mode(CABINET_MODE_GAME);
    EXPECT_EQ(cabinet_input_poll(0.0f), CABINET_FIRE);
}

TEST_F(CabinetInputTest, TouchPositionGoesThroughTheViewMatrix) {
    EXPECT_FALSE(cabinet_input_has_free_touch());
    // The matrix is column-major, so it maps (x, y) to (2x + 10, 3y + 20). With no touch the
    // result is the image of (0, 0), which is (10, 20). A touch at (5, 7) maps to (20, 41).
    float matrix[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
    cabinet_input_set_touch_matrix(matrix);
    CABINET_TOUCH_POSITION none = cabinet_input_touch_position();
    EXPECT_FLOAT_EQ(none.x, 10.0f);
    EXPECT_FLOAT_EQ(none.y, 20.0f);
    headless.controls.touch = true;
    headless.controls.touch_x = 5.0f;
    headless.controls.touch_y = 7.0f;
    EXPECT_TRUE(cabinet_input_has_free_touch());
    CABINET_TOUCH_POSITION touch = cabinet_input_touch_position();
    EXPECT_FLOAT_EQ(touch.x, 20.0f);
    EXPECT_FLOAT_EQ(touch.y, 41.0f);
}

TEST_F(CabinetInputTest, InitResetsTheTouchStateAndShutdownClearsTheFlag) {
    // SetUp's single init call reset the headless touch state once.
    EXPECT_EQ(headless.controls.resets, 1);
    EXPECT_EQ(cabinet_input_state.initialised, 1);
    EXPECT_EQ(cabinet_input_get_mode(), CABINET_MODE_GAME);
    cabinet_input_shutdown();
    EXPECT_EQ(cabinet_input_state.initialised, 0);
}

TEST_F(CabinetInputTest, BallSearchAdvanceRaisesThePhaseEveryNthCall) {
    int32_t phases_seen = 0;
    for (int32_t call = 1; call <= 12; ++call) {
        // In this sequence each call with 4 returns 3, while the phase rises only on every fourth
        // call: 4, 8 and 12.
        EXPECT_EQ(ball_search_advance(4), 3);
        if (cabinet_input_state.ball_search_phase != phases_seen) {
            phases_seen = cabinet_input_state.ball_search_phase;
            EXPECT_EQ(call % 4, 0) << call;
        }
    }
    EXPECT_EQ(phases_seen, 3);
    // INT32_MIN comes back unchanged.
    EXPECT_EQ(ball_search_advance(INT32_MIN), INT32_MIN);
}

}  // namespace
