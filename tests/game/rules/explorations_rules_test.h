#pragma once
// A game started by the rules' rig, on which the continent, exploration and lock rules are driven
// tick by tick with scripted shots: "top", "left ramp", "right ramp", "middle ramp", "left orbit",
// "right orbit", "spinner", "centre", "sw N" (a switch closing), joined with '+' for one tick, and
// "wait N" for N quiet ticks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"
#include "tests/game/machine/physics_test_support.h"
#include "tools/rules_play/rules_rig.h"

namespace rules_test {

class RulesOnABall : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string script =
            "seed 5\nset adjustment 13 = 0\nset adjustment 23 = 0\nwait until machine = attract within 10s\n"
            "tap START\nlaunch\nwait 3s\n";
        std::string report;
        ASSERT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << report;
        ASSERT_EQ(rules_game_state, GAME_STATE_BALL_IN_PLAY);
        machine_buttons = {0, 0, 0};
        quiet();
        exploration_state = EXPLORATION_STATE{};
        exploring_enabled = 1;
        no_mode_running = 1;
        combo_step = 0;
    }

    static void quiet() {
        for (int32_t& e : switch_edges) e = 0;
        top_ramp_shot = left_orbit_shot = right_orbit_shot = spinner_shot = 0;
    }

    // Sets this tick's shots from a step such as "left ramp+spinner"; false for an unknown word.
    static bool set_shots(const std::string& step) {
        std::stringstream words(step);
        std::string word;
        while (std::getline(words, word, '+')) {
            if (word == "top") top_ramp_shot = 1;
            else if (word == "left orbit") left_orbit_shot = 1;
            else if (word == "right orbit") right_orbit_shot = 1;
            else if (word == "spinner") spinner_shot = switch_edges[SWITCH_SPINNER] = 1;
            else if (word == "left ramp") switch_edges[SWITCH_LEFT_RAMP_EXIT] = 1;
            else if (word == "right ramp") switch_edges[SWITCH_RIGHT_RAMP_EXIT] = 1;
            else if (word == "middle ramp") switch_edges[SWITCH_MIDDLE_RAMP_EXIT] = 1;
            else if (word == "centre") switch_edges[SWITCH_MIDDLE_SCOOP] = 1;
            else if (word.rfind("sw ", 0) == 0) switch_edges[std::stoi(word.substr(3))] = 1;
            else if (!word.empty()) return false;
        }
        return true;
    }

    // One ball-in-play tick of the units under test, in the ball-in-play step's order.
    virtual void run_rules() {
        // As the ball-in-play step's mode flags: no exploring while an exploration or the TIME
        // MACHINE FRENZY runs, and no mode free while either does.
        exploring_enabled = exploring_allowed && !exploration_state.running && !frenzy_running ? 1 : 0;
        no_mode_running = exploration_state.timer == 0 && !frenzy_running ? 1 : 0;
        rules_warp_targets_tick();
        rules_lock_tick();
        exploration_tick();
        rules_top_ramp_explore();
        rules_frenzy_tick();
        exploration_start_delay_tick();
    }

    void tick(const std::string& step = "") {
        ASSERT_TRUE(set_shots(step)) << step;
        run_rules();
        quiet();
    }

    void play(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            if (step.rfind("wait ", 0) == 0) {
                for (int32_t i = std::stoi(step.substr(5)); i > 0; --i) tick();
            } else {
                tick(step);
            }
        }
    }

    int32_t exploring_allowed = 1;

    static int64_t points() { return score_total(player()) * 10; }
    static int32_t audit(int32_t n) { return game_data_state.audit_game_increments[n]; }
    static int32_t& explored(int32_t continent, int32_t zone) { return player().explored[continent * TIME_ZONES + zone]; }
};

}  // namespace rules_test
