#pragma once
// Counts the program's C++ allocations while a test asks it to (the test program replaces the
// global operator new). Main thread only.
#include <cstddef>

namespace allocation_counter {
// False in a sanitizer build, which keeps its own operator new.
bool available();
void start();
// The allocations since start.
std::size_t stop();
}  // namespace allocation_counter
