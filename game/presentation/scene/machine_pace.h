#pragma once
// Whether the machine keeps real time: the ticks the game scene ran, set against the frame time and
// the wall time they stand for. A frame's ticks pay for the time since the frame before it, so the
// first frame's (which pay for the start of the scene, before any wall time was taken) are left
// out, and the wall time runs from the first frame to the last one that was counted.
#include <cstdint>
#include <string>

class MACHINE_PACE {
public:
    // A frame that began at `now` (seconds on a steady clock) and ran `ticks` ticks for `dt`
    // seconds of frame time.
    void frame(double now, float dt, int32_t ticks);

    uint64_t ticks() const { return m_ticks; }
    double frame_seconds() const { return m_frame_seconds; }
    double wall_seconds() const { return m_start < 0.0 ? 0.0 : m_last - m_start; }
    // "N machine ticks over X s of frame time, Y s of wall time".
    std::string line() const;

private:
    double m_start = -1.0;
    double m_last = -1.0;
    uint64_t m_ticks = 0;
    double m_frame_seconds = 0.0;
};
