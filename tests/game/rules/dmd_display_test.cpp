/*
 * Drives the display's drawing path end to end: tests queue text, fills, dims, borders and images
 * into the byte-coded display list through the dmd_list_* calls, then complete a page and check
 * dots of the page that has come to the front. Each test starts with dmd_pages_init, and cases
 * inside one test call dmd_list_reset before writing so earlier items are not drawn again.
 * dmd_list_interpret can also be called directly, drawing into the back page without a swap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "tests/game/rules/dmd_test_support.h"

namespace {

using dmd_test::DisplayTest;
using dmd_test::GLYPH_LEVEL;

TEST_F(DisplayTest, StartsDarkWithEightFontsAndAnEmptyList) {
    dmd_pages_init();
    // A fresh display has completed no frame, shows buffer 0 while drawing into buffer 1, and its
    // list holds only the terminating zero byte.
    EXPECT_EQ(dmd_frame_count(), 0);
    EXPECT_EQ(dmd_front_index, 0);
    EXPECT_EQ(dmd_back_index, 1);
    EXPECT_EQ(dmd_display_list[0], 0);
    for (int32_t f = 0; f < DMD_FONT_COUNT; ++f) EXPECT_GE(machine_world.rules.display.font_slots[f], 0) << f;

    // Three completions with an empty list cycle through both page buffers, so each is checked
    // dark after a swap.
    for (int32_t page = 0; page < 3; ++page) {
        complete_page();
        for (int32_t i = 0; i < DMD_PAGE_SIZE; ++i) ASSERT_EQ(dmd_front_page()[i], 0) << i;
    }
    // dmd_exit releases every font slot that init held, marking each -1.
    dmd_exit();
    for (int32_t f = 0; f < DMD_FONT_COUNT; ++f) EXPECT_EQ(machine_world.rules.display.font_slots[f], -1) << f;
}

TEST_F(DisplayTest, AFrameCompletesOnEveryFifthStepAndSwapsThePages) {
    dmd_pages_init();
    dmd_list_text("A", 0, 0, 1, 0);
    for (int32_t step = 1; step <= 4; ++step) {
        dmd_frame_step();
        EXPECT_EQ(dmd_frame_count(), 0) << step;
    }
    dmd_frame_step();
    EXPECT_EQ(dmd_frame_count(), 1);
    // The completed back page, buffer 1, is now in front, showing the letter drawn at the origin.
    EXPECT_EQ(dmd_front_index, 1);
    EXPECT_EQ(front_dot(0, 0), GLYPH_LEVEL);
    // The count can also be bumped without drawing a page.
    dmd_frame_count_increment();
    EXPECT_EQ(dmd_frame_count(), 2);
}

// The display step's share of the tick loop: its phase counter starts at 525 and is lowered by 120
// a tick (the machine's frame tests show the loop itself spreading the three steps).
TEST_F(DisplayTest, ASimulatedSecondOfTicksCompletesTwentyFourPages) {
    dmd_pages_init();
    dmd_list_text("VORLASKIN!", 2, 2, 1, 0);
    int32_t& counter = tick_phase_counters[TICK_PHASE_DISPLAY];
    ASSERT_EQ(counter, PHASE_COUNTER_START);
    int32_t steps = 0;
    int32_t first_step_tick = 0;
    for (int32_t tick = 1; tick <= MACHINE_TICKS_PER_SECOND; ++tick) {
        // Worked from a start of 525: after five ticks the counter is 525 - 600 = -75, so the
        // first step falls on tick 5; each step adds back one second's worth of ticks, so a second
        // of ticks yields 120 steps.
        counter -= DISPLAY_STEP_RATE;
        if (counter > 0) continue;
        counter += MACHINE_TICKS_PER_SECOND;
        if (++steps == 1) first_step_tick = tick;
        dmd_frame_step();
    }
    EXPECT_EQ(first_step_tick, 5);
    EXPECT_EQ(steps, 120);
    // Five steps per page, so 120 steps complete 24 pages.
    EXPECT_EQ(dmd_frame_count(), 24);
    EXPECT_EQ(front_dot(2, 2), GLYPH_LEVEL);
    // The column left of the text stays dark, so the text begins exactly at x 2.
    EXPECT_EQ(front_dot(1, 2), 0);
}

TEST_F(DisplayTest, PositionsCentredAndRightAlignedText) {
    dmd_pages_init();
    struct ALIGN_CASE {
        const char* text;
        int32_t x;
        int32_t font;
        int32_t first;  // first lit column, -1 none
        int32_t last;
    };
    // An x below 128 left-aligns at x, 128 centres on column 64, and 128 + n right-aligns so the
    // last lit column is n, which puts 255 on 127. Font 1 advances 6 columns per glyph, so ABCD at
    // 10 spans 10..33.
    const ALIGN_CASE cases[] = {
        {"ABCD", 10, 1, 10, 33},
        {"ABCD", 128, 1, 64 - 3 * 4, 64 - 3 * 4 + 23},  // centred: 64 - 3n
        {"ABCDE", 128, 1, 64 - 15, 64 - 15 + 29},
        {"ABC", 128, 2, 64 - (2 * 11 + 12) / 2, 64 - 17 + 32},  // advance 11, the last glyph 12 wide
        {"ABCD", 255, 1, 127 - 23, 127},  // right-aligned on column 127
        {"AB", 128 + 50, 1, 50 - 11, 50},
        {"AB", 128 + 50, 3, 50 - 7, 50},
        // Wider than the page: clipped, not wrapped or written outside.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 128, 1, 0, 127},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 128 + 20, 1, 0, 20},
        {"ABC", 126, 1, 126, 127},
    };
    for (const ALIGN_CASE& c : cases) {
        dmd_list_reset();
        dmd_list_text(c.text, c.x, 4, c.font, 0);
        complete_page();
        const auto span = lit_span(4);
        EXPECT_EQ(span.first, c.first) << c.text << " at " << c.x;
        EXPECT_EQ(span.second, c.last) << c.text << " at " << c.x;
    }
}

TEST_F(DisplayTest, CentringCountsOnlyTheCharactersThatFollowThePosition) {
    dmd_pages_init();
    // A second position inside one text: each run is aligned on its own.
    dmd_list_text("AB\x1f\xff\x0c" "CDEF", 128, 0, 1, 0);
    complete_page();
    // AB alone is centred, its 12 columns around 64 giving 58..69, while the run after the
    // embedded position bytes is placed on row 12 ending at column 127.
    EXPECT_EQ(lit_span(0), std::make_pair(64 - 6, 64 + 5));
    EXPECT_EQ(lit_span(12), std::make_pair(127 - 23, 127));
}

TEST_F(DisplayTest, FlashingTextIsHiddenOnTwoOfEveryEightDrawings) {
    dmd_pages_init();
    for (int32_t drawing = 1; drawing <= 16; ++drawing) {
        dmd_list_reset();
        dmd_list_text("FLASH", 0, 0, 1, DMD_ATTR_FLASH);
        dmd_list_text("STEADY", 0, 10, 1, 0);
        complete_page();
        // (drawing & 6) == 0 holds for drawings 1, 8, 9 and 16, so two in every eight drawings
        // hide the flashing text while the steady line always shows.
        const bool hidden = (drawing & 6) == 0;
        EXPECT_EQ(front_dot(0, 0), hidden ? 0 : GLYPH_LEVEL) << drawing;
        EXPECT_EQ(front_dot(0, 10), GLYPH_LEVEL) << drawing;
    }
}

TEST_F(DisplayTest, BlendsGlyphsByTheWeightInTheAttributes) {
    dmd_pages_init();
    for (int32_t w : {0, 8, 24, 31}) {
        dmd_list_reset();
        dmd_list_fill(12);
        dmd_list_text("A", 0, 0, 1, DMD_ATTR_BLEND | (w << 3));
        complete_page();
        // The weight sits above the three low attribute bits; w 8 over fill 12 gives (24 * 12 + 8
        // * GLYPH_LEVEL) / 32, and w 0 leaves the fill. Column 6, not lit by the glyph, keeps the
        // fill at every weight.
        EXPECT_EQ(front_dot(0, 0), ((32 - w) * 12 + w * GLYPH_LEVEL) / 32) << w;
        EXPECT_EQ(front_dot(6, 0), 12) << w;
    }
}

TEST_F(DisplayTest, LowerCaseIsDrawnUpperCaseAndSpacesAreTransparent) {
    dmd_pages_init();
    dmd_list_fill(3);
    dmd_list_text("a b", 0, 0, 1, 0);
    complete_page();
    EXPECT_EQ(front_dot(0, 0), GLYPH_LEVEL);
    // The space draws nothing, so the fill of 3 shows through at column 6, and b lands one advance
    // later at column 12.
    EXPECT_EQ(front_dot(6, 0), 3);
    EXPECT_EQ(front_dot(12, 0), GLYPH_LEVEL);
}

TEST_F(DisplayTest, PageOperations) {
    dmd_pages_init();
    dmd_list_border(16);
    complete_page();
    for (int32_t x = 0; x < DMD_WIDTH; ++x) {
        ASSERT_EQ(front_dot(x, 0), 11);
        ASSERT_EQ(front_dot(x, 31), 11);
    }
    EXPECT_EQ(front_dot(0, 15), 11);
    EXPECT_EQ(front_dot(127, 15), 11);
    // Border 16 draws level 11 on the outer edge and level 2 dots just inside the corners; the
    // next row in stays dark.
    EXPECT_EQ(front_dot(1, 1), 2);
    EXPECT_EQ(front_dot(126, 1), 2);
    EXPECT_EQ(front_dot(1, 2), 0);
    EXPECT_EQ(front_dot(64, 30), 0);

    struct OP_CASE {
        const char* what;
        void (*write)();
        int32_t expected;  // every dot of the middle of the page
    };
    // Dim scales by 8 / n and clamps: 14 * 8 / 16 = 7, 14 * 8 / 8 = 14, and 14 * 8 / 1 = 112 is
    // held to 15. Both 0 and 200 leave the fill unchanged.
    const OP_CASE cases[] = {
        {"fill", [] { dmd_list_fill(7); }, 7},
        {"fill above 15", [] { dmd_list_fill(99); }, 15},
        {"fill below 0", [] { dmd_list_fill(-3); }, 0},
        {"dim by 16 halves", [] { dmd_list_fill(14); dmd_list_dim(16); }, 7},
        {"dim by 8 keeps", [] { dmd_list_fill(14); dmd_list_dim(8); }, 14},
        {"dim by 0 is refused", [] { dmd_list_fill(14); dmd_list_dim(0); }, 14},
        {"dim by a negative byte is refused", [] { dmd_list_fill(14); dmd_list_dim(200); }, 14},
        {"dim by 1 stays in range", [] { dmd_list_fill(14); dmd_list_dim(1); }, 15},
        {"plain border leaves the middle", [] { dmd_list_fill(5); dmd_list_border(9); }, 5},
    };
    for (const OP_CASE& c : cases) {
        dmd_list_reset();
        c.write();
        complete_page();
        EXPECT_EQ(front_dot(64, 16), c.expected) << c.what;
    }
    dmd_list_reset();
    dmd_list_fill(5);
    dmd_list_border(9);
    complete_page();
    // Border 9 draws only edge dots at level 9 and leaves the inner corner at the fill.
    EXPECT_EQ(front_dot(0, 0), 9);
    EXPECT_EQ(front_dot(127, 17), 9);
    EXPECT_EQ(front_dot(1, 1), 5);
}

TEST_F(DisplayTest, ImagesDrawOverThePageAndTheMarkerPulses) {
    dmd_pages_init();
    dmd_list_fill(1);
    dmd_list_image(4);
    dmd_list_image(10);  // refused, the list stays terminated
    dmd_list_image(-1);
    complete_page();
    // Image 4 lights its own dots and lets the fill show through everywhere else.
    EXPECT_EQ(front_dot(5, 4), 7);
    EXPECT_EQ(front_dot(5, 5), 1);
    // Only the fill and image 4 are in the list, so the terminator sits at byte 4 after the two
    // refused images.
    EXPECT_EQ(dmd_display_list[4], 0);

    // Image 8 over a dark page: weight 17..33 over 16 drawings gives 15 * w / 32.
    int32_t seen_low = 99;
    int32_t seen_high = -1;
    for (int32_t drawing = 0; drawing < 16; ++drawing) {
        dmd_list_reset();
        dmd_list_image(8);
        complete_page();
        const int32_t dot = front_dot(40, 20);
        ASSERT_GE(dot, 0);
        ASSERT_LE(dot, 15);
        seen_low = std::min(seen_low, dot);
        seen_high = std::max(seen_high, dot);
    }
    // The lowest weight, 17, gives 15 * 17 / 32 = 7; the brightest drawings reach 15.
    EXPECT_EQ(seen_low, 15 * 17 / 32);
    EXPECT_EQ(seen_high, 15);
}

TEST_F(DisplayTest, RefusesBadFontsAndKeepsTheListBounded) {
    dmd_pages_init();
    // Fonts 0 and 9 are refused: the pen keeps font 1.
    dmd_list_text("A", 0, 0, 0, 0);
    dmd_list_text("A", 10, 0, 9, 0);
    // Text in the image font reads past its sheet: clipped, drawn only where the file has bytes.
    dmd_list_text("~~~~", 0, 0, DMD_FONT_MAPS, 0);
    complete_page();
    // Both texts with a refused font still draw with font 1, so row 0 is lit from column 0.
    EXPECT_EQ(lit_span(0).first, 0);
    EXPECT_EQ(front_dot(15, 0), GLYPH_LEVEL);

    dmd_list_reset();
    const std::string long_text(300, 'W');
    dmd_list_text(long_text.c_str(), 0, 0, 1, 0);  // cannot fit: refused whole
    EXPECT_EQ(dmd_display_list[0], 0);
    int32_t items = 0;
    // Fill to within eight bytes of capacity, then keep adding items that cannot all fit.
    while (machine_world.rules.display.list_position < DMD_LIST_CAPACITY - 8) {
        dmd_list_text("ABCDEFGHIJ", 0, 0, 1, 0);
        ++items;
    }
    const int32_t full = machine_world.rules.display.list_position;
    for (int32_t i = 0; i < 10; ++i) {
        dmd_list_text("ABCDEFGHIJ", 0, 0, 1, 0);
        dmd_list_fill(3);
        dmd_list_append("XYZ");
    }
    // However many items are refused, the list keeps a terminator inside its capacity, and
    // completing the page below interprets the full list.
    EXPECT_LE(machine_world.rules.display.list_position, DMD_LIST_CAPACITY - 1);
    EXPECT_EQ(dmd_display_list[machine_world.rules.display.list_position], 0);
    EXPECT_GE(machine_world.rules.display.list_position, full);
    EXPECT_GT(machine_world.rules.display.list_overflows, 0);
    EXPECT_GT(items, 10);
    complete_page();
}

TEST_F(DisplayTest, InterpreterStopsAtTheEndOfAnUnterminatedList) {
    dmd_pages_init();
    uint8_t list[5] = {DMD_CODE_FILL, 6, 'A', DMD_CODE_POSITION, 4};
    // The list ends after the position code without its operands; interpreting stops at the given
    // length, after drawing the fill and the letter.
    dmd_list_interpret(list, sizeof list);
    EXPECT_EQ(back_dot(0, 0), GLYPH_LEVEL);
    EXPECT_EQ(back_dot(6, 0), 6);
    // A dim code with no operand changes nothing.
    uint8_t cut[1] = {DMD_CODE_DIM};
    dmd_list_interpret(cut, sizeof cut);
    EXPECT_EQ(back_dot(6, 0), 6);
}

TEST_F(DisplayTest, VideoModeKeepsTheBackPageWhenNoAnimationRuns) {
    dmd_pages_init();
    dmd_anim_init();
    // With video mode on and no animation, completing the page shows the back page as it was
    // filled.
    video_mode_active = 1;
    dmd_page_fill(6);
    complete_page();
    EXPECT_EQ(front_dot(10, 10), 6);
    video_mode_active = 0;
    // Outside video mode the page is drawn again from the empty list, so the fill is gone.
    dmd_page_fill(6);
    complete_page();
    EXPECT_EQ(front_dot(10, 10), 0);
}

}  // namespace
