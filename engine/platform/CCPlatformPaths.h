#pragma once
// Where the program may write, and where it is installed, on this host.
#include <string>

namespace q2d {
namespace platform {

// The application-data sub-directory (start-up sets "Quorvex").
void setApplicationDataSubdirectory(const std::string& name);
const std::string& applicationDataSubdirectory();

// $XDG_DATA_HOME (default ~/.local/share) followed by the sub-directory and a '/', created
// (with its parents) when missing; the sub-directory itself is private to the user (0700, and
// narrowed to that when it is ours and wider). Empty when no home can be found or the folder
// cannot be created (said once in the log and on standard error): the program then saves nothing.
std::string writableDirectory();

// The folder holding the running program, with a trailing '/'.
std::string installationDirectory();

// $TMPDIR or /tmp, with a trailing '/'.
std::string temporaryDirectory();

// Creates a directory and its parents; the last one gets `mode`. True when it exists afterwards.
bool makeDirectories(const std::string& path, unsigned mode);

}  // namespace platform
}  // namespace q2d
