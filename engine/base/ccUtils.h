#pragma once

namespace q2d {

// The smallest power of two not below x (1 for 1, 0 for 0).
unsigned long ccNextPowerOfTwo(unsigned long x);

}  // namespace q2d
