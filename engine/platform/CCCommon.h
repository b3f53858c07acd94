#pragma once
// The engine's one diagnostic channel: every line goes to standard output and, once start-up has
// created it, to the log file in the writable directory.
#include <cstdarg>
#include <string>

namespace q2d {

// Size of the formatting buffer; longer messages are cut.
constexpr int kMaxLogLength = 16 * 1024;

// One whole line (a line end is added). Lines from different threads never interleave.
void CCLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same without the line end.
void CCLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An error: a line of the log like CCLog's, written to standard error as well.
void CCLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void CCLogff(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Appends formatted text to the log file only; nothing before CCCreateLogFile.
void CCLogToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Starts a new log file of that name in the writable directory (an older one is deleted).
void CCCreateLogFile(const char* fileName);
// Full path of the log file, empty until it is created.
std::string CCLogFilePath();
void CCLuaLog(const char* text);

// A blocking message box. Until a window layer installs its own, the message is logged.
using CCMessageBoxHandler = void (*)(const char* message, const char* title);
void CCSetMessageBoxHandler(CCMessageBoxHandler handler);
void CCMessageBox(const char* message, const char* title);

}  // namespace q2d
