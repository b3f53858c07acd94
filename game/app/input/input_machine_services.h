#pragma once
// The machine's controls and rumble, served by the game's controls and force feedback.
#include "game/machine/machine_services.h"

class INPUT_MACHINE_CONTROLS final : public MACHINE_CONTROLS {
public:
    int32_t read_button_word() override;
    void update() override;
    void reset() override;
    void set_input_mode_index(int32_t mode) override { m_mode = mode; }
    bool has_free_touch() override;
    float free_touch_x() override;
    float free_touch_y() override;

    int32_t input_mode_index() const { return m_mode; }

private:
    int32_t m_mode = 0;
};

class INPUT_MACHINE_RUMBLE final : public MACHINE_RUMBLE {
public:
    void update() override;
    void pulse_left_motor() override;
    void pulse_right_motor() override;
};

// Puts the two into the machine's services, leaving the others as they are; the removal puts the
// machine's stand-ins back for those two only.
void input_install_machine_services();
void input_uninstall_machine_services();
