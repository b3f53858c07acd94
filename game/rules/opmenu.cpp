/*
 * Runs the operator menu one machine tick at a time. Each tick clears the game's outputs, redraws
 * the display from scratch, lets the current section fill the four text lines and handle its own
 * editing, and then moves between levels with the menu buttons: level 1 picks a section, level 2 a
 * group, level 3 an item and level 4 edits it. Section code reports back each tick through
 * group_count, item_count, editable and skip_navigation, which navigate reads afterwards, so
 * drawing must come before navigation. opmenu_enter resets the state before the first tick, and a
 * nonzero return from opmenu_tick means the operator has left.
 */
#include "game/rules/opmenu.h"

#include <algorithm>
#include <cstring>

#include "game/machine/cabinet_input.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/game_data.h"
#include "game/machine/highscore.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_text.h"
#include "game/rules/fast_rules.h"
#include "game/rules/opmenu_adjust.h"
#include "game/rules/opmenu_book_keeping.h"
#include "game/rules/opmenu_tests.h"

OPMENU_STATE& opmenu_state = machine_world.rules.opmenu;

static_assert(OPMENU_BUTTON_LEAVE == CABINET_MENU_LEAVE, "the leave control sets the bit the menu reads");

namespace {

// Each machine tick counts as 2 centiseconds for flash_hold and edge_countdown.
constexpr int32_t CS_PER_TICK = 2;
// After a next or previous step the selected line stays steady for 64 cs before it flashes again;
// after select or cancel the pause is only 2 cs.
constexpr int32_t FLASH_HOLD_AFTER_STEP_CS = 64;
constexpr int32_t FLASH_HOLD_AFTER_SELECT_CS = 2;
constexpr int32_t MENU_SOUND_VOLUME = 32;
constexpr int32_t LINE_FONT = 3;
constexpr int32_t VALUE_FONT = 1;
constexpr int32_t LINE_X = 2;
constexpr int32_t LINE_Y[OPMENU_LINES] = {2, 8, 14, 23};
constexpr int32_t MARKER_X = 255;  // right-aligned on the last column
constexpr int32_t MARKER_Y = 25;
constexpr int32_t FULL_ACCESS = 3;
constexpr int32_t QUIT_GROUPS = 3;

const char* const section_titles[OPMENU_SECTIONS] = {"BOOK KEEPING", "ADJUSTMENTS", "TESTS", "UTILITIES", "QUIT"};

OPMENU_STATE& om() { return opmenu_state; }

// Maps a sound direction to a stereo pan: -2 gives -127, -1 gives -64, the positive values mirror
// these, and any other value gives centre 0.
int32_t pan_of(int32_t direction) {
    switch (direction) {
    case -2: return -127;
    case -1: return -64;
    case 1: return 64;
    case 2: return 127;
    default: return 0;
    }
}

// Runs every tick, so no lamp, flasher or flipper power set by the game survives while the menu is
// shown.
void clear_outputs() {
    for (int32_t& output : lamp_outputs) output = 0;
    for (int32_t& request : flasher_requests) request = 0;
    for (FLIPPER_STATE& f : flippers) {
        f.power_on = 0;
        f.hold_on = 0;
    }
}

// "2.1.5. ": the numbers chosen so far, one-based, each followed by a point.
void build_prefixes() {
    OPMENU_STATE& s = om();
    // Every line is cleared first, because the sections append to these lines on every tick.
    for (int32_t n = 0; n < OPMENU_LINES; ++n) s.lines[n][0] = 0;
    const int32_t numbers[3] = {s.section + 1, s.group + 1, s.item + 1};
    const int32_t depth = s.item >= 0 && s.group >= 0 ? 3 : (s.group >= 0 ? 2 : 1);
    for (int32_t n = 0; n < depth; ++n) {
        char* at = opmenu_line(n);
        for (int32_t k = 0; k <= n; ++k) {
            at = text_number(at, opmenu_line_limit(n), numbers[k], 1);
            at = text_append(at, opmenu_line_limit(n), ".");
        }
        text_append(at, opmenu_line_limit(n), " ");
    }
}

// The banner stays up until a menu button is pressed; on that tick it is cleared and not drawn.
void operation_complete_step() {
    OPMENU_STATE& s = om();
    if (s.operation_complete == 0) return;
    if (opmenu_pressed() & OPMENU_BUTTONS) {
        s.operation_complete = 0;
        return;
    }
    dmd_list_text("OPERATION COMPLETE", LINE_X, LINE_Y[3], VALUE_FONT, 0);
    s.operation_complete = 2;
}

void adjustments_section() {
    OPMENU_STATE& s = om();
    opmenu_line_append(0, "ADJUSTMENTS");
    s.group_count = OPMENU_ADJUST_GROUPS;
    // group_count is set even at level 1, so that select there can open this section.
    if (s.group < 0 || s.group >= OPMENU_ADJUST_GROUPS) return;
    opmenu_line_append(1, opmenu_adjust_group_titles[s.group]);
    s.item_count = opmenu_adjust_group_counts[s.group];
    const OPMENU_ADJUST_ITEM* item = opmenu_adjust_item_at(s.group, s.item);
    // Without an item, the item name and value lines stay blank.
    if (!item) return;
    opmenu_line_append(2, item->name);
    // Each branch ends by calling opmenu_adjust_item, so every adjustment item marks itself
    // editable and reads the level-4 step.
    switch (item->edit) {
    case OPMENU_EDIT_CLAMP:
        opmenu_adjust_clamp(item->adjustment, item->step, item->low, item->high);
        break;
    case OPMENU_EDIT_WRAP:
        opmenu_adjust_wrap(item->adjustment, item->step, item->low, item->high);
        break;
    default:
        opmenu_adjust_step(*item, opmenu_adjust_item(item->adjustment));
        break;
    }
    char* line = opmenu_line(3);
    opmenu_adjust_value_text(line + std::strlen(line), opmenu_line_limit(3), item->adjustment);
}

void quit_section() {
    OPMENU_STATE& s = om();
    opmenu_line_append(0, "QUIT");
    s.group_count = QUIT_GROUPS;
    // Once a group is chosen, the tick after select at level 1 sets result, so the menu ends.
    if (s.group >= 0) s.result = 1;
}

void draw_section() {
    switch (om().section) {
    case OPMENU_SECTION_BOOK_KEEPING: opmenu_book_keeping(); break;
    case OPMENU_SECTION_ADJUSTMENTS: adjustments_section(); break;
    case OPMENU_SECTION_TESTS: opmenu_tests(); break;
    case OPMENU_SECTION_UTILITIES: opmenu_utilities(); break;
    case OPMENU_SECTION_QUIT: quit_section(); break;
    default: break;
    }
}

// The hold restarts on a step or a selection; otherwise it counts down to zero, and flashing
// begins at zero.
void flash_hold_step() {
    OPMENU_STATE& s = om();
    if (opmenu_repeating() & (CABINET_MENU_NEXT | CABINET_MENU_PREVIOUS))
        s.flash_hold = FLASH_HOLD_AFTER_STEP_CS;
    else if (opmenu_pressed() & (CABINET_MENU_SELECT | CABINET_MENU_CANCEL))
        s.flash_hold = FLASH_HOLD_AFTER_SELECT_CS;
    else
        s.flash_hold = std::max(s.flash_hold - CS_PER_TICK, 0);
}

void draw_lines() {
    const OPMENU_STATE& s = om();
    for (int32_t n = 0; n < OPMENU_LINES; ++n) {
        if (s.lines[n][0] == 0) continue;
        // Only the line of the current level flashes; at level 4 this is the value line.
        const int32_t flash = (n == s.level - 1 && s.flash_hold == 0) ? DMD_ATTR_FLASH : 0;
        dmd_list_text(s.lines[n], LINE_X, LINE_Y[n], n == 3 ? VALUE_FONT : LINE_FONT, flash);
    }
}

// Wraps by a single step only. With count 5, 5 becomes 0 and -1 becomes 4. A count of zero or
// less, such as the -1 left when no section reported one, returns the value unchanged.
int32_t wrapped(int32_t value, int32_t count) {
    if (count <= 0) return value;
    if (value >= count) return 0;
    if (value < 0) return count - 1;
    return value;
}

// Returns true when the operator left with cancel at the first level.
bool navigate() {
    OPMENU_STATE& s = om();
    // Steps and cancel at levels 1 to 3 follow the repeating buttons, while select and cancel at
    // level 4 need a fresh press.
    const int32_t r = opmenu_repeating();
    const int32_t p = opmenu_pressed();
    const int32_t step = (r & CABINET_MENU_NEXT) ? 1 : ((r & CABINET_MENU_PREVIOUS) ? -1 : 0);
    switch (s.level) {
    case 1:
        // The group is dropped every tick at this level, so only the section number and title
        // show.
        s.group = -1;
        if (step != 0) s.section = wrapped(s.section + step, OPMENU_SECTIONS);
        // group_count was reset to -1 this tick, so select works only if the drawn section
        // reported groups.
        if ((p & CABINET_MENU_SELECT) && s.group_count > 0) {
            s.group = 0;
            s.level = 2;
        }
        // Cancel is checked after select, so a tick holding both still leaves the menu.
        if (r & CABINET_MENU_CANCEL) {
            s.result = 1;
            return true;
        }
        break;
    case 2:
        s.item = -1;
        if (step != 0) s.group = wrapped(s.group + step, s.group_count);
        if (r & CABINET_MENU_CANCEL) {
            s.level = 1;
        } else if ((p & CABINET_MENU_SELECT) && s.item_count > 0) {
            s.item = 0;
            s.level = 3;
        }
        break;
    case 3:
        s.edit_state = -1;
        if (step != 0) {
            s.item = wrapped(s.item + step, s.item_count);
            // Changing items resets test_timer so a running test starts over on the new item.
            s.test_timer = 0;
        }
        if (r & CABINET_MENU_CANCEL) {
            s.level = 2;
        } else if ((p & CABINET_MENU_SELECT) && s.editable) {
            s.edit_state = 0;
            s.level = 4;
        }
        break;
    case 4:
        if (p & CABINET_MENU_CANCEL) s.level = 3;
        break;
    default:
        // Any unknown level starts again at the section choice.
        s.level = 1;
        break;
    }
    return false;
}

}  // namespace

char* opmenu_line(int32_t n) { return om().lines[std::clamp(n, 0, OPMENU_LINES - 1)]; }
const char* opmenu_line_limit(int32_t n) { return opmenu_line(n) + OPMENU_LINE_BYTES; }
void opmenu_line_append(int32_t n, const char* text) {
    char* line = opmenu_line(n);
    text_append(line + std::strlen(line), opmenu_line_limit(n), text);
}

int32_t opmenu_pressed() { return machine_buttons.pressed; }
int32_t opmenu_repeating() { return machine_buttons.repeat; }
int32_t opmenu_held() { return machine_buttons.held; }
void opmenu_clear_buttons() { machine_buttons = MACHINE_BUTTONS{0, 0, 0}; }

// Stops sound, animation and music, and hands the flippers to the cabinet buttons for the whole
// menu.
void opmenu_enter() {
    OPMENU_STATE& s = om();
    s.section = 0;
    s.group = -1;
    s.item = -1;
    s.edit_state = -1;
    s.level = 1;
    s.access_level = FULL_ACCESS;
    s.flash_hold = 0;
    s.test_run_mode = OPMENU_TEST_STOPPED;
    s.test_timer = 0;
    s.edge_countdown = 0;
    s.operation_complete = 0;
    s.group_count = -1;
    s.item_count = -1;
    s.editable = 0;
    s.result = 0;
    s.skip_navigation = 0;
    s.gi_test_level = GI_LEVEL_FULL;
    s.sound_test_music = 0;
    for (int32_t n = 0; n < OPMENU_LINES; ++n) s.lines[n][0] = 0;
    sound_stop_all();
    dmd_anim_stop();
    music_stop();
    fast_rules.opmenu_flippers_from_buttons = 1;
}

int32_t opmenu_tick() {
    OPMENU_STATE& s = om();
    fast_rules.opmenu_flippers_from_buttons = 1;
    // These fields are reset before drawing, so only what a section sets on this tick counts.
    s.skip_navigation = 0;
    clear_outputs();
    s.result = 0;
    s.edge_countdown = std::max(s.edge_countdown - CS_PER_TICK, 0);
    s.group_count = -1;
    s.item_count = -1;
    s.editable = 0;

    opmenu_book_keeping_totals();

    dmd_list_fill(0);
    build_prefixes();

    // Previous pans hard left, next hard right, and select or cancel plays centred.
    const int32_t r = opmenu_repeating();
    if (r & CABINET_MENU_PREVIOUS) opmenu_sound_step(-2);
    if (r & CABINET_MENU_NEXT) opmenu_sound_step(2);
    if (r & (CABINET_MENU_SELECT | CABINET_MENU_CANCEL)) opmenu_sound_select(0);

    // The leave button ends the menu from any level.
    if (opmenu_pressed() & OPMENU_BUTTON_LEAVE) s.result = 1;

    operation_complete_step();
    draw_section();
    flash_hold_step();
    draw_lines();

    // A confirm prompt that took select or cancel this tick stops the same press from also
    // changing levels.
    if (!s.skip_navigation) navigate();
    // Music the sound test or the burn-in started does not follow the operator out.
    if (s.result != 0 && s.sound_test_music) {
        music_stop();
        s.sound_test_music = 0;
    }
    return s.result;
}

void opmenu_sound_step(int32_t direction) {
    sound_play(SOUND_MENU_STEP, pan_of(direction), MENU_SOUND_VOLUME, SOUND_GROUP_ANY);
}

void opmenu_sound_select(int32_t direction) {
    sound_play(SOUND_MENU_SELECT, pan_of(direction), MENU_SOUND_VOLUME, SOUND_GROUP_ANY);
}

// Marks the current item editable and draws its marker if the marker text is not empty. It returns
// a step only at level 4: -1 for previous (previous wins if both are held), 1 for next, otherwise
// 0.
int32_t opmenu_adjust_item(int32_t index) {
    OPMENU_STATE& s = om();
    s.editable = 1;
    const char* marker = opmenu_adjust_marker(index);
    if (marker[0] != 0) dmd_list_text(marker, MARKER_X, MARKER_Y, LINE_FONT, 0);
    if (s.level != 4) return 0;
    const int32_t r = opmenu_repeating();
    if (r & CABINET_MENU_PREVIOUS) return -1;
    if (r & CABINET_MENU_NEXT) return 1;
    return 0;
}

void opmenu_adjust_wrap(int32_t index, int32_t step, int32_t min, int32_t max) {
    // A temporary item with no name, so the wrap and clamp callers need no table entry.
    const OPMENU_ADJUST_ITEM item{"", index, OPMENU_EDIT_WRAP, step, min, max};
    opmenu_adjust_step(item, opmenu_adjust_item(index));
}

void opmenu_adjust_clamp(int32_t index, int32_t step, int32_t min, int32_t max) {
    const OPMENU_ADJUST_ITEM item{"", index, OPMENU_EDIT_CLAMP, step, min, max};
    opmenu_adjust_step(item, opmenu_adjust_item(index));
}

// Returns 1 when YES is selected, 2 when NO is selected or cancel is pressed, and 0 while waiting.
// Navigation stays blocked only on a tick that gives an answer.
int32_t opmenu_confirm(int32_t choice) {
    OPMENU_STATE& s = om();
    s.skip_navigation = 1;
    dmd_list_text("PLEASE CONFIRM: ", LINE_X, LINE_Y[3], VALUE_FONT, 0);
    dmd_list_attributes(DMD_ATTR_FLASH);
    dmd_list_append(choice == 1 ? "YES" : "NO");
    const int32_t p = opmenu_pressed();
    if (p & CABINET_MENU_SELECT) return choice == 1 ? 1 : 2;
    if (p & CABINET_MENU_CANCEL) return 2;
    s.skip_navigation = 0;
    return 0;
}

// Writes into a menu line, so the text is held to one line's bytes.
void text_count_percent(char* destination, int32_t count, int32_t base) {
    const char* limit = destination + OPMENU_LINE_BYTES;
    // Negative counts are shown as zero; the count comes first, followed by its percentage of
    // base.
    if (count < 0) count = 0;
    text_percent(text_number(destination, limit, count, 2), limit, count, base, 1);
}
