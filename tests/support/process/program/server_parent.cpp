// The parent of a test server, for the test that kills it: starts the server as the tests do,
// writes the server's process id to a file once it listens, then waits to be killed.
//   server_parent PID_FILE OUTPUT_BASE PORT_FILE PROGRAM ARGUMENTS...
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: server_parent PID_FILE OUTPUT_BASE PORT_FILE PROGRAM ARGUMENTS...\n");
        return 2;
    }
    const std::string pid_file = argv[1];
    quorvex_test::ServerProcess server;
    if (!server.start(std::vector<std::string>(argv + 4, argv + argc), argv[2], argv[3], 60.0)) {
        std::fprintf(stderr, "server_parent: the server did not start\n");
        return 1;
    }
    {
        std::ofstream out(pid_file + ".tmp");
        out << server.pid() << "\n";
    }
    std::rename((pid_file + ".tmp").c_str(), pid_file.c_str());
    for (;;) ::pause();
}
