#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/machine/lamp_show_tables.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/rules/dmd_display.h"
#include "machine_test_support.h"

namespace {

class Lamps : public ::testing::Test {
protected:
    void SetUp() override {
        headless.host.quiet = true;
        headless.install(nullptr);
        machine_power_up_reset();
        lamps_init();
    }

    // Show steps until the show ends, at most `limit`.
    static int32_t steps_until_stopped(int32_t limit = 100000) {
        int32_t steps = 0;
        while (lampshow_is_running() && steps < limit) {
            lampshow_step();
            ++steps;
        }
        return steps;
    }

    bool logged(const std::string& part) const {
        for (const std::string& line : headless.host.lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    HEADLESS_MACHINE headless;
};

TEST_F(Lamps, BlinkClassesRepeatEvery4To32MachineTicks) {
    struct CASE {
        int32_t period;
        int32_t cycle;  // machine ticks
    };
    const CASE cases[] = {{101, 4}, {300, 4}, {301, 8}, {700, 8}, {701, 16}, {1500, 16}, {1501, 32}, {100000, 32}};
    for (const CASE& c : cases) {
        SCOPED_TRACE("period " + std::to_string(c.period));
        lamps_init();
        std::vector<bool> on;
        for (int32_t tick = 0; tick < 96; ++tick) {
            lamp_machine_tick();
            lamp_set_blink(LAMP_SHOOT_AGAIN, c.period);
            on.push_back(lamp_outputs[LAMP_SHOOT_AGAIN] != 0);
        }
        for (size_t t = 0; t + c.cycle < on.size(); ++t) {
            ASSERT_EQ(on[t], on[t + c.cycle]) << t;
            ASSERT_NE(on[t], on[t + c.cycle / 2]) << t;
        }
    }
}

TEST_F(Lamps, BlinkPeriodsUpTo100LeaveTheLampAndMinus1000HoldsItOn) {
    lamp_machine_tick();
    lamp_machine_tick();  // a phase in which every blink class would be on or off alike
    for (int32_t period : {100, 0, -1, -999, -1001}) {
        lamp_outputs[LAMP_CRYSTAL] = 7;
        lamp_set_blink(LAMP_CRYSTAL, period);
        EXPECT_EQ(lamp_outputs[LAMP_CRYSTAL], 7) << period;
    }
    lamp_set_blink(LAMP_CRYSTAL, -1000);
    EXPECT_EQ(lamp_outputs[LAMP_CRYSTAL], 1);
}

TEST_F(Lamps, FaderRisesBy83FallsBy41AndFlashersDecayBy33) {
    std::vector<int32_t> up, down;
    lamp_on(LAMP_CRYSTAL);
    for (int32_t i = 0; i < 5; ++i) {
        lamp_fader_step();
        up.push_back(lamp_intensities[LAMP_CRYSTAL]);
    }
    lamp_outputs[LAMP_CRYSTAL] = 0;
    for (int32_t i = 0; i < 8; ++i) {
        lamp_fader_step();
        down.push_back(lamp_intensities[LAMP_CRYSTAL]);
    }
    EXPECT_EQ(up, (std::vector<int32_t>{83, 166, 249, 256, 256}));
    EXPECT_EQ(down, (std::vector<int32_t>{215, 174, 133, 92, 51, 10, 0, 0}));

    // A flasher held requested fires, dies away in eight steps and fires again on the ninth.
    std::vector<int32_t> fired_at;
    for (int32_t step = 0; step < 30; ++step) {
        flasher_requests[FLASHER_CRYSTAL] = 1;
        lamp_fader_step();
        if (flasher_intensities[FLASHER_CRYSTAL] == LIGHT_FULL) fired_at.push_back(step);
        if (step == 1) {
            EXPECT_EQ(flasher_intensities[FLASHER_CRYSTAL], 256 - 33);
        }
    }
    EXPECT_EQ(fired_at, (std::vector<int32_t>{0, 9, 18, 27}));
}

TEST_F(Lamps, GeneralIlluminationAndBackboxMoveTowardTheirTargets) {
    std::vector<int32_t> gi;
    auto run = [&](int32_t steps) {
        for (int32_t i = 0; i < steps; ++i) {
            lamp_fader_step();
            gi.push_back(lamps_state.gi_intensity);
        }
    };
    run(4);                 // level 3 from dark
    gi_set_level(0, 1);     // 85
    run(5);
    gi_set_level(0, 2);     // 170
    run(2);
    gi_set_level(1, 0);     // no such string
    gi_set_level(0, 9);     // held at 3
    run(2);
    EXPECT_EQ(gi, (std::vector<int32_t>{83, 166, 249, 256, 215, 174, 133, 92, 85, 168, 170, 253, 256}));
    EXPECT_EQ(gi_level, GI_LEVEL_FULL);

    // A blackout show darkens the GI whatever its level; the video mode darkens the backbox.
    EXPECT_EQ(lamps_state.backbox_intensity, 256);
    lampshow_start(3, 0, 0);
    video_mode_active = 1;
    for (int32_t i = 0; i < 7; ++i) lamp_fader_step();
    EXPECT_EQ(lamps_state.gi_intensity, 0);
    EXPECT_EQ(lamps_state.backbox_intensity, 0);
    EXPECT_EQ(gi_level, GI_LEVEL_FULL);
}

TEST_F(Lamps, TimedEventsBlinkFastAndThe21stReplacesTheOldest) {
    for (int32_t lamp = 0; lamp <= LAMP_EVENT_COUNT; ++lamp) lamp_event_add(lamp, 10 + lamp);
    EXPECT_EQ(lamps_state.event_lamps[0], LAMP_EVENT_COUNT);
    EXPECT_EQ(lamps_state.event_timers[0], 10 + LAMP_EVENT_COUNT);
    EXPECT_EQ(lamps_state.event_lamps[1], 1);
    EXPECT_EQ(lamps_state.event_write_index, 1);

    // Lamp 0's event is gone: only the others blink, as blink_phase AND 4.
    std::vector<int32_t> lamp1, lamp0;
    for (int32_t tick = 0; tick < 8; ++tick) {
        lamp_machine_tick();
        lamp_events_tick();
        lamp1.push_back(lamp_outputs[1]);
        lamp0.push_back(lamp_outputs[0]);
    }
    // 11 cs: six ticks, after which the lamp is left as the last one set it.
    EXPECT_EQ(lamp1, (std::vector<int32_t>{0, 4, 4, 0, 0, 4, 4, 4}));
    EXPECT_EQ(lamp0, (std::vector<int32_t>(8, 0)));

    // While a show runs the timers only count down.
    lampshow_start(23, 0, 0);
    lamp_event_add(LAMP_CRYSTAL, 50);
    lamp_outputs[LAMP_CRYSTAL] = 9;
    lamp_events_tick();
    EXPECT_EQ(lamp_outputs[LAMP_CRYSTAL], 9);
    EXPECT_EQ(lamps_state.event_timers[1], 48);

    lamps_all_off();
    for (int32_t i = 0; i < LAMP_EVENT_COUNT; ++i)
        ASSERT_EQ(lamps_state.event_timers[i] | lamps_state.event_lamps[i], 0);
    EXPECT_EQ(lamps_state.event_write_index, 0);
}

TEST_F(Lamps, AShowReplacesARunningOneOnlyWhenItsPriorityIsNotLower) {
    struct CASE {
        int32_t running, requested;
        bool replaces;
    };
    const CASE cases[] = {
        {2, 5, false},  {5, 2, true},   {5, 6, true},    {6, 5, true},   {2, 3, false}, {3, 2, true},
        {2, 2, true},   {4, 3, true},   {3, 4, false},   {14, 5, true},  {25, 26, false}, {26, 27, true},
        {16, 15, true}, {15, 16, false}, {17, 20, true}, {23, 1, false}, {8, 1, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.running) + " then " + std::to_string(c.requested));
        lampshow_stop();
        lampshow_start(c.running, 0, LAMP_CRYSTAL);
        ASSERT_EQ(lamp_show.current, c.running);
        lampshow_start(c.requested, 0, LAMP_CRYSTAL);
        EXPECT_EQ(lamp_show.current, c.replaces ? c.requested : c.running);
    }
}

TEST_F(Lamps, ShowsRunForTheirStepsOrTheirRepeats) {
    struct CASE {
        int32_t show, duration, steps;
    };
    const CASE cases[] = {
        {3, 0, 50},        // blackout, default length
        {23, 10, 10},      // a holding show
        {4, 0, 192},       // the sweep: one cycle by default
        {4, -2, 384},
        {8, -1, 256},      // the four-way wipe
        {7, -1, 181},      // group chase: A, B, C, D and back to A
        {7, -2, 361},
        {5, -1, 147},      // the arm: 220 degrees at 1.5 a step
        {12, -1, 144},     // beam at 2.5 degrees a step
        {6, -1, 180},      // beam at 2 degrees a step
        {10, -1, 1},       // ripples: a ring every 50 steps, one repeat each
        {10, -2, 51},
        {11, -2, 51},      // the same from lamp 0, by the canvas edge
        {14, 0, 201},      // five collapsing rings, 50 steps apart
        {26, 0, 38},       // one ring of 32 cells at 0xD999 a step
        {13, -1, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE("show " + std::to_string(c.show) + " for " + std::to_string(c.duration));
        lampshow_stop();
        lampshow_start(c.show, c.duration, LAMP_CRYSTAL);
        EXPECT_TRUE(lampshow_is_running());
        EXPECT_EQ(steps_until_stopped(), c.steps);
        EXPECT_EQ(lamp_show.current, 0);
    }
}

TEST_F(Lamps, TheWipeReachesEveryLampWithAPositionAndNoOther) {
    lampshow_start(8, 0, 0);
    for (int32_t step = 0; step < 64; ++step) lampshow_step();
    for (int32_t lamp = 0; lamp < LAMP_COUNT; ++lamp) {
        const bool placed = lamp != LAMP_ATLANTIS && lamp != LAMP_UNNAMED_84;
        EXPECT_EQ(lamp_outputs[lamp], placed ? 1 : 0) << lamp;
    }
    EXPECT_EQ(lamp_cells[LAMP_SCAN_S], 46 * 64 + 7);  // (33, 433) px
    EXPECT_EQ(lamp_cells[LAMP_ATLANTIS], 0);
    EXPECT_EQ(cell_lamps[0], -1);
    for (int32_t step = 0; step < 64; ++step) lampshow_step();  // columns cleared
    for (int32_t lamp = 0; lamp < LAMP_COUNT; ++lamp) EXPECT_EQ(lamp_outputs[lamp], 0) << lamp;
}

TEST_F(Lamps, RipplesLightTheLampsOnTheirRing) {
    lampshow_start(10, 0, 0);  // around the crystal, a ring of value 10 every 50 steps
    const int32_t centre_column = lamp_cells[LAMP_CRYSTAL] % 64, centre_row = lamp_cells[LAMP_CRYSTAL] / 64;
    int32_t touched = 0;
    for (int32_t step = 0; step <= 45; ++step) {
        lampshow_step();
        // Lamps touched in this step have counted down once from 10.
        for (const LAMP_POSITION& p : lamp_positions) {
            if (lamp_show.countdowns[p.lamp] != 9) continue;
            ++touched;
            const double distance =
                std::hypot(lamp_cells[p.lamp] % 64 - centre_column, lamp_cells[p.lamp] / 64 - centre_row);
            EXPECT_NEAR(distance, step, 1.0) << "lamp " << p.lamp << " step " << step;
            EXPECT_EQ(lamp_outputs[p.lamp], 1);
        }
    }
    EXPECT_GE(touched, 40);
}

TEST_F(Lamps, TheBeamLightsTheLampsOnItsLine) {
    lampshow_start(12, 0, 0);  // fixed on the crystal, 2.5 degrees a step
    lampshow_step();
    const int32_t centre_column = lamp_cells[LAMP_CRYSTAL] % 64, centre_row = lamp_cells[LAMP_CRYSTAL] / 64;
    int32_t on_line = 0;
    for (const LAMP_POSITION& p : lamp_positions) {
        if (p.lamp == LAMP_CRYSTAL || lamp_show.countdowns[p.lamp] != 14) continue;
        ++on_line;
        // Within a cell of one of the step's eight lines, 0.3125 to 2.5 degrees off the canvas's columns.
        const double dx = lamp_cells[p.lamp] % 64 - centre_column, dy = lamp_cells[p.lamp] / 64 - centre_row;
        double nearest = 1e9;
        for (int32_t sub = 1; sub <= 8; ++sub) {
            const double angle = sub * 0.3125 * 3.14159265358979 / 180;
            nearest = std::min(nearest, std::fabs(dx * std::cos(angle) - dy * std::sin(angle)));
        }
        EXPECT_LE(nearest, 1.0) << "lamp " << p.lamp;
    }
    EXPECT_GE(on_line, 5);
    EXPECT_EQ(lamp_show.countdowns[LAMP_CRYSTAL], 1);  // the centre blinks: 2, counted down once
}

TEST_F(Lamps, FlasherSequencesPulseTheirFlashersInOrder) {
    struct CASE {
        int32_t type;
        std::vector<int32_t> order;
        int32_t runs;
    };
    const CASE cases[] = {
        {1, {0, 2, 6, 3, 5, 4, 1}, 2},
        {2, {1, 4, 5, 3, 6, 2, 0}, 2},
        {3, {6, 5, 3, 4, 2, 1, 0}, 16},
        {4, {6, 5, 3, 4, 2, 1, 0}, 3},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        lamps_init();
        flasher_sequence_start(c.type);
        std::vector<int32_t> pulsed;
        int32_t ticks = 0;
        while (lamps_state.flasher_sequence.type != 0 && ticks < 10000) {
            for (int32_t& timer : lamps_state.flasher_pulse_timers) timer = 0;
            lamp_machine_tick();
            ++ticks;
            for (int32_t f = 0; f < FLASHER_COUNT; ++f)
                if (lamps_state.flasher_pulse_timers[f] == 10) pulsed.push_back(f);
        }
        std::vector<int32_t> expected;
        for (int32_t run = 0; run < c.runs; ++run) expected.insert(expected.end(), c.order.begin(), c.order.end());
        EXPECT_EQ(pulsed, expected);
        // 71 steps a run (the 71st starts the next), two a machine tick.
        EXPECT_EQ(ticks, (71 * c.runs + 1) / 2);
    }
}

TEST_F(Lamps, APulsedFlasherFiresEveryNinthStepWhileRequestedThenDiesAway) {
    flasher_pulse(FLASHER_TIME_MACHINE, 50);
    // 60 fader steps and 50 machine ticks a second, interleaved as the machine frame spreads them.
    int32_t fader_phase = 525, tick_phase = 525, fires = 0, last_fire = -100, step = 0;
    for (int32_t tick = 0; tick < 1050; ++tick) {
        if ((fader_phase -= 60) <= 0) {
            fader_phase += 1050;
            lamp_fader_step();
            if (flasher_intensities[FLASHER_TIME_MACHINE] == LIGHT_FULL) {
                if (fires > 0) {
                    EXPECT_EQ(step - last_fire, 9);
                }
                ++fires;
                last_fire = step;
            }
            ++step;
        }
        if ((tick_phase -= 50) <= 0) {
            tick_phase += 1050;
            lamp_machine_tick();
        }
    }
    EXPECT_EQ(fires, 4);
    EXPECT_EQ(flasher_intensities[FLASHER_TIME_MACHINE], 0);
    EXPECT_EQ(flasher_requests[FLASHER_TIME_MACHINE], 0);
}

TEST_F(Lamps, AttractCyclesThroughItsPlaylistAndTheBeamHoldsTheGeneralIllumination) {
    std::vector<int32_t> shows;
    for (int32_t i = 0; i < 7; ++i) {
        lampshow_start(1, 0, 0);
        shows.push_back(lamp_show.current);
        if (lamp_show.current == 6) {
            EXPECT_EQ(gi_level, 0);
            EXPECT_TRUE(lamp_show.repeat_mode);
            EXPECT_EQ(lamp_show.repeats, 6);
        }
        lampshow_start(1, 0, 0);  // refused while the show runs
        EXPECT_EQ(lamp_show.current, shows.back());
        lampshow_stop();
    }
    EXPECT_EQ(shows, (std::vector<int32_t>{8, 9, 5, 10, 6, 7, 8}));
    EXPECT_EQ(gi_level, GI_LEVEL_FULL);  // the beam's end gave it back

    lampshow_start(6, 0, 0);
    flasher_sequence_start(2);
    lampshow_start(3, 0, 0);  // replacing the beam doesn't stop it
    EXPECT_EQ(lamps_state.flasher_sequence.type, 2);
    lampshow_stop();
    lampshow_start(6, 0, 0);
    lampshow_stop();
    EXPECT_EQ(lamps_state.flasher_sequence.type, 0);
}

TEST_F(Lamps, NumbersOutOfRangeAreLoggedAndIgnored) {
    const LAMPS_STATE before = lamps_state;
    lamp_on(-1);
    lamp_on(LAMP_COUNT);
    lamp_set_blink(LAMP_COUNT, 300);
    lamp_event_add(-1, 100);
    flasher_pulse(FLASHER_COUNT, 100);
    flasher_pulse(-1, 100);
    flasher_sequence_start(0);
    flasher_sequence_start(5);
    lampshow_start(-1, 0, 0);
    lampshow_start(LAMP_SHOW_COUNT, 0, 0);
    lampshow_start(26, 0, -1);
    lampshow_start(26, 0, LAMP_COUNT);
    EXPECT_EQ(std::memcmp(&before, &lamps_state, sizeof before), 0);
    EXPECT_TRUE(logged("no lamp 85"));
    EXPECT_TRUE(logged("no flasher -1"));
    EXPECT_TRUE(logged("no sequence 5"));
    EXPECT_TRUE(logged("no show 28"));
    EXPECT_TRUE(logged("show 26 has no lamp -1"));

    // The last of each range is taken.
    lamp_on(LAMP_UNNAMED_84);
    flasher_pulse(FLASHER_CRYSTAL, 10);
    flasher_sequence_start(4);
    lampshow_start(27, 0, 0);
    EXPECT_EQ(lamp_outputs[LAMP_UNNAMED_84], 1);
    EXPECT_EQ(lamps_state.flasher_pulse_timers[FLASHER_CRYSTAL], 10);
    EXPECT_EQ(lamps_state.flasher_sequence.type, 4);
    EXPECT_EQ(lamp_show.current, 27);
    lampshow_stop();
    lampshow_start(26, 0, LAMP_UNNAMED_84);
    EXPECT_EQ(lamp_show.current, 26);
}

}  // namespace
