/*
 * Decompresses zlib, gzip and CCZ data into malloc'd buffers, and extracts zip archives to a
 * folder. The ccInflate functions hand back the buffer through out along with a byte count, or 0
 * or -1 with out null on failure, and the caller frees the buffer. ZipFile lists an archive's
 * entries once when it is built, checking each name and type. startUnzip then runs extractEntries
 * on its own thread. That function checks the whole archive against the Limits and the destination
 * for symbolic links before writing anything, then streams each file into a temporary beside its
 * target. The mutex in ZipFilePrivate guards the state, byte counts and limits that
 * getUnzipProgress and setLimits share with that thread.
 */
#include "engine/files/ZipUtils.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <unzip.h>
#include <vector>
#include <zlib.h>

#include "engine/files/CCFileUtils.h"
#include "engine/files/ccFileWriting.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

unsigned int ZipUtils::s_uEncryptedPvrKeyParts[4] = {0, 0, 0, 0};
// Cleared whenever a key part is given a different value.
bool ZipUtils::s_bEncryptionKeyIsValid = false;

namespace {

// Used by ccInflateCCZFile to check the header's claimed size against the amount of data that
// follows the header.
constexpr uint64_t kMaxDeflateRatio = 1032;

bool isGzipMagic(const unsigned char* data, unsigned int length) {
    return length >= 2 && data[0] == 0x1f && data[1] == 0x8b;
}

// CCZ headers store their numbers most significant byte first.
uint16_t bigEndian16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t bigEndian32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace

// ---- in-memory streams --------------------------------------------------------------------------

int ZipUtils::inflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                    unsigned int* outLength, unsigned int outLengthHint) {
    *out = nullptr;
    *outLength = 0;
    // Shorter than the smallest header of its kind: nothing to inflate.
    if (in == nullptr || inLength < 2 || (isGzipMagic(in, inLength) && inLength < 10)) return Z_DATA_ERROR;

    // The hint is clamped to at least 1024 bytes and at most kMaxInflatedSize. ccInflateMemory
    // passes 256 KiB, so it starts with 262144 bytes.
    unsigned int bufferSize = std::min(std::max(outLengthHint, 1024u), kMaxInflatedSize);
    *out = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (*out == nullptr) return Z_MEM_ERROR;

    z_stream stream {};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = inLength;
    stream.next_out = *out;
    stream.avail_out = bufferSize;
    // 15 + 32: a zlib or a gzip header, whichever is there.
    int err = inflateInit2(&stream, 15 + 32);
    if (err != Z_OK) {
        std::free(*out);
        *out = nullptr;
        return err;
    }
    // Each pass inflates until the output is full or the stream ends. A full buffer is doubled,
    // capped at kMaxInflatedSize, and the next pass writes after the bytes already there.
    for (;;) {
        err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END) break;
        // No preset dictionary is ever supplied, so a stream asking for one is treated as a data
        // error.
        if (err == Z_NEED_DICT) err = Z_DATA_ERROR;
        if (err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_STREAM_ERROR) break;
        // Output space left over means the input ended before the stream did.
        if (stream.avail_out > 0 || bufferSize >= kMaxInflatedSize) {
            err = Z_DATA_ERROR;
            break;
        }
        // Doubling would pass the cap once bufferSize is above half of it, so the cap itself is
        // taken instead. For example, 262144 grows to 524288, then to 1048576.
        unsigned int newSize = bufferSize > kMaxInflatedSize / 2 ? kMaxInflatedSize : bufferSize * 2;
        auto* grown = static_cast<unsigned char*>(std::realloc(*out, newSize));
        if (grown == nullptr) {
            CCLog("q2d: ZipUtils: realloc failed");
            err = Z_MEM_ERROR;
            break;
        }
        *out = grown;
        // realloc may move the block, so next_out is rebuilt from the new base at the old end.
        stream.next_out = *out + bufferSize;
        stream.avail_out = newSize - bufferSize;
        bufferSize = newSize;
    }
    // zlib's state is freed on every path after a successful init.
    inflateEnd(&stream);
    if (err != Z_STREAM_END) {
        std::free(*out);
        *out = nullptr;
        return err;
    }
    *outLength = bufferSize - stream.avail_out;
    return Z_OK;
}

int ZipUtils::ccInflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                      unsigned int outLengthHint) {
    // Returns the byte count, or 0 on any failure. With out null nothing is done; otherwise *out
    // is null after a failure.
    if (out == nullptr) return 0;
    unsigned int outLength = 0;
    int err = inflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint);
    if (err != Z_OK || *out == nullptr) {
        // Each zlib code gets its own log line, while the caller only sees 0.
        if (err == Z_MEM_ERROR) {
            CCLog("q2d: ZipUtils: Out of memory while decompressing map data!");
        } else if (err == Z_VERSION_ERROR) {
            CCLog("q2d: ZipUtils: Incompatible zlib version!");
        } else if (err == Z_DATA_ERROR) {
            CCLog("q2d: ZipUtils: Incorrect zlib compressed data!");
        } else {
            CCLog("q2d: ZipUtils: Unknown error while decompressing map data!");
        }
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(outLength);
}

int ZipUtils::ccInflateMemory(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    // 256 KiB is the first guess for the output size; larger data grows the buffer by doubling.
    return ccInflateMemoryWithHint(in, inLength, out, 256 * 1024);
}

// ---- files --------------------------------------------------------------------------------------

int ZipUtils::ccInflateGZipFile(const char* filename, unsigned char** out) {
    // Returns the number of bytes read, or -1 with *out null.
    if (out == nullptr) return -1;
    *out = nullptr;
    gzFile in = filename ? gzopen(filename, "rb") : nullptr;
    if (in == nullptr) {
        CCLog("q2d: ZipUtils: error open gzip file: %s", filename ? filename : "");
        return -1;
    }
    // Each read asks for chunk bytes at offset, and the buffer is always exactly offset + chunk
    // long: 512 KiB, then 1.5 MiB (512 KiB + 1 MiB), then 3.5 MiB, and so on.
    unsigned int chunk = 512 * 1024;
    unsigned int bufferSize = chunk;
    unsigned int offset = 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    bool failed = buffer == nullptr;
    if (failed) CCLog("q2d: ZipUtils: out of memory");
    while (!failed) {
        int read = gzread(in, buffer + offset, chunk);
        if (read < 0) {
            CCLog("q2d: ZipUtils: error in gzread");
            failed = true;
            break;
        }
        offset += static_cast<unsigned int>(read);
        if (static_cast<unsigned int>(read) < chunk) {
            // A short read is the end of the data, unless the stream was cut or corrupt.
            int errnum = Z_OK;
            gzerror(in, &errnum);
            if (errnum != Z_OK && errnum != Z_STREAM_END) {
                CCLog("q2d: ZipUtils: error in gzread");
                failed = true;
            }
            break;
        }
        // Refuses to grow when the next buffer, bufferSize + 2 * chunk, would be larger than
        // kMaxInflatedSize.
        if (bufferSize > kMaxInflatedSize - chunk * 2) {
            CCLog("q2d: ZipUtils: out of memory");
            failed = true;
            break;
        }
        chunk *= 2;
        bufferSize += chunk;
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, bufferSize));
        if (grown == nullptr) {
            CCLog("q2d: ZipUtils: out of memory");
            failed = true;
            break;
        }
        buffer = grown;
    }
    if (failed) {
        std::free(buffer);
        gzclose(in);
        return -1;
    }
    // The data is already complete here, so a failing close is only logged.
    if (gzclose(in) != Z_OK) CCLog("q2d: ZipUtils: gzclose failed");
    *out = buffer;
    return static_cast<int>(offset);
}

// Reads the whole file through the file utilities and inflates its zlib body in one call. The
// header fields read below sit at fixed big-endian offsets: bytes 4-5 hold the compression method,
// 6-7 the format version, and 12-15 the uncompressed length. The body starts at sizeof(CCZHeader).
int ZipUtils::ccInflateCCZFile(const char* filename, unsigned char** out) {
    if (out == nullptr) return -1;
    *out = nullptr;
    unsigned long length = 0;
    unsigned char* data = filename ? CCFileUtils::sharedFileUtils()->getFileData(filename, "rb", &length) : nullptr;
    if (data == nullptr || length == 0) {
        CCLog("q2d: Error loading CCZ compressed file");
        // getFileData hands back a new[] block, freed here with delete[], while the result is
        // malloc'd for the caller to free.
        delete[] data;
        return -1;
    }
    int result = -1;
    do {
        // A file too short for a header, or without the "CCZ!" tag, is refused.
        if (length < sizeof(CCZHeader) || std::memcmp(data, "CCZ!", 4) != 0) {
            // Protected files need a key that this program never sets.
            CCLog("q2d: Invalid CCZ file");
            break;
        }
        if (bigEndian16(data + 6) > 2) {
            CCLog("q2d: Unsupported CCZ header format");
            break;
        }
        if (bigEndian16(data + 4) != CCZ_COMPRESSION_ZLIB) {
            CCLog("q2d: CCZ Unsupported compression method");
            break;
        }
        uint32_t len = bigEndian32(data + 12);
        // zlib cannot inflate more than 1032 bytes per byte of data (plus its few framing bytes),
        // so a larger claim is a lie, refused before anything that size is allocated.
        if (len > static_cast<uint64_t>(length - sizeof(CCZHeader)) * kMaxDeflateRatio + 64) {
            CCLog("q2d: CCZ: header claims %u bytes from %lu bytes of data", len, length - sizeof(CCZHeader));
            break;
        }
        // For example, 100 data bytes allow a claim of at most 100 * 1032 + 64 = 103264 bytes. At
        // least one byte is allocated, so a zero claim still yields a buffer.
        unsigned char* buffer =
            len <= kMaxInflatedSize ? static_cast<unsigned char*>(std::malloc(std::max<uint32_t>(len, 1))) : nullptr;
        if (buffer == nullptr) {
            CCLog("q2d: CCZ: Failed to allocate memory for texture");
            break;
        }
        uLongf destLength = len;
        int ret = uncompress(buffer, &destLength, data + sizeof(CCZHeader), length - sizeof(CCZHeader));
        // The body must inflate to exactly the claimed length.
        if (ret != Z_OK || destLength != len) {
            CCLog("q2d: CCZ: Failed to uncompress data");
            std::free(buffer);
            break;
        }
        *out = buffer;
        result = static_cast<int>(len);
    } while (false);
    delete[] data;
    return result;
}

// Only indices 0 to 3 are used; others are ignored. Storing a different value clears
// s_bEncryptionKeyIsValid, while storing the same value leaves it as it was.
void ZipUtils::ccSetPvrEncryptionKeyPart(int index, unsigned int value) {
    if (index < 0 || index > 3) return;
    if (s_uEncryptedPvrKeyParts[index] != value) {
        s_uEncryptedPvrKeyParts[index] = value;
        s_bEncryptionKeyIsValid = false;
    }
}

void ZipUtils::ccSetPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                     unsigned int keyPart4) {
    // Sets the four parts in order, so each one can clear the validity flag.
    ccSetPvrEncryptionKeyPart(0, keyPart1);
    ccSetPvrEncryptionKeyPart(1, keyPart2);
    ccSetPvrEncryptionKeyPart(2, keyPart3);
    ccSetPvrEncryptionKeyPart(3, keyPart4);
}

// ---- zip archives -------------------------------------------------------------------------------

namespace {

// What buildFileList records about one entry. pos lets extraction and getFileData jump straight to
// it, and the sizes are the directory's claims, which the copy loop checks again.
struct ZipEntryInfo {
    unz64_file_pos pos {};
    uint64_t uncompressed_size = 0;
    uint64_t compressed_size = 0;
    // Why the entry may not be extracted; empty when it may.
    std::string refusal;
};

// Copy buffer of the extraction: entries are streamed, never read whole.
constexpr unsigned int kCopyChunk = 64 * 1024;

const char* refusalForName(const std::string& name) {
    // Precondition: name is not empty, since name[0] is read. Any ".." is refused, even inside a
    // component such as "a..b".
    if (name[0] == '/') return "absolute name";
    if (name.find("..") != std::string::npos) return "name holds \"..\"";
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\') return "name holds a backslash";
        if (c == ':') return "name holds a colon";
        if (byte < 0x20 || byte == 0x7f) return "name holds a control character";
    }
    return nullptr;
}

const char* refusalForType(const unz_file_info64& info) {
    // Unix hosts keep the file type in the high half of the external attributes.
    constexpr unsigned kHostUnix = 3;
    // Entries made on other hosts carry no Unix type and are let through.
    if ((info.version >> 8) != kHostUnix) return nullptr;
    unsigned type = static_cast<unsigned>((info.external_fa >> 16) & S_IFMT);
    if (type == S_IFLNK) return "link entry";
    // Type 0 means no type was recorded and is treated like a regular file. Devices, pipes and
    // sockets are refused.
    if (type != 0 && type != S_IFREG && type != S_IFDIR) return "not a regular file";
    return nullptr;
}

}  // namespace

// State shared by the caller's thread and the extraction thread. The mutex guards limits,
// bytesTotal, bytesDone and state. The archive handle and fileList are left to the thread while
// state is kUnzipExtracting, which getFileData checks.
struct ZipFile::ZipFilePrivate {
    unzFile zipFile = nullptr;
    CCFileUtils* fileUtils = nullptr;
    // Keyed by entry name, so entries are extracted in name order and a later entry with a
    // duplicate name replaces the earlier one.
    std::map<std::string, ZipEntryInfo> fileList;
    // The directory could not be listed completely or safely.
    bool listRefused = false;
    std::string destination;
    Limits limits;
    // Size of the archive file, used as the base of the ratio check.
    uint64_t archiveSize = 0;
    std::thread thread;
    std::mutex mutex;
    uint64_t bytesTotal = 0;
    uint64_t bytesDone = 0;
    int state = kUnzipNotStarted;
};

// A failure to open is only logged. The object is still built, isOpen answers false, the list
// stays empty, and startUnzip reports kUnzipFailedRead.
ZipFile::ZipFile(const std::string& zipFile, const std::string& filter, CCFileUtils* fileUtils)
    : _data(new ZipFilePrivate) {
    _data->fileUtils = fileUtils ? fileUtils : CCFileUtils::sharedFileUtils();
    _data->zipFile = ccOpenZipArchive(_data->fileUtils, zipFile);
    if (_data->zipFile == nullptr) {
        CCLog("ZipFile: could not open the archive %s", ccPrintableName(zipFile).c_str());
    } else {
        _data->archiveSize = _data->fileUtils->getFileSize64(zipFile);
    }
    buildFileList(filter);
}

ZipFile::~ZipFile() {
    // The worker uses the archive handle, so it must finish before the handle is closed.
    if (_data->thread.joinable()) _data->thread.join();
    if (_data->zipFile) unzClose(_data->zipFile);
}

void ZipFile::setLimits(const Limits& limits) {
    std::lock_guard<std::mutex> lock(_data->mutex);
    // Ignored while extracting, because extractEntries copies the limits once at its start.
    if (_data->state != kUnzipExtracting) _data->limits = limits;
}

bool ZipFile::isOpen() const { return _data->zipFile != nullptr; }

const std::string& ZipFile::getDestination() const { return _data->destination; }

// Records every entry whose name starts with filter (every entry when filter is empty), with its
// position, sizes and any reason to refuse it. Refusals are stored rather than acted on, so
// extractEntries can report each one.
bool ZipFile::buildFileList(const std::string& filter) {
    _data->fileList.clear();
    _data->listRefused = false;
    if (_data->zipFile == nullptr) return false;

    unz_global_info64 global {};
    // The directory's own entry count is checked first, and the walk below counts entries again on
    // its own.
    if (unzGetGlobalInfo64(_data->zipFile, &global) != UNZ_OK || global.number_entry > kMaxEntries) {
        CCLog("ZipFile: the archive's directory is unreadable or holds too many entries");
        _data->listRefused = true;
        return false;
    }
    unsigned int walked = 0;
    int ret = unzGoToFirstFile(_data->zipFile);
    while (ret == UNZ_OK) {
        // Breaking out here leaves ret at UNZ_OK, which the check after the loop treats as a
        // failed listing.
        if (++walked > kMaxEntries) break;
        char name[256];
        unz_file_info64 info {};
        ret = unzGetCurrentFileInfo64(_data->zipFile, &info, name, sizeof(name), nullptr, 0, nullptr, 0);
        if (ret != UNZ_OK) break;
        // minizip leaves a name that does not fit without its terminator.
        bool fits = info.size_filename < sizeof(name);
        // A name of 256 bytes or more is cut to 256 and later refused as too long.
        std::string entryName(name, fits ? info.size_filename : sizeof(name));
        if (filter.empty() || entryName.compare(0, filter.size(), filter) == 0) {
            ZipEntryInfo entry;
            ret = unzGetFilePos64(_data->zipFile, &entry.pos);
            if (ret != UNZ_OK) break;
            entry.uncompressed_size = info.uncompressed_size;
            const char* refusal = nullptr;
            if (!fits) refusal = "name too long";
            else if (!entryName.empty() && entryName != "/") refusal = refusalForName(entryName);
            if (refusal == nullptr) refusal = refusalForType(info);
            entry.compressed_size = info.compressed_size;
            if (refusal) entry.refusal = refusal;
            _data->fileList[entryName] = entry;
        }
        ret = unzGoToNextFile(_data->zipFile);
    }
    // Only a walk that reached the end of the directory counts as complete. Any other stop marks
    // the whole list refused, which makes extraction fail.
    if (ret != UNZ_END_OF_LIST_OF_FILE) {
        CCLog("ZipFile: the archive's directory could not be listed");
        _data->listRefused = true;
        return false;
    }
    return true;
}

// Starts extraction to destination on a new thread and answers whether it started. A call while a
// run is extracting is refused. Progress and the final result are read through getUnzipProgress.
bool ZipFile::startUnzip(const std::string& destination) {
    {
        std::lock_guard<std::mutex> lock(_data->mutex);
        if (_data->state == kUnzipExtracting) return false;
    }
    // The previous run has stored its final state; its thread is ending or has ended.
    if (_data->thread.joinable()) _data->thread.join();

    // The worker thread reaches the shared file utilities; they must exist before it starts.
    CCFileUtils::sharedFileUtils();

    std::lock_guard<std::mutex> lock(_data->mutex);
    _data->destination = destination;
    _data->bytesDone = 0;
    _data->bytesTotal = 0;
    // Set before the checks below, so each failure replaces it with a final state under the same
    // lock.
    _data->state = kUnzipExtracting;
    if (_data->zipFile == nullptr) {
        _data->state = kUnzipFailedRead;
        return false;
    }
    if (destination.empty()) {
        CCLog("ZipFile: no destination to extract to");
        _data->state = kUnzipFailedWrite;
        return false;
    }
    // The progress total is the sum of the uncompressed sizes claimed by the directory.
    for (const auto& entry : _data->fileList) _data->bytesTotal += entry.second.uncompressed_size;
    try {
        _data->thread = std::thread(&ZipFile::doUnzip, this);
    } catch (const std::system_error& error) {
        CCLog("ZipFile: could not start the extraction thread: %s", error.what());
        _data->state = kUnzipFailedRead;
        return false;
    }
    return true;
}

// Takes a consistent snapshot of all three values under the mutex.
void ZipFile::getUnzipProgress(int& state, uint64_t& bytesDone, uint64_t& bytesTotal) {
    std::lock_guard<std::mutex> lock(_data->mutex);
    state = _data->state;
    bytesDone = _data->bytesDone;
    bytesTotal = _data->bytesTotal;
}

// Thread body: the result of extractEntries, kUnzipFinished or a failure code, becomes the final
// state.
void ZipFile::doUnzip() {
    int result = extractEntries();
    std::lock_guard<std::mutex> lock(_data->mutex);
    _data->state = result;
}

namespace {

// The first existing symbolic link on the way from the destination to the entry's own path, or "".
std::string linkOnTheWay(const std::string& destination, const std::string& name) {
    // Checks each prefix of name in turn. For "a/b/c" that is destination/a, destination/a/b and
    // destination/a/b/c, using lstat so that links are seen rather than followed.
    size_t from = 0;
    while (from < name.size()) {
        size_t slash = name.find('/', from);
        std::string path = destination + "/" + name.substr(0, slash);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return {};  // nothing below a missing folder exists
        if (S_ISLNK(st.st_mode)) return path;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return {};
}

// Opens a fresh file in the target's folder, under a short name of its own (the target's name may
// already be as long as a name can be); the name is written to temporary.
FILE* openBeside(CCFileUtils* utils, const std::string& target, std::string* temporary) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> s_counter {0};
    // Makes up to 32 tries, each with six characters drawn from a seed that mixes the process id,
    // a counter shared by all threads, and the clock. Only a name collision (EEXIST) leads to
    // another try. Any other error returns at once, with errno as openFile left it.
    for (int attempt = 0; attempt < 32; ++attempt) {
        unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + s_counter.fetch_add(1) * 40503u +
                        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::string name = CCFileUtils::getDirectoryName(target) + ".extract" + kTemporaryInfix;
        for (int i = 0; i < 6; ++i) {
            name += kLetters[seed % 36];
            seed /= 36;
            seed += 7919u * static_cast<unsigned>(i + attempt);
        }
        // "x": never reuse or follow anything already there.
        FILE* file = utils->openFile(name, "wbx");
        if (file != nullptr) {
            *temporary = name;
            return file;
        }
        if (errno != EEXIST) return nullptr;
    }
    // All 32 names were already taken.
    errno = EEXIST;
    return nullptr;
}

}  // namespace

// Runs in four stages: check each entry's refusal and size, check the total against maxTotalSize
// and maxRatio, look for symbolic links under the destination, and only then write. A refusal in
// the first two stages yields kUnzipFailedRead and a link yields kUnzipFailedWrite, before any
// file is touched.
int ZipFile::extractEntries() {
    Limits limits;
    {
        std::lock_guard<std::mutex> lock(_data->mutex);
        limits = _data->limits;
    }
    // The destination cannot change while this runs, because startUnzip refuses during extraction.
    const std::string destination = _data->destination;
    // Everything is checked before anything is written.
    bool refused = _data->listRefused;
    uint64_t total = 0;
    for (const auto& [name, entry] : _data->fileList) {
        std::string refusal = entry.refusal;
        if (refusal.empty() && entry.uncompressed_size > limits.maxEntrySize) refusal = "entry too large";
        if (!refusal.empty()) {
            CCLog("doUnzip: Refusing entry %s: %s", ccPrintableName(name).c_str(), refusal.c_str());
            refused = true;
        }
        total += entry.uncompressed_size;
    }
    // Ratio example: a 1 MB archive with maxRatio 100 may unpack to at most 100 MB, but a total at
    // or below ratioFloor is never refused for its ratio. When archiveSize * maxRatio would
    // overflow 64 bits, the ratio check is skipped. With maxRatio 0, any total above ratioFloor is
    // refused.
    if (total > limits.maxTotalSize) {
        CCLog("doUnzip: Refusing the archive: %llu bytes uncompressed, the limit is %llu",
              static_cast<unsigned long long>(total), static_cast<unsigned long long>(limits.maxTotalSize));
        refused = true;
    } else if (total > limits.ratioFloor &&
               (limits.maxRatio == 0 || _data->archiveSize < (UINT64_MAX / limits.maxRatio)) &&
               total > _data->archiveSize * limits.maxRatio) {
        CCLog("doUnzip: Refusing the archive: %llu bytes uncompressed from %llu, more than %llu times over",
              static_cast<unsigned long long>(total), static_cast<unsigned long long>(_data->archiveSize),
              static_cast<unsigned long long>(limits.maxRatio));
        refused = true;
    }
    if (refused) return kUnzipFailedRead;
    bool linked = false;
    for (const auto& [name, entry] : _data->fileList) {
        if (name.empty() || name == "/") continue;
        // Directory entries end with '/', which is cut off so the directory's own path is checked
        // as well.
        std::string link = linkOnTheWay(destination, name.back() == '/' ? name.substr(0, name.size() - 1) : name);
        if (!link.empty()) {
            CCLog("doUnzip: Refusing entry %s: %s is a symbolic link", ccPrintableName(name).c_str(),
                  ccPrintableName(link).c_str());
            linked = true;
        }
    }
    if (linked) return kUnzipFailedWrite;

    CCFileUtils* utils = _data->fileUtils;
    unzFile zip = _data->zipFile;
    std::vector<unsigned char> buffer(kCopyChunk);
    // Entries are written in name order, and those finished before a failure stay in place.
    for (auto& [name, entry] : _data->fileList) {
        if (name.empty() || name == "/") continue;
        std::string target = destination + "/" + name;
        if (name.back() == '/') {
            target.pop_back();
            // A directory entry creates its folder, with any missing parents, and has no data to
            // copy.
            utils->createDirectories(target);
            continue;
        }
        // The entry is opened before its folder is created, so each early return below closes it
        // first.
        if (unzGoToFilePos64(zip, &entry.pos) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
            CCLog("doUnzip: Failed to read %s", ccPrintableName(name).c_str());
            return kUnzipFailedRead;
        }
        int dirResult = utils->createDirectories(CCFileUtils::getDirectoryName(target));
        if (dirResult != CCFileUtils::ERRNO_SUCCESS) {
            unzCloseCurrentFile(zip);
            if (dirResult == ENOSPC) return kUnzipFailedDiskFull;
            CCLog("doUnzip: Failed to create directory %s, errno %d", CCFileUtils::getDirectoryName(target).c_str(),
                  dirResult);
            return kUnzipFailedWrite;
        }
        std::string temporary;
        // Data goes to a temporary file first. target is only replaced by the rename, once the
        // whole entry has been written and verified.
        FILE* file = openBeside(utils, target, &temporary);
        if (file == nullptr) {
            int openErrno = errno;
            unzCloseCurrentFile(zip);
            if (openErrno == ENOSPC) return kUnzipFailedDiskFull;
            CCLog("doUnzip: Failed to open file %s, errno %d", target.c_str(), openErrno);
            return kUnzipFailedWrite;
        }
        uint64_t copied = 0;
        bool readFailed = false;
        int writeErrno = 0;
        for (;;) {
            // Streams kCopyChunk bytes at a time, so memory use does not depend on the entry's
            // size.
            int n = unzReadCurrentFile(zip, buffer.data(), kCopyChunk);
            if (n < 0) {
                readFailed = true;
                break;
            }
            if (n == 0) break;
            // More than the directory promised is as wrong as less.
            if (copied + static_cast<uint64_t>(n) > entry.uncompressed_size) {
                readFailed = true;
                break;
            }
            // errno is cleared before each call so a stale value is not reported, and EIO is used
            // when the call sets none.
            errno = 0;
            if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) {
                writeErrno = errno ? errno : EIO;
                break;
            }
            copied += static_cast<uint64_t>(n);
        }
        // Buffered data meets a full disk only here.
        errno = 0;
        if (std::fflush(file) != 0 && writeErrno == 0) writeErrno = errno ? errno : EIO;
        errno = 0;
        if (std::fclose(file) != 0 && writeErrno == 0) writeErrno = errno ? errno : EIO;
        // The close checks the entry's CRC once it has been read whole.
        int closed = unzCloseCurrentFile(zip);
        // Write errors are reported before read errors. Either way the temporary file is removed
        // and target is left as it was.
        if (writeErrno != 0) {
            utils->remove(temporary);
            if (writeErrno == ENOSPC) return kUnzipFailedDiskFull;
            CCLog("doUnzip: Failed to fwrite to file %s, errno %d", target.c_str(), writeErrno);
            return kUnzipFailedWrite;
        }
        // A short entry, a read error and a failed CRC check all count as read failures.
        if (readFailed || copied != entry.uncompressed_size || closed != UNZ_OK) {
            utils->remove(temporary);
            CCLog("doUnzip: Failed to read %s%s; %s is left as it was", ccPrintableName(name).c_str(),
                  closed == UNZ_CRCERROR ? " (CRC mismatch)" : "", target.c_str());
            return kUnzipFailedRead;
        }
        int renamed = utils->rename(temporary, target);
        if (renamed != CCFileUtils::ERRNO_SUCCESS) {
            utils->remove(temporary);
            if (renamed == ENOSPC) return kUnzipFailedDiskFull;
            CCLog("doUnzip: Failed to rename into %s, errno %d", target.c_str(), renamed);
            return kUnzipFailedWrite;
        }
        // Progress advances once per finished file, by the size the directory claimed.
        std::lock_guard<std::mutex> lock(_data->mutex);
        _data->bytesDone += entry.uncompressed_size;
    }
    return kUnzipFinished;
}

// Copies up to size bytes of one listed entry into buffer and returns how many were copied, or 0
// on any failure. An entry larger than size yields only its first size bytes.
unsigned int ZipFile::getFileData(const std::string& fileName, unsigned char* buffer, unsigned int size) {
    if (_data->zipFile == nullptr) {
        CCLog("ZipFile(%d): failed (%s) ", 610, "!_data->zipFile");
        return 0;
    }
    if (fileName.empty()) {
        CCLog("ZipFile(%d): failed (%s) ", 611, "fileName.empty()");
        return 0;
    }
    auto it = _data->fileList.find(fileName);
    if (it == _data->fileList.end()) {
        CCLog("ZipFile(%d): failed (%s) ", 614, "it == _data->fileList.end()");
        return 0;
    }
    {
        // The archive handle belongs to the extraction thread while it runs.
        std::lock_guard<std::mutex> lock(_data->mutex);
        if (_data->state == kUnzipExtracting) {
            CCLog("ZipFile: %s cannot be read while the archive is being extracted", ccPrintableName(fileName).c_str());
            return 0;
        }
    }
    if (buffer == nullptr) return 0;
    int nRet = unzGoToFilePos64(_data->zipFile, &it->second.pos);
    if (nRet != UNZ_OK) {
        CCLog("ZipFile(%d): failed (%s) ", 619, "UNZ_OK != nRet");
        return 0;
    }
    nRet = unzOpenCurrentFile(_data->zipFile);
    if (nRet != UNZ_OK) {
        CCLog("ZipFile(%d): failed (%s) ", 622, "UNZ_OK != nRet");
        return 0;
    }
    unsigned int count = 0;
    bool failed = false;
    // Reads until buffer is full or the entry ends. A negative return marks the read as failed.
    while (count < size) {
        int n = unzReadCurrentFile(_data->zipFile, buffer + count, size - count);
        if (n < 0) failed = true;
        if (n <= 0) break;
        count += static_cast<unsigned int>(n);
    }
    // A CRC error reported by the close also discards the data already read.
    if (unzCloseCurrentFile(_data->zipFile) == UNZ_CRCERROR) failed = true;
    if (failed) {
        CCLog("ZipFile: %s could not be read", ccPrintableName(fileName).c_str());
        return 0;
    }
    return count;
}

}  // namespace q2d
