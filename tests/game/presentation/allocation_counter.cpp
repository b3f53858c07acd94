#include "tests/game/presentation/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<std::size_t> count{0};

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        count.fetch_add(1, std::memory_order_relaxed);
        // Under a debugger this shows where the first counted allocation comes from.
        if (std::getenv("QUORVEX_ALLOCATION_TRAP")) __builtin_trap();
    }
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace allocation_counter {
void start() {
    count = 0;
    counting = true;
}
std::size_t stop() {
    counting = false;
    return count;
}
}  // namespace allocation_counter
