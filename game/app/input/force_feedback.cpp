#include "game/app/input/force_feedback.h"

#include "game/app/input/controls.h"
#include "game/app/templates/pointers.h"

namespace {
SAFE_POINTER<FORCE_FEEDBACK> g_instance;
}

FORCE_FEEDBACK* FORCE_FEEDBACK::instance() {
    if (g_instance.get() == nullptr) g_instance.set(new FORCE_FEEDBACK());
    return g_instance.get();
}

void FORCE_FEEDBACK::pulse(MOTOR& motor) {
    if (!controls_hooks().vibration_enabled() || motor.level > 100) return;
    motor.strength = 1.0f;
    motor.count = 3;
    motor.level = 100;
}

void FORCE_FEEDBACK::pulse_left_motor() { pulse(m_left); }
void FORCE_FEEDBACK::pulse_right_motor() { pulse(m_right); }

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
