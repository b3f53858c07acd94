#pragma once
// Answers which entry of an ascending table of floats lies nearest to a value.
#include "game/app/templates/arrays.h"

class NEAREST_VALUE_FINDER {
public:
    // Ascending.
    DYNAMIC_ARRAY<float> values;

    // Copies the source's data() and size().
    explicit NEAREST_VALUE_FINDER(const PACKED_ARRAY<float>& source);
    NEAREST_VALUE_FINDER(const float* source, int count);

    // 0 at or below the first value, the last index above the last; between two neighbours the
    // nearer one, the upper at the midpoint. INT_MAX when the table is empty, when x is NaN or
    // when no neighbours enclose x (values not ascending).
    int find_nearest_index(float x) const;
};
