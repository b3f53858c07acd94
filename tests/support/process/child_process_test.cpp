// The servers the tests start end with the process that started them: a test killed mid-run
// (here a small parent program, killed outright) leaves no server behind.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/child_process.h"

namespace {

// Each case pairs a label for SCOPED_TRACE with a function that prepares the case's folder and
// returns the server's command line. That command is appended after server_parent's own three
// arguments.
struct SERVER_CASE {
    const char* name;
    std::vector<std::string> (*command)(const quorvex_test::TempDir& folder);
};

// The pack server is given a packs folder holding a view list with no views. Its command writes
// the chosen port to folder/port, the same port file that server_parent is told to watch.
std::vector<std::string> pack_server(const quorvex_test::TempDir& folder) {
    std::filesystem::create_directories(folder.file("packs"));
    std::ofstream(folder.file("packs/resolution_data3.json")) << "{\"base_url\": \"BASE_URL\", \"views\": []}\n";
    return {"python3", QUORVEX_PACK_SERVER, "--quiet", "--packs", folder.file("packs"), "--port-file",
            folder.file("port")};
}

std::vector<std::string> http_server(const quorvex_test::TempDir& folder) {
    return {"python3", std::string(QUORVEX_TEST_SERVERS) + "/http_test_server.py", "--port-file", folder.file("port"),
            "--log", folder.file("log")};
}

// The server script is run once with --make-authority before the server itself, because the server
// started afterwards is pointed at server.pem and server.key in the same folder. A non-zero exit
// is only an EXPECT failure, so the case still goes on to start the server.
std::vector<std::string> app_server(const quorvex_test::TempDir& folder) {
    const pid_t maker = quorvex_test::start_child(
        {"python3", std::string(QUORVEX_TEST_SERVERS) + "/app_test_server.py", "--make-authority", folder.path()},
        {"/dev/null", folder.file("make.out"), folder.file("make.err")});
    EXPECT_EQ(quorvex_test::wait_for_exit(maker, 60.0), 0) << "the test authority was not made";
    return {"python3", std::string(QUORVEX_TEST_SERVERS) + "/app_test_server.py", "--port-file", folder.file("port"),
            "--log", folder.file("log"), "--control", folder.path(), "--tls-cert", folder.file("server.pem"),
            "--tls-key", folder.file("server.key")};
}

// Orphans come to this process rather than to init, so it can see how the server ended.
class ChildSubreaper {
public:
    // PR_SET_CHILD_SUBREAPER makes the server, orphaned when its parent is killed, become a child
    // of this test process. waitpid(child, ...) can then reap it and read how it ended. The
    // destructor clears the flag when the test ends.
    ChildSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~ChildSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

TEST(ServerProcessTest, ATestServerEndsWhenTheProcessThatStartedItIsKilled) {
    ChildSubreaper subreaper;
    for (const SERVER_CASE& server : {SERVER_CASE{"pack server", pack_server}, SERVER_CASE{"HTTP server", http_server},
                                      SERVER_CASE{"app server", app_server}}) {
        SCOPED_TRACE(server.name);
        quorvex_test::TempDir folder;
        // These are server_parent's arguments in order: the pid file it writes, the output base
        // and the port file it hands to ServerProcess.
        std::vector<std::string> args = {QUORVEX_SERVER_PARENT, folder.file("server.pid"), folder.file("server"),
                                         folder.file("port")};
        const std::vector<std::string> command = server.command(folder);
        args.insert(args.end(), command.begin(), command.end());
        const pid_t parent = quorvex_test::start_child(args, {"/dev/null", "", folder.file("parent.err")});
        ASSERT_GT(parent, 0);
        pid_t child = -1;
        // Polls until server.pid yields a number, or until the parent has exited and been reaped,
        // so a failed start does not wait the full 60 s. server_parent writes the file through a
        // rename, so a read finds either no file or the whole id.
        const bool listening = quorvex_test::wait_until(
            [&] {
                std::ifstream in(folder.file("server.pid"));
                return static_cast<bool>(in >> child) || ::waitpid(parent, nullptr, WNOHANG) == parent;
            },
            60.0);
        // listening alone is also true when the parent died early; child > 0 is what shows the
        // server's id was read.
        ASSERT_TRUE(listening && child > 0) << "the server did not start";
        // Signal 0 delivers nothing and only checks that the server process exists before its
        // parent is killed.
        ASSERT_EQ(::kill(child, 0), 0);

        ::kill(parent, SIGKILL);
        ::waitpid(parent, nullptr, 0);
        int status = 0;
        // waitpid on the server works only because the subreaper flag made it this process's child
        // once its parent died. With WNOHANG it returns the server's id only after the server has
        // ended.
        const bool ended = quorvex_test::wait_until([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 20.0);
        // A server still alive after 20 s is killed and reaped here, so it does not outlive the
        // test, before the assertion below reports the failure.
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        ASSERT_TRUE(ended) << "the server outlived its parent";
        // The server must have been ended by SIGKILL, not have exited on its own.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
}

}  // namespace
