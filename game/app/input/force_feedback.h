#pragma once
// The controller's rumble pulses: a pulse runs its motor at full strength for three machine ticks
// and stops it at the fourth.

class FORCE_FEEDBACK {
public:
    struct MOTOR {
        float strength = 0.0f;
        int count = 0;  // machine ticks
        int level = 0;
    };

    static FORCE_FEEDBACK* instance();
    void pulse_left_motor();
    void pulse_right_motor();
    // Once per machine tick.
    void update();
    void reset();

    const MOTOR& left() const { return m_left; }
    const MOTOR& right() const { return m_right; }

private:
    static void pulse(MOTOR& motor);
    static void count_down(MOTOR& motor);
    void send();

    MOTOR m_left;
    MOTOR m_right;
};
