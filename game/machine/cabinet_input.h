#pragma once
// The cabinet input layer: the controls' word once per frame, masked by the input mode, with newly
// pressed bits and auto-repeat; buttons held across a mode change stay blocked until released.
#include <cstdint>

// Bits of the cabinet input word. The controls set no others.
enum CABINET_INPUT_BITS : int32_t {
    CABINET_LEFT_FLIPPER = 1 << 0,
    CABINET_RIGHT_FLIPPER = 1 << 1,
    CABINET_FIRE = 1 << 2,
    CABINET_START = 1 << 3,
    CABINET_MAGNO_SAVE = 1 << 5,
    CABINET_NUDGE = 1 << 6,
    CABINET_NUDGE_LEFT = 1 << 7,
    CABINET_NUDGE_RIGHT = 1 << 8,
    CABINET_PAUSE = 1 << 9,
    CABINET_MENU_NEXT = 1 << 12,
    CABINET_MENU_PREVIOUS = 1 << 13,
    CABINET_MENU_SELECT = 1 << 14,
    CABINET_MENU_CANCEL = 1 << 15,
    CABINET_MENU_LEAVE = 1 << 16,
    CABINET_FIXED_KEYS = 0xFF << 20
};

// The buttons that are switches of the machine.
constexpr int32_t CABINET_SWITCH_BUTTONS =
    CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER | CABINET_FIRE | CABINET_START | CABINET_MAGNO_SAVE;
constexpr int32_t CABINET_SWITCH_BITS = 6;  // the switch buttons are among the low bits
static_assert(CABINET_SWITCH_BUTTONS < (1 << CABINET_SWITCH_BITS));
// Changes of a switch button kept for the machine ticks to come, at most.
constexpr int32_t CABINET_SWITCH_MAX_PENDING = 4;

enum CABINET_INPUT_MODE : int32_t {
    CABINET_MODE_0 = 0,
    CABINET_MODE_1 = 1,
    CABINET_MODE_FIXED_KEYS = 2,
    CABINET_MODE_GAME = 3,
    CABINET_MODE_OPERATOR_MENU = 4,
    CABINET_MODE_COUNT = 5
};

constexpr float CABINET_REPEAT_FIRST_S = 0.67f;
constexpr float CABINET_REPEAT_RELOAD_S = 0.57f;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct CABINET_INPUT_WORDS {
    int32_t current;  // masked
    int32_t newly_pressed;
    int32_t auto_repeat;
};

struct CABINET_INPUT_STATE {
    CABINET_INPUT_WORDS words;
    float repeat_timer;  // seconds
    int32_t mode;
    int32_t blocked;
    int32_t saved[CABINET_MODE_COUNT];  // raw word read when each mode was last left
    float touch_matrix[16];             // column-major view matrix
    int32_t initialised;
    int32_t ball_search_step;
    int32_t ball_search_phase;
    // The switch buttons as the machine ticks read them: a frame is shorter than a machine tick's
    // 20 ms, so a frame's word can come and go between two ticks; each change waits for a tick of
    // its own, in order. `switch_fresh`: changed since the last tick, not read yet; pending
    // changes per bit follow, alternating.
    int32_t switch_down;
    int32_t switch_fresh;
    int32_t switch_pending[CABINET_SWITCH_BITS];
};
#pragma GCC diagnostic pop

extern CABINET_INPUT_STATE& cabinet_input_state;
extern CABINET_INPUT_WORDS& cabinet_input;

struct CABINET_TOUCH_POSITION {
    float x;
    float y;
};

// The mask of a mode; any mode outside 0..4 leaves the word unmasked.
int32_t cabinet_input_mode_mask(int32_t mode);

void cabinet_input_init();
void cabinet_input_shutdown();
int32_t cabinet_input_get_mode();
void cabinet_input_set_mode(int32_t mode);
// Once per frame with the frame's elapsed seconds; returns the current word.
int32_t cabinet_input_poll(float seconds);
// Once per machine tick: the switch buttons (CABINET_SWITCH_BUTTONS) for this tick. Every change of
// the polled words reaches a tick, in order; past CABINET_SWITCH_MAX_PENDING waiting changes of a
// button, its newest tap merges into the one before.
int32_t cabinet_input_switch_word();
void cabinet_input_set_touch_matrix(const float matrix[16]);
CABINET_TOUCH_POSITION cabinet_input_touch_position();
bool cabinet_input_has_free_touch();

// A step of the ball search: every n-th call raises its phase. Returns n - 1.
int32_t ball_search_advance(int32_t n);
