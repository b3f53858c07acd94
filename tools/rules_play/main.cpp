// rules_play: plays a scripted game on the headless machine and checks its expectations.
//   rules_play LAYOUT_DIR SCRIPT
// Exits 0 when every expectation holds, 1 when one fails, 2 on bad arguments.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/rules_play/rules_rig.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rules_play LAYOUT_DIR SCRIPT\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rules_play: can't read %s\n", argv[2]);
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string report;
    const bool ok = rules_rig_run(text.str(), argv[1], report);
    std::fputs(report.c_str(), stderr);
    std::printf("%s: %s\n", argv[2], ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
