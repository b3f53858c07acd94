/*
 * Checks that the nearest-value finder returns the index of the table entry closest to a query.
 * Ties at a midpoint go to the higher index, and a NaN query or an empty table gives INT_MAX.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "game/app/maths/nearest_value_finder.h"
#include "game/app/templates/pointers.h"

TEST(NearestValueFinder, FindsTheNearestIndex) {
    const float table[] = {0, 10, 20};
    DYNAMIC_ARRAY<float> source(table, 3);
    AUTO_POINTER<NEAREST_VALUE_FINDER> finder;
    finder.set(new NEAREST_VALUE_FINDER(source));
    source.clear();  // the finder holds its own copy

    struct Case {
        float x;
        int expected;
    };
    // Midpoints pick the upper entry: 5, halfway between 0 and 10, gives 1, and 15 gives 2.
    const Case cases[] = {
        {-3, 0}, {0, 0},  {4.9f, 0}, {5, 1},  {10, 1},  {14.9f, 1}, {15, 2},
        {20, 2}, {25, 2}, {-INFINITY, 0}, {INFINITY, 2}, {NAN, INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(finder.get()->find_nearest_index(c.x), c.expected) << c.x;
}

TEST(NearestValueFinder, OneOrNoValues) {
    const float one[] = {7};
    NEAREST_VALUE_FINDER single(one, 1);
    for (float x : {-100.0f, 7.0f, 100.0f}) EXPECT_EQ(single.find_nearest_index(x), 0) << x;

    DYNAMIC_ARRAY<float> nothing;
    NEAREST_VALUE_FINDER empty(nothing);
    EXPECT_EQ(empty.find_nearest_index(0), INT_MAX);
    EXPECT_EQ(NEAREST_VALUE_FINDER(nullptr, 0).find_nearest_index(1), INT_MAX);
}
