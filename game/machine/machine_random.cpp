#include "game/machine/machine_random.h"

#include "game/machine/machine_world.h"

void machine_srand(uint32_t seed) { machine_world.random.seed = seed; }

int32_t machine_rand() {
    // A linear congruential generator; the high bits of the state are the better ones.
    uint32_t& state = machine_world.random.seed;
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}
