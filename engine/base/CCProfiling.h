#pragma once
// Named timing blocks with call counts, averages, extremes and totals, in microseconds.
#include <cstdint>
#include <string>
#include <sys/time.h>

#include "engine/base/CCObject.h"

namespace q2d {

class CCDictionary;
class CCProfilingTimer;

class CCProfiler : public CCObject {
public:
    ~CCProfiler() override;

    // Created on first use, with an empty set of timers.
    static CCProfiler* sharedProfiler();

    // Starts again with no timers.
    bool init();
    // Logs one line per timer, in the order they were made.
    void displayTimers();

    // A new timer stored under the name; the profiler holds the only reference.
    CCProfilingTimer* createAndAddTimerWithName(const char* timerName);
    void releaseTimer(const char* timerName);
    void releaseAllTimers();

    // The timers by name.
    CCDictionary* m_pActiveTimers = nullptr;
};

class CCProfilingTimer : public CCObject {
public:
    CCProfilingTimer();
    ~CCProfilingTimer() override;

    bool initWithName(const char* timerName);
    struct timeval* getStartTime() { return &m_sStartTime; }
    // Back to no calls, a minimum of 100000000 and a maximum of 0, started now.
    void reset();

    std::string m_NameStr;
    int numberOfCalls;
    // Running mean of the last duration and the previous value of this mean.
    int m_dAverageTime1;
    // Total time over the number of calls.
    int m_dAverageTime2;
    uint64_t totalTime;
    int minTime;
    int maxTime;
    struct timeval m_sStartTime;
};

// Counts a call of the named block (making its timer when needed) and starts its clock.
void CCProfilingBeginTimingBlock(const char* timerName);
// Adds the time since the block began to its timer. A block never begun is logged and ignored.
void CCProfilingEndTimingBlock(const char* timerName);
void CCProfilingResetTimingBlock(const char* timerName);

}  // namespace q2d
