#include "engine/platform/CCPlatformPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q2d {
namespace platform {

namespace {
std::mutex s_mutex;
std::string s_subdirectory;

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}
}  // namespace

void setApplicationDataSubdirectory(const std::string& name) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_subdirectory = name;
}

const std::string& applicationDataSubdirectory() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_subdirectory;
}

bool makeDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || partial == "/") continue;
        bool last = pos == std::string::npos || pos + 1 >= path.size();
        if (::mkdir(partial.c_str(), last ? mode : 0755) != 0 && errno != EEXIST) return false;
        if (last) break;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string writableDirectory() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else {
        std::string home = homeDirectory();
        if (home.empty()) return {};
        base = home + "/.local/share";
    }
    std::string sub;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        sub = s_subdirectory;
    }
    std::string dir = withSlash(base);
    if (!sub.empty()) dir = withSlash(dir + sub);
    if (!makeDirectories(dir, sub.empty() ? 0755 : 0700)) return {};
    return dir;
}

std::string installationDirectory() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return "./";
    std::string exe(buffer, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1);
}

std::string temporaryDirectory() {
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return withSlash(tmp);
    return "/tmp/";
}

}  // namespace platform
}  // namespace q2d
