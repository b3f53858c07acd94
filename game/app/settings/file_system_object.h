#pragma once
// How the game's code finds, sizes, loads and lists files, over the engine's file utilities and
// their search paths.
#include "game/app/templates/arrays.h"
#include "game/app/templates/game_string.h"
#include "game/app/templates/pointers.h"

class FILE_SYSTEM_OBJECT {
public:
    virtual ~FILE_SYSTEM_OBJECT() = default;
    // 0 for a missing file.
    virtual unsigned int get_file_size(const char* name) = 0;
    // The whole file in a new array the caller frees with delete[], or null (the search paths are
    // logged then).
    virtual unsigned char* load_file(const char* name) = 0;
    // Reads the file's size in bytes into the buffer; logs the search paths on a short read.
    virtual void load_file_into(const char* name, unsigned char* buffer) = 0;
    // The writable folder followed by the name.
    virtual STRING get_writable_path(const char* name) = 0;
    // Names of the folder's files and folders, in the system's order; none beginning with ".".
    virtual DYNAMIC_ARRAY<STRING> list_directory(const char* directory) = 0;
};

class ENGINE_FILE_SYSTEM : public FILE_SYSTEM_OBJECT {
public:
    unsigned int get_file_size(const char* name) override;
    unsigned char* load_file(const char* name) override;
    void load_file_into(const char* name, unsigned char* buffer) override;
    STRING get_writable_path(const char* name) override;
    DYNAMIC_ARRAY<STRING> list_directory(const char* directory) override;
};

void create_file_system();
// Deletes the current object; unless stop is true, a new one takes its place.
void reset_file_system(bool stop);
// Null before create_file_system.
SAFE_POINTER<FILE_SYSTEM_OBJECT> get_file_system();
void log_file_search_paths();
