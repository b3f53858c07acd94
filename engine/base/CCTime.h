#pragma once
// Time of day from the monotonic high-resolution clock, as seconds and microseconds. Only
// differences between two readings mean anything.
#include <cstdint>
#include <sys/time.h>

namespace q2d {

struct cc_timeval {
    int32_t tv_sec;
    int32_t tv_usec;
};

// Fills tp from the monotonic clock; the time zone is ignored. Always 0; nothing for a null tp.
// Call it qualified: argument lookup also finds the C library's function of the same name.
int gettimeofday(struct timeval* tp, struct timezone* tzp);

class CCTime {
public:
    // Fills tp when it is not null; the second pointer is ignored. Always 0.
    static int gettimeofdayQ2d(cc_timeval* tp, void* tzp);
    // Milliseconds from start to end; 0 when either is null.
    static double timersubQ2d(const cc_timeval* start, const cc_timeval* end);

    // The clock behind both readings, in nanoseconds. Tests install a fake one to make time
    // deterministic; null puts the monotonic clock back.
    using ClockSource = int64_t (*)();
    static void setClockSource(ClockSource source);
};

}  // namespace q2d
