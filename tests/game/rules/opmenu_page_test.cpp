// The operator menu's page as the display draws it, with the block fonts of the display tests: the
// four lines at their rows and fonts, the marker right-aligned on the last column.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/machine/game_data.h"
#include "game/rules/opmenu.h"
#include "tests/game/rules/dmd_test_support.h"

namespace {

class OpmenuPage : public dmd_test::DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        dmd_pages_init();
        machine_factory_reset();
        opmenu_enter();
    }
    // The front page, '#' for a lit dot.
    static std::string page_text() {
        std::string text;
        for (int32_t y = 0; y < DMD_HEIGHT; ++y) {
            for (int32_t x = 0; x < DMD_WIDTH; ++x) text += front_dot(x, y) ? '#' : '.';
            text += '\n';
        }
        return text;
    }
    std::string draw() {
        opmenu_state.flash_hold = 64;  // steady, whatever the flash phase
        dmd_list_reset();
        opmenu_tick();
        complete_page();
        return page_text();
    }
};

// One row of a text in the block fonts: each glyph but the space lit over its advance.
std::string text_row(const std::string& text, int32_t x, int32_t advance, std::string row = std::string(DMD_WIDTH, '.')) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ')
            for (int32_t c = 0; c < advance; ++c) row[static_cast<size_t>(x + static_cast<int32_t>(i) * advance + c)] = '#';
    return row;
}

// "2. ADJUSTMENTS", "2.1. STANDARD ADJUSTMENTS", "2.1.2. MAXIMUM EXTRA BALLS" in the 4x6 font from
// rows 2, 8 and 14; "UNLIMITED" in the 6x8 font from row 23; "(!)" in the 4x6 font from row 25,
// ending on column 127.
TEST_F(OpmenuPage, AnEditedAdjustmentWithItsWarning) {
    opmenu_state.section = OPMENU_SECTION_ADJUSTMENTS;
    opmenu_state.group = 0;
    opmenu_state.item = 1;
    opmenu_state.level = 4;
    game_data.adjustments[3] = 11;
    const std::string blank(DMD_WIDTH, '.');
    std::string expected;
    for (int32_t y = 0; y < DMD_HEIGHT; ++y) {
        std::string row = blank;
        if (y >= 2 && y < 8) row = text_row("2. ADJUSTMENTS", 2, 4);
        if (y >= 8 && y < 14) row = text_row("2.1. STANDARD ADJUSTMENTS", 2, 4);
        if (y >= 14 && y < 20) row = text_row("2.1.2. MAXIMUM EXTRA BALLS", 2, 4);
        if (y >= 23 && y < 31) row = text_row("UNLIMITED", 2, 6);
        if (y >= 25 && y < 31) row = text_row("(!)", 128 - 3 * 4, 4, row);
        expected += row + "\n";
    }
    EXPECT_EQ(draw(), expected);
}

TEST_F(OpmenuPage, TheConfirmationPromptTakesTheValueLine) {
    opmenu_state.section = OPMENU_SECTION_UTILITIES;
    opmenu_state.group = 5;
    opmenu_state.item = 1;
    opmenu_state.level = 3;
    // The answer flashes: over a few pages it is both shown and dark, the question always shown.
    std::set<std::string> rows;
    std::string page;
    for (int32_t i = 0; i < 4; ++i) {
        page = draw();
        rows.insert(page.substr(static_cast<size_t>(24 * (DMD_WIDTH + 1)), DMD_WIDTH));
    }
    EXPECT_EQ(rows, (std::set<std::string>{text_row("PLEASE CONFIRM: YES", 2, 6), text_row("PLEASE CONFIRM:", 2, 6)}));
    EXPECT_EQ(page.substr(static_cast<size_t>(14 * (DMD_WIDTH + 1)), DMD_WIDTH), std::string(DMD_WIDTH, '.'))
        << "a utility's item line is blank";
}

}  // namespace
