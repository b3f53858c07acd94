#include <gtest/gtest.h>

#include "game/machine/machine_frame.h"
#include "game/machine/machine_random.h"
#include "machine_test_support.h"

namespace {

using machine_test::MachineTest;

// The tick (1-based) at which a step of `rate` per second runs for the k-th time, from the
// counter's start of 525: the counter reaches 0 after ceil((525 + (k - 1) * 1050) / rate) ticks.
uint32_t expected_step_tick(uint32_t k, uint32_t rate) { return (525 + (k - 1) * 1050 + rate - 1) / rate; }

TEST_F(MachineTest, OneSimulatedSecondRunsEachStepAtItsRateSpreadByTheCounters) {
    struct RATE_CASE {
        const char* name;
        uint32_t rate;
        const uint32_t* runs;
        uint32_t first_tick;
    };
    const RATE_CASE cases[] = {
        {"60 per second", 60, &machine_frame.steps_60_run, 9},
        {"machine tick", 50, &machine_frame.machine_ticks_run, 11},
        {"display step", 120, &machine_frame.display_steps_run, 5},
    };
    for (uint32_t tick = 1; tick <= 1050; ++tick) {
        machine_run_ticks(1);
        for (const RATE_CASE& c : cases) {
            // Steps run so far: every k whose tick has come.
            uint32_t due = 0;
            while (expected_step_tick(due + 1, c.rate) <= tick) ++due;
            ASSERT_EQ(*c.runs, due) << c.name << " at tick " << tick;
        }
    }
    for (const RATE_CASE& c : cases) {
        EXPECT_EQ(*c.runs, c.rate) << c.name;
        EXPECT_EQ(expected_step_tick(1, c.rate), c.first_tick) << c.name;
    }
    // A whole second later every counter is back where it started.
    for (int32_t counter : tick_phase_counters) EXPECT_EQ(counter, 525);
}

TEST_F(MachineTest, FramePartitionDoesNotChangeWhenStepsRun) {
    // The same 1,050 ticks in frames of 17 and 18 and in one call.
    for (int32_t frame = 0; frame < 60; ++frame) machine_run_ticks(machine_test::frame_ticks(frame));
    EXPECT_EQ(machine_frame.tick_count, 1050u);
    EXPECT_EQ(machine_frame.steps_60_run, 60u);
    EXPECT_EQ(machine_frame.machine_ticks_run, 50u);
    EXPECT_EQ(machine_frame.display_steps_run, 120u);

    machine_run_ticks(1050);
    EXPECT_EQ(machine_frame.steps_60_run, 120u);
    EXPECT_EQ(machine_frame.machine_ticks_run, 100u);
    EXPECT_EQ(machine_frame.display_steps_run, 240u);
    EXPECT_EQ(machine_clock_cs, 200);
}

TEST_F(MachineTest, RunTicksReturnsFiveAndZeroTicksStillPollsAndLatches) {
    headless.controls.word = CABINET_START | CABINET_PAUSE;
    const int32_t updates_before = headless.controls.updates;
    const int32_t sound_updates_before = headless.sound.updates;
    EXPECT_EQ(machine_run_ticks(0), 5);
    EXPECT_EQ(machine_frame.tick_count, 0u);
    EXPECT_EQ(headless.controls.updates, updates_before + 1);
    EXPECT_EQ(headless.sound.updates, sound_updates_before + 1);
    EXPECT_EQ(machine_buttons.held, CABINET_START | CABINET_PAUSE);
    EXPECT_EQ(machine_buttons.pressed, CABINET_START | CABINET_PAUSE);
    EXPECT_EQ(headless.frontend.pauses, 1);
    // A pause still held is not newly pressed in the next frame; the ticks of the frame run.
    EXPECT_EQ(machine_run_ticks(18), 5);
    EXPECT_EQ(headless.frontend.pauses, 1);
    EXPECT_EQ(machine_frame.tick_count, 18u);
    EXPECT_EQ(machine_run_ticks(-3), 5);
    EXPECT_EQ(machine_frame.tick_count, 18u);
}

TEST_F(MachineTest, ButtonWordsLatchUntilTheMachineTickAndHeldCatchesEverySixtiethStep) {
    // Frame 1 (ticks 1..8): start pressed and released before any machine tick.
    headless.controls.word = CABINET_START;
    machine_run_ticks(8);
    headless.controls.word = 0;
    machine_run_ticks(1);  // the release is polled; the press stays latched
    EXPECT_EQ(machine_buttons.pressed, CABINET_START);
    EXPECT_EQ(machine_buttons.held, CABINET_START);
    machine_run_ticks(2);  // tick 11: the machine tick clears the words after the supervisor
    EXPECT_EQ(machine_frame.machine_ticks_run, 1u);
    EXPECT_EQ(machine_buttons.pressed, 0);
    EXPECT_EQ(machine_buttons.held, 0);
}

TEST_F(MachineTest, InputModeFollowsTheOperatorMenu) {
    EXPECT_EQ(cabinet_input_get_mode(), CABINET_MODE_GAME);
    machine_state = MACHINE_STATE_OPERATOR_MENU;
    machine_run_ticks(0);
    EXPECT_EQ(cabinet_input_get_mode(), CABINET_MODE_OPERATOR_MENU);
    EXPECT_EQ(headless.controls.mode_index, CABINET_MODE_OPERATOR_MENU);
    machine_state = MACHINE_STATE_ATTRACT;
    machine_run_ticks(0);
    EXPECT_EQ(cabinet_input_get_mode(), CABINET_MODE_GAME);
}

TEST(MachineWorld, PowerUpResetRestoresEveryRecordAndTheHashFollowsTheState) {
    HEADLESS_MACHINE headless;
    headless.host.quiet = true;
    machine_power_up_reset();
    const uint64_t power_up = machine_state_hash();

    machine_test::start_machine();
    machine_run_ticks(5000);
    resource_alloc(16);
    EXPECT_NE(machine_state_hash(), power_up);

    machine_power_up_reset();
    EXPECT_EQ(machine_state_hash(), power_up);
    for (int32_t counter : tick_phase_counters) EXPECT_EQ(counter, 525);
    EXPECT_EQ(machine_state, MACHINE_STATE_INIT);
    EXPECT_EQ(machine_frame.tick_count, 0u);
    EXPECT_EQ(resource_slots[0].flags, 0);
}

// A frame can be shorter than a machine tick's 20 ms, so a button held for one frame may have no
// machine tick of its own; each press still closes its switch and each release opens it. Patterns
// are the left flipper per frame, repeated; every 0 -> 1 is one closing of the switch.
TEST_F(MachineTest, ShortPressesAndReleasesEachReachTheSwitchAtAnyFrameRate) {
    struct TAP_CASE {
        const char* name;
        int64_t frames_per_second;
        const char* pattern;
        int32_t repeats;
    };
    const TAP_CASE cases[] = {
        {"one-frame taps at 60", 60, "1000", 20},
        {"one-frame taps at 144", 144, "10000000", 20},
        {"one-frame releases at 60", 60, "1111111110", 10},
        {"one-frame releases at 144", 144, "11111111111111110", 10},
        {"taps at 30", 30, "10", 20},
    };
    for (const TAP_CASE& c : cases) {
        trace.entries.clear();
        int64_t frame = 0;
        auto run_frame = [&](int32_t word) {
            headless.controls.word = word;
            machine_run_ticks(static_cast<int32_t>(((frame + 1) * 1050) / c.frames_per_second -
                                                   (frame * 1050) / c.frames_per_second));
            ++frame;
        };
        int32_t presses = 0;
        char before = '0';
        for (int32_t r = 0; r < c.repeats; ++r) {
            for (const char* p = c.pattern; *p != '\0'; ++p) {
                if (*p == '1' && before == '0') ++presses;
                before = *p;
                run_frame(*p == '1' ? CABINET_LEFT_FLIPPER : 0);
            }
        }
        for (int32_t i = 0; i < 20; ++i) run_frame(0);
        int32_t closings = 0;
        for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_SWITCH_EDGE))
            if (e.a == SWITCH_LEFT_FLIPPER) ++closings;
        EXPECT_EQ(closings, presses) << c.name;
        EXPECT_EQ(switch_levels[SWITCH_LEFT_FLIPPER], 0) << c.name << ": the last release";
    }
}

TEST(MachineWorld, TwoRunsWithTheSameInputsGiveTheSameHashes) {
    auto run = [](int32_t press_frame) {
        HEADLESS_MACHINE headless;
        headless.host.quiet = true;
        machine_test::start_machine();
        std::vector<uint64_t> hashes;
        for (int32_t frame = 0; frame < 400; ++frame) {
            headless.controls.word = (frame >= press_frame && frame < press_frame + 5) ? CABINET_START : 0;
            machine_run_ticks(machine_test::frame_ticks(frame));
            hashes.push_back(machine_state_hash());
        }
        return hashes;
    };
    const std::vector<uint64_t> first = run(200);
    EXPECT_EQ(run(200), first);
    EXPECT_NE(run(201), first);  // a press one frame later shows in the hashes
}

TEST(MachineRandom, FifteenBitGeneratorDependsOnlyOnItsSeed) {
    machine_power_up_reset();
    machine_srand(1234);
    int32_t first[64];
    bool high_bit_seen = false;
    for (int32_t& value : first) {
        value = machine_rand();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, MACHINE_RAND_MAX);
        high_bit_seen = high_bit_seen || value >= 16384;
    }
    EXPECT_TRUE(high_bit_seen);
    machine_srand(1234);
    for (int32_t value : first) EXPECT_EQ(machine_rand(), value);
    machine_srand(0xFFFFFFFFu);  // any seed, no overflow trouble
    EXPECT_LE(machine_rand(), MACHINE_RAND_MAX);
}

TEST_F(MachineTest, MachineInitSeedsTheGeneratorFromTheCurrentTimeStamp) {
    const int32_t stamp = game_data.stamps[STAMP_CURRENT_TIME];
    const int32_t from_machine = machine_rand();
    machine_srand(static_cast<uint32_t>(stamp));
    EXPECT_EQ(machine_rand(), from_machine);
    EXPECT_EQ(game_data_state.coins_per_credit[0], 1);
    EXPECT_EQ(game_data_state.coins_per_credit[1], 1);
}

}  // namespace
