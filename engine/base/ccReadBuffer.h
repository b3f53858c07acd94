#pragma once
// A vector for bytes about to be read from a file: growing it leaves the new elements as they
// are instead of zeroing them, which for large files costs as much as the read.
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace q2d {

template <typename T>
struct ccUninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = ccUninitialisedAllocator<U>;
    };
    ccUninitialisedAllocator() noexcept = default;
    template <typename U>
    ccUninitialisedAllocator(const ccUninitialisedAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

template <typename T>
using ccReadBuffer = std::vector<T, ccUninitialisedAllocator<T>>;

}  // namespace q2d
