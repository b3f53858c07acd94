/*
 * Tests GAME_DATA_FILE against a real temporary folder: saving and loading a fixed-size record,
 * refusing images of the wrong shape, version or check word, and moving each refused file aside
 * under a name of its own. Two file systems derived from GAME_DATA_FILE_SYSTEM forward to the real
 * calls but make one chosen step fail with a set errno. They reach the code under test through
 * GAME_DATA_FILE's second constructor argument. The fixture gives every test a fresh folder, a
 * quiet headless host whose logged lines the tests search, and a sample record. Two tests drive
 * the machine itself through machine_services_install, game_data_load and game_data_save, and
 * uninstall the services at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/app/gamedata/game_data_file.h"
#include "game/machine/game_data.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "tests/support/TempDir.h"
#include "tests/support/fifo_guard.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the whole file as raw bytes. A missing file fails to open, so the iterator range is empty
// and an empty vector comes back.
Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates or truncates the file and writes exactly these bytes, which lets a test plant a
// corrupted or foreign image where the game data file lives.
void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Only tells whether something is at the path; stat follows links and accepts any kind of entry,
// including a folder or a pipe.
bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A record whose every byte differs from its neighbours, so that a shifted or lost byte shows.
Bytes sample_record() {
    Bytes record(GAME_DATA_RECORD_BYTES);
    // Bytes 0, 1 and 2 get 3, 10 and 17; byte 37 gives 37*7+3 = 262, which wraps to 6 in a
    // uint8_t.
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7 + 3);
    return record;
}

// Reads four bytes in host byte order; memcpy avoids an unaligned load from the byte buffer.
uint32_t word_at(const Bytes& bytes, size_t offset) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

class GameDataFileTest : public ::testing::Test {
protected:
    // A quiet host still records its lines in host.lines, which logged() searches.
    void SetUp() override { headless.host.quiet = true; }

    // Saves the sample record and returns the file's bytes.
    Bytes save_sample() {
        // EXPECT rather than ASSERT, since a gtest ASSERT can't be used in a function that returns
        // a value.
        EXPECT_TRUE(file.save_game_data(record.data(), record.size()));
        return read_file(file.path());
    }
    // Passes the buffer's own size, so a buffer of another size reaches the size check in
    // load_game_data.
    int32_t load_into(Bytes& out) { return file.load_game_data(out.data(), out.size()); }
    // A substring match over every logged line, so a test can look for one phrase of a longer
    // message.
    bool logged(const std::string& part) const {
        for (const std::string& line : headless.host.lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    HEADLESS_MACHINE headless;
    // Declared before file, and members are built in declaration order, so dir.path() already
    // exists when file is constructed from it.
    quorvex_test::TempDir dir;
    GAME_DATA_FILE file{dir.path()};
    Bytes record = sample_record();
};

TEST_F(GameDataFileTest, SaveThenLoadGivesTheRecordBackFromAPrivateFileOfVersionSix) {
    const Bytes stored = save_sample();
    ASSERT_EQ(stored.size(), GAME_DATA_FILE_BYTES);
    // The version is a 32-bit little-endian word at the start of the image.
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), (Bytes{6, 0, 0, 0}));
    // Scrambled: the record doesn't stand in the file as it is.
    EXPECT_NE(Bytes(stored.begin() + 8, stored.end()), record);
    struct stat info;
    ASSERT_EQ(::stat(file.path().c_str(), &info), 0);
    // Only the owner may read or write the saved file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The temporary file a save writes first is gone once it has been renamed into place.
    EXPECT_FALSE(exists(file.path() + GAME_DATA_TEMP_SUFFIX));

    Bytes loaded(GAME_DATA_RECORD_BYTES, 0);
    EXPECT_EQ(load_into(loaded), GAME_DATA_LOADED);
    EXPECT_EQ(loaded, record);
}

TEST_F(GameDataFileTest, NoFileLoadsNothingAndLeavesTheRecord) {
    Bytes loaded = record;
    EXPECT_EQ(load_into(loaded), GAME_DATA_NO_FILE);
    EXPECT_EQ(loaded, record);
}

TEST_F(GameDataFileTest, EveryChangedByteOfCheckWordOrRecordIsRefusedAndTheFileKeptAside) {
    const Bytes good = save_sample();
    // Starts at 4 so the version word stays valid. Each byte of the check word and the record is
    // flipped in turn; xor with 0x5A always changes the byte.
    for (size_t offset = 4; offset < GAME_DATA_FILE_BYTES; ++offset) {
        Bytes bad = good;
        bad[offset] ^= 0x5A;
        write_file(file.path(), bad);
        Bytes loaded(GAME_DATA_RECORD_BYTES, 0xEE);
        ASSERT_EQ(load_into(loaded), GAME_DATA_UNUSABLE) << "byte " << offset;
        // A refused load copies nothing into the caller's buffer; the 0xEE fill would show even a
        // partial copy.
        ASSERT_EQ(loaded, Bytes(GAME_DATA_RECORD_BYTES, 0xEE)) << "byte " << offset;
        // The refused file is never overwritten by the next save: it is moved aside whole.
        ASSERT_FALSE(exists(file.path())) << "byte " << offset;
        ASSERT_EQ(read_file(file.path() + GAME_DATA_BAD_SUFFIX), bad) << "byte " << offset;
        // Removing the copy lets the next round's copy take the plain bad name again instead of
        // ".1".
        ASSERT_EQ(::unlink((file.path() + GAME_DATA_BAD_SUFFIX).c_str()), 0);
    }
    EXPECT_TRUE(logged("fails its check"));
}

TEST_F(GameDataFileTest, EveryUnusableFileIsKeptUnderANameOfItsOwn) {
    const Bytes good = save_sample();
    // Three different faults: a flipped record byte at 200, an unknown version 9, and a 100-byte
    // file far too short.
    Bytes first = good, second = good, third(100, 0x33);
    first[200] ^= 1;
    second[0] = 9;
    const std::string bad = file.path() + GAME_DATA_BAD_SUFFIX;
    for (const Bytes* broken : {&first, &second, &third}) {
        write_file(file.path(), *broken);
        Bytes loaded(GAME_DATA_RECORD_BYTES, 0);
        ASSERT_EQ(load_into(loaded), GAME_DATA_UNUSABLE);
        // Each save after a refused file starts afresh beside the copies.
        ASSERT_TRUE(file.save_game_data(record.data(), record.size()));
    }
    // Copies are numbered in order: the plain bad name first, then ".1", then ".2", and none
    // beyond.
    EXPECT_EQ(read_file(bad), first);
    EXPECT_EQ(read_file(bad + ".1"), second);
    EXPECT_EQ(read_file(bad + ".2"), third);
    EXPECT_FALSE(exists(bad + ".3"));
    // Each save wrote the same record, and the file equals the first good image, so the same
    // record gives the same scrambled bytes.
    EXPECT_EQ(read_file(file.path()), good);
}

TEST_F(GameDataFileTest, WithNoFreeNameLeftTheUnusableFileStaysAndIsNotSavedOver) {
    save_sample();
    const std::string bad = file.path() + GAME_DATA_BAD_SUFFIX;
    // Fills the plain bad name and ".1" to ".(MAX-1)", GAME_DATA_MAX_BAD_COPIES names in all.
    for (int number = 0; number < GAME_DATA_MAX_BAD_COPIES; ++number)
        write_file(number == 0 ? bad : bad + "." + std::to_string(number), Bytes{1});
    const Bytes broken(10, 0x44);
    write_file(file.path(), broken);
    Bytes loaded = record;
    EXPECT_EQ(load_into(loaded), GAME_DATA_UNUSABLE);
    // The save is refused because the unusable file could not be moved aside and would otherwise
    // be overwritten.
    EXPECT_FALSE(file.save_game_data(record.data(), record.size()));
    EXPECT_EQ(read_file(file.path()), broken);
    EXPECT_FALSE(exists(bad + "." + std::to_string(GAME_DATA_MAX_BAD_COPIES)));
    // One copy fewer: the last free name takes it.
    ASSERT_EQ(::unlink((bad + "." + std::to_string(GAME_DATA_MAX_BAD_COPIES - 1)).c_str()), 0);
    // With one name free, this load moves the broken file there, and the save after it succeeds.
    EXPECT_EQ(load_into(loaded), GAME_DATA_UNUSABLE);
    EXPECT_EQ(read_file(bad + "." + std::to_string(GAME_DATA_MAX_BAD_COPIES - 1)), broken);
    EXPECT_TRUE(file.save_game_data(record.data(), record.size()));
}

// A file that exists but can't be read: opening is refused, or reading fails part way.
class UNREADABLE_FILE_SYSTEM final : public GAME_DATA_FILE_SYSTEM {
public:
    // An open_errno of zero lets open reach the real file, so the failure comes from read_errno on
    // the second read.
    UNREADABLE_FILE_SYSTEM(int open_errno, int read_errno) : open_errno_(open_errno), read_errno_(read_errno) {}
    int open_for_read(const char* path) override {
        if (open_errno_ == 0) return GAME_DATA_FILE_SYSTEM::open_for_read(path);
        errno = open_errno_;
        return -1;
    }
    long read(int fd, void* data, size_t size) override {
        // The first read returns at most 100 bytes, so a load of the whole image has to read
        // again. That second read fails, giving a failure part way through the file.
        if (reads_++ == 0) return GAME_DATA_FILE_SYSTEM::read(fd, data, size < 100 ? size : 100);
        errno = read_errno_;
        return -1;
    }

private:
    int open_errno_;
    int read_errno_;
    // Counts reads over the whole life of this object, so only its first read ever succeeds.
    int reads_ = 0;
};

struct UNREADABLE {
    const char* name;
    int open_errno;
    int read_errno;
    // The system's error text, expected both in the host log and on stderr.
    const char* said;
};

// gtest prints each case by its name instead of dumping the struct's bytes.
void PrintTo(const UNREADABLE& unreadable, std::ostream* os) { *os << unreadable.name; }

class GameDataUnreadableTest : public GameDataFileTest, public ::testing::WithParamInterface<UNREADABLE> {};

TEST_P(GameDataUnreadableTest, TheFileIsKeptByteForByteTheMachineRunsOnDefaultsAndSaysSo) {
    const Bytes before = save_sample();
    UNREADABLE_FILE_SYSTEM unreadable(GetParam().open_errno, GetParam().read_errno);
    GAME_DATA_FILE blocked(dir.path(), &unreadable);
    Bytes loaded(GAME_DATA_RECORD_BYTES, 0xEE);
    ::testing::internal::CaptureStderr();
    // An existing file that can't be read reports GAME_DATA_NO_FILE, so the machine runs on its
    // defaults, but the file stays blocked from being saved over.
    EXPECT_EQ(blocked.load_game_data(loaded.data(), loaded.size()), GAME_DATA_NO_FILE);
    const std::string error_output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, Bytes(GAME_DATA_RECORD_BYTES, 0xEE));
    EXPECT_TRUE(blocked.keeps_file_in_place());
    EXPECT_TRUE(logged(GetParam().said));
    EXPECT_TRUE(logged("nothing is saved this run"));
    EXPECT_NE(error_output.find(file.path()), std::string::npos) << error_output;
    EXPECT_NE(error_output.find(GetParam().said), std::string::npos) << error_output;

    Bytes changed = record;
    changed[5] ^= 0xFF;
    EXPECT_FALSE(blocked.save_game_data(changed.data(), changed.size()));
    // Asked a second time, the save is still refused: the block lasts for the life of this object.
    EXPECT_FALSE(blocked.save_game_data(changed.data(), changed.size()));
    EXPECT_EQ(read_file(file.path()), before);
    EXPECT_FALSE(exists(file.path() + GAME_DATA_TEMP_SUFFIX));
    // Unlike a file that fails its check, an unreadable file is not moved aside.
    EXPECT_FALSE(exists(file.path() + GAME_DATA_BAD_SUFFIX));
}

// The lambda turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Causes, GameDataUnreadableTest,
                         ::testing::Values(UNREADABLE{"PermissionDenied", EACCES, 0, "Permission denied"},
                                           UNREADABLE{"OpenIoError", EIO, 0, "Input/output error"},
                                           UNREADABLE{"ReadIoError", 0, EIO, "Input/output error"}),
                         [](const ::testing::TestParamInfo<UNREADABLE>& info) { return std::string(info.param.name); });

// The machine over a file it can't read: factory values in play, the file untouched at the end.
TEST_F(GameDataFileTest, TheMachineKeepsAnUnreadableFileThroughASession) {
    const Bytes before = save_sample();
    UNREADABLE_FILE_SYSTEM unreadable(EACCES, 0);
    GAME_DATA_FILE blocked(dir.path(), &unreadable);
    MACHINE_SERVICES services;
    services.host = &headless.host;
    services.game_data_file = &blocked;
    // Services are installed before the power-up reset so that game_data_load goes through the
    // blocked file.
    machine_services_install(services);
    machine_power_up_reset();
    ::testing::internal::CaptureStderr();
    game_data_load();
    ::testing::internal::GetCapturedStderr();
    // Credits stay at the value the reset gives, 0, because nothing was loaded.
    EXPECT_EQ(game_data.credits, 0);
    game_data.credits = 3;
    // This save goes through the blocked file, is refused, and leaves the stored bytes as they
    // were.
    game_data_save();
    machine_services_uninstall();
    EXPECT_EQ(read_file(file.path()), before);
}

TEST_F(GameDataFileTest, ANamedPipeInThePlaceOfTheFileIsRefusedAtOnceAndKept) {
    // A named pipe where the file should be. Opening a pipe to read can wait for a writer, so
    // returns_without_blocking guards the load.
    ASSERT_TRUE(quorvex_test::make_fifo(file.path()));
    Bytes loaded = record;
    int32_t result = -1;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(quorvex_test::returns_without_blocking(file.path(), [&] { result = load_into(loaded); }));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("not a regular file"), std::string::npos);
    EXPECT_EQ(result, GAME_DATA_UNUSABLE);
    EXPECT_EQ(loaded, record);
    EXPECT_FALSE(file.save_game_data(record.data(), record.size()));
    struct stat info;
    // lstat looks at the entry itself: the pipe is still in place and was not moved aside.
    ASSERT_EQ(::lstat(file.path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(GameDataFileTest, TheOlderVersionLoadsWithThePlayTimeTakenFromItsAudit) {
    Bytes stored = save_sample();
    // Only the version word changes; the check word and record are left as saved.
    stored[0] = 5;
    write_file(file.path(), stored);
    Bytes loaded(GAME_DATA_RECORD_BYTES, 0);
    ASSERT_EQ(load_into(loaded), GAME_DATA_LOADED);
    EXPECT_EQ(word_at(loaded, 1240), word_at(record, 608));
    // Guards against the check above passing by chance: the sample has different words at 1240 and
    // 608.
    EXPECT_NE(word_at(record, 1240), word_at(record, 608));
    // Everything else as stored.
    EXPECT_TRUE(std::equal(loaded.begin(), loaded.begin() + 1240, record.begin()));
}

struct FILE_SHAPE {
    const char* name;
    size_t size;      // bytes of the file (past the image: junk)
    uint32_t version;
    int32_t result;
};

void PrintTo(const FILE_SHAPE& shape, std::ostream* os) { *os << shape.name; }

class GameDataFileShapeTest : public GameDataFileTest, public ::testing::WithParamInterface<FILE_SHAPE> {};

TEST_P(GameDataFileShapeTest, LoadsOnlyAWholeImageOfAKnownVersion) {
    const FILE_SHAPE& shape = GetParam();
    Bytes stored = save_sample();
    // Only the low byte of the version is written; the versions tried, 4 to 7, all fit in it.
    stored[0] = static_cast<uint8_t>(shape.version);
    // Cuts the image short or pads it with 0xAB junk. For example, a size of 1300 adds junk past
    // the end of the image.
    stored.resize(shape.size, 0xAB);
    write_file(file.path(), stored);
    Bytes loaded(GAME_DATA_RECORD_BYTES, 0);
    EXPECT_EQ(load_into(loaded), shape.result);
    if (shape.result == GAME_DATA_LOADED) {
        // Only the first 1240 bytes are compared, because a version 5 load sets the word at 1240
        // from elsewhere.
        EXPECT_EQ(Bytes(loaded.begin(), loaded.begin() + 1240), Bytes(record.begin(), record.begin() + 1240));
        EXPECT_TRUE(exists(file.path()));
    } else {
        // A refused load leaves the zero-filled buffer untouched.
        EXPECT_EQ(loaded, Bytes(GAME_DATA_RECORD_BYTES, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, GameDataFileShapeTest,
    ::testing::Values(FILE_SHAPE{"Empty", 0, 6, GAME_DATA_UNUSABLE},
                      FILE_SHAPE{"OneByteShort", GAME_DATA_FILE_BYTES - 1, 6, GAME_DATA_UNUSABLE},
                      FILE_SHAPE{"Exact", GAME_DATA_FILE_BYTES, 6, GAME_DATA_LOADED},
                      FILE_SHAPE{"TrailingBytesIgnored", 1300, 6, GAME_DATA_LOADED},
                      FILE_SHAPE{"OlderVersion", GAME_DATA_FILE_BYTES, 5, GAME_DATA_LOADED},
                      FILE_SHAPE{"VersionFour", GAME_DATA_FILE_BYTES, 4, GAME_DATA_UNUSABLE},
                      FILE_SHAPE{"VersionSeven", GAME_DATA_FILE_BYTES, 7, GAME_DATA_UNUSABLE}),
    [](const ::testing::TestParamInfo<FILE_SHAPE>& info) { return std::string(info.param.name); });

// The real calls, with one step made to fail.
class FAILING_FILE_SYSTEM final : public GAME_DATA_FILE_SYSTEM {
public:
    // SYNC is the step the Flush case makes fail.
    enum STEP { NONE, OPEN, WRITE_PART_WAY, WRITE_NOTHING, SYNC, CLOSE, RENAME };
    explicit FAILING_FILE_SYSTEM(STEP step) : step_(step) {}

    int open_for_write(const char* path) override {
        if (step_ == OPEN) return fail(-1, ENOSPC);
        return GAME_DATA_FILE_SYSTEM::open_for_write(path);
    }
    long write(int fd, const void* data, size_t size) override {
        // Reports no progress and sets no errno, so the save has to treat a zero-byte write as
        // failure rather than retry forever.
        if (step_ == WRITE_NOTHING) return 0;
        if (step_ == WRITE_PART_WAY) {
            // Half the image reaches the disk, then the disk is full.
            if (written_ == 0) {
                // written_ marks the first call, so the next write fails with ENOSPC after half
                // the image is on disk.
                written_ = size / 2;
                return GAME_DATA_FILE_SYSTEM::write(fd, data, size / 2);
            }
            return fail(-1, ENOSPC);
        }
        return GAME_DATA_FILE_SYSTEM::write(fd, data, size);
    }
    int sync(int fd) override { return step_ == SYNC ? fail(-1, EIO) : GAME_DATA_FILE_SYSTEM::sync(fd); }
    int close(int fd) override {
        // The real close runs first so the descriptor is released before the failure is reported.
        const int result = GAME_DATA_FILE_SYSTEM::close(fd);
        return step_ == CLOSE ? fail(-1, EIO) : result;
    }
    int rename(const char* from, const char* to) override {
        // EXDEV is the error a rename across devices gives.
        return step_ == RENAME ? fail(-1, EXDEV) : GAME_DATA_FILE_SYSTEM::rename(from, to);
    }

private:
    static int fail(int result, int error) {
        errno = error;
        return result;
    }
    STEP step_;
    size_t written_ = 0;
};

struct SAVE_FAILURE {
    const char* name;
    FAILING_FILE_SYSTEM::STEP step;
};

void PrintTo(const SAVE_FAILURE& failure, std::ostream* os) { *os << failure.name; }

class GameDataSaveFailureTest : public GameDataFileTest, public ::testing::WithParamInterface<SAVE_FAILURE> {};

TEST_P(GameDataSaveFailureTest, LeavesThePreviousFileByteIdenticalAndSaysSo) {
    const Bytes before = save_sample();
    FAILING_FILE_SYSTEM failing(GetParam().step);
    GAME_DATA_FILE failing_file(dir.path(), &failing);
    Bytes changed = record;
    changed[100] ^= 0xFF;
    EXPECT_FALSE(failing_file.save_game_data(changed.data(), changed.size()));
    EXPECT_EQ(read_file(file.path()), before);
    // The failed save removes its temporary file whatever step failed.
    EXPECT_FALSE(exists(file.path() + GAME_DATA_TEMP_SUFFIX));
    EXPECT_TRUE(logged("the previous file is kept"));
    Bytes loaded(GAME_DATA_RECORD_BYTES, 0);
    // The normal file object still loads the original record, so the failed save left nothing half
    // done.
    EXPECT_EQ(load_into(loaded), GAME_DATA_LOADED);
    EXPECT_EQ(loaded, record);
}

INSTANTIATE_TEST_SUITE_P(Steps, GameDataSaveFailureTest,
                         ::testing::Values(SAVE_FAILURE{"Open", FAILING_FILE_SYSTEM::OPEN},
                                           SAVE_FAILURE{"WritePartWay", FAILING_FILE_SYSTEM::WRITE_PART_WAY},
                                           SAVE_FAILURE{"WriteNothing", FAILING_FILE_SYSTEM::WRITE_NOTHING},
                                           SAVE_FAILURE{"Flush", FAILING_FILE_SYSTEM::SYNC},
                                           SAVE_FAILURE{"Close", FAILING_FILE_SYSTEM::CLOSE},
                                           SAVE_FAILURE{"Rename", FAILING_FILE_SYSTEM::RENAME}),
                         [](const ::testing::TestParamInfo<SAVE_FAILURE>& info) { return std::string(info.param.name); });

TEST_F(GameDataFileTest, TheWritablePathMayEndWithASeparator) {
    // A trailing separator still gives the same path as the folder without one.
    GAME_DATA_FILE with_separator(dir.path() + "/");
    EXPECT_EQ(with_separator.path(), dir.file(GAME_DATA_FILE_NAME));
    EXPECT_EQ(file.path(), dir.file(GAME_DATA_FILE_NAME));
}

TEST_F(GameDataFileTest, AFolderInThePlaceOfTheFileIsRefusedAndLeftAlone) {
    // A folder in the file's place: the load refuses it, and the save must neither replace nor
    // move it.
    ASSERT_EQ(::mkdir(file.path().c_str(), 0700), 0);
    Bytes loaded = record;
    EXPECT_EQ(load_into(loaded), GAME_DATA_UNUSABLE);
    EXPECT_EQ(loaded, record);
    EXPECT_FALSE(file.save_game_data(record.data(), record.size()));
    struct stat info;
    ASSERT_EQ(::stat(file.path().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_FALSE(exists(file.path() + GAME_DATA_TEMP_SUFFIX));
}

TEST_F(GameDataFileTest, AFolderThatDoesNotExistRefusesTheSave) {
    GAME_DATA_FILE nowhere(dir.file("missing"));
    EXPECT_FALSE(nowhere.save_game_data(record.data(), record.size()));
    // The save does not create the missing folder.
    EXPECT_FALSE(exists(dir.file("missing")));
}

TEST_F(GameDataFileTest, ARecordOfAnotherSizeIsRefusedBothWays) {
    // A record one byte short is refused before any file is written.
    EXPECT_FALSE(file.save_game_data(record.data(), record.size() - 1));
    EXPECT_FALSE(exists(file.path()));
    save_sample();
    Bytes longer(GAME_DATA_RECORD_BYTES + 4, 0);
    EXPECT_EQ(file.load_game_data(longer.data(), longer.size()), GAME_DATA_UNUSABLE);
    // A buffer four bytes too long is refused and left all zeros, even though a good file exists.
    EXPECT_EQ(longer, Bytes(GAME_DATA_RECORD_BYTES + 4, 0));
}

// The machine over the real file: what it saves at the end of a session it finds at the next start.
TEST_F(GameDataFileTest, TheMachineFindsItsRecordAgainAfterARestart) {
    MACHINE_SERVICES services;
    services.host = &headless.host;
    services.game_data_file = &file;
    machine_services_install(services);
    // The reset comes after the services are installed, so the load below goes through the real
    // file.
    machine_power_up_reset();
    game_data_load();
    game_data.credits = 4;
    game_data.main_tables[1][0].score = 123456789;
    std::memcpy(game_data.main_tables[1][0].initials, "A.Z", 3);
    game_data.audits[AUDIT_PLAY_SECONDS] = 77;
    game_data_save();
    // A copy taken right after the save is the state the next start must find again.
    const MACHINE_GAME_DATA saved = game_data;

    machine_power_up_reset();
    game_data_load();
    // Compares the whole game_data byte for byte, covering credits, tables, initials and audits.
    EXPECT_EQ(std::memcmp(&game_data, &saved, sizeof saved), 0);
    machine_services_uninstall();
}

}  // namespace
