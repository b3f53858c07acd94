#pragma once
// Frame time into whole machine ticks of 1/1050 s, the fraction of a tick carried to the next frame
// so that any run of frames gives 1,050 ticks a second of frame time.
#include <cstdint>

class SIMULATION_TICK_CLOCK {
public:
    static constexpr float TICKS_PER_SECOND = 1050.0f;

    // The whole ticks a frame of dt seconds owes; the rest stays in the carry. Single precision,
    // as the scene has always counted. A dt that is not a finite, non-negative number (a broken
    // clock) runs nothing and leaves the carry alone.
    int32_t take(float dt);
    void reset() { m_carry = 0.0f; }
    float carry() const { return m_carry; }

private:
    float m_carry = 0.0f;  // always in [0, 1)
};
