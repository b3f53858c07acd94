#pragma once
// The operator menus: four levels (section, group, item, editing) driven by the service buttons,
// four text lines rebuilt every tick, the navigation sounds and the confirmation prompt. The
// sections draw themselves: book-keeping (opmenu_book_keeping.*), adjustments (here, over the
// items of opmenu_adjust.*), tests and utilities (opmenu_tests.*).
#include <cstdint>

// "The flag that lets the flipper buttons drive the flippers" is fast_rules.opmenu_flippers_from_buttons.

constexpr int32_t OPMENU_LINE_BYTES = 36;
constexpr int32_t OPMENU_LINES = 4;
constexpr int32_t OPMENU_SECTIONS = 5;
// The leave button: the operator-menu input mode passes bit 16 beside the four menu buttons.
constexpr int32_t OPMENU_BUTTON_LEAVE = 1 << 16;
constexpr int32_t OPMENU_BUTTONS = (1 << 12) | (1 << 13) | (1 << 14) | (1 << 15);

enum OPMENU_SECTION : int32_t {
    OPMENU_SECTION_BOOK_KEEPING = 0,
    OPMENU_SECTION_ADJUSTMENTS = 1,
    OPMENU_SECTION_TESTS = 2,
    OPMENU_SECTION_UTILITIES = 3,
    OPMENU_SECTION_QUIT = 4
};

enum OPMENU_TEST_RUN_MODE : int32_t {
    OPMENU_TEST_STOPPED = 0,
    OPMENU_TEST_REPEAT = 1,
    OPMENU_TEST_RUNNING = 2
};

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct OPMENU_STATE {
    char lines[OPMENU_LINES][OPMENU_LINE_BYTES];
    int32_t section;  // 0..4
    int32_t group;    // -1 none
    int32_t item;     // -1 none
    int32_t level;    // 1 section, 2 group, 3 item, 4 editing
    int32_t edit_state;  // -1 none, 0 entered
    int32_t group_count;  // of the current section, -1 until its drawing sets it
    int32_t item_count;   // of the current group, -1 until its drawing sets it
    int32_t editable;     // the current item can be edited
    int32_t flash_hold;   // cs; the current line is steady while above 0
    int32_t edge_countdown;  // cs; the switch-edge test's hold
    int32_t test_timer;      // cs
    int32_t test_run_mode;
    int32_t operation_complete;  // 0 none, 1 just completed, 2 shown
    int32_t access_level;
    int32_t result;  // 1 when the operator leaves
    int32_t skip_navigation;
    // Book-keeping totals, prepared every tick from the audits.
    int32_t games_completed;
    int32_t total_drains;
    int32_t games_by_players;
    int32_t flipper_uses;
    // The general-illumination test's level (0..3), and whether the sound test started the music.
    int32_t gi_test_level;
    int32_t sound_test_music;
};
#pragma GCC diagnostic pop

extern OPMENU_STATE& opmenu_state;

void opmenu_enter();
// One machine tick of the menu; non-zero when the operator leaves.
int32_t opmenu_tick();

// Sounds 727 and 728, panned -2 (full left) .. 2 (full right).
void opmenu_sound_step(int32_t direction);
void opmenu_sound_select(int32_t direction);
// The adjustment's marker and, while editing, the direction the buttons ask for (+1, -1, 0).
int32_t opmenu_adjust_item(int32_t index);
void opmenu_adjust_wrap(int32_t index, int32_t step, int32_t min, int32_t max);
void opmenu_adjust_clamp(int32_t index, int32_t step, int32_t min, int32_t max);
// choice 0 NO, 1 YES: 0 still asking, 1 confirmed, 2 declined or cancelled.
int32_t opmenu_confirm(int32_t choice);
// Count (two digits at least, negatives as 0) and its parenthesised share of base: "12 (40%)".
// The destination holds a menu line.
void text_count_percent(char* destination, int32_t count, int32_t base);

// For the sections: the menu line n (0..3) and its end, and a text appended to it.
char* opmenu_line(int32_t n);
const char* opmenu_line_limit(int32_t n);
void opmenu_line_append(int32_t n, const char* text);
// The buttons of this tick: newly pressed and repeating (menu bits and the flippers).
int32_t opmenu_pressed();
int32_t opmenu_repeating();
int32_t opmenu_held();
// Clears the button words of this tick (a running display test or burn-in swallows the press).
void opmenu_clear_buttons();
