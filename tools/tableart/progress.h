#pragma once
// The drawing's progress in its own steps. Before the views are drawn, every step is planned with
// the work it takes (the samples it traces, the texels it reads or writes, each kind of unit
// weighed by its time against one sample of the table's picture); each step then counts its work
// as it is done, a row of a picture at a time, from whichever thread does it. The share done is
// the work counted over the work planned.
#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

namespace tableart {

class WORK_METER {
public:
    // `report` is told the share done (0 to 1) each time it has grown by a thousandth.
    explicit WORK_METER(std::function<void(double)> report = {}) : m_report(std::move(report)) {}

    void plan(double work) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_planned += std::max(0.0, work);
    }
    // The next step, with the work planned for it: what the step before left uncounted counts now.
    void step(double work) {
        std::lock_guard<std::mutex> lock(m_mutex);
        finish_locked();
        m_step_planned = std::max(0.0, work);
    }
    // Work of the current step done; never more than was planned for it.
    void done(double work) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const double counted = std::min(std::max(0.0, work), m_step_planned - m_step_done);
        m_step_done += counted;
        m_done += counted;
        report_locked();
    }
    // The current step has ended.
    void finish() {
        std::lock_guard<std::mutex> lock(m_mutex);
        finish_locked();
    }
    double share() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return share_locked();
    }
    double planned() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_planned;
    }
    // The work of ended steps that they never counted themselves: none when the plan and the
    // steps agree.
    double uncounted() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_uncounted;
    }

private:
    // (Work added up in another order than planned may miss the whole by a rounding.)
    double share_locked() const {
        if (m_planned <= 0) return 0.0;
        return m_done >= m_planned * (1.0 - 1e-9) ? 1.0 : m_done / m_planned;
    }
    void finish_locked() {
        m_uncounted += m_step_planned - m_step_done;
        m_done += m_step_planned - m_step_done;
        m_step_planned = m_step_done = 0;
        report_locked();
    }
    void report_locked() {
        const double share = share_locked();
        if (share < m_reported + 0.001 && !(share >= 1.0 && m_reported < 1.0)) return;
        m_reported = share;
        if (m_report) m_report(share);
    }

    mutable std::mutex m_mutex;
    std::function<void(double)> m_report;
    double m_planned = 0, m_done = 0;
    double m_step_planned = 0, m_step_done = 0;
    double m_uncounted = 0;
    double m_reported = -1;
};

// Counts a step's work on a meter that may be absent.
inline void count_work(WORK_METER* meter, double work) {
    if (meter != nullptr) meter->done(work);
}

}  // namespace tableart
