/*
 * Tests ZipUtils' inflaters for zlib and gzip data in memory, for gzip files and for CCZ files,
 * and tests ZipFile's extraction of zip archives on a background task. Inputs are built at test
 * time with zlib and with writeZip, so each broken case is one exact change to a valid input. An
 * extraction test calls startUnzip and then polls getUnzipProgress through waitForEnd until the
 * state leaves kUnzipExtracting. File utility subclasses handed to a ZipFile send writes to
 * /dev/full, block on the first write open, or fail renames, to reach the disk-full, busy and
 * rename-failure states. Refusal cases check that one bad entry or a crossed limit stops the whole
 * extraction before anything is written.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/ZipUtils.h"
#include "tests/engine/files/files_fixture.h"
#include "tests/engine/files/zip_fixture.h"

using namespace q2d;
using namespace quorvex_test;

namespace {

// compressBound gives zlib's worst-case output size for the buffer. compress2 writes the real
// length back into size, which then shrinks the string; level 9 is maximum compression.
std::string zlibCompress(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
    out.resize(size);
    return out;
}

// Builds a gzip stream in one deflate call with Z_FINISH, since the output buffer is sized from
// deflateBound and so is large enough for the whole result.
std::string gzipCompress(const std::string& data) {
    z_stream stream {};
    // In zlib, adding 16 to the window bits of 15 asks for a gzip header and trailer instead of a
    // zlib wrapper.
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // total_out is the number of bytes actually produced, so the unused tail of the buffer is
    // dropped.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Text that compresses well but is not one repeated byte.
std::string sample(size_t size) {
    // Joins the numbers 0 to 976 with commas and repeats them ("0,1,2,...,976,0,1,..."), then cuts
    // the result to exactly size bytes.
    std::string text;
    text.reserve(size);
    for (size_t i = 0; text.size() < size; ++i) text += std::to_string(i % 977) + ",";
    text.resize(size);
    return text;
}

// Builds a 16-byte CCZ header followed by the stream. It holds a 4-byte signature, the compression
// method at bytes 4 and 5, the version at bytes 6 and 7, zeros at bytes 8 to 11, and the
// uncompressed length at bytes 12 to 15, each number big-endian.
std::string cczFile(const char* signature, uint16_t compression, uint16_t version, uint32_t length,
                    const std::string& stream) {
    std::string header(16, '\0');
    std::memcpy(header.data(), signature, 4);
    header[4] = static_cast<char>(compression >> 8);
    header[5] = static_cast<char>(compression & 0xff);
    header[6] = static_cast<char>(version >> 8);
    header[7] = static_cast<char>(version & 0xff);
    // The first pass shifts by 24 to take the top byte. For a length of 70000 (0x00011170), bytes
    // 12 to 15 become 00 01 11 70.
    for (int i = 0; i < 4; ++i) header[12 + i] = static_cast<char>(length >> (24 - 8 * i));
    return header + stream;
}

class ZipUtilsTest : public FilesTest {};

// The same call must accept both zlib and gzip wrappers. The hints cover no hint, one far too
// small, one near the 300 KiB output, and one far above it, and each must give the full length and
// bytes.
TEST_F(ZipUtilsTest, InflatesZlibAndGzipStreamsInMemory) {
    const std::string original = sample(300 * 1024);
    for (const std::string& packed : {zlibCompress(original), gzipCompress(original)}) {
        for (unsigned hint : {0u, 1000u, 256u * 1024u, 4u * 1024u * 1024u}) {
            unsigned char* out = nullptr;
            int length = ZipUtils::ccInflateMemoryWithHint(reinterpret_cast<const unsigned char*>(packed.data()),
                                                           static_cast<unsigned>(packed.size()), &out, hint);
            ASSERT_EQ(length, static_cast<int>(original.size())) << hint;
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(std::memcmp(out, original.data(), original.size()), 0);
            // The output buffer is released with free, so the caller owns it after a successful
            // call.
            std::free(out);
        }
    }
}

// Each input must yield length 0, a null output and the incorrect-data log. For the cut stream,
// that means the inflater stops when input runs out instead of enlarging the output buffer again
// and again.
TEST_F(ZipUtilsTest, RefusesBrokenCutAndTooShortStreams) {
    const std::string packed = zlibCompress(sample(100000));
    const std::string gzipped = gzipCompress("hello");
    std::string corrupt = packed;
    corrupt[packed.size() / 2] ^= 0x55;
    corrupt[packed.size() / 2 + 1] ^= 0x55;
    const std::string inputs[] = {
        packed.substr(0, packed.size() / 2),  // cut: the buffer must not grow without end
        corrupt,
        "x",
        gzipped.substr(0, 6),  // shorter than a gzip header
        "not compressed at all",
    };
    for (const std::string& input : inputs) {
        // out and length start at non-zero sentinels, so the checks prove that both were
        // overwritten and not just left at zero.
        unsigned char* out = reinterpret_cast<unsigned char*>(1);
        int length = 1;
        std::string log = captureLog([&] {
            length = ZipUtils::ccInflateMemory(reinterpret_cast<const unsigned char*>(input.data()),
                                               static_cast<unsigned>(input.size()), &out);
        });
        EXPECT_EQ(length, 0);
        EXPECT_EQ(out, nullptr);
        EXPECT_NE(log.find("q2d: ZipUtils: Incorrect zlib compressed data!"), std::string::npos) << log;
    }
    unsigned char* out = nullptr;
    // A null input with a non-zero length returns 0 as well.
    EXPECT_EQ(ZipUtils::ccInflateMemory(nullptr, 10, &out), 0);
}

// A 600 KiB gzip file must inflate whole, to 614400 bytes. A missing file and a file cut short
// both return -1 and log, instead of handing back partial data.
TEST_F(ZipUtilsTest, InflatesGzipFilesInGrowingChunks) {
    const std::string original = sample(600 * 1024);
    std::string path = scratch("big.gz");
    writeFile(path, gzipCompress(original));
    unsigned char* out = nullptr;
    ASSERT_EQ(ZipUtils::ccInflateGZipFile(path.c_str(), &out), 614400);
    EXPECT_EQ(std::memcmp(out, original.data(), original.size()), 0);
    std::free(out);

    std::string log = captureLog([&] { EXPECT_EQ(ZipUtils::ccInflateGZipFile(scratch("none.gz").c_str(), &out), -1); });
    EXPECT_NE(log.find("q2d: ZipUtils: error open gzip file: " + scratch("none.gz")), std::string::npos);

    // Cut inside the header, or inside the stream: refused, not answered as short data.
    const std::string whole = gzipCompress(sample(200000));
    // Five bytes ends inside gzip's 10-byte header; half the file ends in the middle of the
    // deflate data.
    for (size_t cut : {size_t{5}, whole.size() / 2}) {
        writeFile(scratch("cut.gz"), whole.substr(0, cut));
        log = captureLog([&] { EXPECT_EQ(ZipUtils::ccInflateGZipFile(scratch("cut.gz").c_str(), &out), -1); });
        EXPECT_EQ(out, nullptr);
        EXPECT_NE(log.find("q2d: ZipUtils: error in gzread"), std::string::npos);
    }
}

// A valid CCZ file, with compression 0 and version 2, inflates to the length in its header. Each
// malformed file returns -1 with a null output and its own log message.
TEST_F(ZipUtilsTest, ReadsCczFilesAndRefusesBadOnes) {
    const std::string original = sample(70000);
    const std::string stream = zlibCompress(original);
    const uint32_t size = static_cast<uint32_t>(original.size());
    writeFile(scratch("good.ccz"), cczFile("CCZ!", 0, 2, size, stream));
    unsigned char* out = nullptr;
    ASSERT_EQ(ZipUtils::ccInflateCCZFile(scratch("good.ccz").c_str(), &out), static_cast<int>(size));
    EXPECT_EQ(std::memcmp(out, original.data(), size), 0);
    std::free(out);

    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    const std::string whole = cczFile("CCZ!", 0, 0, size, stream);
    // The largest size a stream can inflate to, and one past it.
    const std::string tiny = zlibCompress(std::string(1000, 'a'));
    // The limit is taken as 1032 times the stream length plus 64. At that value the header is
    // accepted, and the inflate then fails because only 1000 bytes come out. One past it, the
    // header alone is rejected with "header claims".
    const uint32_t mostPossible = static_cast<uint32_t>(tiny.size() * 1032 + 64);
    const Case cases[] = {
        {"claim at the bound.ccz", cczFile("CCZ!", 0, 0, mostPossible, tiny), "q2d: CCZ: Failed to uncompress data"},
        {"claim one past.ccz", cczFile("CCZ!", 0, 0, mostPossible + 1, tiny), "q2d: CCZ: header claims"},
        {"short.ccz", whole.substr(0, 10), "q2d: Invalid CCZ file"},
        {"sig.ccz", cczFile("PVR!", 0, 0, size, stream), "q2d: Invalid CCZ file"},
        {"protected.ccz", cczFile("CCZp", 0, 0, size, stream), "q2d: Invalid CCZ file"},
        {"version.ccz", cczFile("CCZ!", 0, 3, size, stream), "q2d: Unsupported CCZ header format"},
        {"method.ccz", cczFile("CCZ!", 1, 0, size, stream), "q2d: CCZ Unsupported compression method"},
        {"truncated.ccz", whole.substr(0, whole.size() - 40), "q2d: CCZ: Failed to uncompress data"},
        {"length.ccz", cczFile("CCZ!", 0, 0, size + 1, stream), "q2d: CCZ: Failed to uncompress data"},
        {"huge.ccz", cczFile("CCZ!", 0, 0, 0xFFFFFFFFu, stream), "q2d: CCZ: header claims"},
        {"empty.ccz", "", "q2d: Error loading CCZ compressed file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(scratch(c.name), c.content);
        // out is reset before each case, so a case that failed to write it back could not pass on
        // the previous value.
        out = nullptr;
        int result = 0;
        std::string log = captureLog([&] { result = ZipUtils::ccInflateCCZFile(scratch(c.name).c_str(), &out); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(out, nullptr);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
    std::string log = captureLog([&] { ZipUtils::ccInflateCCZFile(scratch("missing.ccz").c_str(), &out); });
    EXPECT_NE(log.find("q2d: Error loading CCZ compressed file"), std::string::npos);
}

// ---- zip archives -------------------------------------------------------------------------------

// Polls as the owner does until the extraction has ended.
int waitForEnd(ZipFile& zip, uint64_t* done = nullptr, uint64_t* total = nullptr) {
    // Tries 60000 times with a 1 ms sleep, so at least a minute. It returns whatever state it last
    // saw, even kUnzipExtracting, and the counters are only copied out when a pointer is given.
    int state = ZipFile::kUnzipExtracting;
    uint64_t bytesDone = 0, bytesTotal = 0;
    for (int i = 0; i < 60000; ++i) {
        zip.getUnzipProgress(state, bytesDone, bytesTotal);
        if (state != ZipFile::kUnzipExtracting) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (done) *done = bytesDone;
    if (total) *total = bytesTotal;
    return state;
}

class ZipFileTest : public FilesTest {
protected:
    // EXPECT rather than ASSERT lets the helper return the path even when writing the archive
    // failed, so the test fails at its own checks.
    std::string archive(const std::vector<ZipEntry>& entries, const std::string& name = "pack.zip") {
        std::string path = scratch(name);
        EXPECT_TRUE(writeZip(path, entries));
        return path;
    }
};

// The progress counts are payload bytes: "hello" (5) plus "abc" (3) gives 8, and the directory
// entry adds nothing. With the "a/" filter only a/b.txt counts, so the total is 5, and c.txt is
// not extracted.
TEST_F(ZipFileTest, ExtractsWithProgressCounts) {
    std::string path = archive({{"a/", ""}, {"a/b.txt", "hello"}, {"c.txt", "abc"}});
    ZipFile zip(path);
    ASSERT_TRUE(zip.isOpen());
    int state = -1;
    // These values are not checked after the call; only the not-started state is.
    uint64_t done = 1, total = 1;
    zip.getUnzipProgress(state, done, total);
    EXPECT_EQ(state, ZipFile::kUnzipNotStarted);

    std::string dest = scratch("D");
    ASSERT_TRUE(zip.startUnzip(dest));
    EXPECT_EQ(zip.getDestination(), dest);
    EXPECT_EQ(waitForEnd(zip, &done, &total), ZipFile::kUnzipFinished);
    EXPECT_EQ(done, 8u);
    EXPECT_EQ(total, 8u);
    EXPECT_TRUE(utils()->isDirectory(dest + "/a"));
    EXPECT_EQ(readFile(dest + "/a/b.txt"), "hello");
    EXPECT_EQ(readFile(dest + "/c.txt"), "abc");

    // A finished archive may be started again.
    ASSERT_TRUE(zip.startUnzip(scratch("E")));
    EXPECT_EQ(waitForEnd(zip, &done, &total), ZipFile::kUnzipFinished);
    EXPECT_EQ(readFile(scratch("E/a/b.txt")), "hello");

    ZipFile filtered(path, "a/");
    ASSERT_TRUE(filtered.startUnzip(scratch("F")));
    EXPECT_EQ(waitForEnd(filtered, &done, &total), ZipFile::kUnzipFinished);
    EXPECT_EQ(total, 5u);
    EXPECT_EQ(readFile(scratch("F/a/b.txt")), "hello");
    EXPECT_FALSE(pathExists(scratch("F/c.txt")));

    // Large entries are streamed through in pieces.
    const std::string big = sample(1000000);
    ZipFile large(archive({{"big/data.bin", big}}, "large.zip"));
    ASSERT_TRUE(large.startUnzip(scratch("G")));
    EXPECT_EQ(waitForEnd(large, &done, &total), ZipFile::kUnzipFinished);
    EXPECT_EQ(done, big.size());
    EXPECT_EQ(readFile(scratch("G/big/data.bin")), big);
}

// Each refused entry sits between two acceptable ones. "Nothing written" therefore means that
// every entry is checked before the first is extracted. The cases cover parent references,
// absolute paths, backslashes, drive colons, control characters, link and FIFO modes, and a
// 300-character name.
TEST_F(ZipFileTest, UnsafeEntriesExtractNothing) {
    const std::string outside = scratch("outside.txt");
    struct Case {
        const char* what;
        ZipEntry entry;
    };
    const Case cases[] = {
        {"parent", {"../x", "evil"}},
        {"nested parent", {"sub/../../x", "evil"}},
        {"absolute", {outside, "evil"}},
        {"backslash", {"..\\x", "evil"}},
        {"colon", {"C:x", "evil"}},
        {"control", {"a\nb", "evil"}},
        {"link", {"link", "/etc", S_IFLNK | 0777}},
        {"device", {"fifo", "", S_IFIFO | 0644}},
        {"long name", {std::string(300, 'n'), "evil"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dest = scratch("D");
        ZipFile zip(archive({{"fine.txt", "fine"}, c.entry, {"z/fine.txt", "fine"}}));
        ASSERT_TRUE(zip.isOpen());
        std::string log = captureLog([&] {
            ASSERT_TRUE(zip.startUnzip(dest));
            EXPECT_EQ(waitForEnd(zip), ZipFile::kUnzipFailedRead);
        });
        EXPECT_NE(log.find("doUnzip: Refusing entry"), std::string::npos) << log;
        EXPECT_FALSE(pathExists(dest)) << "nothing is written when any entry is refused";
        EXPECT_FALSE(pathExists(scratch("x")));
        EXPECT_FALSE(pathExists(outside));
    }
    // A plain file entry from a Unix host is fine.
    ZipFile unix(archive({{"mode.txt", "m", S_IFREG | 0644}}));
    ASSERT_TRUE(unix.startUnzip(scratch("U")));
    EXPECT_EQ(waitForEnd(unix), ZipFile::kUnzipFinished);
    EXPECT_EQ(readFile(scratch("U/mode.txt")), "m");
}

TEST_F(ZipFileTest, CorruptEntryDataFailsTheExtraction) {
    const std::string payload = sample(200000);
    std::string path = archive({{"data.bin", payload}});
    std::string bytes = readFile(path);
    // The entry's compressed data starts after its 30-byte local header and the name.
    size_t middle = 30 + 8 + (bytes.size() - 30 - 8) / 3;
    // XOR with 0xA5 changes every one of the 8 bytes, whatever their old value.
    for (size_t i = 0; i < 8; ++i) bytes[middle + i] = static_cast<char>(bytes[middle + i] ^ 0xA5);
    writeFile(path, bytes);
    ZipFile zip(path);
    ASSERT_TRUE(zip.isOpen());
    ASSERT_TRUE(zip.startUnzip(scratch("D")));
    EXPECT_EQ(waitForEnd(zip), ZipFile::kUnzipFailedRead);
}

// Opens every file written by the extraction on /dev/full.
class FullDiskFileUtils : public CCFileUtilsLinux {
public:
    FullDiskFileUtils() { init(); }
    // rfind with position 0 is a prefix test, so every mode beginning with "wb" opens /dev/full,
    // where writes fail as if the disk were full; reads go to the real path.
    FILE* openFile(const std::string& path, const char* mode) override {
        if (std::string(mode).rfind("wb", 0) == 0) return CCFileUtilsLinux::openFile("/dev/full", "wb");
        return CCFileUtilsLinux::openFile(path, mode);
    }
};

// Running out of space gives kUnzipFailedDiskFull with no doUnzip log. A regular file in place of
// the destination folder gives kUnzipFailedWrite. An archive that cannot be opened fails every
// call and reports kUnzipFailedRead without starting.
TEST_F(ZipFileTest, WriteFailuresAndUnopenedArchives) {
    std::string path = archive({{"a/b.txt", "hello"}});

    FullDiskFileUtils fullDisk;
    ZipFile onFullDisk(path, "", &fullDisk);
    std::string log = captureLog([&] {
        ASSERT_TRUE(onFullDisk.startUnzip(scratch("D")));
        EXPECT_EQ(waitForEnd(onFullDisk), ZipFile::kUnzipFailedDiskFull);
    });
    EXPECT_EQ(log.find("doUnzip"), std::string::npos) << log;

    // A file where the destination folder should be.
    writeFile(scratch("blocked"), "file");
    ZipFile blocked(path);
    log = captureLog([&] {
        ASSERT_TRUE(blocked.startUnzip(scratch("blocked")));
        EXPECT_EQ(waitForEnd(blocked), ZipFile::kUnzipFailedWrite);
    });
    EXPECT_NE(log.find("doUnzip: Failed to create directory " + scratch("blocked/a/")), std::string::npos) << log;

    ZipFile missing(scratch("none.zip"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.buildFileList(""));
    EXPECT_FALSE(missing.startUnzip(scratch("M")));
    int state = 0;
    uint64_t done = 0, total = 0;
    missing.getUnzipProgress(state, done, total);
    EXPECT_EQ(state, ZipFile::kUnzipFailedRead);

    writeFile(scratch("not.zip"), "this is no zip archive");
    EXPECT_FALSE(ZipFile(scratch("not.zip")).isOpen());
}

// Holds the extraction inside its first file open until released.
class GatedFileUtils : public CCFileUtilsLinux {
public:
    GatedFileUtils() { init(); }
    // Every write open waits until release. The first one also sets entered, so the test knows the
    // extraction is now stopped inside that file open.
    FILE* openFile(const std::string& path, const char* mode) override {
        if (std::string(mode).rfind("wb", 0) == 0) {
            std::unique_lock<std::mutex> lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        return CCFileUtilsLinux::openFile(path, mode);
    }
    // The predicate guards against spurious wakeups and against the worker having already entered
    // before this wait began.
    void waitUntilEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    // The flag is set under the mutex, so a waiter cannot check it and then miss the notification.
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    // One mutex guards both flags, and one condition variable signals in both directions: worker
    // to test, and test to worker.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

// With the worker held inside its first file open, a second start and a direct read are both
// refused. The destination stays the first one, and the total is already known: 1 + 2 = 3 bytes.
TEST_F(ZipFileTest, StartAndReadsAreRefusedWhileExtracting) {
    std::string path = archive({{"one.txt", "1"}, {"two.txt", "22"}});
    GatedFileUtils gate;
    ZipFile zip(path, "", &gate);
    ASSERT_TRUE(zip.startUnzip(scratch("D")));
    gate.waitUntilEntered();

    EXPECT_FALSE(zip.startUnzip(scratch("other")));
    EXPECT_EQ(zip.getDestination(), scratch("D"));
    unsigned char buffer[8] = {};
    EXPECT_EQ(zip.getFileData("one.txt", buffer, sizeof(buffer)), 0u);
    int state = -1;
    uint64_t done = 0, total = 0;
    zip.getUnzipProgress(state, done, total);
    EXPECT_EQ(state, ZipFile::kUnzipExtracting);
    EXPECT_EQ(total, 3u);

    gate.release();
    EXPECT_EQ(waitForEnd(zip, &done, &total), ZipFile::kUnzipFinished);
    EXPECT_EQ(done, 3u);
    // The refused start created nothing at its own destination.
    EXPECT_FALSE(pathExists(scratch("other")));
}

// getFileData returns the number of bytes copied, capped at the buffer length: 11 for the whole
// entry, 5 with a 5-byte buffer. An empty name, an unknown name, a name outside the filter, or an
// unopened archive each return 0.
TEST_F(ZipFileTest, ReadsListedEntries) {
    ZipFile zip(archive({{"dir/one.txt", "first entry"}, {"two.txt", "2"}}));
    unsigned char buffer[64] = {};
    EXPECT_EQ(zip.getFileData("dir/one.txt", buffer, sizeof(buffer)), 11u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 11), "first entry");
    EXPECT_EQ(zip.getFileData("dir/one.txt", buffer, 5), 5u);

    std::string log = captureLog([&] {
        EXPECT_EQ(zip.getFileData("", buffer, sizeof(buffer)), 0u);
        EXPECT_EQ(zip.getFileData("three.txt", buffer, sizeof(buffer)), 0u);
    });
    // The expected messages contain the failed condition's text, so these checks are tied to the
    // wording of those conditions.
    EXPECT_NE(log.find("ZipFile(611): failed (fileName.empty()) "), std::string::npos);
    EXPECT_NE(log.find("ZipFile(614): failed (it == _data->fileList.end()) "), std::string::npos);

    ZipFile filtered(archive({{"dir/one.txt", "x"}, {"two.txt", "2"}}, "f.zip"), "dir/");
    EXPECT_EQ(filtered.getFileData("two.txt", buffer, sizeof(buffer)), 0u);
    ZipFile none(scratch("none.zip"));
    log = captureLog([&] { EXPECT_EQ(none.getFileData("two.txt", buffer, sizeof(buffer)), 0u); });
    EXPECT_NE(log.find("ZipFile(610): failed (!_data->zipFile) "), std::string::npos);
}

}  // namespace

// ---- bad archives over existing files -------------------------------------------------------

// No temporary file of an extraction is left beside its destination.
bool leftoverTemporaries(const std::string& folder) {
    // Looks only at the folder's direct entries, not its subfolders, for names containing ".tmp-".
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.path().filename().string().find(".tmp-") != std::string::npos) return true;
    }
    return false;
}

// Because the entry is stored without compression, the payload appears unchanged in the archive.
// Flipping one bit keeps the size but breaks the CRC, and the existing data.bin must keep its old
// content with no temporary file left behind.
TEST_F(ZipFileTest, EntryWhoseOnlyFaultIsItsCrcLeavesTheExistingFile) {
    const std::string payload = "the new content of the file";
    std::string path = archive({{"keep.txt", "fine"}, {"data.bin", payload, 0, true}});
    std::string bytes = readFile(path);
    size_t at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 4] = static_cast<char>(bytes[at + 4] ^ 0x01);  // same size, wrong CRC
    writeFile(path, bytes);

    std::string dest = scratch("D");
    std::filesystem::create_directories(dest);
    writeFile(dest + "/data.bin", "old");
    ZipFile zip(path);
    std::string log = captureLog([&] {
        ASSERT_TRUE(zip.startUnzip(dest));
        EXPECT_EQ(waitForEnd(zip), ZipFile::kUnzipFailedRead);
    });
    EXPECT_NE(log.find("doUnzip: Failed to read data.bin (CRC mismatch)"), std::string::npos) << log;
    EXPECT_EQ(readFile(dest + "/data.bin"), "old");
    EXPECT_FALSE(leftoverTemporaries(dest));
}

// Refuses the rename that would put an extracted file into place.
class FailingRenameFileUtils : public CCFileUtilsLinux {
public:
    FailingRenameFileUtils() { init(); }
    // Returns the errno value, EACCES, which shows up in the log as errno 13.
    int rename(const std::string&, const std::string&) override { return EACCES; }
};

// The new content is written to a temporary file first. When moving it into place fails, the
// temporary file is removed and the old a.txt stays.
TEST_F(ZipFileTest, FailedRenameLeavesTheExistingFileAndNoTemporary) {
    std::string dest = scratch("D");
    std::filesystem::create_directories(dest);
    writeFile(dest + "/a.txt", "old");
    FailingRenameFileUtils failing;
    ZipFile zip(archive({{"a.txt", "new"}}), "", &failing);
    std::string log = captureLog([&] {
        ASSERT_TRUE(zip.startUnzip(dest));
        EXPECT_EQ(waitForEnd(zip), ZipFile::kUnzipFailedWrite);
    });
    EXPECT_NE(log.find("doUnzip: Failed to rename into " + dest + "/a.txt, errno 13"), std::string::npos) << log;
    EXPECT_EQ(readFile(dest + "/a.txt"), "old");
    EXPECT_FALSE(leftoverTemporaries(dest));
}

// A symbolic link already in the destination, whether on the way to an entry, at the entry's own
// path, or at a folder entry, fails the extraction. The file it points to keeps its content, and
// plain.txt, listed first, is not written either.
TEST_F(ZipFileTest, SymbolicLinksInTheDestinationAreRefused) {
    std::string outside = scratch("outside");
    std::filesystem::create_directories(outside);
    writeFile(outside + "/file.txt", "mine");
    struct Case {
        const char* what;
        const char* link;  // under the destination
        std::string to;
        const char* entry;
    } cases[] = {
        {"folder on the way", "sub", outside, "sub/file.txt"},
        {"the file itself", "file.txt", outside + "/file.txt", "file.txt"},
        {"a folder entry", "dir", outside, "dir/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dest = scratch(std::string("D-") + c.link);
        std::filesystem::create_directories(dest);
        std::filesystem::create_symlink(c.to, dest + "/" + c.link);
        // An entry whose name ends in '/' is a folder entry and gets no data; the others carry
        // "evil".
        ZipFile zip(archive({{"plain.txt", "p"}, {c.entry, c.entry[std::strlen(c.entry) - 1] == '/' ? "" : "evil"}}));
        std::string log = captureLog([&] {
            ASSERT_TRUE(zip.startUnzip(dest));
            EXPECT_EQ(waitForEnd(zip), ZipFile::kUnzipFailedWrite);
        });
        EXPECT_NE(log.find("is a symbolic link"), std::string::npos) << log;
        EXPECT_EQ(readFile(outside + "/file.txt"), "mine");
        EXPECT_FALSE(pathExists(dest + "/plain.txt")) << "nothing is written when any entry is refused";
    }
}

// All bounds are inclusive. The ratio is measured against the whole archive file and rounded up:
// with 8000 bytes of data and a 300-byte archive it would be (8000 + 299) / 300 = 27. The ratio
// check is skipped while the total is at or below ratioFloor.
TEST_F(ZipFileTest, SizeAndRatioLimitsHoldAtTheirBounds) {
    const std::string data(4000, 'z');
    std::string path = archive({{"one.bin", data}, {"two.bin", data}});
    const uint64_t total = 2 * data.size();
    const uint64_t archiveSize = std::filesystem::file_size(path);
    const uint64_t ratio = (total + archiveSize - 1) / archiveSize;  // the smallest ratio that lets it through
    struct Case {
        const char* what;
        ZipFile::Limits limits;
        int state;
    } cases[] = {
        {"total at the limit", {.maxTotalSize = total}, ZipFile::kUnzipFinished},
        {"total one past", {.maxTotalSize = total - 1}, ZipFile::kUnzipFailedRead},
        {"entry at the limit", {.maxEntrySize = data.size()}, ZipFile::kUnzipFinished},
        {"entry one past", {.maxEntrySize = data.size() - 1}, ZipFile::kUnzipFailedRead},
        {"ratio at the limit", {.maxRatio = ratio, .ratioFloor = 0}, ZipFile::kUnzipFinished},
        {"ratio one past", {.maxRatio = ratio - 1, .ratioFloor = 0}, ZipFile::kUnzipFailedRead},
        {"ratio under the floor", {.maxRatio = ratio - 1, .ratioFloor = total}, ZipFile::kUnzipFinished},
        {"floor one below", {.maxRatio = ratio - 1, .ratioFloor = total - 1}, ZipFile::kUnzipFailedRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own destination, so a refused case can be checked for not having
        // created its folder.
        std::string dest = scratch(std::string("D-") + c.what);
        ZipFile zip(path);
        zip.setLimits(c.limits);
        std::string log = captureLog([&] {
            ASSERT_TRUE(zip.startUnzip(dest));
            EXPECT_EQ(waitForEnd(zip), c.state);
        });
        if (c.state != ZipFile::kUnzipFinished) {
            EXPECT_NE(log.find("doUnzip: Refusing"), std::string::npos) << log;
            EXPECT_FALSE(pathExists(dest));
        }
    }
}

// 8 MiB of zeros compresses to a tiny archive. With the floor lowered to 1 MiB, the ratio check
// applies, and the default ratio limit refuses the archive before the destination is created.
TEST_F(ZipFileTest, ArchiveBombIsRefusedBeforeWriting) {
    // Zeros deflate to about a thousandth; the floor comes down so the test stays small.
    ZipFile zip(archive({{"bomb.bin", std::string(8u << 20, '\0')}}, "bomb.zip"));
    ZipFile::Limits limits;
    limits.ratioFloor = 1u << 20;
    zip.setLimits(limits);
    std::string dest = scratch("D");
    std::string log = captureLog([&] {
        ASSERT_TRUE(zip.startUnzip(dest));
        EXPECT_EQ(waitForEnd(zip), ZipFile::kUnzipFailedRead);
    });
    EXPECT_NE(log.find("more than 100 times over"), std::string::npos) << log;
    EXPECT_FALSE(pathExists(dest));
}

TEST_F(ZipFileTest, UnopenableArchivesAreLogged) {
    // scratch() with no name names a folder, which the archive opener cannot read; both this path
    // and getFileDataFromZip log the archive they could not open.
    std::string log = captureLog([&] { EXPECT_FALSE(ZipFile(scratch()).isOpen()); });
    EXPECT_NE(log.find("ZipFile: could not open the archive " + scratch()), std::string::npos) << log;
    unsigned long size = 1;
    log = captureLog([&] { EXPECT_EQ(utils()->getFileDataFromZip(scratch("none.zip").c_str(), "a", &size), nullptr); });
    EXPECT_NE(log.find("getFileDataFromZip: could not open the archive"), std::string::npos) << log;
}

// "d/" plus 253 characters is 255 bytes, which fits with its terminator. One more character makes
// 256, which is refused as "name too long" before anything is written.
TEST_F(ZipFileTest, ANameThatExactlyFillsTheListingBufferIsTaken) {
    // The listing holds 256 bytes: 255 of name and the terminator.
    const std::string fits = "d/" + std::string(253, 'n');
    const std::string overflows = "d/" + std::string(254, 'n');
    ZipFile taken(archive({{fits, "fits"}}, "fits.zip"));
    ASSERT_TRUE(taken.startUnzip(scratch("A")));
    EXPECT_EQ(waitForEnd(taken), ZipFile::kUnzipFinished);
    EXPECT_EQ(readFile(scratch("A/") + fits), "fits");

    ZipFile refused(archive({{overflows, "cut"}}, "long.zip"));
    std::string log = captureLog([&] {
        ASSERT_TRUE(refused.startUnzip(scratch("B")));
        EXPECT_EQ(waitForEnd(refused), ZipFile::kUnzipFailedRead);
    });
    EXPECT_NE(log.find("name too long"), std::string::npos) << log;
    EXPECT_FALSE(pathExists(scratch("B")));
}
