/*
 * Adds up each frame's machine ticks and positive frame time against the span of a steady clock,
 * restarting the count on the first frame or when the clock runs back; line formats the totals.
 */
#include "game/presentation/scene/machine_pace.h"

#include <cmath>
#include <cstdio>

void MACHINE_PACE::frame(double now, float dt, int32_t ticks) {
    // A NaN or infinite time is ignored outright.
    if (!std::isfinite(now)) return;
    if (m_start < 0.0 || now < m_last) {
        // The first frame (or a clock that went back) starts the count.
        m_start = m_last = now;
        m_ticks = 0;
        m_frame_seconds = 0.0;
        return;
    }
    m_last = now;
    if (ticks > 0) m_ticks += static_cast<uint64_t>(ticks);
    if (std::isfinite(dt) && dt > 0.0f) m_frame_seconds += static_cast<double>(dt);
}

std::string MACHINE_PACE::line() const {
    char text[160];
    std::snprintf(text, sizeof text, "%llu machine ticks over %.6f s of frame time, %.3f s of wall time",
                  static_cast<unsigned long long>(m_ticks), m_frame_seconds, wall_seconds());
    return text;
}
