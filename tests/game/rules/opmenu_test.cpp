// The operator menu on a running machine: the scripted sessions in games/opmenu_*.game, and the
// cases a script can't reach easily (held buttons, switch edges, motors, sounds, every line).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_ids.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_display.h"
#include "game/rules/fast_rules.h"
#include "game/rules/opmenu.h"
#include "game/rules/opmenu_adjust.h"
#include "game/rules/opmenu_book_keeping.h"
#include "tests/game/machine/machine_test_support.h"
#include "tests/game/machine/physics_test_support.h"
#include "tools/rules_play/rules_rig.h"
#include "tests/game/rules/rules_test_files.h"

namespace {

using rules_test::read_game;

// Runs each scripted operator-menu session file through the rules rig on the flat layout.
class OpmenuGames : public ::testing::TestWithParam<const char*> {};

TEST_P(OpmenuGames, PlaysAsScripted) {
    const std::string script = read_game(GetParam());
    // An empty script means the file was not found or read, and that would otherwise pass as an
    // empty session.
    ASSERT_FALSE(script.empty()) << GetParam();
    std::string report;
    // The rig's report, printed on failure, says which script step went wrong.
    EXPECT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << report;
}

INSTANTIATE_TEST_SUITE_P(Sessions, OpmenuGames,
                         ::testing::Values("opmenu_adjustments", "opmenu_book_keeping", "opmenu_tests",
                                           "opmenu_utilities"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// One positioned text from the display list, with the attribute byte in effect for it.
struct SHOWN {
    std::string text;
    int32_t attributes;
};

// The positioned texts of the display list the last machine tick built.
std::vector<SHOWN> shown_texts() {
    // Walks the display list until the end code or the capacity. A position code starts a new text
    // and skips its two operand bytes; an attributes code skips one; image-range codes skip one;
    // printable bytes are added to the current text. An attributes code straight after a font code
    // belongs to the text that follows. Anywhere else, it overwrites the attributes of the text
    // built so far.
    std::vector<SHOWN> shown;
    int32_t attributes = 0;
    bool after_font = false;  // a text item starts with its font, attributes and position
    for (int32_t at = 0; at < DMD_LIST_CAPACITY && dmd_display_list[at] != DMD_CODE_END; ++at) {
        const uint8_t code = dmd_display_list[at];
        const bool header = after_font;
        after_font = code == DMD_CODE_FONT;
        if (code == DMD_CODE_POSITION) {
            shown.push_back({"", attributes});
            at += 2;
        } else if (code == DMD_CODE_ATTRIBUTES) {
            attributes = dmd_display_list[at + 1];
            // Within a text ("PLEASE CONFIRM: " then a flashing "NO") it marks the text it ends.
            if (!header && !shown.empty()) shown.back().attributes = attributes;
            ++at;
        } else if (code >= DMD_CODE_IMAGE && code < DMD_CODE_POSITION) {
            ++at;
        } else if (code >= 32 && code < 128 && !shown.empty()) {
            shown.back().text += static_cast<char>(code);
        }
    }
    return shown;
}

class OpmenuTest : public machine_test::MachineTest {
protected:
    void SetUp() override {
        // Waits for attract so the menu is entered from a running machine, forces the menu state,
        // then runs one tick so the lines and display list exist before a test reads them.
        MachineTest::SetUp();
        while (machine_state != MACHINE_STATE_ATTRACT) run_machine_ticks(1);
        opmenu_enter();
        machine_state = MACHINE_STATE_OPERATOR_MENU;
        tick();
    }
    void tick(int32_t count = 1) { run_machine_ticks(static_cast<uint32_t>(count)); }
    // Sets the menu position directly instead of navigating with buttons. The lines are rebuilt on
    // the next tick.
    void at(int32_t section, int32_t group, int32_t item, int32_t level) {
        opmenu_state.section = section;
        opmenu_state.group = group;
        opmenu_state.item = item;
        opmenu_state.level = level;
    }
    // Holds the buttons for three ticks and then releases them for one, so the press and the
    // release are both seen as edges.
    void tap(int32_t bits) {
        headless.controls.word = bits;
        tick(3);
        headless.controls.word = 0;
        tick();
    }
    // The vector is static so the returned pointer stays valid after the call; the next call
    // refreshes it and invalidates earlier pointers.
    static const SHOWN* find_text(const std::string& text) {
        static std::vector<SHOWN> shown;
        shown = shown_texts();
        for (const SHOWN& s : shown)
            if (s.text == text) return &s;
        return nullptr;
    }
    static std::string line(int32_t n) { return opmenu_state.lines[n]; }
};

// One next press moves balls per game to 4. Leaving must bump the save counter of the game data
// file, and a fresh machine start must load 4 back.
TEST_F(OpmenuTest, LeavingSavesTheAdjustmentsAndTheNextStartLoadsThem) {
    at(OPMENU_SECTION_ADJUSTMENTS, 0, 0, 4);  // BALLS PER GAME
    tap(CABINET_MENU_NEXT);
    ASSERT_EQ(game_data.adjustments[ADJUST_BALLS_PER_GAME], 4);
    const int32_t saves = headless.game_data_file.saves;
    tap(OPMENU_BUTTON_LEAVE);
    EXPECT_EQ(machine_state, MACHINE_STATE_ATTRACT);
    EXPECT_GT(headless.game_data_file.saves, saves);

    machine_test::start_machine();
    EXPECT_EQ(game_data.adjustments[ADJUST_BALLS_PER_GAME], 4);
}

TEST_F(OpmenuTest, CancelAtTheFirstLevelLeaves) {
    tap(CABINET_MENU_CANCEL);
    EXPECT_EQ(machine_state, MACHINE_STATE_ATTRACT);
}

// Held, next repeats at the input's repeat rate; the value line stays steady until 64 cs after the
// last step, then flashes again.
TEST_F(OpmenuTest, HoldingNextRepeatsTheStepAndKeepsTheLineSteady) {
    // A tick is 2 cs, so 32 ticks without a step is the 64 cs after which the value line flashes
    // again. The loop tracks ticks since the value last changed and expects flash exactly from 32
    // on. The 50 ticks of the loop are one second of hold.
    at(OPMENU_SECTION_ADJUSTMENTS, 0, 4, 4);  // MAXIMUM CREDITS, 10
    headless.controls.word = CABINET_MENU_NEXT;
    int32_t value_before = game_data.adjustments[ADJUST_MAXIMUM_CREDITS];
    int32_t ticks_since_step = 100;
    for (int32_t i = 0; i < 50; ++i) {
        tick();
        const int32_t value_now = game_data.adjustments[ADJUST_MAXIMUM_CREDITS];
        ticks_since_step = value_now != value_before ? 0 : ticks_since_step + 1;
        value_before = value_now;
        const SHOWN* value = find_text(line(3));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(value->attributes & DMD_ATTR_FLASH, ticks_since_step >= 32 ? DMD_ATTR_FLASH : 0) << "tick " << i;
    }
    headless.controls.word = 0;
    // Starting from 10, one second of hold gives the first press plus repeats, ending between 14
    // and 16.
    const int32_t after_one_second = game_data.adjustments[ADJUST_MAXIMUM_CREDITS];
    EXPECT_GE(after_one_second, 14);  // the press, then a repeat from 0.67 s on about every 0.1 s
    EXPECT_LE(after_one_second, 16);
    // After release, 30 more ticks still stay within the steady time, while 4 more pass it; the
    // value must not move meanwhile.
    tick(30);
    EXPECT_EQ(find_text(line(3))->attributes & DMD_ATTR_FLASH, 0);
    tick(4);
    EXPECT_NE(find_text(line(3))->attributes & DMD_ATTR_FLASH, 0);
    EXPECT_EQ(game_data.adjustments[ADJUST_MAXIMUM_CREDITS], after_one_second);
}

TEST_F(OpmenuTest, BothFlippersOnTheSpinnerItemFillTheCredits) {
    game_data.adjustments[ADJUST_MAXIMUM_CREDITS] = 12;
    game_data.credits = 0;
    // Items are switch indices with numbering from 1, as "3.1.34" shows. The item just before the
    // spinner must not fill credits even with both flippers held.
    at(OPMENU_SECTION_TESTS, 0, SWITCH_SPINNER - 1, 3);
    headless.controls.word = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    tick(3);
    EXPECT_EQ(game_data.credits, 0) << "only the SPINNER item";
    at(OPMENU_SECTION_TESTS, 0, SWITCH_SPINNER, 3);
    tick(3);
    EXPECT_EQ(line(2), "3.1.34. SPINNER");
    EXPECT_EQ(game_data.credits, 12);
    int32_t selects = 0;
    // Sound 728 must play exactly once, although both flippers stay held over three ticks.
    for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_SOUND_PLAY)) selects += e.a == 728;
    EXPECT_EQ(selects, 1);
}

TEST_F(OpmenuTest, TheSwitchEdgeTestJumpsToTheSwitchThatChanges) {
    at(OPMENU_SECTION_TESTS, 1, 0, 3);
    tick();
    EXPECT_EQ(line(3), "[ ]");
    // The left sling is closed for one tick only; within three ticks the item must jump to it,
    // show its numbered name and "[X]".
    switch_scripted_levels[SWITCH_LEFT_SLING] = 1;
    tick();
    switch_scripted_levels[SWITCH_LEFT_SLING] = 0;
    int32_t shown_at = -1;
    for (int32_t i = 0; i < 3 && shown_at < 0; ++i, tick())
        if (opmenu_state.item == SWITCH_LEFT_SLING) shown_at = i;
    ASSERT_GE(shown_at, 0);
    EXPECT_EQ(line(2), std::string("3.2.") + std::to_string(SWITCH_LEFT_SLING + 1) + ". " + switch_names[SWITCH_LEFT_SLING]);
    EXPECT_EQ(line(3), "[X]");
    // After the hold the switch shows open again, but the item stays on the switch that last
    // changed.
    tick(10);  // past the 16-cs hold
    EXPECT_EQ(line(3), "[ ]");
    EXPECT_EQ(opmenu_state.item, SWITCH_LEFT_SLING);
}

TEST_F(OpmenuTest, TheCrystalTestKeepsTheAngleWithinSixSixths) {
    at(OPMENU_SECTION_TESTS, 11, 1, 3);  // clockwise
    const int32_t before = crystal_angle;
    // Clockwise adds 2048 per tick and wraps modulo 0x60000, so 400 ticks land at (before +
    // 819200) mod 0x60000 and the angle never leaves the range.
    for (int32_t i = 0; i < 400; ++i) {
        tick();
        ASSERT_GE(crystal_angle, 0);
        ASSERT_LT(crystal_angle, 0x60000);
    }
    EXPECT_EQ(crystal_angle, (before + 400 * 2048) % 0x60000);
    at(OPMENU_SECTION_TESTS, 11, 3, 3);  // anticlockwise
    // Anticlockwise from 0 wraps to 0x60000 - 2048 in one tick.
    crystal_angle = 0;
    tick();
    EXPECT_EQ(crystal_angle, 0x60000 - 2048);
    EXPECT_EQ(find_text("TURN ANTI-CLOCKWISE")->attributes & DMD_ATTR_FLASH, DMD_ATTR_FLASH);
    at(OPMENU_SECTION_TESTS, 12, 1, 3);  // the arm
    // One arm tick moves 512 and wraps at 0x10000: 0x10000 - 256 + 512 wraps to 256.
    arm_position = 0x10000 - 256;
    tick();
    EXPECT_EQ(arm_position, 256);
}

TEST_F(OpmenuTest, TheSoundTestPlaysMusicAndSpeechUntilItIsLeft) {
    at(OPMENU_SECTION_TESTS, 8, 0, 3);
    tick(101);  // 202 cs of the test
    bool music_four = false;
    // Within 202 cs the test must have started music 4 and played sound 579 twice. Cancel returns
    // to level 2 and must add a music stop.
    for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_MUSIC_PLAY)) music_four |= e.a == 4;
    EXPECT_TRUE(music_four);
    int32_t speeches = 0;
    for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_SOUND_PLAY)) speeches += e.a == 579;
    EXPECT_EQ(speeches, 2);
    const size_t stops = trace.of_kind(MACHINE_TRACE_MUSIC_STOP).size();
    tap(CABINET_MENU_CANCEL);
    EXPECT_EQ(opmenu_state.level, 2);
    EXPECT_GT(trace.of_kind(MACHINE_TRACE_MUSIC_STOP).size(), stops);
}

TEST_F(OpmenuTest, TheDisplayTestFillsTheTriangleAndAnyButtonEndsIt) {
    at(OPMENU_SECTION_TESTS, 9, 0, 3);
    for (int32_t i = 0; i < 70; ++i) {
        tick();
        // The expected fill rises and falls as a triangle over 32 steps of 4 cs: f from 0 to 15
        // gives f, and f = 20 gives 31 - 20 = 11.
        const int32_t f = (machine_clock_cs / 4) % 32;
        int32_t fill = -1;
        for (int32_t b = 0; b + 1 < DMD_LIST_CAPACITY && dmd_display_list[b] != DMD_CODE_END; ++b)
            if (dmd_display_list[b] == DMD_CODE_FILL) fill = dmd_display_list[++b];
        ASSERT_EQ(fill, f <= 15 ? f : 31 - f) << "clock " << machine_clock_cs;
    }
    // During the test the two title lines are blank. A select press ends the test at level 2 with
    // no item chosen (-1), instead of acting as a select.
    EXPECT_EQ(line(0), "");
    EXPECT_EQ(line(1), "");
    tap(CABINET_MENU_SELECT);
    EXPECT_EQ(opmenu_state.level, 2) << "select ends the test and does nothing else";
    EXPECT_EQ(opmenu_state.item, -1);
}

TEST_F(OpmenuTest, TheFlipperTestDrivesTheChosenWindingAlone) {
    // Repeat mode with the timer at 0 starts a pulse on the next tick. The right button is held to
    // show that buttons no longer reach the flippers in this test.
    at(OPMENU_SECTION_TESTS, 10, 1, 3);  // LOWER LEFT POWER
    opmenu_state.test_run_mode = OPMENU_TEST_REPEAT;
    opmenu_state.test_timer = 0;
    headless.controls.word = CABINET_RIGHT_FLIPPER;
    tick();
    EXPECT_EQ(fast_rules.opmenu_flippers_from_buttons, 0);
    EXPECT_EQ(flippers[FLIPPER_LOWER_LEFT].power_on, 1);
    EXPECT_EQ(flippers[FLIPPER_LOWER_LEFT].hold_on, 0);
    EXPECT_EQ(flippers[FLIPPER_LOWER_RIGHT].power_on, 0) << "the button no longer drives it";
    EXPECT_EQ(line(3), "REPEAT [X]");
    // 25 ticks (50 cs) later the pulse is in its off half, and the line shows the winding off.
    tick(25);  // the pulse's off half
    EXPECT_EQ(flippers[FLIPPER_LOWER_LEFT].power_on, 0);
    EXPECT_EQ(line(3), "REPEAT [ ]");
}

TEST_F(OpmenuTest, TheBurnInRunsEverythingUntilAButton) {
    // After 60 ticks the burn-in must have fired coils at least 10 times, with button flipper
    // control switched off. A next press only ends the run and leaves the group at 6.
    at(OPMENU_SECTION_UTILITIES, 6, 0, 3);
    tick(60);
    EXPECT_EQ(fast_rules.opmenu_flippers_from_buttons, 0);
    EXPECT_GE(trace.of_kind(MACHINE_TRACE_COIL_FIRE).size(), 10u);
    EXPECT_NE(find_text("RUNNING"), nullptr);
    tap(CABINET_MENU_NEXT);
    EXPECT_EQ(opmenu_state.level, 2);
    EXPECT_EQ(opmenu_state.group, 6) << "the press ended the run and moved nothing";
}

// Every item's full name fits its line after the numbers, and every item has a value.
TEST_F(OpmenuTest, EveryAdjustmentAndAuditFitsItsLines) {
    // Adjustment items are numbered under section 2 and are editable; book-keeping items are
    // numbered under section 1 and are read-only. Each must give a non-empty value line.
    for (int32_t g = 0; g < OPMENU_ADJUST_GROUPS; ++g)
        for (int32_t i = 0; i < opmenu_adjust_group_counts[g]; ++i) {
            at(OPMENU_SECTION_ADJUSTMENTS, g, i, 3);
            tick();
            const std::string prefix = "2." + std::to_string(g + 1) + "." + std::to_string(i + 1) + ". ";
            EXPECT_EQ(line(2), prefix + opmenu_adjust_items[g][i].name);
            EXPECT_NE(line(3), "") << line(2);
            EXPECT_EQ(opmenu_state.editable, 1);
        }
    for (int32_t g = 0; g < OPMENU_BOOK_KEEPING_GROUPS; ++g)
        for (int32_t i = 0; i < opmenu_book_keeping_group_counts[g]; ++i) {
            at(OPMENU_SECTION_BOOK_KEEPING, g, i, 3);
            tick();
            const std::string prefix = "1." + std::to_string(g + 1) + "." + std::to_string(i + 1) + ". ";
            EXPECT_EQ(line(2), prefix + opmenu_book_keeping_name(g, i));
            EXPECT_NE(line(3), "") << line(2);
            EXPECT_EQ(opmenu_state.editable, 0);
        }
}

// One count-percent case: the count, the base it is a share of, and the expected text.
struct COUNT_CASE {
    const char* name;
    int32_t count;
    int32_t base;
    const char* expected;
};

class TextCountPercent : public ::testing::TestWithParam<COUNT_CASE> {};

TEST_P(TextCountPercent, WritesTheCountAndItsShare) {
    char line[OPMENU_LINE_BYTES + 4];
    // Filling with 'Z' past OPMENU_LINE_BYTES shows any write past the line, which the loop after
    // the call checks byte by byte.
    std::memset(line, 'Z', sizeof line);
    text_count_percent(line, GetParam().count, GetParam().base);
    EXPECT_STREQ(line, GetParam().expected);
    for (size_t i = OPMENU_LINE_BYTES; i < sizeof line; ++i) EXPECT_EQ(line[i], 'Z') << "written past the line";
}

// 1 of 8 is 12.5% and rounds up to 13%. INT32_MAX over a base of 1 needs the count times 100
// without int32 overflow to read "2,147,483,647%".
const COUNT_CASE count_cases[] = {
    {"Share", 12, 30, "12 (40%)"},
    {"RoundsHalfUp", 1, 8, "01 (13%)"},
    {"NoBaseCountsAsOne", 3, 0, "03 (300%)"},
    {"NegativeIsNone", -5, 10, "00 (00%)"},
    {"Largest", INT32_MAX, 1, "2,147,483,647 (2,147,483,647%)"},
};
INSTANTIATE_TEST_SUITE_P(Cases, TextCountPercent, ::testing::ValuesIn(count_cases),
                         [](const ::testing::TestParamInfo<COUNT_CASE>& info) { return std::string(info.param.name); });

}  // namespace
