// The time-zone selection, the time travel, the VORLASKIN! FRENZY and THE END OF TIME, played tick
// by tick on a ball in play.
#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_time_travel.h"
#include "tests/game/rules/explorations_rules_test.h"

namespace {

using rules_test::RulesOnABall;

// Each test starts on a ball in zone 5 with lock_destination 7, the value read back after an
// arrival. The travel, prompt and selection states are cleared, so each test sets only what it
// needs.
class TimeTravel : public RulesOnABall {
protected:
    void SetUp() override {
        RulesOnABall::SetUp();
        PLAYER_STATE& p = player();
        p.time_zone = 5;
        p.lock_destination = 7;
        zone_not_dawn = 1;
        time_travel_ready = 0;
        ball_hold_timer = 0;
        travel_phase = 0;
        rules_prompt_state = 0;
        selection_awaiting_confirm = 0;
    }

    // The units of the ball-in-play step this part needs, in its order.
    void run_rules() override {
        // The travel tick runs only while a phase is under way, and the frenzy prompt tick only
        // while the prompt state is 1. crystal_settled is copied from crystal_ready at the end of
        // each step, so a change to crystal_ready takes effect from the next tick's rules.
        if (travel_phase) rules_time_travel_tick();
        if (rules_prompt_state == 1) rules_vorlaskin_frenzy_tick();
        rules_frenzy_tick();
        fast_rules.crystal_settled = crystal_ready;
    }

    // The press lasts exactly one tick and is then cleared, so the rules see it only once.
    void press(int32_t buttons) {
        machine_buttons.pressed = buttons;
        tick();
        machine_buttons.pressed = 0;
    }

    // Ticks until the condition holds, at most `limit` ticks; false if it never does.
    template <typename F>
    bool run_until(F done, int32_t limit) {
        // Checks before each tick, so nothing runs if the condition already holds. After `limit`
        // ticks it checks once more, so up to `limit` ticks are tried.
        for (int32_t i = 0; i < limit; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }

    // The crystal counts as ready unless a test clears this.
    int32_t crystal_ready = 1;
};

// --- The selection --------------------------------------------------------------------------

struct SelectionCase {
    const char* name;
    int32_t own_zone;
    // Bit z set means zone z has its tachyonium, as the comment says; ALL_ZONES sets bits 0 to 5.
    int32_t enabled_mask;    // tachyonium by zone, bit z
    int32_t fragments_mask;  // fragment_locked by zone, bit z
    int32_t universe_saved;
    // The expected rules_zone_selection_state value for each zone, in zone order.
    int32_t states[TIME_ZONES];
};

class SelectionMatrix : public TimeTravel, public ::testing::WithParamInterface<SelectionCase> {};

// Unpacks both masks into the player record for every zone, then compares each zone's state with
// the table.
TEST_P(SelectionMatrix, EachZoneShowsItsState) {
    const SelectionCase& c = GetParam();
    PLAYER_STATE& p = player();
    p.time_zone = c.own_zone;
    p.universe_saved = c.universe_saved;
    for (int32_t z = 0; z < TIME_ZONES; ++z) {
        p.zone_enabled[z] = (c.enabled_mask >> z) & 1;
        p.fragment_locked[z] = (c.fragments_mask >> z) & 1;
    }
    for (int32_t z = 0; z < TIME_ZONES; ++z) EXPECT_EQ(rules_zone_selection_state(z), c.states[z]) << "zone " << z;
}

constexpr int32_t ALL_ZONES = 0x3F;
// Zones 1, 3, 4 and 5: the four zones whose fragments the fragment-lock test fills.
constexpr int32_t FOUR_FRAGMENTS = (1 << 1) | (1 << 3) | (1 << 4) | (1 << 5);

// Reading across cases: with nothing collected, the own zone 5 shows 2, zone 0 shows 3, and the
// rest show 0. Tachyonium in zones 1 and 3 turns those to 1. With all four fragments locked, zone
// 0 changes from 3 to 1, and without zone 0's tachyonium it drops to 0. For example, DawnOpen
// gives zone 0 the value 1.
INSTANTIATE_TEST_SUITE_P(
    Zones, SelectionMatrix,
    ::testing::Values(
        SelectionCase{"NothingCollected", 5, 0, 0, 0, {3, 0, 0, 0, 0, 2}},
        SelectionCase{"TachyoniumOfTwoZones", 5, (1 << 1) | (1 << 3), 0, 0, {3, 1, 0, 1, 0, 2}},
        SelectionCase{"DawnWithThreeFragmentsOnly", 1, ALL_ZONES, FOUR_FRAGMENTS & ~(1 << 4), 0, {3, 2, 4, 1, 1, 1}},
        SelectionCase{"DawnWithFragmentsButNoTachyonium", 1, ALL_ZONES & ~1, FOUR_FRAGMENTS, 0, {0, 2, 4, 1, 1, 1}},
        SelectionCase{"DawnOpen", 4, ALL_ZONES, FOUR_FRAGMENTS, 0, {1, 1, 4, 1, 2, 1}},
        SelectionCase{"EndOfTimeWithoutTachyonium", 3, ALL_ZONES & ~(1 << 2), 0, 1, {3, 1, 0, 2, 1, 1}},
        SelectionCase{"EndOfTimeOpen", 3, ALL_ZONES, 0, 1, {3, 1, 1, 2, 1, 1}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return std::string(info.param.name); });

// The first tick moves from awaiting 1 to 2 with the title on the selected own zone. The first
// press only leaves the title (state 3). The value packs the zone in the low byte and 2 in the
// next. Right from 5 wraps to 0, left returns to 5, and four more lefts count down 4, 3, 2, 1.
TEST_F(TimeTravel, TheSelectionShowsItsTitleThenWrapsAroundTheZonesAndCallsThemOut) {
    PLAYER_STATE& p = player();
    p.zone_enabled[1] = 1;
    p.fragment_locked[1] = 1;
    selection_awaiting_confirm = 1;
    tick();
    EXPECT_EQ(selection_awaiting_confirm, 2);
    EXPECT_EQ(selected_zone, 5);
    EXPECT_EQ(dmd_effect_state.id, 37);
    press(CABINET_LEFT_FLIPPER);  // the first press only leaves the title
    EXPECT_EQ(selection_awaiting_confirm, 3);
    EXPECT_EQ(selected_zone, 5);
    EXPECT_EQ(dmd_effect_state.value, 5 + (2 << 8));
    press(CABINET_RIGHT_FLIPPER);  // 5 wraps to 0
    EXPECT_EQ(selected_zone, 0);
    press(CABINET_LEFT_FLIPPER);  // and back
    EXPECT_EQ(selected_zone, 5);
    press(CABINET_LEFT_FLIPPER);
    press(CABINET_LEFT_FLIPPER);
    press(CABINET_LEFT_FLIPPER);
    press(CABINET_LEFT_FLIPPER);
    EXPECT_EQ(selected_zone, 1);
    tick();
    EXPECT_EQ(dmd_effect_state.id, 133);
    EXPECT_EQ(dmd_effect_state.value, 1 + (1 << 8) + (1 << 16));  // selectable, its fragment locked
}

// Zone 3 has no tachyonium, so FIRE leaves the selection open and the destination at 7.
TEST_F(TimeTravel, LaunchOnAZoneWithoutTachyoniumDoesNothing) {
    selection_awaiting_confirm = 3;
    selected_zone = 3;
    press(CABINET_FIRE);
    EXPECT_EQ(selection_awaiting_confirm, 3);
    EXPECT_EQ(player().lock_destination, 7);
}

// MAGNO_SAVE confirms just as FIRE does. Confirming sets the destination, the balls locked and the
// locks lit to 3. With magno_lock_hold at 0, a new ball is served.
TEST_F(TimeTravel, ChoosingAnotherZoneSetsTheDestinationAndLightsTheTimeMachine) {
    PLAYER_STATE& p = player();
    p.zone_enabled[3] = 1;
    selection_awaiting_confirm = 3;
    selected_zone = 3;
    fast_rules.magno_lock_hold = 0;
    press(CABINET_MAGNO_SAVE);
    EXPECT_EQ(selection_awaiting_confirm, 0);
    EXPECT_EQ(p.lock_destination, 3);
    EXPECT_EQ(p.balls_locked, 3);
    EXPECT_EQ(p.locks_lit, 3);
    EXPECT_EQ(ball_awaiting_launch, 1);  // no ball in the magnetic lock: a new one is served
    EXPECT_EQ(dmd_effect_state.id, 134);
    EXPECT_EQ(frenzy_running, 0);
}

// Unlike another zone without tachyonium, the own zone is accepted: its frenzy starts at once with
// no travel phase and the destination unchanged.
TEST_F(TimeTravel, ChoosingTheOwnZoneStartsTheTimeMachineFrenzyWithoutTravelling) {
    PLAYER_STATE& p = player();
    selection_awaiting_confirm = 3;
    selected_zone = 5;  // own zone, no tachyonium anywhere
    press(CABINET_FIRE);
    EXPECT_EQ(selection_awaiting_confirm, 0);
    EXPECT_EQ(frenzy_running, 1);
    EXPECT_EQ(p.lock_destination, 7);
    EXPECT_EQ(travel_phase, 0);
}

// Zone 0 is open because it has tachyonium and all four fragments are locked. magno_lock_hold is
// nonzero, so no new ball is served; the skill-shot timer is cleared, and the effect shown after
// choosing another zone is not shown.
TEST_F(TimeTravel, TheDawnOfTimeAsDestinationClearsTheNextShotLight) {
    PLAYER_STATE& p = player();
    p.zone_enabled[0] = 1;
    for (int32_t z : {1, 3, 4, 5}) p.fragment_locked[z] = 1;
    fast_rules.magno_lock_hold = 80;  // a ball waits in the magnetic lock: no new ball
    selection_awaiting_confirm = 3;
    selected_zone = 0;
    press(CABINET_FIRE);
    EXPECT_EQ(p.lock_destination, 0);
    EXPECT_EQ(ball_awaiting_launch, 0);
    EXPECT_EQ(skill_shot_timer, 0);
    EXPECT_NE(dmd_effect_state.id, 134);
}

// --- The travel --------------------------------------------------------------------------------

TEST_F(TimeTravel, ATravelRunsItsPhasesAndArrivesInTheNewZoneWithAMultiball) {
    // Both drives are full, and the start empties the left one. After one tick the phase is 2, the
    // zone is 3, the destination is back to 7 and Australasia is lit. The run_until limits are
    // tick budgets for each phase. The crystal command reads 64 at clock 448 and rises by one on
    // each of the next two ticks, as the comment says.
    PLAYER_STATE& p = player();
    p.lock_destination = 3;
    p.time_drive_left = p.time_drive_right = 5;
    rules_time_travel_start();
    EXPECT_EQ(p.time_travels_started, 1);
    EXPECT_EQ(p.time_drive_left, 0);
    tick();
    EXPECT_EQ(travel_phase, 2);
    EXPECT_EQ(p.time_zone, 3);
    EXPECT_EQ(p.lock_destination, 7);
    EXPECT_EQ(p.lit_continent, CONTINENT_AUSTRALASIA);
    EXPECT_EQ(dmd_effect_state.id, 60);
    ASSERT_TRUE(run_until([] { return travel_clock == 448; }, 300));
    EXPECT_EQ(crystal_run_command, 64);
    tick();
    EXPECT_EQ(crystal_run_command, 65);  // rising from 450 on
    tick();
    EXPECT_EQ(crystal_run_command, 66);
    ASSERT_TRUE(run_until([] { return travel_phase == 3; }, 400));
    EXPECT_EQ(travel_clock, 1100);
    EXPECT_EQ(gi_level, 0);
    ASSERT_TRUE(run_until([] { return travel_phase == 4; }, 500));
    EXPECT_EQ(crystal_angle, 3 << 16);
    ASSERT_TRUE(run_until([] { return travel_phase == 7; }, 500));
    EXPECT_EQ(frenzy_running, 1);
    EXPECT_EQ(fast_rules.balls_wanted, 4);
    EXPECT_EQ(p.time_travels, 1);
    EXPECT_EQ(audit(61), 1);
    EXPECT_EQ(gi_level, GI_LEVEL_FULL);
    EXPECT_EQ(scoop_eject_delay, 2);
    ASSERT_TRUE(run_until([] { return travel_phase == 0; }, 400));
    EXPECT_EQ(travel_clock, 600);
    EXPECT_EQ(scoop_eject_delay, 0);
}

// Three ticks leave the travel in phase 2. A FIRE there jumps to phase 6, which runs in the same
// tick, so the arrival state below matches a full travel with the clock at 0.
TEST_F(TimeTravel, SkipJumpsToTheArrival) {
    PLAYER_STATE& p = player();
    p.lock_destination = 4;
    rules_time_travel_start();
    tick();
    tick();
    tick();
    EXPECT_EQ(travel_phase, 2);
    press(CABINET_FIRE);  // phase 6 runs in the same tick
    EXPECT_EQ(travel_phase, 7);
    EXPECT_EQ(travel_clock, 0);
    EXPECT_EQ(p.time_zone, 4);
    EXPECT_EQ(frenzy_running, 1);
    EXPECT_EQ(p.time_travels, 1);
}

// A FIRE in the first phase is ignored and the travel still reaches phase 2. Once phase 7 is
// reached, a further FIRE leaves it there.
TEST_F(TimeTravel, SkipIsIgnoredInTheFirstPhaseAndAfterTheArrival) {
    player().lock_destination = 4;
    rules_time_travel_start();
    press(CABINET_FIRE);
    EXPECT_EQ(travel_phase, 2);
    press(CABINET_FIRE);
    press(CABINET_FIRE);  // phase 6, then 7
    EXPECT_EQ(travel_phase, 7);
    press(CABINET_FIRE);
    EXPECT_EQ(travel_phase, 7);
}

// --- The VORLASKIN! FRENZY -------------------------------------------------------------------

class VorlaskinFrenzy : public TimeTravel {
protected:
    // The frenzy starts in zone 0 with zone_not_dawn cleared. balls_in_play is then set to 5 so
    // the frenzy sees all five balls on the field.
    void SetUp() override {
        TimeTravel::SetUp();
        player().time_zone = 0;
        zone_not_dawn = 0;
        rules_vorlaskin_frenzy_start();
        fast_rules.balls_in_play = 5;
    }
    // A zone shot, then the centre once the crystal is ready and the centre has waited.
    void collect(const std::string& shot) {
        tick(shot);
        for (int32_t i = 0; i < 10; ++i) tick();
        tick("centre");
        for (int32_t i = 0; i < 76; ++i) tick();  // the centre's cool-down
    }
};

// The 12000 on the ball saver is the frenzy's clock. The final shot stays at -1 until it is
// enabled. After 50 ticks the release clock reads 100.
TEST_F(VorlaskinFrenzy, StartsWithFiveBallsAndTheTwoMinuteClock) {
    EXPECT_EQ(rules_prompt_state, 1);
    EXPECT_EQ(frenzy_balls, 5);
    EXPECT_EQ(fast_rules.balls_wanted, 5);
    EXPECT_EQ(ball_saver_timer, 12000);
    EXPECT_EQ(audit(93), 1);
    EXPECT_EQ(frenzy_shot_state[VK_SHOT_FINAL], -1);
    // The time-zone locks open one after another.
    for (int32_t i = 0; i < 50; ++i) tick();
    EXPECT_EQ(frenzy_release_clock, 100);
}

// The first zone shot is worth 25, and a second zone shot while one is open changes nothing. The
// centre is ignored while the crystal is not ready, and again on the first tick it is ready,
// because crystal_settled only follows on the next tick and the delay has not built. After 10
// ticks the delay is 10 and the centre scores 25 × 1,000,000.
TEST_F(VorlaskinFrenzy, EachZoneShotCountsOnceAndTheCentreWaitsForTheCrystal) {
    PLAYER_STATE& p = player();
    crystal_ready = 0;
    tick("left orbit");
    EXPECT_EQ(frenzy_zone, 1);
    EXPECT_EQ(frenzy_value, 25);
    tick("right orbit");  // a zone is open: nothing
    EXPECT_EQ(frenzy_zone, 1);
    EXPECT_EQ(frenzy_value, 25);
    const int64_t before = points();
    tick("centre");  // the crystal is not ready
    EXPECT_EQ(points(), before);
    crystal_ready = 1;
    tick();
    tick("centre");  // ready, but the centre has not waited yet
    EXPECT_EQ(points(), before);
    for (int32_t i = 0; i < 10; ++i) tick();
    EXPECT_EQ(frenzy_centre_delay, 10);
    tick("centre");
    EXPECT_EQ(points() - before, 25000000);
    EXPECT_EQ(p.fragment_locked[1], 1);
    EXPECT_EQ(frenzy_balls, 4);
    EXPECT_EQ(frenzy_shot_state[VK_SHOT_LEFT_ORBIT], 2);
    for (int32_t i = 0; i < 76; ++i) tick();
    tick("left orbit");  // done: it opens nothing again
    EXPECT_EQ(frenzy_zone_open, 0);
    EXPECT_EQ(frenzy_value, 25);
}

// The four zones are worth 25, 50, 75 and 100, and the final shot 750, for a total of 1000, scored
// as 1000 × 1,000,000. The centre is ignored until the final timer reaches 0. The best save time
// is 12000 minus the clock left at the saving shot, and saving clears the four locked fragments.
TEST_F(VorlaskinFrenzy, TheFinalShotSavesTheUniverse) {
    PLAYER_STATE& p = player();
    const int64_t before = points();
    collect("left orbit");
    collect("right orbit");
    collect("left ramp");
    EXPECT_EQ(frenzy_balls, 2);
    tick("right ramp");
    for (int32_t i = 0; i < 10; ++i) tick();
    tick("centre");
    EXPECT_EQ(frenzy_balls, 1);
    EXPECT_EQ(frenzy_value, 750);
    EXPECT_EQ(frenzy_final_timer, 298);  // counting from the collecting tick on
    tick("centre");  // not enabled yet
    EXPECT_EQ(rules_prompt_state, 1);
    ASSERT_TRUE(run_until([] { return frenzy_final_timer == 0; }, 200));
    EXPECT_EQ(frenzy_shot_state[VK_SHOT_FINAL], 0);
    tick();
    EXPECT_EQ(crystal_run_command, 128);
    const int32_t clock = ball_saver_timer;
    tick("centre");
    EXPECT_EQ(rules_prompt_state, 2);
    EXPECT_EQ(p.universe_saved, 1);
    EXPECT_EQ(p.universes_saved, 1);
    EXPECT_EQ(audit(94), 1);
    EXPECT_EQ(frenzy_total, 25 + 50 + 75 + 100 + 750);
    EXPECT_EQ(points() - before, int64_t{1000} * 1000000);
    EXPECT_EQ(p.best_save_time, 12000 - clock);
    for (int32_t z : {1, 3, 4, 5}) EXPECT_EQ(p.fragment_locked[z], 0);
    EXPECT_EQ(dmd_effect_state.id, 131);
    EXPECT_EQ(victory_timer, 2400);
}

// With one zone collected, an empty clock ends the frenzy on the next tick. The prompt is cleared
// and the ball is held for 1200, and the effect's value is the 25 collected so far. The universe
// stays unsaved.
TEST_F(VorlaskinFrenzy, TheClockRunningOutDestroysTheUniverse) {
    collect("left orbit");
    ball_saver_timer = 0;
    tick();
    EXPECT_EQ(rules_prompt_state, 0);
    EXPECT_EQ(end_of_ball_silence, 1);
    EXPECT_EQ(ball_hold_timer, 1200);
    EXPECT_EQ(dmd_effect_state.id, 122);
    EXPECT_EQ(dmd_effect_state.value, 25);
    EXPECT_EQ(player().universe_saved, 0);
}

// --- THE END OF TIME -----------------------------------------------------------------------------

TEST_F(TimeTravel, ArrivingAtTheEndOfTimeClearsTheMapThenStartsEveryMode) {
    PLAYER_STATE& p = player();
    p.universe_saved = 1;
    p.zone_enabled[2] = 1;
    for (int32_t& flag : p.explored) flag = 1;
    p.lock_destination = 2;
    p.big_points_level = 3;
    rules_time_travel_start();
    tick();
    press(CABINET_FIRE);  // straight to the arrival
    tick();
    EXPECT_EQ(travel_phase, 8);
    for (int32_t flag : p.explored) ASSERT_EQ(flag, 0);
    EXPECT_EQ(p.zone_enabled[5], 1);
    EXPECT_EQ(p.zone_enabled[2], 0);
    EXPECT_EQ(dmd_effect_state.id, 123);
    EXPECT_EQ(frenzy_running, 0);
    ASSERT_TRUE(run_until([] { return travel_clock == 400; }, 300));
    tick();
    EXPECT_EQ(dmd_effect_state.value, 1);  // the features one after another
    const int32_t warps = audit(52);
    ASSERT_TRUE(run_until([] { return travel_phase == 7; }, 1000));
    EXPECT_EQ(travel_clock, 500);
    EXPECT_EQ(audit(95), 1);
    EXPECT_EQ(audit(52), warps);  // the wizard's warp does not count
    EXPECT_GT(ramp_rampage_timer, 0);
    EXPECT_GT(quickshot_mania_timer, 0);
    EXPECT_EQ(warp_running, 1);
    EXPECT_EQ(frenzy_running, 1);
    EXPECT_EQ(ultra_jackpot_ready, 1);
    EXPECT_EQ(fast_rules.balls_wanted, 6);
    EXPECT_EQ(exploration_state.running, 1);
    EXPECT_EQ(exploration_state.mode, EXPLORE_GLOBAL_DOMINATION);
    EXPECT_EQ(exploration_state.timer, 6100);
    EXPECT_EQ(p.fragment_locked[2], 1);
    EXPECT_GT(ultra_jets_timer, 0);
    EXPECT_GT(ultra_spinner_timer, 0);
    EXPECT_EQ(ball_saver_timer, 5800);
    EXPECT_EQ(random_shot_level, 5);
    EXPECT_EQ(p.big_points_level, 0);
    EXPECT_EQ(wizard_start_score, score_total(p));
    ASSERT_TRUE(run_until([] { return travel_phase == 0; }, 100));
}

// The start score is a whole score in two words: it keeps scores past a word's range and the gain
// across a carry.
TEST_F(TimeTravel, TheGainSinceTheWizardStartSurvivesACarryAndLargeScores) {
    // 999,999,000 plus 10,000 units passes the carry, so score_carry becomes nonzero, and the gain
    // read through score_total is still exactly 10,000. A value of 7 carries plus 5, and -1, are
    // then stored and read back unchanged.
    PLAYER_STATE& p = player();
    p.score = 999999000;  // 1,000 units below the carry
    p.score_carry = 0;
    wizard_start_score = score_total(p);
    rules_add_points(100000);  // 10,000 units: the score carries
    EXPECT_NE(p.score_carry, 0);
    EXPECT_EQ(score_total(p) - wizard_start_score, 10000);
    const int64_t large = int64_t{7} * SCORE_CARRY_UNITS + 5;
    wizard_start_score = large;
    EXPECT_EQ(static_cast<int64_t>(wizard_start_score), large);
    wizard_start_score = -1;
    EXPECT_EQ(static_cast<int64_t>(wizard_start_score), -1);
}

// --- The time drive --------------------------------------------------------------------------

TEST_F(TimeTravel, TheTimeDriveChargesToFiveAndIsReadyOnce) {
    // From 3 and 4, one advance gives 4 and 5 with no points; the right side stays at five. The
    // second advance brings both to five, scoring 25,000,000 once and counting audit 60. Enabling
    // the drive sets the display to 100 and counts audit 60 again.
    PLAYER_STATE& p = player();
    p.time_drive_left = 3;
    p.time_drive_right = 4;
    const int64_t before = points();
    rules_advance_time_drive();
    EXPECT_EQ(p.time_drive_left, 4);
    EXPECT_EQ(p.time_drive_right, 5);
    EXPECT_EQ(points(), before);
    rules_advance_time_drive();
    EXPECT_EQ(p.time_drive_left, 5);
    EXPECT_EQ(p.time_drive_right, 5);
    EXPECT_EQ(points() - before, 25000000);
    EXPECT_EQ(p.time_drive_by_ramps, 1);
    EXPECT_EQ(audit(60), 1);
    rules_enable_time_drive();
    EXPECT_EQ(time_drive_display, 100);
    EXPECT_EQ(audit(60), 2);
}

}  // namespace
