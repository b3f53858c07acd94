/*
 * Checks a name for a leading slash, a backslash, a colon and any ".." component, splitting the
 * name at each slash.
 */
#include "engine/nodes/labels/ccFontFileNames.h"

#include <string_view>

namespace q2d {

bool ccIsPlainRelativeName(const char* name) {
    if (name == nullptr || name[0] == '\0' || name[0] == '/') return false;
    const std::string_view text(name);
    if (text.find('\\') != std::string_view::npos || text.find(':') != std::string_view::npos) return false;
    size_t start = 0;
    // The <= also checks the part after a trailing slash; "a/.." splits into "a" and "..", so it
    // gives false.
    while (start <= text.size()) {
        const size_t end = text.find('/', start);
        const std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

}  // namespace q2d
