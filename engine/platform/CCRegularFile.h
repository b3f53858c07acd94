#pragma once
// Opening the files the player or a pack can replace: never blocking (a named pipe or a device in
// a file's place would hang the open for ever) and refusing, by name in the log, anything that is
// not a regular file.
#include <cstdio>
#include <string>

namespace q2d {
namespace platform {

// As std::fopen with the same mode ("r", "w", "a", with "+", "b", "t", "x", "e"), never waiting.
// Null with errno set when the open fails. For reading only regular files are opened: anything
// else is refused with EISDIR (a folder) or EINVAL, and logged. For writing, a named pipe nobody
// reads fails with ENXIO instead of waiting for a reader.
FILE* openRegularFile(const std::string& path, const char* mode);

}  // namespace platform
}  // namespace q2d
