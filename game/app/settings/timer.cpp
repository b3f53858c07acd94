/*
 * Counts a duration down by frame time, with a second countdown in front of it as a delay. While
 * the delay runs, the main countdown is held still. Both are COUNTDOWN values: set loads a time,
 * update subtracts and flags the end, and reset clears both fields.
 */
#include "game/app/settings/timer.h"

namespace {

// What is left of a countdown at or below this is rounding, not time.
constexpr float kEndThreshold = 0.00001f;

}  // namespace

void TIMER::COUNTDOWN::set(float value) {
    remaining = value;
    expired = value == 0.0f;
}

void TIMER::COUNTDOWN::update(float seconds) {
    expired = false;
    if (remaining > 0.0f) {
        remaining -= seconds;
        // A tiny positive leftover from float subtraction is snapped to 0, so the countdown ends
        // instead of staying running.
        if (remaining <= kEndThreshold) {
            remaining = 0.0f;
            expired = true;
        }
    }
}

void TIMER::COUNTDOWN::reset() {
    remaining = 0.0f;
    expired = false;
}

void TIMER::start(float duration) {
    m_delay.reset();
    m_countdown.set(duration);
}

void TIMER::stop() {
    m_countdown.reset();
    m_delay.reset();
}

bool TIMER::update(float seconds) {
    // The delay is read before it is advanced, so the update on which the delay ends still holds
    // the countdown and answers true.
    const bool delayed = m_delay.running();
    if (!delayed) m_countdown.update(seconds);
    m_delay.update(seconds);
    return delayed;
}

bool TIMER::is_running() const { return m_countdown.running(); }

bool TIMER::has_expired() const { return m_countdown.expired; }

float TIMER::get_remaining() const { return m_countdown.remaining; }

void TIMER::set_delay(float seconds) { m_delay.set(seconds); }

void TIMER::clear_delay() { m_delay.reset(); }
