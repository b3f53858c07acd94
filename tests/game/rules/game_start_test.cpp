// A game's start: what the last game left pending does not carry into the next.
#include <gtest/gtest.h>

#include <string>

#include "game/machine/cabinet_input.h"
#include "game/machine/machine_frame.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_game_flow.h"
#include "tests/game/machine/machine_test_support.h"

namespace {

class GameStart : public machine_test::MachineTest, public ::testing::WithParamInterface<bool> {
protected:
    // A one-player game from attract mode, as START starts it.
    void start_game_from_attract() {
        run_until_tick(3000);
        ASSERT_EQ(machine_state, MACHINE_STATE_ATTRACT);
        headless.controls.word = CABINET_START;
        run_machine_ticks(2);
        headless.controls.word = 0;
        run_machine_ticks(2);
        ASSERT_EQ(machine_state, MACHINE_STATE_GAME);
    }
    int32_t plays(int32_t sound) const {
        int32_t count = 0;
        for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_SOUND_PLAY))
            if (e.a == sound) ++count;
        return count;
    }
};

// The three delayed cues of a game (a call-out, a group-669 and a group-667 effect), each cued as
// late in a ball as the rules cue them; then the game goes on, or a new game starts at once (a
// restart, or an abandoned game followed by a new one): the new game hears none of them.
TEST_P(GameStart, CuesOfTheLastGameAreNotHeardInTheNext) {
    const bool restart = GetParam();
    constexpr int32_t speech = 289, effect669 = 606, effect667 = 711;
    start_game_from_attract();
    rules_cue_speech(speech, 400);
    rules_cue_sound669(effect669, -64, 200);
    rules_cue_sound667(effect667, 96, 124);
    trace.entries.clear();
    if (restart) rules_start_game();
    run_machine_ticks(300);  // 6 s, past the longest cue
    ASSERT_EQ(machine_state, MACHINE_STATE_GAME);
    const int32_t heard = restart ? 0 : 1;
    EXPECT_EQ(plays(speech), heard);
    EXPECT_EQ(plays(effect669), heard);
    EXPECT_EQ(plays(effect667), heard);
}

INSTANTIATE_TEST_SUITE_P(Cues, GameStart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NewGameStarts" : "GameGoesOn");
                         });

}  // namespace
