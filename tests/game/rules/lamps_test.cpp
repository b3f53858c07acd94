// The lamp state of play: the whole 85-lamp picture for a rule state, lamp by lamp, as off, on or
// blinking in one of the four speeds.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_world.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_lamps.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_time_travel.h"

namespace {

// '.' off, 'O' steady, '1' .. '4' blinking from the fastest (period up to 300) to the slowest
// (above 1500), found by running the update at blink phases that show one speed each.
std::string lamp_picture() {
    // Every lamp starts as '.', and the loop below replaces it only if the lamp was lit in one of
    // the five samples.
    std::string picture(LAMP_COUNT, '.');
    static constexpr int32_t phases[5] = {0, 4, 8, 16, 32};
    // Each sample gets its own full row, because the next phase's tick rewrites lamp_outputs
    // before the lamps are classified.
    int32_t outputs[5][LAMP_COUNT];
    for (int32_t i = 0; i < 5; ++i) {
        lamps_state.blink_phase = phases[i];
        // The copy right after this call keeps this phase's outputs. The comparison below reads
        // only these copies and never the live array.
        rules_lamps_tick();
        for (int32_t lamp = 0; lamp < LAMP_COUNT; ++lamp) outputs[i][lamp] = lamp_outputs[lamp];
    }
    // Any lamp lit at phase 0 counts as steady, even if it also lights at other phases. A blinking
    // lamp is only classed by speed when it is dark at phase 0.
    for (int32_t lamp = 0; lamp < LAMP_COUNT; ++lamp) {
        if (outputs[0][lamp]) picture[lamp] = 'O';
        else
            for (int32_t i = 1; i < 5; ++i)
                if (outputs[i][lamp]) {
                    // The first lit sample wins. For example, a lamp dark at phases 0 and 4 but
                    // lit at 8 and 16 stops at i = 2 and becomes '2'.
                    picture[lamp] = static_cast<char>('0' + i);
                    break;
                }
    }
    return picture;
}

// "79=O 37=1" -> the full picture with every other lamp off.
std::string expected_picture(const std::string& lamps) {
    // Lamps not named in the spec stay '.', so each case lists only the lamps it expects to be lit
    // or blinking.
    std::string picture(LAMP_COUNT, '.');
    std::stringstream words(lamps);
    std::string word;
    // For example, "18-22=O" splits into range "18-22" with dash at 2, giving first 18 and last
    // 22. Lamps 18 to 22 then get the character just after '='.
    while (words >> word) {
        const size_t eq = word.find('=');
        const std::string range = word.substr(0, eq);
        const size_t dash = range.find('-');
        const int32_t first = std::stoi(range.substr(0, dash));
        // Without a dash the range is a single lamp, so first and last are equal and the loop
        // writes one entry.
        const int32_t last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
        for (int32_t lamp = first; lamp <= last; ++lamp) picture[lamp] = word[eq + 1];
    }
    return picture;
}

struct LampCase {
    const char* name;
    std::function<void()> setup;
    const char* lamps;  // lamp or range = class; all others off
};

// Each case begins from a cleared rules state, a fixed clock and an empty lamp event queue. The
// expected picture then comes only from that case's setup.
class LampStateOfPlay : public ::testing::TestWithParam<LampCase> {
protected:
    void SetUp() override {
        // Value-initialising RULES_STATE zeroes the rules state held in machine_world, so fields
        // set by an earlier case do not reach this one.
        machine_world.rules = RULES_STATE{};
        // The same clock value in every case keeps the chase lamps in the expected strings the
        // same from run to run.
        machine_clock_cs = 20;  // chase phases 3, 4 and 5 on
        // Resetting the write index and every event timer means lamp events queued by an earlier
        // case cannot light lamps here.
        lamps_state.event_write_index = 0;
        for (int32_t& t : lamps_state.event_timers) t = 0;
    }
};

TEST_P(LampStateOfPlay, ShowsTheWholePicture) {
    // The setup runs after SetUp's reset, so it only has to write the fields its scenario needs.
    GetParam().setup();
    const std::string picture = lamp_picture();
    const std::string expected = expected_picture(GetParam().lamps);
    EXPECT_EQ(picture, expected) << "got      " << picture << "\nexpected " << expected;
    // Besides matching the whole picture, every case also requires lamp 84 to stay dark.
    EXPECT_EQ(picture[84], '.');
}

// p() is shorthand so the setups below can write the current player's state.
PLAYER_STATE& p() { return player(); }

INSTANTIATE_TEST_SUITE_P(
    Scenarios, LampStateOfPlay,
    ::testing::Values(
        LampCase{"NothingGoingOn", [] {}, "79=O"},
        LampCase{"TheOwnZoneAndItsLockedFragments",
                 [] {
                     p().time_zone = 5;
                     p().fragment_locked[1] = 1;
                 },
                 "79=O 82=4 83=O"},
        LampCase{"SkillShotArmedAtExactly550IsDark",
                 [] {
                     // 550 and 548 sit two apart: the first leaves lamp 53 dark, the second blinks
                     // it at speed 2.
                     skill_shot_timer = 550;
                     skill_target = 3;
                 },
                 "79=O"},
        LampCase{"SkillShotRunningBlinksItsArrow",
                 [] {
                     skill_shot_timer = 548;
                     skill_target = 3;
                 },
                 "79=O 53=2"},
        LampCase{"BallSaverDarkInItsLastThreeSeconds", [] { ball_saver_timer = 300; }, "79=O"},
        LampCase{"BallSaverBlinksFasterAsItRunsDown", [] { ball_saver_timer = 302; }, "79=O 74=1"},
        LampCase{"LockProgressJustPastAQuarter", [] { lock_light_progress = 2049; }, "79=O 38=O 37=1"},
        LampCase{"ReverseFrenzyOrbitRunOverridesTheArrow",
                 [] {
                     // The right orbit and left ramp are lit here, yet the expected picture shows
                     // lamps 59 and 17 rather than those shots' own arrows.
                     reverse_frenzy_running = 1;
                     exploration_state.shot_lit[XSHOT_RIGHT_ORBIT] = 1;
                     exploration_state.shot_lit[XSHOT_LEFT_RAMP] = 1;
                     orbit_run_timer = 600;
                 },
                 "79=O 59=2 17=3"},
        LampCase{"RampRampageWithThreeLeftRamps",
                 [] {
                     ramp_rampage_timer = 5000;
                     ramp_rampage_decay = 400;
                     ramp_rampage_left = 3;
                 },
                 "79=O 17=2 53=2 18-19=4 20-22=O 54-58=4 32=4"},
        LampCase{"TimeDriveChargingWithTheLeftRampLit",
                 [] {
                     p().time_drive_left = 2;
                     p().time_drive_right = 5;
                     left_ramp_lit = 1;
                 },
                 "79=O 21-22=O 20=3 54-58=O"},
        LampCase{"TimeTravelReady",
                 [] {
                     // The chained assignment sets both time drive counts to 5.
                     p().time_drive_left = p().time_drive_right = 5;
                     time_travel_ready = 2;
                 },
                 "79=O 18-22=O 54-58=O 44=3"},
        LampCase{"FrenzyJackpotsInGammaWithTheStepGap",
                 [] {
                     p().time_zone = 5;
                     frenzy_running = 1;
                     p().zone_jackpots[5] = 3;
                     jackpot_lamp_level = 1;
                     left_ramp_jackpot = right_ramp_jackpot = 1;
                 },
                 "79=O 82=4 67=O 69=O 70=2 16=2 52=2 20-22=O 56-58=O"},
        LampCase{"FrenzyInTheEndOfTimeDrawsNoContinentJackpots",
                 [] {
                     // This setup matches the gamma case except for zone 2 instead of 5. Here
                     // lamps 82, 67, 69 and 70 stay dark, while the ramp jackpot lamps are
                     // unchanged.
                     p().time_zone = 2;
                     frenzy_running = 1;
                     p().zone_jackpots[2] = 3;
                     jackpot_lamp_level = 1;
                     left_ramp_jackpot = right_ramp_jackpot = 1;
                 },
                 "79=O 16=2 52=2 20-22=O 56-58=O"},
        LampCase{"VorlaskinFrenzyLaddersChase",
                 [] {
                     rules_prompt_state = 1;
                     ball_saver_timer = 12000;
                     fast_rules.balls_wanted = 5;
                     p().fragment_locked[4] = 1;
                     // The NONE and FINAL entries are set to -1, while the right orbit entry is 2.
                     frenzy_shot_state[VK_SHOT_NONE] = frenzy_shot_state[VK_SHOT_FINAL] = -1;
                     frenzy_shot_state[VK_SHOT_RIGHT_ORBIT] = 2;
                     frenzy_chase_step = 2;
                 },
                 "79=O 80=O 81-83=4 57-58=O 21-22=O 12-13=O 59-64=O 74=4"},
        LampCase{"ZoneSelectionShowsTheChosenZoneAndItsMap",
                 [] {
                     p().time_zone = 5;
                     p().fragment_locked[1] = 1;
                     // explored holds TIME_ZONES entries per row, so these two writes set row 2,
                     // entry 3 and row 1, entry 5.
                     p().explored[2 * TIME_ZONES + 3] = 1;
                     p().explored[1 * TIME_ZONES + 5] = 1;
                     // This is the only case where lamp 79 is not steady: with the selection
                     // awaiting confirmation it blinks at speed 4.
                     selection_awaiting_confirm = 3;
                     selected_zone = 3;
                 },
                 "79=4 83=O 81=4 68=O"},
        LampCase{"FragmentHeldAtTheCentre", [] { fragment_held = 1; }, "79=O 44=O 39-43=4"},
        LampCase{"ChariotRaceDarkensTheRightShots",
                 [] {
                     exploration_state.running = 1;
                     exploration_state.mode = EXPLORE_CHARIOT;
                     exploration_state.timer = 5000;
                     exploration_state.step = 1;
                     // The orbit run timer is 600 here, as in the reverse frenzy case, and both
                     // expect lamp 17 at speed 3.
                     orbit_run_timer = 600;
                 },
                 "79=O 67=4 17=3 8=3"},
        LampCase{"GlobalDominationLightsItsContinents",
                 [] {
                     exploration_state.running = 1;
                     exploration_state.mode = EXPLORE_GLOBAL_DOMINATION;
                     exploration_state.timer = 5000;
                     exploration_state.counter_b = 3;
                     exploration_state.domination_lights[0] = 2;
                     exploration_state.domination_lights[3] = 2;
                 },
                 "79=O 66=4 32=3 67=O 70=O"},
        LampCase{"LitContinentSteadyWhileTheBallWaits",
                 [] {
                     exploring_enabled = 1;
                     p().lit_continent = 4;
                     // With the ball served, the lit continent shows steady on lamp 70, and lamp
                     // 31 blinks at speed 3.
                     rules_game_state = GAME_STATE_BALL_SERVED;
                 },
                 "79=O 31=3 70=O"}),
    [](const ::testing::TestParamInfo<LampCase>& info) { return std::string(info.param.name); });

}  // namespace
