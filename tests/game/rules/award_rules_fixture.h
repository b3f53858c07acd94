#pragma once
// A game the rules' rig has started, with its ball in play, for calling the scoop, award and
// feature-mode rules one at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/machine/cabinet_input.h"
#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_random.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/rules_game_flow.h"
#include "tests/game/machine/physics_test_support.h"
#include "tools/rules_play/rules_rig.h"

class AwardRules : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string script =
            "seed 5\nset adjustment 13 = 0\nset adjustment 23 = 0\nwait until machine = attract within 10s\n"
            "tap START\nlaunch\nwait 3s\n";
        std::string report;
        ASSERT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << report;
        ASSERT_EQ(rules_game_state, GAME_STATE_BALL_IN_PLAY);
        machine_buttons = {0, 0, 0};
        for (int32_t& e : switch_edges) e = 0;
        ball_hold_timer = 0;
        clear_effect();
    }

    // The display back at the scores, so that any effect request shows.
    static void clear_effect() { dmd_effect_set_value(0, 0, 0); }
    static int32_t audit(int32_t n) { return game_data_state.audit_game_increments[n]; }
    static int64_t points() { return score_total(player()) * 10; }
    // Points scored by f.
    template <class F>
    static int64_t scored(F f) {
        const int64_t before = points();
        f();
        return points() - before;
    }
    // One tick of a rule with the given switches closing.
    static void with_edges(const std::vector<int32_t>& switches, void (*tick)()) {
        for (int32_t sw : switches) switch_edges[sw] = 1;
        tick();
        for (int32_t sw : switches) switch_edges[sw] = 0;
    }
};
