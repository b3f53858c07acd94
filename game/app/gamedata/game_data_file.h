#pragma once
// The game-data file "vorlaskin_game.dat" in the writable folder: a version word, a check word and
// the machine's 1,244-byte record, scrambled byte by byte. The scrambling keeps the record from
// casual editing and catches corruption; it guards nothing (its table is in the program), so the
// machine range-checks every field it loads.
//
// A save goes to a temporary file that is flushed, synced and renamed over the old one: a save that
// fails leaves the previous file as it was. A file that exists but can't be used is moved aside to
// the first free one of "vorlaskin_game.dat.bad", ".bad.1", ".bad.2", ... before anything can
// overwrite it. A file that exists but can't be read (permissions, an I/O error) or is not a
// regular file is left where it is, and no save of this run replaces it: the machine runs on its
// factory values, which is said in the log and on standard error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/machine/machine_services.h"

constexpr size_t GAME_DATA_RECORD_BYTES = 1244;
constexpr size_t GAME_DATA_FILE_BYTES = 1252;
constexpr uint32_t GAME_DATA_VERSION = 6;
// The version before the play-time counter; its files are read and migrated.
constexpr uint32_t GAME_DATA_VERSION_OLDER = 5;
constexpr const char* GAME_DATA_FILE_NAME = "vorlaskin_game.dat";
constexpr const char* GAME_DATA_TEMP_SUFFIX = ".tmp";
constexpr const char* GAME_DATA_BAD_SUFFIX = ".bad";
// Copies kept aside at most; past them an unusable file stays where it is, unreplaced.
constexpr int GAME_DATA_MAX_BAD_COPIES = 1000;

// Load results.
enum GAME_DATA_LOAD_RESULT : int32_t {
    GAME_DATA_NO_FILE = 0,
    GAME_DATA_LOADED = 1,
    GAME_DATA_UNUSABLE = 2
};

// Scrambles the record part of a file image in place and fills in its check word.
void game_data_scramble(uint8_t (&image)[GAME_DATA_FILE_BYTES]);
// Unscrambles the record part in place (whatever the outcome); whether the check word matches.
bool game_data_unscramble(uint8_t (&image)[GAME_DATA_FILE_BYTES]);

// The system calls a load or save goes through; tests make one of them fail. Each returns what its
// POSIX namesake returns.
class GAME_DATA_FILE_SYSTEM {
public:
    virtual ~GAME_DATA_FILE_SYSTEM() = default;
    // Opens for reading without blocking (a named pipe in the file's place must not hang).
    virtual int open_for_read(const char* path);
    virtual long read(int fd, void* data, size_t size);
    // Creates or truncates a private (0600) file for writing.
    virtual int open_for_write(const char* path);
    virtual long write(int fd, const void* data, size_t size);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    // Makes a rename in the folder durable.
    virtual int sync_folder(const char* folder);
};

class GAME_DATA_FILE final : public MACHINE_GAME_DATA_FILE {
public:
    // The file lives in `folder` (the writable folder, with or without a closing '/'); the file
    // system defaults to the real one (not owned).
    explicit GAME_DATA_FILE(std::string folder, GAME_DATA_FILE_SYSTEM* file_system = nullptr);

    // 0 no file, or a file that can't be read (kept, and never saved over by this object); 1 the
    // record was read; 2 the file can't be used (short, failing its check, another version: moved
    // aside; not a regular file: kept) and the record is left as it was.
    int32_t load_game_data(void* record, size_t size) override;
    // Writes the record as the current version; false (logged) when it couldn't be saved, with the
    // previous file unchanged, or when the last load found a file it had to leave in place.
    bool save_game_data(const void* record, size_t size) override;

    std::string path() const;
    // Whether the last load left a file in place that saves must not replace.
    bool keeps_file_in_place() const { return keep_in_place_; }

private:
    void keep_aside(const std::string& path);
    void leave_in_place(const std::string& path, const char* why);

    std::string folder_;
    GAME_DATA_FILE_SYSTEM* file_system_;
    bool keep_in_place_ = false;
};
