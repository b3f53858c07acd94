#include "engine/platform/CCCommon.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "engine/platform/CCPlatformPaths.h"

namespace q2d {

namespace {
// One lock for every piece written, so whole lines from several threads never mix.
std::mutex s_logMutex;
std::string s_logPath;
bool s_logCreated = false;
CCMessageBoxHandler s_messageBoxHandler = nullptr;

// Both of these expect the lock to be held.
void appendToFileLocked(const char* text, size_t length) {
    if (!s_logCreated || length == 0) return;
    // Private like the other files of ours; never through a link planted in its place.
    int fd = ::open(s_logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;  // logging never fails the caller
    size_t written = 0;
    while (written < length) {
        ssize_t n = ::write(fd, text + written, length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

void writePieceLocked(const char* text, size_t length) {
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
    appendToFileLocked(text, length);
}

size_t formatInto(char* buffer, const char* format, va_list args) {
    int n = std::vsnprintf(buffer, kMaxLogLength + 1, format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return n > kMaxLogLength ? kMaxLogLength : static_cast<size_t>(n);
}
}  // namespace

void CCLogff(const char* format, va_list args) {
    char buffer[kMaxLogLength + 1];
    size_t length = formatInto(buffer, format, args);
    std::lock_guard<std::mutex> lock(s_logMutex);
    writePieceLocked(buffer, length);
}

void CCLogf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CCLogff(format, args);
    va_end(args);
}

namespace {
// One line of the log: the formatted text and its line end as one piece.
void logLine(bool alsoToStandardError, const char* format, va_list args) {
    char buffer[kMaxLogLength + 2];
    size_t length = formatInto(buffer, format, args);
    buffer[length++] = '\n';
    std::lock_guard<std::mutex> lock(s_logMutex);
    writePieceLocked(buffer, length);
    if (alsoToStandardError) {
        // Where standard output goes to a file nobody reads, a terminal still shows what went wrong.
        std::fwrite(buffer, 1, length, stderr);
        std::fflush(stderr);
    }
}
}  // namespace

void CCLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logLine(false, format, args);
    va_end(args);
}

void CCLogError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logLine(true, format, args);
    va_end(args);
}

void CCLogToFile(const char* format, ...) {
    char buffer[kMaxLogLength + 1];
    va_list args;
    va_start(args, format);
    size_t length = formatInto(buffer, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(s_logMutex);
    appendToFileLocked(buffer, length);
}

void CCCreateLogFile(const char* fileName) {
    std::string dir = platform::writableDirectory();
    std::lock_guard<std::mutex> lock(s_logMutex);
    s_logPath = dir + (fileName ? fileName : "");
    std::remove(s_logPath.c_str());
    s_logCreated = !dir.empty() && fileName && *fileName;
}

std::string CCLogFilePath() {
    std::lock_guard<std::mutex> lock(s_logMutex);
    return s_logCreated ? s_logPath : std::string();
}

void CCLuaLog(const char* text) {
    if (!text) return;
    std::lock_guard<std::mutex> lock(s_logMutex);
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void CCSetMessageBoxHandler(CCMessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(s_logMutex);
    s_messageBoxHandler = handler;
}

void CCMessageBox(const char* message, const char* title) {
    CCMessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(s_logMutex);
        handler = s_messageBoxHandler;
    }
    if (handler) {
        handler(message ? message : "", title ? title : "");
    } else {
        CCLog("%s: %s", title ? title : "", message ? message : "");
    }
}

}  // namespace q2d
