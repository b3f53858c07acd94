// The rate and time left the download popup shows, from readings of the work done: at their
// bounds (no time between readings, no progress, nothing and everything done), with the rate of
// the last seconds, and a time left that does not climb while the work goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/progress_estimate.h"

namespace {

TEST(ProgressEstimate, KnowsNothingUntilWorkHasBeenDoneOverTime) {
    struct READING_AT {
        double time, done;
    };
    struct CASE {
        const char* name;
        std::vector<READING_AT> readings;
        double total;
        double rate;
        int64_t seconds_left;
    };
    const CASE cases[] = {
        {"no reading", {}, 100, 0, -1},
        {"one reading", {{0, 10}}, 100, 0, -1},
        {"no time between readings", {{5, 0}, {5, 40}, {5, 80}}, 100, 0, -1},
        {"no progress from nothing", {{0, 0}, {1, 0}, {2, 0}, {10, 0}}, 100, 0, -1},
        {"no progress half way", {{0, 50}, {1, 50}, {2, 50}, {10, 50}}, 100, 0, -1},
        {"nothing to do", {{0, 0}, {1, 0}}, 0, 0, -1},
        // Everything done is no time left, with or without a rate.
        {"all done at once", {{0, 100}}, 100, 0, 0},
        {"all done in the end", {{0, 0}, {1, 50}, {2, 100}}, 100, 50, 0},
        {"more than all", {{0, 0}, {1, 120}}, 100, 120, 0},
        // From nothing: a steady unit a second.
        {"share at 0", {{0, 0}, {1, 1}, {2, 2}}, 100, 1, 98},
    };
    for (const CASE& c : cases) {
        PROGRESS_ESTIMATE estimate;
        for (const READING_AT& r : c.readings) estimate.add_reading(r.time, r.done, c.total);
        EXPECT_NEAR(estimate.rate(), c.rate, 1e-9) << c.name;
        EXPECT_EQ(estimate.seconds_left(), c.seconds_left) << c.name;
    }
}

// Readings every `step` seconds of work done by `done_at(time)`, until `end`; `check` sees the
// estimate after each reading.
void read_work(PROGRESS_ESTIMATE& estimate, double total, double step, double end,
               const std::function<double(double)>& done_at,
               const std::function<void(double, const PROGRESS_ESTIMATE&)>& check) {
    for (double t = 0; t <= end + 1e-9; t += step) {
        estimate.add_reading(t, std::min(total, done_at(t)), total);
        check(t, estimate);
    }
}

TEST(ProgressEstimate, TheRateIsTheOneOfTheLastSeconds) {
    // A transfer read every frame: 1 MB/s for ten seconds, then 100 kB/s.
    PROGRESS_ESTIMATE estimate(3.0);
    const double total = 100e6;
    auto bytes = [](double t) { return t < 10 ? t * 1e6 : 10e6 + (t - 10) * 1e5; };
    read_work(estimate, total, 1.0 / 60, 20, bytes, [](double t, const PROGRESS_ESTIMATE& e) {
        if (t >= 1.0 && t < 10) {
            EXPECT_NEAR(e.rate(), 1e6, 2e4) << t;
        }
        if (t >= 14.0) {
            EXPECT_NEAR(e.rate(), 1e5, 2e3) << t;
        }
        if (t >= 1.0) {
            EXPECT_GT(e.rate(), 0) << "bytes arrive, the speed is above zero at " << t;
        }
    });
}

TEST(ProgressEstimate, TheFiguresChangeAtMostOnceARefresh) {
    PROGRESS_ESTIMATE estimate(3.0, 1.0);
    std::vector<double> rates;
    read_work(estimate, 1000, 0.1, 5, [](double t) { return t * t * 10; }, [&](double, const PROGRESS_ESTIMATE& e) {
        if (rates.empty() || rates.back() != e.rate()) rates.push_back(e.rate());
    });
    // The first reading, then one new figure a second.
    EXPECT_LE(rates.size(), 6u);
    EXPECT_GE(rates.size(), 5u);
}

// The time left between two readings while the work went on rises by at most a tenth; it counts
// down in steady work and ends near the truth after a change of pace.
struct TIME_LEFT_CASE {
    const char* name;
    double total, step, end;
    std::function<double(double)> done_at;
    double window;
    double true_seconds_left_at_end;
};

TEST(ProgressEstimate, TheTimeLeftDoesNotClimbWhileTheWorkGoesOn) {
    const TIME_LEFT_CASE cases[] = {
        {"steady", 100, 1.0, 50, [](double t) { return t; }, 3.0, 50},
        {"a third as fast half way", 100, 1.0, 120,
         [](double t) { return t < 30 ? t : 30 + (t - 30) / 3; }, 3.0, (100 - 60) * 3},
        {"three times as fast half way", 100, 1.0, 45,
         [](double t) { return t < 30 ? t / 3 : 10 + (t - 30); }, 3.0, 100 - 25},
        // A server's whole percents, read a little more often than they change.
        {"whole percents", 100, 1.1, 100, [](double t) { return std::floor(t / 1.5); }, 20.0, (100 - 66) * 1.5},
        {"whole percents, a burst then slow", 100, 1.1, 200,
         [](double t) { return std::floor(t < 10 ? t * 2 : 20 + (t - 10) / 4); }, 20.0, (100 - 67) * 4},
    };
    for (const TIME_LEFT_CASE& c : cases) {
        PROGRESS_ESTIMATE estimate(c.window);
        int64_t last_left = -1;
        double last_done = -1;
        read_work(estimate, c.total, c.step, c.end, c.done_at, [&](double t, const PROGRESS_ESTIMATE& e) {
            const double done = std::min(c.total, c.done_at(t));
            if (last_left > 0 && e.seconds_left() >= 0 && done > last_done) {
                EXPECT_LE(double(e.seconds_left()), double(last_left) * 1.1) << c.name << " at " << t;
            }
            if (e.seconds_left() >= 0) last_left = e.seconds_left();
            last_done = done;
        });
        ASSERT_GE(last_left, 0) << c.name;
        EXPECT_NEAR(double(last_left), c.true_seconds_left_at_end, 0.25 * c.true_seconds_left_at_end + 2) << c.name;
    }
}

TEST(ProgressEstimate, WorkThatStopsLetsTheRateFallAndTheTimeLeftGrow) {
    PROGRESS_ESTIMATE estimate(3.0);
    for (int t = 0; t <= 10; ++t) estimate.add_reading(t, t, 100);
    EXPECT_NEAR(estimate.rate(), 1.0, 1e-9);
    const int64_t before = estimate.seconds_left();
    for (int t = 11; t <= 30; ++t) estimate.add_reading(t, 10, 100);
    EXPECT_LT(estimate.rate(), 0.2);
    EXPECT_GT(estimate.seconds_left(), before) << "nothing moves: no promise of a quick end";
}

TEST(ProgressEstimate, WorkBegunAgainStartsOverAndTimeGoingBackIsIgnored) {
    PROGRESS_ESTIMATE estimate(3.0);
    for (int t = 0; t <= 5; ++t) estimate.add_reading(t, t * 10, 100);
    ASSERT_GT(estimate.rate(), 0);
    // A reading from the past changes nothing.
    estimate.add_reading(2, 90, 100);
    EXPECT_NEAR(estimate.rate(), 10, 1e-9);
    // The transfer begins again from nothing: nothing is known of its pace yet.
    estimate.add_reading(6, 0, 100);
    EXPECT_EQ(estimate.rate(), 0);
    EXPECT_EQ(estimate.seconds_left(), -1);
    estimate.add_reading(7, 5, 100);
    estimate.add_reading(8, 10, 100);
    EXPECT_NEAR(estimate.rate(), 5, 1e-9);
    // As after a reset.
    estimate.reset();
    estimate.add_reading(9, 50, 100);
    EXPECT_EQ(estimate.seconds_left(), -1);
}

TEST(ProgressEstimate, AGuessStandsOnlyUntilTheRateIsKnown) {
    PROGRESS_ESTIMATE estimate(3.0);
    estimate.add_reading(0, 0, 100);
    estimate.guess_seconds_left(-5);
    EXPECT_EQ(estimate.seconds_left(), -1) << "no guess is no guess";
    estimate.guess_seconds_left(60.2);
    EXPECT_EQ(estimate.seconds_left(), 61);
    estimate.guess_seconds_left(10);
    EXPECT_EQ(estimate.seconds_left(), 61) << "the first guess stands";
    // The rate says 99 seconds: the time left moves towards it by a twentieth.
    estimate.add_reading(1, 1, 100);
    EXPECT_GT(estimate.seconds_left(), 61);
    EXPECT_LE(estimate.seconds_left(), 64);

    // A guess longer than the rate says gives way at once.
    PROGRESS_ESTIMATE guessed_long(3.0);
    guessed_long.add_reading(0, 0, 100);
    guessed_long.guess_seconds_left(500);
    guessed_long.add_reading(1, 10, 100);
    EXPECT_EQ(guessed_long.seconds_left(), 9);
}

}  // namespace
