#pragma once
// What the engine logged (to standard output) while a call ran.
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quorvex_test {

inline std::string captured(const std::function<void()>& call) {
    ::testing::internal::CaptureStdout();
    call();
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace quorvex_test
