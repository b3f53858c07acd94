#pragma once
// The game's controls over the input codes: pressed latches, on-screen touches and the in-game
// buttons under them, the cabinet input word the machine reads, the analogue nudge strengths and
// the display names of the codes. Main thread only.
#include <cstdint>
#include <string>

#include "engine/base/CCGeometry.h"
#include "game/app/input/input_codes.h"
#include "game/app/settings/game_config.h"

namespace q2d {
class CCTouch;
}

// One touch on the screen; points, y measured from the bottom of the visible area.
struct TOUCH_INFO {
    int id = 0;
    q2d::CCPoint location;
    q2d::CCPoint previous_location;
    q2d::CCPoint start_location;
    bool on_button = false;
    bool free = false;
    bool moved = false;
    // An update has looked at it; until then its end waits for the next update, so a touch that
    // begins and ends between two frames is down for one frame and up in the next.
    bool seen = false;
    bool ended = false;

    bool operator==(const TOUCH_INFO& other) const { return id == other.id; }
};

// What the controls ask of the program around them. The defaults use the input devices, the
// settings, the machine and the display; tests install their own.
class CONTROLS_HOOKS {
public:
    virtual ~CONTROLS_HOOKS() = default;
    virtual void poll_devices();
    virtual float code_value(INPUT_CODE code);
    virtual bool code_is_down(INPUT_CODE code);
    // The bound codes, two a control.
    virtual const int* control_bindings();
    virtual bool analogue_nudge_enabled();
    virtual float analogue_nudge_exponent();
    virtual bool vibration_enabled();
    virtual void set_nudge_strengths(float side, float forward);
    virtual void set_vibration(float left, float right);
    // The input code of the visible in-game button under the touch; INPUT_CODE_NONE for none.
    virtual INPUT_CODE ingame_ui_input_code_at_touch(const TOUCH_INFO& touch) { return INPUT_CODE_NONE; }
    virtual void ingame_ui_touch_began(const TOUCH_INFO& touch) {}
    virtual void ingame_ui_touch_ended(const TOUCH_INFO& touch) {}
    virtual bool glass_removed();
    // The visible height in points.
    virtual float visible_height();
    // The keyboard layout's name of a virtual key; empty when the host has none.
    virtual std::string key_name(int virtual_key);
};
// Installs the hooks (not owned); null puts the defaults back.
void controls_set_hooks(CONTROLS_HOOKS* hooks);
CONTROLS_HOOKS& controls_hooks();

int32_t controls_read_button_word();
void controls_update();
// Controls are GAME_CONFIG::CONTROL values; anything else is never pressed.
bool controls_was_pressed(int control);
bool input_code_was_pressed(INPUT_CODE code);
void controls_clear_pressed();
void controls_reset();
// Pressed: either bound code down or held by a touch (an unbound slot never is).
bool controls_is_pressed(int control);

void touch_began(q2d::CCTouch* touch);
void touch_moved(q2d::CCTouch* touch);
void touch_ended(q2d::CCTouch* touch);
bool touch_has_free_touch();
float touch_free_touch_x();
float touch_free_touch_y();
// 2147483647 when the touch is not in the list.
int touch_index_of(int touch_id);
int touch_count();
const TOUCH_INFO* touch_at(int index);
bool touch_code_held(INPUT_CODE code);

std::string controls_code_display_name(INPUT_CODE code);
