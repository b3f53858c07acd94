#include "game/frontend/progress_estimate.h"

#include <algorithm>
#include <cmath>

namespace {

// How quickly the time left follows a longer estimate (seconds to take it all), and how much it
// may rise a second while the work goes on.
constexpr double kFollowSeconds = 3.0;
constexpr double kRiseASecond = 0.05;
// A rise is judged over at most this many seconds, so a long gap between readings is no licence.
constexpr double kLongestRiseSeconds = 2.0;

}  // namespace

PROGRESS_ESTIMATE::PROGRESS_ESTIMATE(double window, double refresh)
    : m_window(std::max(window, 0.0)), m_refresh(std::max(refresh, 0.0)) {}

void PROGRESS_ESTIMATE::reset() {
    m_changes.clear();
    m_any = false;
    m_last_time = 0;
    m_last_done = 0;
    m_refresh_time = 0;
    m_refresh_done = 0;
    m_refreshed = false;
    m_rate = 0;
    m_left = -1;
    m_shown = -1;
}

void PROGRESS_ESTIMATE::add_reading(double now, double done, double total) {
    if (!std::isfinite(now) || !std::isfinite(done) || !std::isfinite(total)) return;
    if (m_any && now < m_last_time) return;
    if (m_any && done < m_last_done) reset();
    if (!m_any || done != m_last_done) m_changes.push_back({now, done});
    m_any = true;
    m_last_time = now;
    m_last_done = done;
    // The newest reading older than the window stays as the window's start.
    while (m_changes.size() > 2 && m_changes[1].time <= now - m_window) m_changes.pop_front();
    if (!m_refreshed || now - m_refresh_time >= m_refresh || (total > 0 && done >= total)) refresh(now, done, total);
}

void PROGRESS_ESTIMATE::guess_seconds_left(double seconds) {
    if (m_left >= 0 || !std::isfinite(seconds) || seconds < 0) return;
    m_left = seconds;
    m_shown = int64_t(std::ceil(seconds));
}

void PROGRESS_ESTIMATE::refresh(double now, double done, double total) {
    const double elapsed = m_refreshed ? now - m_refresh_time : 0.0;
    const bool progressed = m_refreshed && done > m_refresh_done;
    m_refreshed = true;
    m_refresh_time = now;
    m_refresh_done = done;

    // The rate between the oldest and the newest change; once the work has stood still for longer
    // than it took a change on average, the silence counts too.
    m_rate = 0;
    if (m_changes.size() >= 2) {
        const READING& first = m_changes.front();
        const READING& last = m_changes.back();
        const double span = last.time - first.time;
        if (span > 0) {
            const double usual_gap = span / double(m_changes.size() - 1);
            const double silence = now - last.time;
            m_rate = (last.done - first.done) / (span + std::max(0.0, silence - usual_gap));
        }
    }

    if (total > 0 && done >= total) {
        m_left = 0;
        m_shown = 0;
        return;
    }
    double estimate = -1;
    if (m_rate > 0 && total > done) estimate = (total - done) / m_rate;
    if (m_left < 0) {
        m_left = estimate;
    } else {
        const double counted_down = std::max(0.0, m_left - elapsed);
        double next = counted_down;
        // A shorter time is taken at once; a longer one is followed over a few seconds.
        if (estimate >= 0 && estimate < counted_down) next = estimate;
        else if (estimate >= 0) next += std::min(1.0, elapsed / kFollowSeconds) * (estimate - counted_down);
        const double rise = 1.0 + kRiseASecond * std::min(elapsed, kLongestRiseSeconds);
        if (progressed) next = std::min(next, m_left * rise);
        m_left = next;
    }
    if (m_left < 0) {
        m_shown = -1;
        return;
    }
    int64_t shown = int64_t(std::ceil(m_left));
    if (progressed && m_shown >= 0) {
        const double rise = kRiseASecond * std::min(elapsed, kLongestRiseSeconds);
        shown = std::min(shown, m_shown + int64_t(double(m_shown) * rise));
    }
    m_shown = shown;
}
