/*
 * Turns device state and screen touches into the controls the game reads. Each controls_update
 * polls the devices through the installed hooks, counts down the per-code touch holds, retires
 * touches that have ended, marks codes under touched in-game buttons as held, latches each code's
 * up-to-down edge into a pressed flag and passes on the nudge strengths. The touch list, the holds
 * and the latches are file-wide state shared by the touch_* entry points and the readers, and the
 * pressed latches persist until controls_clear_pressed. Every query goes through g_hooks, so
 * installed test hooks replace the devices, settings, display and in-game interface together.
 */
#include "game/app/input/controls.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/input/CCTouch.h"
#include "engine/platform/window/CCKeyMapping.h"
#include "game/app/input/input_devices.h"
#include "game/app/settings/display_object.h"
#include "game/app/templates/arrays.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/machine_services.h"

namespace {

// Updates a touched in-game button's code stays held after the touch leaves it (the counter is
// counted down before it is read, so 4 gives this update and three more).
constexpr int kTouchHoldUpdates = 4;
// In analogue mode a nudge control sets its bit in the button word only when the larger of its
// bound values exceeds this.
constexpr float kAnalogueNudgeThreshold = 0.1f;

CONTROLS_HOOKS g_default_hooks;
CONTROLS_HOOKS* g_hooks = &g_default_hooks;

// Per-code state indexed by input code: whether the code was down or held at the last update, the
// pressed latch set on an up-to-down edge, and the touch hold countdown.
bool g_previous_down[INPUT_CODE_COUNT];
bool g_pressed[INPUT_CODE_COUNT];
int g_touch_hold[INPUT_CODE_COUNT];

// A function-local static, so it exists on first use; entries stay in arrival order and are looked
// up by id alone.
DYNAMIC_ARRAY<TOUCH_INFO>& touches() {
    static DYNAMIC_ARRAY<TOUCH_INFO> list;
    return list;
}

bool control_in_range(int control) { return control >= 0 && control < GAME_CONFIG::CONTROL_COUNT; }

// Bindings are stored two per control, so control 3's second slot is index 3 * 2 + 1 = 7; callers
// keep the control in range.
INPUT_CODE bound_code(int control, int slot) { return g_hooks->control_bindings()[control * 2 + slot]; }

// An out-of-range code or INPUT_CODE_NONE is never down, so an unbound slot never counts; a
// positive touch hold counts as down.
bool code_down_or_held(INPUT_CODE code) {
    if (!input_code_in_range(code) || code == INPUT_CODE_NONE) return false;
    return g_hooks->code_is_down(code) || g_touch_hold[code] > 0;
}

float code_value(INPUT_CODE code) {
    if (!input_code_in_range(code) || code == INPUT_CODE_NONE) return 0.0f;
    return g_hooks->code_value(code);
}

// The larger of the control's two bound codes' values.
float control_value(int control) {
    return std::max(code_value(bound_code(control, 0)), code_value(bound_code(control, 1)));
}

float nudge_strength(float value, float exponent) {
    const float strength = std::pow(std::max(value, 0.0f), exponent);
    // A stored exponent of 0 or below must not hand the simulation an infinite push.
    return std::isfinite(strength) ? strength : 0.0f;
}

// Flips y to count from the bottom of the visible area: with a height of 600, a view y of 100
// becomes 500.
q2d::CCPoint from_view(const q2d::CCPoint& point) { return q2d::CCPoint(point.x, g_hooks->visible_height() - point.y); }

// Tells the in-game interface the touch ended and drops it.
void finish_touch(int index) {
    // Copied rather than referenced, since the hook below may change the list and move or drop the
    // entry.
    const TOUCH_INFO info = *touches().at(index);
    g_hooks->ingame_ui_touch_ended(info);
    // The hook may have changed the list.
    const int still = touch_index_of(info.id);
    if (still != INT_MAX) touches().erase(still);
}

}  // namespace

// --- default hooks -------------------------------------------------------------------------------

void CONTROLS_HOOKS::poll_devices() { input_devices_poll(); }
float CONTROLS_HOOKS::code_value(INPUT_CODE code) { return input_code_value(code); }
bool CONTROLS_HOOKS::code_is_down(INPUT_CODE code) { return input_code_is_down(code); }
const int* CONTROLS_HOOKS::control_bindings() { return GAME_CONFIG::control_bindings(); }
bool CONTROLS_HOOKS::analogue_nudge_enabled() { return GAME_CONFIG::get_controls_analogue_nudge_enabled(); }
float CONTROLS_HOOKS::analogue_nudge_exponent() { return GAME_CONFIG::get_analogue_nudge_exponent(); }
bool CONTROLS_HOOKS::vibration_enabled() { return GAME_CONFIG::get_controls_vibration_enabled(); }
void CONTROLS_HOOKS::set_nudge_strengths(float side, float forward) { nudge_set_strengths(side, forward); }
void CONTROLS_HOOKS::set_vibration(float left, float right) { input_set_vibration(left, right); }
bool CONTROLS_HOOKS::glass_removed() { return machine_frontend().glass_removed(); }
float CONTROLS_HOOKS::visible_height() { return static_cast<float>(get_display_height()); }

std::string CONTROLS_HOOKS::key_name(int virtual_key) {
    // The key at the position of the virtual key, named by the current layout.
    static int scancode_of[256];
    static bool built = false;
    if (!built) {
        // Walking from the highest scancode down lets the lowest scancode that maps to a virtual
        // key win; scancode 0 is skipped, so 0 in the table means none.
        for (int scancode = SDL_NUM_SCANCODES - 1; scancode > 0; --scancode) {
            const int key = q2d::ccVirtualKeyForScancode(scancode);
            if (key > 0 && key < 256) scancode_of[key] = scancode;
        }
        built = true;
    }
    // Keys outside 1 to 255, or with no scancode, get an empty name, which
    // controls_code_display_name turns into its unknown text.
    if (virtual_key <= 0 || virtual_key > 255 || scancode_of[virtual_key] == 0) return std::string();
    const char* name = SDL_GetKeyName(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode_of[virtual_key])));
    return name != nullptr ? std::string(name) : std::string();
}

// Null reinstalls the defaults, so g_hooks is never null.
void controls_set_hooks(CONTROLS_HOOKS* hooks) { g_hooks = hooks != nullptr ? hooks : &g_default_hooks; }
CONTROLS_HOOKS& controls_hooks() { return *g_hooks; }

// --- the word and the latches ----------------------------------------------------------------------

bool controls_is_pressed(int control) {
    // Only GAME_CONFIG control values reach bound_code, which keeps its index inside the bindings.
    if (!control_in_range(control)) return false;
    return code_down_or_held(bound_code(control, 0)) || code_down_or_held(bound_code(control, 1));
}

// Bits 4, 10, 11 and 17 to 19 are never set here, and the Y and Z keys share bit 26. The word is
// built unsigned so that shifts into the high bits are well defined, and only then returned as
// signed.
int32_t controls_read_button_word() {
    static constexpr struct {
        int control;
        int bit;
    } kControlBits[] = {
        {GAME_CONFIG::CONTROL_LEFT_FLIPPER, 0},     {GAME_CONFIG::CONTROL_RIGHT_FLIPPER, 1},
        {GAME_CONFIG::CONTROL_FIRE, 2},             {GAME_CONFIG::CONTROL_START, 3},
        {GAME_CONFIG::CONTROL_MAGNOSAVE, 5},        {GAME_CONFIG::CONTROL_NUDGE, 6},
        {GAME_CONFIG::CONTROL_NUDGE_LEFTSIDE, 7},   {GAME_CONFIG::CONTROL_NUDGE_RIGHTSIDE, 8},
        {GAME_CONFIG::CONTROL_PAUSE_SIM, 9},        {GAME_CONFIG::CONTROL_OPMENU_NEXT, 12},
        {GAME_CONFIG::CONTROL_OPMENU_PREVIOUS, 13}, {GAME_CONFIG::CONTROL_OPMENU_SELECT, 14},
        {GAME_CONFIG::CONTROL_OPMENU_CANCEL, 15},   {GAME_CONFIG::CONTROL_OPMENU_LEAVE, 16},
    };
    static constexpr struct {
        INPUT_CODE code;
        int bit;
    } kFixedKeys[] = {
        {INPUT_KEY_LEFT, 20},   {INPUT_KEY_RIGHT, 21},  {INPUT_KEY_UP, 22},    {INPUT_KEY_DOWN, 23},
        {INPUT_KEY_ESCAPE, 24}, {INPUT_KEY_RETURN, 25}, {INPUT_KEY_Y, 26},     {INPUT_KEY_Z, 26},
        {INPUT_KEY_SPACE, 27},
    };
    const bool analogue = g_hooks->analogue_nudge_enabled();
    uint32_t word = 0;
    for (const auto& entry : kControlBits) {
        const bool nudge = entry.control == GAME_CONFIG::CONTROL_NUDGE ||
                           entry.control == GAME_CONFIG::CONTROL_NUDGE_LEFTSIDE ||
                           entry.control == GAME_CONFIG::CONTROL_NUDGE_RIGHTSIDE;
        // With analogue nudge on, the nudge controls are judged by value, so a stick pushed below
        // the threshold does not count; every other entry uses the down-or-held state.
        const bool set = analogue && nudge ? control_value(entry.control) > kAnalogueNudgeThreshold
                                           : controls_is_pressed(entry.control);
        if (set) word |= 1u << entry.bit;
    }
    for (const auto& entry : kFixedKeys) {
        if (code_down_or_held(entry.code)) word |= 1u << entry.bit;
    }
    return static_cast<int32_t>(word);
}

void controls_update() {
    // Polling first makes every reading below see this update's device state.
    g_hooks->poll_devices();

    // Holds are counted down before the touch pass below renews them, so a button that stays under
    // a touch is held without a gap.
    for (int& hold : g_touch_hold) {
        if (hold > 0) --hold;
    }
    DYNAMIC_ARRAY<TOUCH_INFO>& list = touches();
    // Touches that ended after the last update showed them go now.
    for (int i = 0; i < list.size();) {
        // A touch that ended before any update saw it stays for one more update; see touch_ended.
        if (list.at(i)->ended && list.at(i)->seen) {
            const int before = list.size();
            finish_touch(i);
            // When the entry was removed, the next one has moved into slot i, so i is not
            // advanced; if the hook left the list as long as before, i moves on.
            if (list.size() < before) continue;
        }
        ++i;
    }
    const bool glass = g_hooks->glass_removed();
    for (int i = 0; i < list.size(); ++i) {
        TOUCH_INFO& touch = *list.at(i);
        // Once a touch has been over a button it stays on_button, so sliding off the button never
        // makes it a free touch.
        const INPUT_CODE code = g_hooks->ingame_ui_input_code_at_touch(touch);
        if (code != INPUT_CODE_NONE && input_code_in_range(code)) {
            g_touch_hold[code] = kTouchHoldUpdates;
            touch.on_button = true;
        }
        // A touch that was never over a button is free only while the glass is removed, and this
        // is worked out again at each update.
        if (!touch.on_button) touch.free = glass;
        touch.seen = true;
    }
    // Cleared after the pass, so moved reports only motion that touch_moved has seen since the
    // last update.
    for (int i = 0; i < list.size(); ++i) list.at(i)->moved = false;

    // The latch fires on the transition from up to down, so a code held across many updates
    // latches once; only controls_clear_pressed clears it.
    for (INPUT_CODE code = 0; code < INPUT_CODE_COUNT; ++code) {
        const bool down = code_down_or_held(code);
        if (down && !g_previous_down[code]) g_pressed[code] = true;
        g_previous_down[code] = down;
    }

    // Without analogue nudge, full strength is passed on in both directions.
    if (!g_hooks->analogue_nudge_enabled()) {
        g_hooks->set_nudge_strengths(1.0f, 1.0f);
        return;
    }
    const float exponent = g_hooks->analogue_nudge_exponent();
    // The two side controls share one strength, taken from the larger of their values; a value of
    // 0.5 with exponent 2 gives 0.25.
    const float side = std::max(control_value(GAME_CONFIG::CONTROL_NUDGE_LEFTSIDE),
                                control_value(GAME_CONFIG::CONTROL_NUDGE_RIGHTSIDE));
    g_hooks->set_nudge_strengths(nudge_strength(side, exponent),
                                 nudge_strength(control_value(GAME_CONFIG::CONTROL_NUDGE), exponent));
}

bool controls_was_pressed(int control) {
    if (!control_in_range(control)) return false;
    return input_code_was_pressed(bound_code(control, 0)) || input_code_was_pressed(bound_code(control, 1));
}

bool input_code_was_pressed(INPUT_CODE code) { return input_code_in_range(code) && g_pressed[code]; }

// Latches persist across updates until this call, so a reader sees a press however many updates
// pass before it looks.
void controls_clear_pressed() { std::fill(std::begin(g_pressed), std::end(g_pressed), false); }

// Drops the touches without telling the in-game interface, and leaves the pressed latches and the
// previous-down states alone.
void controls_reset() {
    std::fill(std::begin(g_touch_hold), std::end(g_touch_hold), 0);
    touches().clear();
}

// --- touches ---------------------------------------------------------------------------------------

void touch_began(q2d::CCTouch* touch) {
    if (touch == nullptr) return;
    // A quick earlier touch with this id still waiting for its frame ends first.
    const int earlier = touch_index_of(touch->getID());
    if (earlier != INT_MAX && touches().at(earlier)->ended) finish_touch(earlier);
    TOUCH_INFO info;
    info.id = touch->getID();
    info.location = from_view(touch->getLocationInView());
    info.previous_location = info.location;
    info.start_location = info.location;
    // Added before the hook runs, so the hook can find the touch by its id.
    touches().push_back(info);
    g_hooks->ingame_ui_touch_began(info);
}

void touch_moved(q2d::CCTouch* touch) {
    if (touch == nullptr) return;
    const int index = touch_index_of(touch->getID());
    // A move for an unknown id starts the touch instead.
    if (index == INT_MAX) {
        touch_began(touch);
        return;
    }
    TOUCH_INFO& info = *touches().at(index);
    info.location = from_view(touch->getLocationInView());
    info.previous_location = from_view(touch->getPreviousLocationInView());
    // Only a real change of position counts as moving.
    info.moved = !info.location.equals(info.previous_location);
}

void touch_ended(q2d::CCTouch* touch) {
    if (touch == nullptr) return;
    const int index = touch_index_of(touch->getID());
    // An end for an unknown id is ignored.
    if (index == INT_MAX) return;
    TOUCH_INFO& info = *touches().at(index);
    if (!info.seen) {
        // No update has shown it yet: it ends at the next one.
        info.ended = true;
        return;
    }
    finish_touch(index);
}

namespace {
// The first touch in arrival order that is free and not on a button; the x and y readers below
// report 0 when there is none.
const TOUCH_INFO* first_free_touch() {
    DYNAMIC_ARRAY<TOUCH_INFO>& list = touches();
    for (int i = 0; i < list.size(); ++i) {
        const TOUCH_INFO* touch = list.at(i);
        if (!touch->on_button && touch->free) return touch;
    }
    return nullptr;
}
}  // namespace

bool touch_has_free_touch() { return first_free_touch() != nullptr; }

float touch_free_touch_x() {
    const TOUCH_INFO* touch = first_free_touch();
    return touch != nullptr ? touch->location.x : 0.0f;
}

float touch_free_touch_y() {
    const TOUCH_INFO* touch = first_free_touch();
    return touch != nullptr ? touch->location.y : 0.0f;
}

// TOUCH_INFO equality compares ids only, so a probe carrying just the id finds the touch; INT_MAX
// means it is absent.
int touch_index_of(int touch_id) {
    TOUCH_INFO probe;
    probe.id = touch_id;
    return touches().find(probe);
}

int touch_count() { return touches().size(); }

const TOUCH_INFO* touch_at(int index) {
    // An out-of-range index gives null instead of reaching into the list.
    if (index < 0 || index >= touches().size()) return nullptr;
    return touches().at(index);
}

// True only while a touch hold is counting down, not for a code that is merely down on a device.
bool touch_code_held(INPUT_CODE code) { return input_code_in_range(code) && g_touch_hold[code] > 0; }
