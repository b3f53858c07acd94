#pragma once
// Runs a call that is handed a named pipe where a file belongs and must not wait on it. A call
// that is still blocked after the bound is freed (the pipe's other end is opened and closed), so
// the test fails instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace quorvex_test {

// Makes the named pipe; false when it can't be made.
inline bool make_fifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Whether `call` returned within the bound without help.
template <class CALL>
bool returns_without_blocking(const std::string& fifo, CALL&& call,
                              std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    auto done = std::async(std::launch::async, std::forward<CALL>(call));
    if (done.wait_for(bound) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Both ends at once: a blocked open for reading or for writing goes on, and the close ends any read.
    const int other_end = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (other_end >= 0) ::close(other_end);
    done.wait();
    return false;
}

}  // namespace quorvex_test
