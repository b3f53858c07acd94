/*
 * Implements file access over the engine's shared file utilities: names resolve through its search
 * paths to full paths, and failed loads log those paths. One ENGINE_FILE_SYSTEM for the process
 * lives in a holder that create_file_system fills and reset_file_system replaces or empties.
 */
#include "game/app/settings/file_system_object.h"

#include <dirent.h>

#include <string>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"

namespace {

AUTO_POINTER<FILE_SYSTEM_OBJECT>& file_system_holder() {
    static AUTO_POINTER<FILE_SYSTEM_OBJECT> holder;
    return holder;
}

q2d::CCFileUtils* file_utils() { return q2d::CCFileUtils::sharedFileUtils(); }

// A null name resolves as the empty name.
std::string full_path(const char* name) { return file_utils()->fullPathForFilename(name != nullptr ? name : ""); }

}  // namespace

unsigned int ENGINE_FILE_SYSTEM::get_file_size(const char* name) { return file_utils()->getFileSize(full_path(name)); }

unsigned char* ENGINE_FILE_SYSTEM::load_file(const char* name) {
    unsigned long size = 0;
    // The size is dropped; callers needing it ask get_file_size.
    unsigned char* data = file_utils()->getFileData(full_path(name).c_str(), "rb", &size);
    if (data == nullptr) log_file_search_paths();
    return data;
}

void ENGINE_FILE_SYSTEM::load_file_into(const char* name, unsigned char* buffer) {
    const std::string path = full_path(name);
    // The buffer must hold at least this many bytes; any other count read logs the search paths.
    const unsigned long size = file_utils()->getFileSize(path);
    if (file_utils()->getFileData(path.c_str(), "rb", buffer, size) != size) log_file_search_paths();
}

STRING ENGINE_FILE_SYSTEM::get_writable_path(const char* name) {
    return STRING(file_utils()->getWritablePath()) + STRING(name);
}

DYNAMIC_ARRAY<STRING> ENGINE_FILE_SYSTEM::list_directory(const char* directory) {
    DYNAMIC_ARRAY<STRING> names;
    // Opens the folder as given, not through the search paths; a null or unopenable folder gives
    // an empty list.
    DIR* folder = directory != nullptr ? ::opendir(directory) : nullptr;
    if (folder == nullptr) return names;
    while (const dirent* entry = ::readdir(folder)) {
        const STRING name(entry->d_name);
        // Drops . and .. along with hidden names.
        if (!name.begins_with(".")) names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

void create_file_system() { reset_file_system(false); }

void reset_file_system(bool stop) {
    // The old object is deleted first, so with stop the holder stays empty.
    file_system_holder().reset();
    if (!stop) file_system_holder().set(new ENGINE_FILE_SYSTEM());
}

SAFE_POINTER<FILE_SYSTEM_OBJECT> get_file_system() { return SAFE_POINTER<FILE_SYSTEM_OBJECT>(file_system_holder().get()); }

void log_file_search_paths() {
    q2d::CCLog("File search paths:");
    int index = 0;
    for (const std::string& path : file_utils()->getSearchPaths()) q2d::CCLog("%d: %s", index++, path.c_str());
}
