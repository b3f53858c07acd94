/*
 * Checks the notification centre and the profiler. Listener records each object delivered to it,
 * and it can remove itself or register another listener from inside its callback, so tests can
 * change the centre during a post. Centre tests build their own centre on the stack, apart from
 * one that uses and then purges the shared instance. ProfilerTest installs a fake clock that reads
 * s_fakeNanoseconds and clears the shared profiler around each test, so every elapsed time is
 * exactly what timeBlock added.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCNotificationCenter.h"
#include "engine/base/CCProfiling.h"
#include "engine/base/CCTime.h"

using namespace q2d;

namespace {

// Records what each delivery handed it; can act on the centre from inside its selector.
class Listener : public CCObject {
public:
    // center is read only when removeSelf or addOther is set.
    explicit Listener(CCNotificationCenter* center = nullptr) : center(center) {}

    // The object is recorded before the centre is changed, so a listener that removes itself still
    // counts this delivery.
    void onNote(CCObject* object) {
        received.push_back(object);
        if (removeSelf) center->removeObserver(this, "note");
        if (addOther != nullptr) center->addObserver(addOther, callfuncO_selector(Listener::onNote), "note", nullptr);
    }

    CCNotificationCenter* center;
    std::vector<CCObject*> received;
    bool removeSelf = false;
    Listener* addOther = nullptr;
};

// A null object accepts every sender.
void observe(CCNotificationCenter& center, Listener& listener, const char* name, CCObject* object = nullptr) {
    center.addObserver(&listener, callfuncO_selector(Listener::onNote), name, object);
}

}  // namespace

TEST(NotificationCenter, SenderFilter) {
    CCNotificationCenter center;
    CCObject x, y;
    Listener filtered, open;
    observe(center, filtered, "note", &x);
    observe(center, open, "note");

    center.postNotification("note", &x);
    center.postNotification("note");
    // y is not the filtered observer's object, so only open receives it.
    center.postNotification("note", &y);
    center.postNotification("other", &x);

    // A null post hands the filtered observer its own object.
    EXPECT_EQ(filtered.received, (std::vector<CCObject*>{&x, &x}));
    // The open observer gets each post's object as sent, null included.
    EXPECT_EQ(open.received, (std::vector<CCObject*>{&x, nullptr, &y}));
}

TEST(NotificationCenter, ChangesDuringAPostDoNotDisturbIt) {
    CCNotificationCenter center;
    Listener first(&center), second(&center), third(&center), late(&center);
    first.removeSelf = true;
    second.addOther = &late;
    observe(center, first, "note");
    observe(center, second, "note");
    observe(center, third, "note");

    // first removes itself and second registers late in the middle of this post, yet third must
    // still be reached.
    center.postNotification("note");
    EXPECT_EQ(first.received.size(), 1u);
    EXPECT_EQ(second.received.size(), 1u);
    EXPECT_EQ(third.received.size(), 1u);
    EXPECT_EQ(late.received.size(), 0u) << "an observer added during a post waits for the next one";

    second.addOther = nullptr;
    center.postNotification("note");
    // first's removal inside the earlier post held.
    EXPECT_EQ(first.received.size(), 1u);
    EXPECT_EQ(second.received.size(), 2u);
    EXPECT_EQ(third.received.size(), 2u);
    EXPECT_EQ(late.received.size(), 1u);
}

TEST(NotificationCenter, AddingAndRemoving) {
    CCNotificationCenter center;
    Listener a, b;
    CCObject sender;
    observe(center, a, "one");
    observe(center, a, "one", &sender);  // same target and name: ignored, filter and all
    observe(center, a, "two");
    observe(center, a, "three");
    observe(center, b, "one");

    center.postNotification("one");
    // One entry, not two: the duplicate added nothing, and the kept registration has no filter.
    EXPECT_EQ(a.received, std::vector<CCObject*>{nullptr});

    center.removeObserver(&a, "two");
    // Removing a name that was never registered does nothing.
    center.removeObserver(&a, "missing");
    center.postNotification("two");
    EXPECT_EQ(a.received.size(), 1u);

    observe(center, a, "two");
    // a holds one, two and three, so three registrations are removed, and the repeat call finds
    // none.
    EXPECT_EQ(center.removeAllObservers(&a), 3);
    EXPECT_EQ(center.removeAllObservers(&a), 0);
    center.postNotification("one");
    center.postNotification("three");
    EXPECT_EQ(a.received.size(), 1u);
    // b sees both posts of one, untouched by removals aimed at a.
    EXPECT_EQ(b.received.size(), 2u);

    // Nameless calls are refused, not followed.
    observe(center, a, nullptr);
    center.postNotification(nullptr);
    center.removeObserver(&a, nullptr);
    // Zero shows that the nameless registration was never stored.
    EXPECT_EQ(center.removeAllObservers(&a), 0);
}

TEST(NotificationCenter, ScriptObservers) {
    CCNotificationCenter center;
    Listener target;
    center.registerScriptObserver(&target, 42, "script");
    center.registerScriptObserver(&target, 43, "script");  // refused: one per target and name
    // The lookup returns the handler of the first registration.
    EXPECT_EQ(center.getObserverHandlerByName("script"), 42);
    EXPECT_EQ(center.getObserverHandlerByName("missing"), -1);
    EXPECT_EQ(center.getObserverHandlerByName(""), -1);
    EXPECT_EQ(center.getObserverHandlerByName(nullptr), -1);
    EXPECT_EQ(center.getScriptHandler(), 0);

    // There is no script engine: the post reaches nothing, and must not call a null selector.
    center.postNotification("script");
    EXPECT_TRUE(target.received.empty());

    center.unregisterScriptObserver(&target, "script");
    EXPECT_EQ(center.getObserverHandlerByName("script"), -1);
}

TEST(NotificationCenter, SharedInstanceIsPurgedWithItsObservers) {
    Listener listener;
    CCNotificationCenter::sharedNotificationCenter()->addObserver(&listener, callfuncO_selector(Listener::onNote),
                                                                  "note", nullptr);
    CCNotificationCenter::purgeNotificationCenter();
    // A second purge, with no instance left, must be harmless.
    CCNotificationCenter::purgeNotificationCenter();
    // The instance reached here starts with no observers.
    CCNotificationCenter::sharedNotificationCenter()->postNotification("note");
    EXPECT_TRUE(listener.received.empty());
    CCNotificationCenter::purgeNotificationCenter();
}

namespace {

// Only the tests move this clock, so every measured time is exact.
int64_t s_fakeNanoseconds = 0;

class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCTime::setClockSource([] { return s_fakeNanoseconds; });
        // The profiler is shared, so timers left by an earlier test are dropped first.
        CCProfiler::sharedProfiler()->releaseAllTimers();
    }
    void TearDown() override {
        CCProfiler::sharedProfiler()->releaseAllTimers();
        CCTime::setClockSource(nullptr);
    }

    static void timeBlock(const char* name, int microseconds) {
        CCProfilingBeginTimingBlock(name);
        // 1000LL makes the product 64-bit, so long blocks cannot overflow int.
        s_fakeNanoseconds += microseconds * 1000LL;
        CCProfilingEndTimingBlock(name);
        s_fakeNanoseconds += 777000;  // time between blocks counts for nothing
    }

    static CCProfilingTimer* timer(const char* name) {
        // Null means no timer exists under that name.
        return static_cast<CCProfilingTimer*>(CCProfiler::sharedProfiler()->m_pActiveTimers->objectForKey(name));
    }
};

}  // namespace

TEST_F(ProfilerTest, BlocksAccumulate) {
    s_fakeNanoseconds = 5000000000LL + 999999000;  // the second boundary falls inside the first block
    timeBlock("draw", 100);
    timeBlock("draw", 300);

    CCProfilingTimer* t = timer("draw");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->numberOfCalls, 2);
    // Times are in microseconds: 100 + 300, with the gaps between blocks left out.
    EXPECT_EQ(t->totalTime, 400u);
    // avg1 averages its old value with each new time: (0 + 100)/2 = 50, then (50 + 300)/2 = 175.
    // avg2 is total over calls, 400/2.
    EXPECT_EQ(t->m_dAverageTime1, 175);
    EXPECT_EQ(t->m_dAverageTime2, 200);
    EXPECT_EQ(t->minTime, 100);
    EXPECT_EQ(t->maxTime, 300);

    // Reset keeps the same timer object, so t stays valid afterwards.
    CCProfilingResetTimingBlock("draw");
    EXPECT_EQ(t->numberOfCalls, 0);
    EXPECT_EQ(t->totalTime, 0u);
    EXPECT_EQ(t->m_dAverageTime1, 0);
    EXPECT_EQ(t->m_dAverageTime2, 0);
    EXPECT_EQ(t->minTime, 100000000);
    EXPECT_EQ(t->maxTime, 0);
}

TEST_F(ProfilerTest, BlocksNeverBegunAreIgnored) {
    // Ending or resetting a block that was never begun creates no timer.
    CCProfilingEndTimingBlock("never");
    CCProfilingResetTimingBlock("never");
    EXPECT_EQ(timer("never"), nullptr);
    EXPECT_EQ(CCProfiler::sharedProfiler()->m_pActiveTimers->count(), 0u);

    // After a reset the block has no calls: ending it must not divide by zero.
    timeBlock("draw", 50);
    CCProfilingResetTimingBlock("draw");
    // This end has no matching begin since the reset.
    CCProfilingEndTimingBlock("draw");
    EXPECT_EQ(timer("draw")->numberOfCalls, 0);
    EXPECT_EQ(timer("draw")->totalTime, 0u);
}

TEST_F(ProfilerTest, DisplayAndRelease) {
    timeBlock("update", 1500000);
    timeBlock("draw", 20);
    timeBlock("draw", 40);

    testing::internal::CaptureStdout();
    CCProfiler::sharedProfiler()->displayTimers();
    const std::string shown = testing::internal::GetCapturedStdout();
    // Each line gives name, avg1, avg2, min, max, total in seconds to two places, and call count.
    // update's 1500000 microseconds show as 1.50s, with avg1 half of that. draw's 60 show as
    // 0.00s, and its avg1 is (10 + 40)/2 = 25.
    EXPECT_EQ(shown,
              "update ::\tavg1: 750000\xC2\xB5,\tavg2: 1500000\xC2\xB5,\tmin: 1500000\xC2\xB5,\tmax: 1500000\xC2\xB5,"
              "\ttotal: 1.50s,\tnr calls: 1\n"
              "draw ::\tavg1: 25\xC2\xB5,\tavg2: 30\xC2\xB5,\tmin: 20\xC2\xB5,\tmax: 40\xC2\xB5,\ttotal: 0.00s,"
              "\tnr calls: 2\n");

    // Releasing one timer leaves the rest in place.
    CCProfiler::sharedProfiler()->releaseTimer("update");
    EXPECT_EQ(timer("update"), nullptr);
    EXPECT_NE(timer("draw"), nullptr);
    CCProfiler::sharedProfiler()->releaseAllTimers();
    EXPECT_EQ(CCProfiler::sharedProfiler()->m_pActiveTimers->count(), 0u);
}
