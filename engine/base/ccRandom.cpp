#include "engine/base/ccRandom.h"

#include <atomic>

namespace q2d {

namespace {
std::atomic<uint32_t> s_state{1};
}

void ccRandomSeed(uint32_t seed) { s_state.store(seed, std::memory_order_relaxed); }

int ccRandom() {
    // Linear congruential step; the high bits are the good ones.
    uint32_t state = s_state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!s_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

}  // namespace q2d
