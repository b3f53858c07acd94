/*
 * Keeps named timers in a dictionary owned by a shared profiler that is created on first use.
 * Begin finds or creates the timer for a name, counts the call and stamps the start time. End
 * reads the clock first, then folds the elapsed microseconds into the total, both averages and the
 * extremes. All times come from q2d::gettimeofday, so they follow its monotonic clock.
 */
#include "engine/base/CCProfiling.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCTime.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

CCProfiler* s_sharedProfiler = nullptr;

// Starting value for minTime, so the first block shorter than 100 seconds replaces it.
constexpr int kMinTimeStart = 100000000;

CCProfilingTimer* findTimer(const char* timerName) {
    if (timerName == nullptr) return nullptr;
    // This goes through sharedProfiler, so a lookup creates the profiler if none exists yet.
    return static_cast<CCProfilingTimer*>(CCProfiler::sharedProfiler()->m_pActiveTimers->objectForKey(timerName));
}

}  // namespace

CCProfiler::~CCProfiler() {
    if (m_pActiveTimers != nullptr) m_pActiveTimers->release();
}

CCProfiler* CCProfiler::sharedProfiler() {
    if (s_sharedProfiler == nullptr) {
        s_sharedProfiler = new CCProfiler();
        s_sharedProfiler->init();
    }
    return s_sharedProfiler;
}

bool CCProfiler::init() {
    if (m_pActiveTimers != nullptr) m_pActiveTimers->release();
    m_pActiveTimers = new CCDictionary();
    return true;
}

void CCProfiler::displayTimers() {
    CCDICT_FOREACH(m_pActiveTimers, element) {
        auto* timer = static_cast<CCProfilingTimer*>(element->getObject());
        char line[512];
        // snprintf cuts the line at 511 characters. totalTime is in microseconds, so 2,500,000
        // prints as 2.50s.
        std::snprintf(line, sizeof(line),
                      "%s ::\tavg1: %d\xC2\xB5,\tavg2: %d\xC2\xB5,\tmin: %d\xC2\xB5,\tmax: %d\xC2\xB5,\ttotal: %.2fs,\tnr "
                      "calls: %d",
                      timer->m_NameStr.c_str(), timer->m_dAverageTime1, timer->m_dAverageTime2, timer->minTime,
                      timer->maxTime, static_cast<double>(timer->totalTime) / 1000000.0, timer->numberOfCalls);
        CCLog("%s", line);
    }
}

CCProfilingTimer* CCProfiler::createAndAddTimerWithName(const char* timerName) {
    auto* timer = new CCProfilingTimer();
    timer->initWithName(timerName);
    m_pActiveTimers->setObject(timer, timer->m_NameStr);
    // Drops the creation reference, leaving the dictionary's reference as the only one.
    timer->release();
    return timer;
}

void CCProfiler::releaseTimer(const char* timerName) {
    if (timerName != nullptr) m_pActiveTimers->removeObjectForKey(timerName);
}

void CCProfiler::releaseAllTimers() { m_pActiveTimers->removeAllObjects(); }

CCProfilingTimer::CCProfilingTimer()
    : numberOfCalls(0),
      m_dAverageTime1(0),
      m_dAverageTime2(0),
      totalTime(0),
      minTime(kMinTimeStart),
      maxTime(0),
      m_sStartTime{} {}

CCProfilingTimer::~CCProfilingTimer() = default;

bool CCProfilingTimer::initWithName(const char* timerName) {
    m_NameStr = timerName != nullptr ? timerName : "";
    return true;
}

void CCProfilingTimer::reset() {
    numberOfCalls = 0;
    m_dAverageTime1 = 0;
    m_dAverageTime2 = 0;
    totalTime = 0;
    minTime = kMinTimeStart;
    maxTime = 0;
    q2d::gettimeofday(&m_sStartTime, nullptr);
}

void CCProfilingBeginTimingBlock(const char* timerName) {
    if (timerName == nullptr) return;
    CCProfilingTimer* timer = findTimer(timerName);
    // A second Begin without an End counts another call and restarts the clock.
    if (timer == nullptr) timer = CCProfiler::sharedProfiler()->createAndAddTimerWithName(timerName);
    timer->numberOfCalls++;
    q2d::gettimeofday(timer->getStartTime(), nullptr);
}

void CCProfilingEndTimingBlock(const char* timerName) {
    // The clock first, so that the lookup is not timed.
    struct timeval now{};
    q2d::gettimeofday(&now, nullptr);

    CCProfilingTimer* timer = findTimer(timerName);
    if (timer == nullptr || timer->numberOfCalls <= 0) {
        CCLog("q2d: profiler: timing block %s ended without a begin", timerName != nullptr ? timerName : "(null)");
        return;
    }

    // Example: a start of 10 s 900000 µs and a reading of 11 s 100000 µs give 1 * 1000000 +
    // (100000 - 900000) = 200000 µs.
    const int duration = static_cast<int>((now.tv_sec - timer->m_sStartTime.tv_sec) * 1000000 +
                                          (now.tv_usec - timer->m_sStartTime.tv_usec));
    // Only the total clamps a negative duration to 0; the averages and the extremes take it as it
    // is.
    timer->totalTime += static_cast<uint64_t>(std::max(duration, 0));
    // Example: a previous value of 100 and a duration of 300 give 200.
    timer->m_dAverageTime1 = static_cast<int>((static_cast<float>(timer->m_dAverageTime1) + duration) * 0.5f);
    // numberOfCalls counts Begins, so a Begin without a matching End lowers this average. The
    // count is above 0 here, as the check above ensures.
    timer->m_dAverageTime2 = static_cast<int>(static_cast<int64_t>(timer->totalTime) / timer->numberOfCalls);
    timer->maxTime = std::max(timer->maxTime, duration);
    timer->minTime = std::min(timer->minTime, duration);
}

void CCProfilingResetTimingBlock(const char* timerName) {
    CCProfilingTimer* timer = findTimer(timerName);
    if (timer == nullptr) {
        CCLog("q2d: profiler: no timing block %s to reset", timerName != nullptr ? timerName : "(null)");
        return;
    }
    timer->reset();
}

}  // namespace q2d
