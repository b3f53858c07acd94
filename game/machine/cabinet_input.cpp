/*
 * Turns the polled button word into the inputs the machine reads each frame. cabinet_input_poll
 * reads the controls, masks the word by the current mode and drops buttons still blocked by a mode
 * change. It then derives newly pressed and auto-repeat bits and feeds switch buttons into a
 * toggle queue. cabinet_input_switch_word drains that queue one toggle per call, so a press
 * shorter than one read is still seen down once. cabinet_input_set_mode keeps a per-mode snapshot
 * of held buttons so that buttons held across a switch do not fire in the new mode.
 */
#include "game/machine/cabinet_input.h"

#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"

namespace {

bool mode_has_slot(int32_t mode) { return mode >= 0 && mode < CABINET_MODE_COUNT; }

int32_t raw_word() { return machine_controls().read_button_word(); }

// A switch button went down (or up) in a polled word; a state it is heading for changes nothing.
void switch_button_set(int32_t bit, bool down) {
    CABINET_INPUT_STATE& s = cabinet_input_state;
    const int32_t mask = 1 << bit;
    int32_t& pending = s.switch_pending[bit];
    // The state once every queued toggle is applied: each pending toggle flips the reported bit,
    // so an odd count inverts switch_down.
    const bool latest = ((s.switch_down & mask) != 0) != ((pending & 1) != 0);
    if (down == latest) return;
    // The first change since the last read flips the bit at once and marks it fresh. Later changes
    // are queued as toggles so each one is reported for at least one read.
    if (!(s.switch_fresh & mask) && pending == 0) {
        s.switch_down ^= mask;
        s.switch_fresh |= mask;
    } else if (pending < CABINET_SWITCH_MAX_PENDING) {
        ++pending;
    } else {
        --pending;
    }
}

// The raw word without the buttons still blocked by a mode change, masked by the mode.
int32_t read_word() {
    const int32_t raw = raw_word();
    cabinet_input_state.blocked &= raw;  // a released button is no longer blocked
    return (raw & ~cabinet_input_state.blocked) & cabinet_input_mode_mask(cabinet_input_state.mode);
}

}  // namespace

// Bit masks of the buttons each mode reads; game mode keeps only bits 0 to 9, and a mode without a
// case reads every bit.
int32_t cabinet_input_mode_mask(int32_t mode) {
    switch (mode) {
    case CABINET_MODE_0:
    case CABINET_MODE_1:
        return 0x3F003FF;
    case CABINET_MODE_FIXED_KEYS:
        return 0x3F00000;
    case CABINET_MODE_GAME:
        return 0x3FF;
    case CABINET_MODE_OPERATOR_MENU:
        return 0x1F3FF;
    default:
        return ~0;
    }
}

void cabinet_input_init() {
    cabinet_input = CABINET_INPUT_WORDS{0, 0, 0};
    cabinet_input_state.repeat_timer = 0.0f;
    cabinet_input_state.blocked = 0;
    for (int32_t& saved : cabinet_input_state.saved) saved = 0;
    cabinet_input_state.mode = CABINET_MODE_GAME;
    cabinet_input_state.switch_down = 0;
    cabinet_input_state.switch_fresh = 0;
    for (int32_t& pending : cabinet_input_state.switch_pending) pending = 0;
    for (int32_t i = 0; i < 16; ++i) cabinet_input_state.touch_matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    machine_controls().reset();
    // The mode is already game, so saved[game] becomes the raw word plus bits 0 and 1, and blocked
    // ends at zero.
    cabinet_input_set_mode(CABINET_MODE_GAME);
    cabinet_input_state.initialised = 1;
}

void cabinet_input_shutdown() { cabinet_input_state.initialised = 0; }

int32_t cabinet_input_get_mode() { return cabinet_input_state.mode; }

void cabinet_input_set_mode(int32_t mode) {
    const int32_t raw = raw_word();
    const int32_t old_mode = cabinet_input_state.mode;
    // The flipper buttons always count as held when the game mode is left, so they are never
    // blocked on the way back into it.
    if (mode_has_slot(old_mode))
        cabinet_input_state.saved[old_mode] = raw | (old_mode == CABINET_MODE_GAME ? 3 : 0);
    cabinet_input_state.mode = mode;
    const int32_t saved = mode_has_slot(mode) ? cabinet_input_state.saved[mode] : 0;
    // A button held now stays blocked unless it was also held when the new mode was last left.
    cabinet_input_state.blocked = (cabinet_input_state.blocked | raw) & ~saved;
    machine_controls().set_input_mode_index(mode);
}

int32_t cabinet_input_poll(float seconds) {
    machine_controls().update();
    // Bits held now but not at the previous poll.
    int32_t newly = ~cabinet_input.current;
    cabinet_input.current = read_word();
    newly &= cabinet_input.current;
    cabinet_input.newly_pressed = newly;
    for (int32_t bit = 0; bit < CABINET_SWITCH_BITS; ++bit) {
        if (CABINET_SWITCH_BUTTONS & (1 << bit)) switch_button_set(bit, (cabinet_input.current & (1 << bit)) != 0);
    }
    cabinet_input.auto_repeat = newly;

    float& timer = cabinet_input_state.repeat_timer;
    // The timer grows only while something is held with no fresh press; any new press or full
    // release restarts it.
    if (cabinet_input.current != 0 && newly == 0)
        timer += seconds;
    else
        timer = seconds;
    // After the first delay every held bit repeats, and reloading the timer makes later repeats
    // come every (first minus reload) seconds.
    if (timer > CABINET_REPEAT_FIRST_S) {
        timer = CABINET_REPEAT_RELOAD_S;
        cabinet_input.auto_repeat = cabinet_input.current;
    }
    return cabinet_input.current;
}

int32_t cabinet_input_switch_word() {
    CABINET_INPUT_STATE& s = cabinet_input_state;
    for (int32_t bit = 0; bit < CABINET_SWITCH_BITS; ++bit) {
        const int32_t mask = 1 << bit;
        if (!(CABINET_SWITCH_BUTTONS & mask)) continue;
        // A fresh bit is reported once as is, and queued toggles wait until the following read.
        if (s.switch_fresh & mask) {
            s.switch_fresh &= ~mask;
        } else if (s.switch_pending[bit] > 0) {
            s.switch_down ^= mask;
            --s.switch_pending[bit];
        }
    }
    return s.switch_down;
}

void cabinet_input_set_touch_matrix(const float matrix[16]) {
    if (!matrix) return;
    for (int32_t i = 0; i < 16; ++i) cabinet_input_state.touch_matrix[i] = matrix[i];
}

CABINET_TOUCH_POSITION cabinet_input_touch_position() {
    MACHINE_CONTROLS& controls = machine_controls();
    float x = 0.0f;
    float y = 0.0f;
    if (controls.has_free_touch()) {
        x = controls.free_touch_x();
        y = controls.free_touch_y();
    }
    const float* m = cabinet_input_state.touch_matrix;
    // The touch point (x, y, 0, 1) is multiplied by a column-major 4x4 matrix, which is the
    // identity after init. With no free touch, the result is the matrix's translation.
    return CABINET_TOUCH_POSITION{m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
}

bool cabinet_input_has_free_touch() { return machine_controls().has_free_touch(); }

int32_t ball_search_advance(int32_t n) {
    // Steps run from 0 to n - 1; with n = 3 the step goes 0, 1, 2, then back to 0 with the phase
    // raised by one. When n is 1 or less, every call raises the phase.
    const int32_t last = n > INT32_MIN ? n - 1 : INT32_MIN;
    if (cabinet_input_state.ball_search_step >= last) {
        if (cabinet_input_state.ball_search_phase < INT32_MAX) ++cabinet_input_state.ball_search_phase;
        cabinet_input_state.ball_search_step = 0;
    } else {
        ++cabinet_input_state.ball_search_step;
    }
    return last;
}
