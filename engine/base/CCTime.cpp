/*
 * Reads nanoseconds from a replaceable clock function and splits them into seconds and
 * microseconds. Both time functions read through the same atomic pointer, so the clock can be
 * swapped while other threads are reading it.
 */
#include "engine/base/CCTime.h"

#include <atomic>
#include <ctime>

namespace q2d {

namespace {

int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::atomic<CCTime::ClockSource> s_clock{&monotonicNanoseconds};

}  // namespace

int gettimeofday(struct timeval* tp, struct timezone* tzp) {
    if (tp == nullptr) return 0;
    // Integer arithmetic: a double would lose microseconds on a long uptime.
    const int64_t nanoseconds = s_clock.load(std::memory_order_relaxed)();
    // Example: 5,123,456,789 ns gives tv_sec 5 and tv_usec 123456.
    tp->tv_sec = static_cast<time_t>(nanoseconds / 1000000000LL);
    tp->tv_usec = static_cast<suseconds_t>((nanoseconds % 1000000000LL) / 1000);
    return 0;
}

int CCTime::gettimeofdayQ2d(cc_timeval* tp, void* tzp) {
    if (tp != nullptr) {
        struct timeval now{};
        q2d::gettimeofday(&now, nullptr);
        tp->tv_sec = static_cast<int32_t>(now.tv_sec);
        tp->tv_usec = static_cast<int32_t>(now.tv_usec);
    }
    return 0;
}

double CCTime::timersubQ2d(const cc_timeval* start, const cc_timeval* end) {
    if (start == nullptr || end == nullptr) return 0.0;
    // Example: a start of 1 s 500000 µs and an end of 2 s 250000 µs give 2250 - 1500 = 750 ms.
    return (static_cast<double>(end->tv_sec) * 1000.0 + end->tv_usec / 1000.0) -
           (static_cast<double>(start->tv_sec) * 1000.0 + start->tv_usec / 1000.0);
}

void CCTime::setClockSource(ClockSource source) {
    s_clock.store(source != nullptr ? source : &monotonicNanoseconds, std::memory_order_relaxed);
}

}  // namespace q2d
