#pragma once
// The fatal-error path: shut the machine's services down, write "error.txt" in the writable
// folder, end the process with the error's status.
#include <cstdint>

constexpr int32_t FATAL_MESSAGE_ROWS = 42;
constexpr int32_t FATAL_MESSAGE_CAPACITY = 256;  // longer messages are cut to 255 characters
constexpr int32_t FATAL_ROW_SOUND_INIT = 40;     // "%s%d"

// Ends the process unless it is called while an outer fatal error shuts the services down; the
// message always reaches the log.
void error_fatal_write(int32_t status, const char* text);
// Row n of the fatal-message table, formatted with the arguments; the status is n.
void error_fatal_numbered(int32_t n, ...);
// Formatted message with status -1.
void error_fatal_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shuts the machine's services down before a fatal exit.
void game_core_shutdown();
