#pragma once
// An accessibility back end that only counts what the input code asks of it.
#include "game/app/input/input_devices.h"

namespace input_test {

class COUNTING_ACCESSIBILITY final : public INPUT_ACCESSIBILITY_BACKEND {
public:
    void save() override { ++saves; }
    void restore() override { ++restores; }
    void switch_off() override { ++switched_off; }
    int saves = 0;
    int restores = 0;
    int switched_off = 0;
};

}  // namespace input_test
