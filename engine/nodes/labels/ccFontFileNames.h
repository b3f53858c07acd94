#pragma once
// Names read from font and character-map files are resolved next to those files; such a name
// must not climb out of that folder.

namespace q2d {

// False for an empty name, an absolute path, a drive or URL-like prefix, a backslash, or any ".."
// component.
bool ccIsPlainRelativeName(const char* name);

}  // namespace q2d
