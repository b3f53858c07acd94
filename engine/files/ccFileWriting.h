#pragma once
// Internal helpers of the file area: safe file replacement and zip archive access.
#include <cstddef>
#include <string>

namespace q2d {

class CCFileUtils;

// Writes the bytes to a temporary file in the same folder, flushes it to disk and renames it over
// the path, so a crash never leaves a half-written file. The file gets `mode`. Logs and answers
// false on failure (the old file, if any, is then untouched).
bool ccWriteFileAtomically(const std::string& path, const void* data, size_t size, unsigned mode);
// What the temporary file's name adds to the path, before six random characters.
inline constexpr char kTemporaryInfix[] = ".tmp-";

// Fault injection for tests: the next atomic writes fail at that step with that errno until it
// is set back to kNone.
enum class FileWriteFault { kNone, kWrite, kFlush, kRename };
void ccSetFileWriteFault(FileWriteFault fault, int error);

// Opens a zip archive through the file utilities' openFile (so the path is UTF-8 and tests can
// redirect it); answers a minizip read handle (unzFile) or null.
void* ccOpenZipArchive(CCFileUtils* fileUtils, const std::string& path);

// An archive name made safe for one log line: control bytes become '?'.
std::string ccPrintableName(const std::string& name);

}  // namespace q2d
