#include "tests/game/presentation/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<std::size_t> count{0};

#if !defined(__SANITIZE_ADDRESS__)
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
#endif
}  // namespace

// The sanitizers keep their own operator new: mixing theirs with ours would be reported.
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace allocation_counter {
bool available() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

void start() {
    count = 0;
    counting = true;
}
std::size_t stop() {
    counting = false;
    return count;
}
}  // namespace allocation_counter
