// The GL tests' context waits for an X server that is not listening yet (xvfb-run's server on a
// loaded machine) instead of skipping at once, and says why when it gives up.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/gl_context.h"

namespace {

using quorvex_test::GLContext;

// A display number no server uses now, well away from the ones xvfb-run -a hands out.
int unused_display() {
    for (int n = 600 + ::getpid() % 200;; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (::access(socket.c_str(), F_OK) != 0 && ::access(lock.c_str(), F_OK) != 0) return n;
    }
}

TEST(GLTestContext, GivesUpOnADisplayThatNeverAnswersAndSaysWhy) {
    const std::string display = ":" + std::to_string(unused_display());
    ::setenv("DISPLAY", display.c_str(), 1);
    std::string why;
    EXPECT_EQ(GLContext::openWithRetries(0.5, &why), nullptr);
    EXPECT_NE(why.find(display), std::string::npos) << why;
    EXPECT_NE(why.find("attempts over"), std::string::npos) << why;
}

TEST(GLTestContext, WaitsForAServerThatStartsLate) {
    const std::string xvfb = quorvex_test::find_program("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "no Xvfb";
    const int number = unused_display();
    const std::string display = ":" + std::to_string(number);
    ::setenv("DISPLAY", display.c_str(), 1);
    // In a child of its own: the context it opens stays connected to a server that is then ended.
    EXPECT_EXIT(
        {
            // The server comes up a second after the first attempt to reach it.
            const pid_t server = quorvex_test::start_child(
                {"sh", "-c", "sleep 1; exec " + xvfb + " " + display + " -screen 0 64x64x24 -nolisten tcp"},
                {"", "/dev/null", "/dev/null"});
            std::string why;
            GLContext* context = GLContext::openWithRetries(30.0, &why);
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
            ::_exit(context != nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "opened at attempt [2-9]|opened at attempt [0-9][0-9]");
}

}  // namespace
