/*
 * Implements the file utilities over POSIX calls, with failures reported as errno values. The
 * installation folder is looked up once and kept in a file-level string, and init makes it the
 * default resource root. isFileExist resolves relative paths against that root. The writable
 * folder comes from the platform paths; when no application-data sub-directory is set, the
 * program's name is appended and that folder is created. The remaining methods wrap stat, lstat,
 * rename, unlink, rmdir, mkdir and readdir.
 */
#include "engine/files/CCFileUtilsLinux.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformPaths.h"
#include "engine/platform/CCRegularFile.h"

namespace q2d {

namespace {
// Filled by the first init and shared by every instance after it; getInstallationPath returns it,
// and it is empty before any init has run.
std::string s_installationDirectory;

// The program file's name without its extension.
std::string programName() {
    char buffer[PATH_MAX];
    // One byte is held back and the length n is used instead of a terminator, because readlink
    // writes no NUL.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so the whole string is
    // kept.
    std::string name = path.substr(path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    // For example, "/opt/game/run.bin" gives "run". A name with no dot, or one whose only dot is
    // its first character such as ".game", is returned whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
}  // namespace

CCFileUtilsLinux::CCFileUtilsLinux() = default;

CCFileUtilsLinux::~CCFileUtilsLinux() = default;

void CCFileUtilsLinux::setApplicationDataSubDir(const std::string& subDirectory) {
    platform::setApplicationDataSubdirectory(subDirectory);
}

bool CCFileUtilsLinux::init() {
    // Only the first init asks the platform; later instances reuse the stored folder.
    if (s_installationDirectory.empty()) s_installationDirectory = platform::installationDirectory();
    m_strDefaultResRootPath = s_installationDirectory;
    return CCFileUtils::init();
}

std::string CCFileUtilsLinux::getWritablePath() {
    // Without a writable folder nothing is saved; the program's own folder is not for writing.
    std::string path = platform::writableDirectory();
    // An empty result tells callers there is nowhere to save.
    if (path.empty()) return {};
    if (platform::applicationDataSubdirectory().empty()) {
        std::string name = programName();
        if (name.empty()) return {};
        // For a program "run" this appends "run/" to the platform's writable folder.
        path += name + "/";
        // The folder is made owner-only. On failure errno is logged and the empty path means
        // saving is off for this run.
        if (!platform::makeDirectories(path, 0700)) {
            CCLog("Failed to create %s, errno %d; running without saving", path.c_str(), errno);
            return {};
        }
    }
    return path;
}

std::string CCFileUtilsLinux::getCommonAppDataWritablePath() { return getWritablePath(); }

std::string CCFileUtilsLinux::getInstallationPath() { return s_installationDirectory; }

bool CCFileUtilsLinux::isAbsolutePath(const std::string& strPath) { return !strPath.empty() && strPath[0] == '/'; }

bool CCFileUtilsLinux::isFileExist(const std::string& strFilePath) {
    if (strFilePath.empty()) return false;
    // A relative "data/a.png" is checked as the resource root followed by "data/a.png".
    std::string path = isAbsolutePath(strFilePath) ? strFilePath : m_strDefaultResRootPath + strFilePath;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool CCFileUtilsLinux::isDirectory(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        CCLog("CCFileUtilsWin32::isDirectory: %s, INVALID_FILE_ATTRIBUTES", path.c_str());
        return false;
    }
    return S_ISDIR(st.st_mode);
}

bool CCFileUtilsLinux::isDirectoryNoFollow(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a link that points to a folder gives false here.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FILE* CCFileUtilsLinux::openFile(const std::string& path, const char* mode) {
    // errno is cleared first, so a null mode returns nullptr with errno 0 rather than a stale
    // error.
    errno = 0;
    if (mode == nullptr) return nullptr;
    return platform::openRegularFile(path, mode);
}

std::string CCFileUtilsLinux::stripTrailingSlashes(const std::string& path) {
    std::string stripped = path;
    while (stripped.size() > 1 && stripped.back() == '/') stripped.pop_back();
    return stripped;
}

int CCFileUtilsLinux::rename(const std::string& oldPath, const std::string& newPath) {
    // ERRNO_SUCCESS on success; otherwise the errno the call left, which callers log or compare.
    return ::rename(oldPath.c_str(), newPath.c_str()) == 0 ? ERRNO_SUCCESS : errno;
}

int CCFileUtilsLinux::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? ERRNO_SUCCESS : errno;
}

int CCFileUtilsLinux::removeDirectory(const std::string& path) {
    // The slashes are stripped so that "saves/" and "saves" name the same folder.
    return ::rmdir(stripTrailingSlashes(path).c_str()) == 0 ? ERRNO_SUCCESS : errno;
}

int CCFileUtilsLinux::makeDirectory(const std::string& path) {
    // The process umask still narrows the 0777 mode.
    return ::mkdir(stripTrailingSlashes(path).c_str(), 0777) == 0 ? ERRNO_SUCCESS : errno;
}

std::vector<std::string> CCFileUtilsLinux::getItemsInDirectory(const std::string& path) {
    std::vector<std::string> items;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return items;
    // Names come in the order readdir gives, unsorted. A folder that cannot be opened yields an
    // empty list, just like an empty folder.
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") items.push_back(name);
    }
    ::closedir(dir);
    return items;
}

}  // namespace q2d
