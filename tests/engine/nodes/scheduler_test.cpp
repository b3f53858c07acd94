/*
 * Tests the scheduler by giving it Probe targets whose update and timer callbacks append
 * "name.method" entries to one shared log, then stepping frames with update and comparing either
 * the log or the frames in which an entry appeared. The SchedulerTest fixture owns the scheduler
 * and every probe made through probe(), and releases them all in TearDown. Each probe therefore
 * starts at retain count 1, and the tests read any extra retain as the scheduler's hold on that
 * target. A probe's hook runs after its log entry is written, so a callback can unschedule or
 * reschedule while the scheduler is iterating.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCSet.h"
#include "engine/nodes/CCScheduler.h"
#include "tests/engine/nodes/engine_fixture.h"

using namespace q2d;

namespace {

// A target whose update and timers write into a shared log; each can run a hook.
class Probe : public CCObject {
public:
    // The log pointer is not owned; it points at the fixture's log, which outlives every probe.
    Probe(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

    // Records dt so a test can check the value the scheduler passed, for example after time
    // scaling.
    void update(float dt) override {
        m_log->push_back(m_name + ".update");
        lastDt = dt;
        // The hook runs after the entry is logged, so an entry still appears in the frame in which
        // its hook unschedules it.
        if (onUpdate) {
            onUpdate();
        }
    }
    void tick(float elapsed) {
        m_log->push_back(m_name + ".tick");
        lastElapsed = elapsed;
        if (onTick) {
            onTick();
        }
    }
    void tock(float) {
        m_log->push_back(m_name + ".tock");
        if (onTock) {
            onTock();
        }
    }

    // These hooks are empty by default; tests assign lambdas that call back into the scheduler
    // during a frame.
    std::function<void()> onUpdate;
    std::function<void()> onTick;
    std::function<void()> onTock;
    // A value of -1 means the callback has not run yet, because the scheduler never passes a
    // negative time here.
    float lastDt = -1.0f;
    float lastElapsed = -1.0f;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class SchedulerTest : public ::testing::Test {
protected:
    // Each probe gets the one release that balances its new; the scheduler is released last.
    void TearDown() override {
        for (Probe* probe : probes) {
            probe->release();
        }
        scheduler->release();
    }
    // The probe is registered for release in TearDown, and its name prefixes every entry it logs.
    Probe* probe(const std::string& name) {
        probes.push_back(new Probe(name, &log));
        return probes.back();
    }
    // Runs the frames and returns the numbers (from 1) of the frames in which the entry fired.
    std::vector<int> framesWith(const std::string& entry, int frames, float dt) {
        std::vector<int> fired;
        for (int frame = 1; frame <= frames; ++frame) {
            // Clearing per frame ties each entry to a single frame; an entry logged twice in one
            // frame adds that frame number twice.
            log.clear();
            scheduler->update(dt);
            for (const std::string& line : log) {
                if (line == entry) {
                    fired.push_back(frame);
                }
            }
        }
        return fired;
    }

    CCScheduler* scheduler = new CCScheduler();
    std::vector<std::string> log;
    std::vector<Probe*> probes;
};

// Parameters for one scheduleSelector call plus the 1-based frames in which its tick is expected
// to fire.
struct TimerCase {
    const char* name;
    float interval;
    unsigned int repeat;
    float delay;
    float dt;
    std::vector<int> firingFrames;
};

TEST_F(SchedulerTest, RepeatsAndDelaysFireInTheExpectedFrames) {
    // Example: with a 1 s interval and 0.5 s frames, frame 1 starts the clock, frame 2 reaches 0.5
    // s and frame 3 reaches 1.0 s and fires, then 5 and 7. With a 1 s delay, frame 3 fires, then
    // frame 4 after 0.5 s more, and repeat 1 stops it there. With a 0.1 s interval and 1 s frames,
    // the timer still fires only once per frame.
    const TimerCase cases[] = {
        // The first frame only starts the clock; repeat n gives n + 1 firings.
        {"repeat 2, interval 0", 0.0f, 2, 0.0f, 0.1f, {2, 3, 4}},
        {"once after 0.5 s", 0.0f, 0, 0.5f, 0.25f, {3}},
        {"for ever every second", 1.0f, kCCRepeatForever, 0.0f, 0.5f, {3, 5, 7}},
        {"delay 1 s then repeat 1 every 0.5 s", 0.5f, 1, 1.0f, 0.5f, {3, 4}},
        {"at most once a frame", 0.1f, kCCRepeatForever, 0.0f, 1.0f, {2, 3, 4, 5, 6, 7}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* target = probe(c.name);
        // The trailing false schedules the timer unpaused.
        scheduler->scheduleSelector(schedule_selector(Probe::tick), target, c.interval, c.repeat, c.delay, false);
        EXPECT_EQ(framesWith(std::string(c.name) + ".tick", 7, c.dt), c.firingFrames);
        // Each case has its own probe and is removed before the next case, so no earlier timer
        // logs during a later case.
        scheduler->unscheduleAllForTarget(target);
    }
}

TEST_F(SchedulerTest, TimerThatUnschedulesItselfWhileRunningFinishesAndIsGone) {
    Probe* target = probe("a");
    target->onTick = [&] { scheduler->unscheduleSelector(schedule_selector(Probe::tick), target); };
    scheduler->scheduleSelector(schedule_selector(Probe::tick), target, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tock), target, 0.0f, false);
    // Two selectors on one target add only one retain beyond the fixture's.
    EXPECT_EQ(target->retainCount(), 2u);

    scheduler->update(0.1f);  // starts both clocks
    log.clear();
    scheduler->update(0.1f);
    // The timer after the removed one is not skipped.
    EXPECT_EQ(log, (std::vector<std::string>{"a.tick", "a.tock"}));
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.tock"}));

    // The element goes once its last timer has gone, and lets the target go.
    target->onTock = [&] { scheduler->unscheduleSelector(schedule_selector(Probe::tock), target); };
    scheduler->update(0.1f);
    // Once its last timer goes, the scheduler's retain is dropped.
    EXPECT_EQ(target->retainCount(), 1u);
    log.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, UpdateThatUnschedulesItselfIsNotCalledAgainAndLeavesAtTheEndOfTheFrame) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    scheduler->scheduleUpdateForTarget(a, 0, false);
    scheduler->scheduleUpdateForTarget(b, 0, false);
    size_t retainsDuringUpdate = 0;
    a->onUpdate = [&] {
        scheduler->unscheduleUpdateForTarget(a);
        retainsDuringUpdate = a->retainCount();
    };
    // A second unschedule of an entry that is already marked must not release a again; a ends at
    // 1, not 0.
    b->onUpdate = [&] { scheduler->unscheduleUpdateForTarget(a); };
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "b.update"}));
    // Inside the frame the target is only marked for removal, so the scheduler still holds it.
    EXPECT_EQ(retainsDuringUpdate, 2u);  // only marked while the frame runs
    EXPECT_EQ(a->retainCount(), 1u);     // removed after it

    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b.update"}));
}

TEST_F(SchedulerTest, UpdateUnscheduledAndScheduledAgainInOneFrameIsRevivedNotDoubled) {
    Probe* a = probe("a");
    scheduler->scheduleUpdateForTarget(a, 0, false);
    a->onUpdate = [&] {
        scheduler->unscheduleUpdateForTarget(a);
        // Scheduling again in the same frame revives the marked entry instead of adding a second
        // one, so there is one update per frame and a retain count of 2.
        scheduler->scheduleUpdateForTarget(a, 5, false);
        // Cleared so the second frame does not unschedule and reschedule again.
        a->onUpdate = nullptr;
    };
    scheduler->update(0.1f);
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a.update"}));
    EXPECT_EQ(a->retainCount(), 2u);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityAndEqualPrioritiesInSchedulingOrder) {
    scheduler->scheduleUpdateForTarget(probe("p3"), 3, false);
    scheduler->scheduleUpdateForTarget(probe("z1"), 0, false);
    scheduler->scheduleUpdateForTarget(probe("n5a"), -5, false);
    scheduler->scheduleUpdateForTarget(probe("sys"), kCCPrioritySystem, false);
    scheduler->scheduleUpdateForTarget(probe("n5b"), -5, false);
    scheduler->scheduleUpdateForTarget(probe("p1"), 1, false);
    scheduler->scheduleUpdateForTarget(probe("z2"), 0, false);
    scheduler->scheduleUpdateForTarget(probe("n1"), -1, false);
    scheduler->update(0.1f);
    // kCCPrioritySystem runs before -5, lower priorities run first, and equal priorities keep the
    // order in which they were scheduled (n5a before n5b, z1 before z2).
    EXPECT_EQ(log, (std::vector<std::string>{"sys.update", "n5a.update", "n5b.update", "n1.update", "z1.update",
                                             "z2.update", "p1.update", "p3.update"}));
}

TEST_F(SchedulerTest, PausedTargetsRunNeitherUpdatesNorTimersUntilResumed) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    scheduler->scheduleUpdateForTarget(a, 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), a, 0.0f, false);
    scheduler->scheduleUpdateForTarget(b, 0, false);
    scheduler->update(0.1f);

    scheduler->pauseTarget(a);
    EXPECT_TRUE(scheduler->isTargetPaused(a));
    EXPECT_FALSE(scheduler->isTargetPaused(b));
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b.update"}));

    scheduler->resumeTarget(a);
    log.clear();
    scheduler->update(0.1f);
    // Within a frame all updates run before the timers.
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "b.update", "a.tick"}));

    // A target scheduled paused waits for its resume.
    Probe* c = probe("c");
    // The final true schedules the timer paused, so c never ticks until resumed.
    scheduler->scheduleSelector(schedule_selector(Probe::tick), c, 0.0f, true);
    scheduler->update(0.1f);
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "c.tick"), 0);

    // Pausing everything answers the set that resumes exactly those targets.
    CCSet* paused = scheduler->pauseAllTargets();
    // The set holds a, b and c, including c, which was already paused.
    EXPECT_EQ(paused->count(), 3);
    log.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());
    scheduler->resumeTargets(paused);
    log.clear();
    scheduler->update(0.1f);
    // c's clock only starts now: its timer never ran while paused.
    EXPECT_EQ(log, (std::vector<std::string>{"a.update", "b.update", "a.tick"}));
}

TEST_F(SchedulerTest, PauseAllWithMinimumPriorityLeavesLowerUpdatesRunning) {
    scheduler->scheduleUpdateForTarget(probe("sys"), kCCPrioritySystem, false);
    scheduler->scheduleUpdateForTarget(probe("n2"), -2, false);
    scheduler->scheduleUpdateForTarget(probe("z"), 0, false);
    // Only updates of priority -1 and above are paused, so z stops while sys and n2 keep running.
    scheduler->pauseAllTargetsWithMinPriority(-1);
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"sys.update", "n2.update"}));
}

TEST_F(SchedulerTest, SchedulingASelectorTwiceOnlyChangesItsInterval) {
    Probe* a = probe("a");
    scheduler->scheduleSelector(schedule_selector(Probe::tick), a, 1.0f, false);
    ::testing::internal::CaptureStdout();
    scheduler->scheduleSelector(schedule_selector(Probe::tick), a, 2.0f, false);
    // With an interval of 2 s and 1 s frames, frame 1 starts the clock and the timer fires at
    // frames 3 and 5.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "CCScheduler#scheduleSelector. Selector already scheduled. Updating interval from: 1.0000 to 2.0000\n");
    // One timer, now every 2 s.
    EXPECT_EQ(framesWith("a.tick", 6, 1.0f), (std::vector<int>{3, 5}));
}

TEST_F(SchedulerTest, TimeScaleScalesEveryUpdateAndTimer) {
    Probe* a = probe("a");
    scheduler->scheduleUpdateForTarget(a, 0, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), a, 0.0f, false);
    // Every dt is halved, so 0.2 s frames arrive as 0.1 s.
    scheduler->setTimeScale(0.5f);
    scheduler->update(0.2f);
    // A second frame is needed because the first only starts the timer's clock; it is this frame
    // that passes 0.1 s to tick.
    scheduler->update(0.2f);
    EXPECT_FLOAT_EQ(a->lastDt, 0.1f);
    EXPECT_FLOAT_EQ(a->lastElapsed, 0.1f);
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerUpdates) {
    Probe* sys = probe("sys");
    Probe* a = probe("a");
    scheduler->scheduleUpdateForTarget(sys, kCCPrioritySystem, false);
    scheduler->scheduleUpdateForTarget(a, 1, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), a, 0.0f, false);
    // Removes a's priority 1 update and its timer, dropping the scheduler's retain on a, while
    // sys's system-priority update stays.
    scheduler->unscheduleAllWithMinPriority(0);
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(sys->retainCount(), 2u);
    scheduler->unscheduleAll();
    EXPECT_EQ(sys->retainCount(), 1u);
}

TEST_F(SchedulerTest, ATimerMayUnscheduleEverythingWhileItRuns) {
    Probe* a = probe("a");
    Probe* b = probe("b");
    scheduler->scheduleSelector(schedule_selector(Probe::tick), a, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tock), a, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tick), b, 0.0f, false);
    scheduler->scheduleUpdateForTarget(b, 0, false);
    // Called mid-frame from a timer: b's update has already run, a's tick finishes, and nothing
    // after it in the frame runs.
    a->onTick = [&] { scheduler->unscheduleAll(); };
    scheduler->update(0.1f);
    log.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"b.update", "a.tick"}));
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(b->retainCount(), 1u);
    log.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, UnschedulingWhatIsNotScheduledDoesNothing) {
    Probe* a = probe("a");
    scheduler->unscheduleSelector(schedule_selector(Probe::tick), a);
    scheduler->unscheduleUpdateForTarget(a);
    scheduler->unscheduleAllForTarget(a);
    scheduler->unscheduleAllForTarget(nullptr);
    // A null target and a null selector are both accepted as no-ops.
    scheduler->unscheduleSelector(nullptr, a);
    EXPECT_FALSE(scheduler->isTargetPaused(a));
    EXPECT_EQ(a->retainCount(), 1u);
}

}  // namespace
