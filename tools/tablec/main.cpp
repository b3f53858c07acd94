// tablec LAYOUT OUTPUT_ROOT [--png FOLDER]: compiles a playfield layout into the collision data
// under OUTPUT_ROOT/dat/gen/collide/, and with --png also draws every map.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tablec.h"

namespace {

// Prints the usage text. It goes to standard output for --help or -h, where main then exits 0, and
// to standard error for a bad command line, where main exits 2.
void usage(FILE* out) {
    std::fprintf(out,
                 "usage: tablec LAYOUT OUTPUT_ROOT [--png FOLDER]\n"
                 "  writes OUTPUT_ROOT/dat/gen/collide/{phy,col,hei} maps of levels 0..3 and movecoll.zmp;\n"
                 "  --png draws the zone, wall and height map of each level, the patch frames and an overview\n"
                 "        of each level with the items' names\n");
}

// The layout's text; false (said on standard error) unless the path is a readable regular file.
bool read_layout(const std::string& path, std::string& text) {
    // Without blocking: a named pipe given by mistake must not hang the build.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // open fails for a missing or unreadable path, and errno then gives the reason printed.
    if (fd < 0) {
        std::fprintf(stderr, "tablec: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info;
    // A directory, device or pipe is turned away here, before any read is tried; the descriptor is
    // closed first so no path leaks it.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        std::fprintf(stderr, "tablec: cannot read %s: not a regular file\n", path.c_str());
        return false;
    }
    // The file is read in 64 KiB chunks and appended to text, so a layout of any size ends up
    // whole in text.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is simply tried again; any other failure ends the read.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::fprintf(stderr, "tablec: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string layout_path, root, png_folder;
    // The first two plain arguments become the layout and the output root, and a third plain
    // argument is an error. --png may come anywhere and takes the next argument as its folder even
    // when it starts with a dash. A repeated --png keeps the last folder.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--png") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tablec: --png needs a folder\n");
                return 2;
            }
            png_folder = argv[++i];
        } else if (layout_path.empty()) {
            layout_path = arg;
        } else if (root.empty()) {
            root = arg;
        } else {
            usage(stderr);
            return 2;
        }
    }
    // Exit code 2 means a bad command line; 1 means reading, parsing, compiling or writing failed.
    if (layout_path.empty() || root.empty()) {
        usage(stderr);
        return 2;
    }

    std::string text;
    if (!read_layout(layout_path, text)) return 1;

    tablec::Layout layout;
    tablec::Compiled compiled;
    std::string error;
    // Each step runs only when every step before it succeeded, and the failing step leaves its
    // message in error. The collision files are written before any picture, so a picture failure
    // still leaves them on disk. write_pictures runs before write_overviews and creates the folder
    // the overviews go into.
    if (!tablec::parse_layout(text, layout_path, layout, error) || !tablec::compile_layout(layout, compiled, error) ||
        !tablec::write_collision_files(compiled, root, error) ||
        (!png_folder.empty() && (!tablec::write_pictures(compiled, png_folder, error) ||
                                  !tablec::write_overviews(layout, compiled, png_folder, error)))) {
        std::fprintf(stderr, "tablec: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
