#include "game/presentation/scene/simulation_tick_clock.h"

#include <cmath>

int32_t SIMULATION_TICK_CLOCK::take(float dt) {
    // The director caps a stalled frame at 1/60 s, but nothing here may run away on a bad value.
    if (!std::isfinite(dt) || dt < 0.0f) return 0;
    const float owed = dt * TICKS_PER_SECOND + m_carry;
    const auto ticks = static_cast<int32_t>(owed);
    m_carry = owed - static_cast<float>(ticks);
    // Rounding can leave the carry a hair outside [0, 1).
    if (m_carry < 0.0f) m_carry = 0.0f;
    if (m_carry >= 1.0f) m_carry = std::nextafter(1.0f, 0.0f);
    return ticks;
}
