#pragma once
// The machine's own generator (0..32767), seeded at machine start and shared with nothing else,
// so that a run depends only on its inputs.
#include <cstdint>

constexpr int32_t MACHINE_RAND_MAX = 32767;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct MACHINE_RANDOM_STATE {
    uint32_t seed;
};
#pragma GCC diagnostic pop

void machine_srand(uint32_t seed);
// 0..32767.
int32_t machine_rand();
