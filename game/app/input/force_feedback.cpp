/*
 * Keeps a short vibration pulse for each of two motors, counts it down at each update and sends
 * both strengths to the hooks' set_vibration.
 */
#include "game/app/input/force_feedback.h"

#include "game/app/input/controls.h"

FORCE_FEEDBACK* FORCE_FEEDBACK::instance() {
    // Made on first use, lives to the exit.
    static FORCE_FEEDBACK feedback;
    return &feedback;
}

void FORCE_FEEDBACK::pulse(MOTOR& motor) {
    // Nothing happens while the hooks report vibration disabled.
    if (!controls_hooks().vibration_enabled() || motor.level > 100) return;
    motor.strength = 1.0f;
    motor.count = 3;
    motor.level = 100;
}

void FORCE_FEEDBACK::pulse_left_motor() { pulse(m_left); }
void FORCE_FEEDBACK::pulse_right_motor() { pulse(m_right); }

// A pulse sets count to 3, so the motor runs at strength 1 through three updates and is reset to
// its defaults on the fourth.
void FORCE_FEEDBACK::count_down(MOTOR& motor) {
    if (motor.count <= 0) {
        motor = MOTOR{};
    } else {
        --motor.count;
    }
}

void FORCE_FEEDBACK::update() {
    count_down(m_left);
    count_down(m_right);
    send();
}

void FORCE_FEEDBACK::reset() {
    m_left = MOTOR{};
    m_right = MOTOR{};
    send();
}

void FORCE_FEEDBACK::send() { controls_hooks().set_vibration(m_left.strength, m_right.strength); }
