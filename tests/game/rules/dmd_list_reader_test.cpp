// Reading a display list back: items with zero arguments don't end it, appended characters join
// the text before them, and the hash covers the list and nothing past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/machine/machine_world.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_list_reader.h"

namespace {

std::string described() {
    char text[1024];
    dmd_list_describe(dmd_display_list, DMD_LIST_CAPACITY, text, text + sizeof text);
    return text;
}

TEST(DisplayListReader, ReadsEveryItemPastZeroArguments) {
    machine_power_up_reset();
    dmd_list_reset();
    dmd_list_fill(0);
    dmd_list_text("AT THE CORNER", 0, 0, 3, 0);
    dmd_list_append(" AND ON");
    dmd_list_image(8);
    dmd_list_dim(-2);
    dmd_list_border(15);
    EXPECT_EQ(described(), "fill 0\n(0,0) f3 a0 \"AT THE CORNER AND ON\"\nimage 8\ndim -2\nborder 15\n");
    char texts[256];
    dmd_list_texts(dmd_display_list, DMD_LIST_CAPACITY, texts, texts + sizeof texts);
    EXPECT_STREQ(texts, "AT THE CORNER AND ON\n");
}

TEST(DisplayListReader, CutsItsTextAtTheLimit) {
    machine_power_up_reset();
    dmd_list_reset();
    dmd_list_text("A LONG LINE OF TEXT", 128, 6, 1, 0);
    char small[12];
    std::memset(small, 'x', sizeof small);
    char* end = dmd_list_describe(dmd_display_list, DMD_LIST_CAPACITY, small, small + sizeof small);
    EXPECT_EQ(end, small + sizeof small - 1);
    EXPECT_EQ(*end, '\0');
}

TEST(DisplayListReader, HashCoversTheListOnly) {
    machine_power_up_reset();
    dmd_list_reset();
    dmd_list_text("FIRST", 128, 6, 1, 0);
    dmd_list_fill(0);
    const uint64_t first = dmd_list_hash(dmd_display_list, DMD_LIST_CAPACITY);
    // The same list with other bytes left behind its end.
    dmd_list_reset();
    dmd_list_text("SOMETHING MUCH LONGER THAN FIRST", 128, 6, 1, 0);
    dmd_list_reset();
    dmd_list_text("FIRST", 128, 6, 1, 0);
    dmd_list_fill(0);
    EXPECT_EQ(dmd_list_hash(dmd_display_list, DMD_LIST_CAPACITY), first);
    dmd_list_reset();
    dmd_list_text("FIRST", 128, 6, 1, 0);
    dmd_list_fill(1);
    EXPECT_NE(dmd_list_hash(dmd_display_list, DMD_LIST_CAPACITY), first);
}

}  // namespace
