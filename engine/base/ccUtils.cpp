/*
 * Smears the top set bit of x − 1 into every lower bit, then adds one: 5 becomes 4, then 7, then
 * 8.
 */
#include "engine/base/ccUtils.h"

namespace q2d {

unsigned long ccNextPowerOfTwo(unsigned long x) {
    x = x - 1;
    x = x | (x >> 1);
    x = x | (x >> 2);
    x = x | (x >> 4);
    x = x | (x >> 8);
    x = x | (x >> 16);
    if constexpr (sizeof(unsigned long) > 4) x = x | (x >> 32);
    return x + 1;
}

}  // namespace q2d
