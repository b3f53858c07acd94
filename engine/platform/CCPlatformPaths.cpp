/*
 * Works out per-user and per-install paths on a Linux-style host. writableDirectory starts from
 * XDG_DATA_HOME, or from the home directory's .local/share, adds the sub-directory set at
 * start-up, creates the path with makeDirectories, and narrows an existing folder of ours to 0700.
 * A failure is reported once per folder. One mutex guards the sub-directory name and the last
 * folder reported. installationDirectory reads /proc/self/exe, and temporaryDirectory falls back
 * to /tmp.
 */
#include "engine/platform/CCPlatformPaths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/CCCommon.h"

namespace q2d {
namespace platform {

namespace {
// Guards s_subdirectory and s_reportedFailure.
std::mutex s_mutex;
std::string s_subdirectory;

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Holds the last folder reported. The same folder failing again stays silent, while a different
// one is reported.
std::string s_reportedFailure;

// Our own folder stays private: one created by an older build, or by hand, with wider
// permissions is narrowed. A folder of another user, or a link, is not ours to change.
void narrowToPrivate(const std::string& dir) {
    struct stat st {};
    // The trailing slash is stripped so lstat looks at the folder itself, e.g.
    // "/home/u/.local/share/Game/" becomes ".../Game". A lone "/" is kept as it is.
    std::string path = dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
    // Any group or other bit triggers the chmod, e.g. mode 0755 has 055 set and becomes 0700.
    if ((st.st_mode & 077) == 0) return;
    if (::chmod(path.c_str(), 0700) == 0) {
        CCLog("Narrowed the permissions of %s from %03o to 700", path.c_str(), static_cast<unsigned>(st.st_mode & 0777));
    } else {
        CCLog("Could not narrow the permissions of %s, errno %d", path.c_str(), errno);
    }
}

// Said once per folder, in the log and on standard error: the player should know nothing is saved.
void reportUnavailable(const std::string& dir, int error) {
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (s_reportedFailure == dir) return;
        s_reportedFailure = dir;
    }
    CCLog("The writable folder %s cannot be created (%s); running without saving", dir.c_str(), std::strerror(error));
    std::fprintf(stderr, "Quorvex: the writable folder %s cannot be created (%s); running without saving\n",
                 dir.c_str(), std::strerror(error));
}

std::string homeDirectory() {
    // A non-empty HOME wins; otherwise the password entry of the real user id is used.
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
        // Each '/' ends a prefix. For "/a/b/c/" the loop tries "/a", then "/a/b", then "/a/b/c",
        // which is last because the next character is the final slash. Parents get 0755, and
        // EEXIST is accepted.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || partial == "/") continue;
        bool last = pos == std::string::npos || pos + 1 >= path.size();
        if (::mkdir(partial.c_str(), last ? mode : 0755) != 0 && errno != EEXIST) return false;
        if (last) break;
    }
    struct stat st {};
    // EEXIST is also returned for a plain file, so stat confirms that a directory really exists.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string writableDirectory() {
    std::string base;
    // XDG_DATA_HOME is used only when it is an absolute path; anything else falls back to the home
    // directory.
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
    // With no sub-directory the base is created with 0755. With one, only the sub-directory gets
    // 0700.
    if (!makeDirectories(dir, sub.empty() ? 0755 : 0700)) {
        // ENOTDIR is reported when errno holds no error.
        reportUnavailable(dir, errno ? errno : ENOTDIR);
        return {};
    }
    if (!sub.empty()) narrowToPrivate(dir);
    return dir;
}

std::string installationDirectory() {
    char buffer[PATH_MAX];
    // readlink does not add a terminator, so the string is built from the returned length. A
    // failure gives "./".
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
