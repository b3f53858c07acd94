/*
 * Copies a float table into its own array, then scans neighbouring pairs linearly for the one that
 * encloses a value.
 */
#include "game/app/maths/nearest_value_finder.h"

#include <climits>

NEAREST_VALUE_FINDER::NEAREST_VALUE_FINDER(const PACKED_ARRAY<float>& source)
    : values(source.data(), source.size()) {}

NEAREST_VALUE_FINDER::NEAREST_VALUE_FINDER(const float* source, int count) : values(source, count) {}

int NEAREST_VALUE_FINDER::find_nearest_index(float x) const {
    const int n = values.size();
    if (n == 0) return INT_MAX;
    if (x <= *values.at(0)) return 0;
    if (x > *values.at(n - 1)) return n - 1;
    for (int i = 0; i + 1 < n; ++i) {
        const float lower = *values.at(i);
        const float upper = *values.at(i + 1);
        // For 1 and 3: x = 1.9 gives i, while x = 2 sits on the midpoint and gives i + 1.
        if (lower <= x && x <= upper) return (lower + upper) * 0.5f > x ? i : i + 1;
    }
    return INT_MAX;
}
