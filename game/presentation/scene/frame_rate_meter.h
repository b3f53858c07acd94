#pragma once
// The frame-rate readout a player can turn on (setting "graphics_log_frame_rate"): frames counted
// over wall time, not over the game's frame time, which is capped after a stall; and the machine
// ticks run in the same wall time, which show whether the machine keeps real time.
#include <cstdint>
#include <string>

class FRAME_RATE_METER {
public:
    // A frame ended at `now` (seconds on a steady clock) after running `ticks` machine ticks.
    // True once at least a second has passed since the last report; `line` then holds the report.
    bool frame(double now, int32_t ticks, std::string& line);

private:
    double m_start = -1.0;
    double m_last = -1.0;
    double m_longest = 0.0;
    int m_frames = 0;
    int64_t m_ticks = 0;
};
