#pragma once
// Cabinet buttons played from a script file, for tests and for taking pictures of the game without
// a person at the keyboard: the program reads the file named by QUORVEX_INPUT_SCRIPT. Each line is
// a time in seconds of game-scene frame time and an action:
//
//   2.5 press START       (LEFT_FLIPPER, RIGHT_FLIPPER, FIRE, START, MAGNO_SAVE, NUDGE, NUDGE_LEFT,
//   2.6 release START      NUDGE_RIGHT)
//   3.0 tap FIRE          (pressed for one frame's ticks)
//   5.0 screenshot a.png  (writes what the window showed last, as a PNG)
//   9.0 end               (ends the program as the window's close button does)
//
// '#' starts a comment. The script's buttons are added to those of the real devices.
#include <cstdint>
#include <string>
#include <vector>

#include "game/machine/machine_services.h"

struct SCRIPTED_INPUT_EVENT {
    double seconds;
    enum ACTION : int32_t { PRESS, RELEASE, TAP, SCREENSHOT, END } action;
    int32_t bits;
    std::string path;  // of a screenshot
};

// The events in time order (stable for equal times); false with a message naming the line when the
// text is not a script.
bool scripted_input_parse(const std::string& text, std::vector<SCRIPTED_INPUT_EVENT>& events, std::string& error);

class SCRIPTED_CONTROLS final : public MACHINE_CONTROLS {
public:
    // Wraps the controls in force (not owned).
    SCRIPTED_CONTROLS(MACHINE_CONTROLS& devices, std::vector<SCRIPTED_INPUT_EVENT> events);

    // Moves the script's clock on by a frame; true once the script has reached its end.
    bool advance(float dt);

    // The screenshots due by now, taken away.
    std::vector<std::string> take_screenshots();

    int32_t read_button_word() override;
    void update() override { m_devices.update(); }
    void reset() override { m_devices.reset(); }
    void set_input_mode_index(int32_t mode) override { m_devices.set_input_mode_index(mode); }
    bool has_free_touch() override { return m_devices.has_free_touch(); }
    float free_touch_x() override { return m_devices.free_touch_x(); }
    float free_touch_y() override { return m_devices.free_touch_y(); }

private:
    MACHINE_CONTROLS& m_devices;
    std::vector<SCRIPTED_INPUT_EVENT> m_events;
    size_t m_next = 0;
    double m_seconds = 0.0;
    int32_t m_word = 0;
    int32_t m_tapped = 0;  // held for the frame after the one that pressed them
    bool m_ended = false;
    std::vector<std::string> m_screenshots;
};
