#include "game/app/gamedata/game_data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The scramble table, its two starting positions and the mask's alteration. Stored files depend on
// every one of these values: they never change.
constexpr uint8_t scramble_table[] = {
    0x8A, 0x0E, 0x2D, 0x5F, 0x53, 0x33, 0xDD, 0x53, 0x5A, 0xA6, 0xD3, 0xEF, 0xD0, 0x4A, 0x44, 0xB1,
    0xE4, 0xAE, 0x09, 0x07, 0x38, 0x06, 0xE6, 0xAC, 0x07, 0xED, 0x97, 0xC8, 0x12, 0xDD, 0x9E, 0xC7,
    0x4F, 0x6A, 0xCF, 0xF5, 0x51, 0x41, 0x97, 0xDE, 0x76, 0xE4, 0x11, 0x68, 0xD2, 0x23, 0xC7, 0xAC,
    0xDE, 0x59, 0x48, 0x99, 0xE0, 0x6C, 0x6E, 0x47, 0x1A, 0x82, 0x6C, 0x1C, 0xB2, 0x83, 0x9A, 0xA1,
    0x64, 0x53, 0x00, 0x22, 0xEA, 0xCD, 0xA4, 0x07, 0x26, 0x7E, 0x93, 0xF5, 0x15, 0x26, 0xB1, 0xA4,
    0x74, 0xEF, 0x42, 0x7F, 0x30, 0x6B, 0x34, 0xFD, 0x8F, 0x4F, 0x32, 0xC2, 0x1F, 0xF1, 0x69, 0x74,
    0x61, 0x83, 0x18, 0x5E, 0x35, 0x0D, 0xDA, 0xC7, 0x05, 0x2C, 0xB3, 0x10, 0xB1, 0x8C, 0xDC, 0x90,
    0x3E, 0x26, 0x4E, 0x30, 0x3E, 0x3A, 0x11, 0xC5, 0xFD, 0x0C, 0x42, 0x30, 0x70, 0x5E, 0xE5, 0x38,
    0xDE, 0xB0, 0x70, 0x22, 0x4C, 0x3A, 0x13, 0x16, 0xA9, 0xA6, 0xC8, 0x31, 0xBE, 0x8D, 0x1F, 0x69,
    0xD4, 0xB8, 0xC7, 0x24, 0x22, 0x13, 0xDB, 0x98, 0xFD, 0x70, 0xF2, 0xE1, 0xBE, 0x02, 0xE5, 0xE3,
    0x72, 0x94, 0x5E, 0xE5, 0x45, 0x8C, 0x25, 0xEA, 0xAB, 0xA3, 0x2A, 0xCF, 0x54, 0x62, 0x52, 0x26,
    0xCD, 0x5B, 0x02, 0xD4, 0xF6, 0x2D, 0x6C, 0x6D, 0x27, 0x35, 0x9C, 0x4A, 0x21, 0x14, 0x41, 0x70,
    0xB6, 0xE5, 0x3C, 0x20, 0x38, 0x3B, 0xEA, 0x3D, 0xA3, 0xDD, 0x32, 0x62, 0x8A, 0x41, 0x4D, 0xBF,
    0xC2, 0xC9, 0x58, 0xB8, 0xD0, 0xBF, 0x9B, 0x3C, 0x13, 0x12, 0x97, 0xE5, 0xB0, 0xCE, 0xD2, 0xD4,
    0x42, 0x5D, 0x61, 0x4A, 0x3F, 0x7F, 0x3A, 0x07, 0x28, 0x0A, 0x37, 0x63, 0x78, 0x63, 0xE9, 0x2D,
    0x4A, 0xB8, 0x22, 0x47, 0xC8, 0x03, 0x41, 0xFE, 0x58, 0xBE, 0x3B,
};
// Positions wrap with this length, so mask and check bytes repeat every 251 record bytes.
constexpr size_t SCRAMBLE_TABLE_LENGTH = sizeof scramble_table;
static_assert(SCRAMBLE_TABLE_LENGTH == 251);
constexpr size_t MASK_START = 97;
constexpr size_t CHECK_START = 13;

// File layout: version in bytes 0 to 3, check word in 4 to 7, record from byte 8. Both words are
// little-endian.
constexpr size_t VERSION_OFFSET = 0;
constexpr size_t CHECK_OFFSET = 4;
constexpr size_t RECORD_OFFSET = 8;
// Words of the record the older version's migration touches: audit 9 (seconds of play) and the
// play-time counter that no reset clears.
constexpr size_t RECORD_PLAY_SECONDS_AUDIT = 608;
// Both offsets count from the start of the record, not the file.
constexpr size_t RECORD_PLAY_SECONDS_TOTAL = 1240;

// Rotates the table byte left by 3, then applies an XOR. Because the result is XORed into the
// data, the same mask both scrambles and unscrambles.
uint8_t mask_byte(size_t i) {
    const uint8_t b = scramble_table[(i + MASK_START) % SCRAMBLE_TABLE_LENGTH];
    return static_cast<uint8_t>(((b << 3) | (b >> 5)) ^ 0xA5);
}

// Sign-extends the table byte, so a byte of 0x80 or above contributes 0xFFFFFF in its upper bits;
// for example, 0x80 becomes 0xFFFFFF80.
uint32_t check_byte(size_t i) {
    const int8_t b = static_cast<int8_t>(scramble_table[(i + CHECK_START) % SCRAMBLE_TABLE_LENGTH]);
    return static_cast<uint32_t>(static_cast<int32_t>(b));
}

// Little-endian whatever the host order: bytes 01 02 03 04 read as 0x04030201.
uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void write_u32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

GAME_DATA_FILE_SYSTEM real_file_system;

}  // namespace

// The check is accumulated over the plain bytes before each is masked. The version word is neither
// checked nor masked.
void game_data_scramble(uint8_t (&image)[GAME_DATA_FILE_BYTES]) {
    uint32_t check = 0;
    for (size_t i = 0; i < GAME_DATA_RECORD_BYTES; ++i) {
        uint8_t& byte = image[RECORD_OFFSET + i];
        check = (check + byte) ^ check_byte(i);
        byte = static_cast<uint8_t>(byte ^ mask_byte(i));
    }
    write_u32(image + CHECK_OFFSET, check);
}

// Unmasks in place before accumulating, mirroring game_data_scramble. The image is left unmasked
// even when the check fails.
bool game_data_unscramble(uint8_t (&image)[GAME_DATA_FILE_BYTES]) {
    uint32_t check = 0;
    for (size_t i = 0; i < GAME_DATA_RECORD_BYTES; ++i) {
        uint8_t& byte = image[RECORD_OFFSET + i];
        byte = static_cast<uint8_t>(byte ^ mask_byte(i));
        check = (check + byte) ^ check_byte(i);
    }
    return check == read_u32(image + CHECK_OFFSET);
}

int GAME_DATA_FILE_SYSTEM::open_for_read(const char* path) {
    // O_NONBLOCK keeps the open from blocking on a FIFO; load_game_data then rejects anything that
    // is not a regular file.
    return ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
long GAME_DATA_FILE_SYSTEM::read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
int GAME_DATA_FILE_SYSTEM::open_for_write(const char* path) {
    // O_NOFOLLOW refuses a symbolic link at the temporary path, and O_TRUNC discards an earlier
    // leftover.
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
}
long GAME_DATA_FILE_SYSTEM::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int GAME_DATA_FILE_SYSTEM::sync(int fd) { return ::fsync(fd); }
int GAME_DATA_FILE_SYSTEM::close(int fd) { return ::close(fd); }
int GAME_DATA_FILE_SYSTEM::rename(const char* from, const char* to) { return ::rename(from, to); }
int GAME_DATA_FILE_SYSTEM::unlink(const char* path) { return ::unlink(path); }
// Syncing the folder makes the completed rename durable. Returns -1 if the folder can't be opened.
int GAME_DATA_FILE_SYSTEM::sync_folder(const char* folder) {
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int result = ::fsync(fd);
    ::close(fd);
    return result;
}

GAME_DATA_FILE::GAME_DATA_FILE(std::string folder, GAME_DATA_FILE_SYSTEM* file_system)
    : folder_(std::move(folder)), file_system_(file_system ? file_system : &real_file_system) {}

std::string GAME_DATA_FILE::path() const {
    // The engine's writable path ends with a separator; a folder given by hand may not.
    if (!folder_.empty() && folder_.back() == '/') return folder_ + GAME_DATA_FILE_NAME;
    return folder_ + "/" + GAME_DATA_FILE_NAME;
}

// The first of "<file>.bad", "<file>.bad.1", ... that is free, or "" when none is.
static std::string free_aside_name(const std::string& path) {
    for (int number = 0; number < GAME_DATA_MAX_BAD_COPIES; ++number) {
        std::string aside = path + GAME_DATA_BAD_SUFFIX;
        if (number > 0) aside += "." + std::to_string(number);
        struct stat info;
        if (::lstat(aside.c_str(), &info) == 0) continue;
        return errno == ENOENT ? aside : std::string();
    }
    return std::string();
}

void GAME_DATA_FILE::keep_aside(const std::string& path) {
    const std::string aside = free_aside_name(path);
    // Renames with ::rename directly, not through file_system_. With no free name or a failed
    // rename, the file is left in place.
    if (!aside.empty() && ::rename(path.c_str(), aside.c_str()) == 0) {
        machine_log("Game data: the unusable file was kept as %s", aside.c_str());
        return;
    }
    leave_in_place(path, aside.empty() ? "there is no free name to keep it under" : std::strerror(errno));
}

void GAME_DATA_FILE::leave_in_place(const std::string& path, const char* why) {
    // Setting the flag makes every save_game_data in this run refuse.
    keep_in_place_ = true;
    // The player must learn that this run keeps nothing, not only the log.
    machine_log("Game data: %s can't be used (%s); it is left as it is, the machine runs on factory values "
                "and nothing is saved this run",
                path.c_str(), why);
    std::fprintf(stderr,
                 "Quorvex: the game data %s can't be used (%s); it is left as it is, the machine runs on factory "
                 "values and nothing is saved this run\n",
                 path.c_str(), why);
}

// Returns GAME_DATA_LOADED, GAME_DATA_NO_FILE or GAME_DATA_UNUSABLE. record is written only on
// success. keep_in_place_ is cleared first, so each load decides afresh.
int32_t GAME_DATA_FILE::load_game_data(void* record, size_t size) {
    if (!record || size != GAME_DATA_RECORD_BYTES) {
        machine_log("Game data: a record of %zu bytes can't be loaded", size);
        return GAME_DATA_UNUSABLE;
    }
    keep_in_place_ = false;
    const std::string file_path = path();
    const int fd = file_system_->open_for_read(file_path.c_str());
    if (fd < 0) {
        // Only a plainly missing file lets a later save create one.
        if (errno == ENOENT) return GAME_DATA_NO_FILE;
        // It exists (or may): a later save must not put factory values in its place.
        leave_in_place(file_path, std::strerror(errno));
        return GAME_DATA_NO_FILE;
    }
    struct stat info;
    // fstat checks the file actually opened, not the path again.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        leave_in_place(file_path, "not a regular file");
        return GAME_DATA_UNUSABLE;
    }
    uint8_t image[GAME_DATA_FILE_BYTES];
    size_t count = 0;
    int read_errno = 0;
    // Reads until the image is full or end of file. EINTR retries; any other error stops the loop.
    while (count < sizeof image) {
        const long n = file_system_->read(fd, image + count, sizeof image - count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            read_errno = errno;
            break;
        }
        if (n == 0) break;
        count += static_cast<size_t>(n);
    }
    ::close(fd);
    if (read_errno != 0) {
        leave_in_place(file_path, std::strerror(read_errno));
        return GAME_DATA_NO_FILE;
    }
    // Bytes after the image are ignored.
    if (count < sizeof image) {
        machine_log("Game data: %s is too short (%zu bytes)", file_path.c_str(), count);
        keep_aside(file_path);
        return GAME_DATA_UNUSABLE;
    }
    const uint32_t version = read_u32(image + VERSION_OFFSET);
    // Checked before unscrambling; an unknown version is set aside rather than overwritten.
    if (version != GAME_DATA_VERSION && version != GAME_DATA_VERSION_OLDER) {
        machine_log("Game data: %s has version %u", file_path.c_str(), version);
        keep_aside(file_path);
        return GAME_DATA_UNUSABLE;
    }
    if (!game_data_unscramble(image)) {
        machine_log("Game data: %s fails its check", file_path.c_str());
        keep_aside(file_path);
        return GAME_DATA_UNUSABLE;
    }
    uint8_t* plain = image + RECORD_OFFSET;
    // The older version kept no lasting play time: it starts from the audit of seconds played.
    if (version == GAME_DATA_VERSION_OLDER)
        std::memcpy(plain + RECORD_PLAY_SECONDS_TOTAL, plain + RECORD_PLAY_SECONDS_AUDIT, 4);
    std::memcpy(record, plain, GAME_DATA_RECORD_BYTES);
    return GAME_DATA_LOADED;
}

bool GAME_DATA_FILE::save_game_data(const void* record, size_t size) {
    if (!record || size != GAME_DATA_RECORD_BYTES) {
        machine_log("Game data: a record of %zu bytes can't be saved", size);
        return false;
    }
    // A file left in place by load_game_data must not be replaced with factory values.
    if (keep_in_place_) {
        machine_log("Game data: not saved; %s is kept as it was found", path().c_str());
        return false;
    }
    uint8_t image[GAME_DATA_FILE_BYTES];
    write_u32(image + VERSION_OFFSET, GAME_DATA_VERSION);
    std::memcpy(image + RECORD_OFFSET, record, GAME_DATA_RECORD_BYTES);
    game_data_scramble(image);

    const std::string file_path = path();
    const std::string temp_path = file_path + GAME_DATA_TEMP_SUFFIX;
    const int fd = file_system_->open_for_write(temp_path.c_str());
    if (fd < 0) {
        machine_log("Game data: %s can't be created (%s); the previous file is kept", temp_path.c_str(),
                    std::strerror(errno));
        return false;
    }
    const char* failed = nullptr;
    int failure_errno = 0;
    size_t written = 0;
    while (written < sizeof image) {
        const long n = file_system_->write(fd, image + written, sizeof image - written);
        if (n < 0 && errno == EINTR) continue;
        // A write returning 0 would otherwise loop forever, so it is reported as ENOSPC.
        if (n <= 0) {
            failed = "writing";
            failure_errno = n < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (!failed && file_system_->sync(fd) != 0) {
        failed = "flushing";
        failure_errno = errno;
    }
    // Closes even after a failure; a close error is recorded only if nothing failed earlier.
    if (file_system_->close(fd) != 0 && !failed) {
        failed = "closing";
        failure_errno = errno;
    }
    // rename replaces the file in one step, so a reader finds either the whole old image or the
    // whole new one.
    if (!failed && file_system_->rename(temp_path.c_str(), file_path.c_str()) != 0) {
        failed = "renaming";
        failure_errno = errno;
    }
    if (failed) {
        machine_log("Game data: saving failed while %s %s (%s); the previous file is kept", failed,
                    temp_path.c_str(), std::strerror(failure_errno));
        // The real file is untouched at this point; only the temporary file is removed.
        file_system_->unlink(temp_path.c_str());
        return false;
    }
    // By now the rename has succeeded, so a folder sync failure is only logged and the save still
    // counts.
    if (file_system_->sync_folder(folder_.c_str()) != 0)
        machine_log("Game data: the folder %s could not be synced (%s)", folder_.c_str(), std::strerror(errno));
    return true;
}
