// The small shots of the playfield (lanes, rollovers, jets, slingshots, spinner) on a game the
// rules' rig has started: each case closes switches for one tick and runs the handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/machine/cabinet_input.h"
#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_playfield_shots.h"
#include "tests/game/machine/physics_test_support.h"
#include "tools/rules_play/rules_rig.h"

namespace {

// A real game started by the rig, with the ball in play. Adjustments 13 and 23 are set to 0; 23 at
// 0 reads "NO BALL SAVER". Buttons and switch edges are then cleared, so each handler sees only
// the switches a test closes.
class PlayfieldShots : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string script =
            "seed 3\nset adjustment 13 = 0\nset adjustment 23 = 0\nwait until machine = attract within 10s\n"
            "tap START\nlaunch\nwait 3s\n";
        std::string report;
        ASSERT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << report;
        ASSERT_EQ(rules_game_state, GAME_STATE_BALL_IN_PLAY);
        machine_buttons = {0, 0, 0};
        for (int32_t& e : switch_edges) e = 0;
    }

    // One tick of the given switches closing; returns the points it scored.
    int64_t tick(std::vector<int32_t> switches, void (*handler)()) {
        const int64_t before = score_total(player());
        for (int32_t sw : switches) switch_edges[sw] = 1;
        handler();
        for (int32_t sw : switches) switch_edges[sw] = 0;
        return (score_total(player()) - before) * 10;
    }
    // Reads the per-game increment of an audit, so a test can compare the count before and after a
    // shot.
    static int32_t audit(int32_t n) { return game_data_state.audit_game_increments[n]; }
};

TEST_F(PlayfieldShots, SlingsAndSpinnerScoreTheirFixedPoints) {
    // Each sling in the tick counts separately: one gives 3330, two give 6660.
    EXPECT_EQ(tick({SWITCH_LEFT_SLING}, rules_jets_slings_spinner_tick), 3330);
    EXPECT_EQ(tick({SWITCH_LEFT_SLING, SWITCH_RIGHT_SLING}, rules_jets_slings_spinner_tick), 6660);
    EXPECT_EQ(tick({SWITCH_SPINNER}, rules_jets_slings_spinner_tick), 10000);
}

TEST_F(PlayfieldShots, TwoJetsInOneTickAreTwoHitsAndHeldFlippersScoreNone) {
    // With time zone 1 each jet scores 10,000, and two jets in one tick are two hits toward super
    // jets.
    player().time_zone = 1;
    player().jets_toward_super = 0;
    EXPECT_EQ(tick({SWITCH_LEFT_JET_BUMPER, SWITCH_RIGHT_JET_BUMPER}, rules_jets_slings_spinner_tick), 20000);
    EXPECT_EQ(player().jets_toward_super, 2);

    // With both flippers held, a jet hit scores nothing and does not count toward super jets.
    machine_buttons.held = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    EXPECT_EQ(tick({SWITCH_BOTTOM_JET_BUMPER}, rules_jets_slings_spinner_tick), 0);
    EXPECT_EQ(player().jets_toward_super, 2);
}

TEST_F(PlayfieldShots, SuperJetsAdvanceAtTheAdjustedCountNotBefore) {
    PLAYER_STATE& p = player();
    p.time_zone = 1;
    // The super-jets target is read from the adjustment snapshot, not the live array. With a
    // target of 4, hit 3 only counts, and hit 4 resets the count to 0 and raises audit 88 once.
    game_data_state.adjust_snapshot[38] = 4;
    p.jets_toward_super = 2;
    const int32_t advanced = audit(88);
    tick({SWITCH_BOTTOM_JET_BUMPER}, rules_jets_slings_spinner_tick);
    EXPECT_EQ(p.jets_toward_super, 3);
    EXPECT_EQ(audit(88), advanced);
    tick({SWITCH_BOTTOM_JET_BUMPER}, rules_jets_slings_spinner_tick);
    EXPECT_EQ(p.jets_toward_super, 0);
    EXPECT_EQ(audit(88), advanced + 1);
}

TEST_F(PlayfieldShots, SuperJetsLevelScalesEachHitAndTheJetsTotal) {
    player().super_jets_level = 2;
    player().time_zone = 0;
    jets_total = 0;
    // At level 2 and time zone 0 each hit scores 2 × 333,330. jets_total counts hits, so two hits
    // give 2, unscaled by the level.
    EXPECT_EQ(tick({SWITCH_LEFT_JET_BUMPER, SWITCH_BOTTOM_JET_BUMPER}, rules_jets_slings_spinner_tick), 2 * 2 * 333330);
    EXPECT_EQ(jets_total, 2);
}

TEST_F(PlayfieldShots, ALaneScoresMoreTheFirstTimeThanWhenAlreadyLit) {
    PLAYER_STATE& p = player();
    for (int32_t& lane : p.scan_lanes) lane = 0;
    // An unlit lane scores 5000 and lights; hitting it again while lit scores 1110.
    EXPECT_EQ(tick({SWITCH_LEFT_INLANE}, rules_scan_lanes_tick), 5000);
    EXPECT_EQ(p.scan_lanes[1], 1);
    EXPECT_EQ(tick({SWITCH_LEFT_INLANE}, rules_scan_lanes_tick), 1110);
}

TEST_F(PlayfieldShots, TheFourthLaneLightsAScannerAndClearsTheLanes) {
    PLAYER_STATE& p = player();
    p.scan_lanes[0] = p.scan_lanes[1] = p.scan_lanes[2] = 1;
    p.scan_lanes[3] = 0;
    p.scanners = 0;
    p.next_super_scan = 5;
    p.scanner_extra_ball_at = 20;
    const int32_t lit = audit(55);
    // Lighting the fourth lane adds 100,000 to the lane's 5000, lights one scanner, sets scan
    // state 1, counts audit 55 and clears all four lanes.
    EXPECT_EQ(tick({SWITCH_RIGHT_OUTLANE}, rules_scan_lanes_tick), 5000 + 100000);
    EXPECT_EQ(p.scanners, 1);
    EXPECT_EQ(p.scan_state, 1);
    EXPECT_EQ(audit(55), lit + 1);
    for (int32_t lane : p.scan_lanes) EXPECT_EQ(lane, 0);
}

TEST_F(PlayfieldShots, BothRolloversAdvanceTheMultipliers) {
    PLAYER_STATE& p = player();
    p.rollovers_lit[0] = p.rollovers_lit[1] = 0;
    const int32_t advanced = audit(133);
    // The second hit on an already lit rollover scores 1110. Lighting the other rollover completes
    // the pair for 100,000 more, counts audit 133 and clears both.
    EXPECT_EQ(tick({SWITCH_LEFT_ROLLOVER}, rules_scan_lanes_tick), 5000);
    EXPECT_EQ(tick({SWITCH_LEFT_ROLLOVER}, rules_scan_lanes_tick), 1110);
    EXPECT_EQ(tick({SWITCH_RIGHT_ROLLOVER}, rules_scan_lanes_tick), 5000 + 100000);
    EXPECT_EQ(audit(133), advanced + 1);
    EXPECT_EQ(p.rollovers_lit[0] + p.rollovers_lit[1], 0);
}

TEST_F(PlayfieldShots, TheSecretSkillShotSpellsMagnetAtOnce) {
    PLAYER_STATE& p = player();
    p.skill_shots = 4;
    p.quickshots_started = 0;
    secret_skill_shot = 1;
    drop_letters = 0;
    const int32_t magnets = audit(66);
    // Armed, a magnet target scores 5000 plus the skill-shot value after its increment: 5 ×
    // 500,000. It disarms the shot, leaves drop_letters empty and counts audit 66.
    EXPECT_EQ(tick({SWITCH_MAGNET_A}, rules_drop_targets_tick), 5000 + 5 * 500000);
    EXPECT_EQ(secret_skill_shot, 0);
    EXPECT_EQ(p.skill_shots, 5);
    EXPECT_EQ(drop_letters, 0);
    EXPECT_EQ(audit(66), magnets + 1);
    // Disarmed, the same target is only a target.
    EXPECT_EQ(tick({SWITCH_MAGNET_A}, rules_drop_targets_tick), 5000);
}

TEST_F(PlayfieldShots, TheSkillShotValueStopsAtTen) {
    player().skill_shots = 10;
    secret_skill_shot = 1;
    // At 10 the skill-shot value no longer increments.
    tick({SWITCH_MAGNET_A}, rules_drop_targets_tick);
    EXPECT_EQ(player().skill_shots, 10);
}

TEST_F(PlayfieldShots, TheSixthLetterCompletesMagnetOnce) {
    secret_skill_shot = 0;
    // 0x1f has five letter bits set, so T completes the word: audit 66 counts once and the letters
    // clear. A second T does not count again.
    drop_letters = 0x1f;
    const int32_t magnets = audit(66);
    EXPECT_EQ(tick({SWITCH_MAGNET_T}, rules_drop_targets_tick), 5000);
    EXPECT_EQ(audit(66), magnets + 1);
    EXPECT_EQ(drop_letters, 0);
    tick({SWITCH_MAGNET_T}, rules_drop_targets_tick);
    EXPECT_EQ(audit(66), magnets + 1);
}

// Each lane-cycle style: which way a flipper press turns the lanes, and none at all above 1.
struct LaneChangeCase {
    const char* name;
    int32_t style;
    int32_t button;
    int32_t lanes_after[4];
    int32_t rollovers_after[2];
};

class LaneChange : public PlayfieldShots, public ::testing::WithParamInterface<LaneChangeCase> {};

// Lanes start at 1,1,0,0 with the left rollover lit. The style is read from adjustment snapshot 39
// and the press from the pressed buttons.
TEST_P(LaneChange, TurnsTheLanesAndSwapsTheRollovers) {
    const LaneChangeCase& c = GetParam();
    PLAYER_STATE& p = player();
    const int32_t lanes[4] = {1, 1, 0, 0};
    std::copy(lanes, lanes + 4, p.scan_lanes);
    p.rollovers_lit[0] = 1;
    p.rollovers_lit[1] = 0;
    game_data_state.adjust_snapshot[39] = c.style;
    machine_buttons.pressed = c.button;
    rules_lane_change();
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(p.scan_lanes[i], c.lanes_after[i]) << i;
    EXPECT_EQ(p.rollovers_lit[0], c.rollovers_after[0]);
    EXPECT_EQ(p.rollovers_lit[1], c.rollovers_after[1]);
}

// One press turns the lanes one place, left style 0 the other way from style 1 and the right
// flipper, and swaps the rollovers. Both flippers turn two places, and the two swaps leave the
// rollovers as they were. Style 2 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Styles, LaneChange,
    ::testing::Values(LaneChangeCase{"LeftStyle0TowardS", 0, CABINET_LEFT_FLIPPER, {1, 0, 0, 1}, {0, 1}},
                      LaneChangeCase{"LeftStyle1TowardN", 1, CABINET_LEFT_FLIPPER, {0, 1, 1, 0}, {0, 1}},
                      LaneChangeCase{"RightTowardN", 0, CABINET_RIGHT_FLIPPER, {0, 1, 1, 0}, {0, 1}},
                      LaneChangeCase{"BothSwapRolloversBack", 1, CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER,
                                     {0, 0, 1, 1}, {1, 0}},
                      LaneChangeCase{"Style2ChangesNothing", 2, CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER,
                                     {1, 1, 0, 0}, {1, 0}}),
    [](const ::testing::TestParamInfo<LaneChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
