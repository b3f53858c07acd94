#pragma once
// Compressed data (zlib and gzip streams, gzip files, CCZ files) and zip archives, which are
// listed, read and extracted on a worker thread with progress.
#include <cstdint>
#include <memory>
#include <string>

namespace q2d {

class CCFileUtils;

// The 16-byte header of a CCZ file; multi-byte fields are big-endian on disk.
struct CCZHeader {
    unsigned char sig[4];               // "CCZ!" (or "CCZp" for the protected variant)
    unsigned short compression_type;    // 0 = zlib, the only one accepted
    unsigned short version;             // at most 2
    unsigned int reserved;
    unsigned int len;                   // length of the uncompressed data
};

enum { CCZ_COMPRESSION_ZLIB = 0, CCZ_COMPRESSION_BZIP2, CCZ_COMPRESSION_GZIP, CCZ_COMPRESSION_NONE };

class ZipUtils {
public:
    // Every buffer these hand out is allocated with malloc: the caller frees it with free().

    // Inflates a zlib or gzip stream (detected from its header) into a new buffer; answers the
    // inflated length, or 0 with a null output after logging.
    static int ccInflateMemory(const unsigned char* in, unsigned int inLength, unsigned char** out);
    static int ccInflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                       unsigned int outLengthHint);
    // A whole gzip file; answers its inflated length or -1.
    static int ccInflateGZipFile(const char* filename, unsigned char** out);
    // A whole CCZ file; answers the uncompressed length from its header or -1.
    static int ccInflateCCZFile(const char* filename, unsigned char** out);

    // Key parts for the protected CCZ variant. Nothing sets them, and protected files are refused.
    static void ccSetPvrEncryptionKeyPart(int index, unsigned int value);
    static void ccSetPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                      unsigned int keyPart4);

    // Inflated output larger than this is refused as corrupt.
    static constexpr unsigned int kMaxInflatedSize = 256u * 1024 * 1024;

private:
    static int inflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                     unsigned int* outLength, unsigned int outLengthHint);

    static unsigned int s_uEncryptedPvrKeyParts[4];
    static bool s_bEncryptionKeyIsValid;
};

// A zip archive read through minizip. Extraction runs on a worker thread of its own; the owner
// polls getUnzipProgress until the state leaves kUnzipExtracting.
class ZipFile {
public:
    enum UnzipState {
        kUnzipExtracting = 0,
        kUnzipFinished = 1,
        // a directory or file could not be created or written
        kUnzipFailedWrite = 2,
        kUnzipFailedDiskFull = 3,
        // an entry could not be read or is refused, or the archive is not open
        kUnzipFailedRead = 4,
        kUnzipNotStarted = 5,
    };

    // Limits against hostile or broken archives. A graphics pack holds textures of at most
    // 8192 x 8192 pixels (256 MiB each as raw RGBA) and stays well under a few GiB in all;
    // textures compress a few times over, while a deflate bomb reaches about a thousand.
    static constexpr unsigned int kMaxEntries = 65536;
    struct Limits {
        uint64_t maxEntrySize = 1ull << 30;
        uint64_t maxTotalSize = 4ull << 30;
        // Total uncompressed size over the archive file's size, checked once the total passes
        // the floor (small archives cannot do harm whatever their ratio).
        uint64_t maxRatio = 100;
        uint64_t ratioFloor = 64ull << 20;
    };

    // Lists the entries whose names begin with the filter (all when it is empty). The file
    // utilities default to the shared object.
    ZipFile(const std::string& zipFile, const std::string& filter = std::string(),
            CCFileUtils* fileUtils = nullptr);
    // Waits for a running extraction to end.
    virtual ~ZipFile();

    // False when the archive is not open or its directory cannot be listed safely.
    bool buildFileList(const std::string& filter);
    bool isOpen() const;

    // Starts extracting every listed entry under the destination. Refused while extracting; on
    // an archive that did not open the state becomes kUnzipFailedRead. Nothing is written when
    // any listed entry is refused (an absolute name, "..", '\', ':', a control character, a link,
    // a name too long for the listing, too large a size).
    // Extraction also refuses an archive over the limits, and an entry whose destination, or a
    // folder on its way below the destination, is an existing symbolic link. Each file is
    // written beside its destination and renamed into place only once its size and CRC check
    // pass, so a failed extraction leaves existing files as they were.
    bool startUnzip(const std::string& destination);
    // Not while extracting.
    void setLimits(const Limits& limits);
    void getUnzipProgress(int& state, uint64_t& bytesDone, uint64_t& bytesTotal);
    const std::string& getDestination() const;

    // Reads up to size bytes of a listed entry; answers the count, 0 on failure.
    unsigned int getFileData(const std::string& fileName, unsigned char* buffer, unsigned int size);

private:
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    void doUnzip();
    int extractEntries();

    struct ZipFilePrivate;
    std::unique_ptr<ZipFilePrivate> _data;
};

}  // namespace q2d
