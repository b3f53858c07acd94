/*
 * Accumulates frames, machine ticks and the longest frame gap over a window of wall time. Once at
 * least a second has passed, it formats one report line and starts the next window at that frame.
 * A non-finite time is ignored without touching any state.
 */
#include "game/presentation/scene/frame_rate_meter.h"

#include <cmath>
#include <cstdio>

bool FRAME_RATE_METER::frame(double now, int32_t ticks, std::string& line) {
    if (!std::isfinite(now)) return false;
    if (m_start < 0.0 || now < m_last) {
        // The first frame (or a clock that went back) starts the count.
        m_start = m_last = now;
        m_frames = 0;
        m_ticks = 0;
        m_longest = 0.0;
        return false;
    }
    const double frame_time = now - m_last;
    m_last = now;
    ++m_frames;
    // Zero or negative tick counts add nothing.
    if (ticks > 0) m_ticks += ticks;
    if (frame_time > m_longest) m_longest = frame_time;
    const double elapsed = now - m_start;
    // Example: 61 frames over 1.02 s report 59.8 frames a second and a 16.7 ms mean frame time.
    if (elapsed < 1.0) return false;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Frame rate: %.1f frames a second, frame time %.1f ms mean, %.1f ms longest; %.0f machine ticks a "
                  "second",
                  double(m_frames) / elapsed, elapsed * 1000.0 / double(m_frames), m_longest * 1000.0,
                  double(m_ticks) / elapsed);
    line = text;
    m_start = now;
    m_frames = 0;
    m_ticks = 0;
    m_longest = 0.0;
    return true;
}
