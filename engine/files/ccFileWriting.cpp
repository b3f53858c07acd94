/*
 * Replaces files through a temporary file beside them, lets tests force a chosen step of that to
 * fail, and opens zip archives through minizip with stdio callbacks. ccWriteFileAtomically creates
 * the temporary file, then writes, fsyncs, closes and renames it, and unlinks it on any failure.
 * ccOpenZipArchive passes the file utilities object as minizip's opaque pointer, which is how
 * zipOpen reaches its openFile. ccPrintableName prepares archive names for log lines.
 */
#include "engine/files/ccFileWriting.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {
// Shared by all threads; an armed fault stays armed, so every later write fails at that step until
// kNone is set.
std::atomic<FileWriteFault> s_fault {FileWriteFault::kNone};
std::atomic<int> s_faultErrno {0};

// True (with errno set) when a test asked this step to fail.
bool injected(FileWriteFault step) {
    if (s_fault.load() != step) return false;
    errno = s_faultErrno.load();
    return true;
}
}  // namespace

void ccSetFileWriteFault(FileWriteFault fault, int error) {
    // The errno is stored before the fault, so a writer that sees the new fault also reads its
    // errno.
    s_faultErrno = error;
    s_fault = fault;
}

bool ccWriteFileAtomically(const std::string& path, const void* data, size_t size, unsigned mode) {
    if (path.empty() || (data == nullptr && size > 0)) return false;
    std::string pattern = path + kTemporaryInfix + "XXXXXX";
    // mkostemp overwrites the six X characters in place, so pattern then names the temporary file;
    // O_CLOEXEC keeps the descriptor out of child processes.
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        CCLog("Failed to create a temporary file for %s, errno %d", path.c_str(), errno);
        return false;
    }
    // fchmod applies mode exactly, without the umask, replacing mkostemp's owner-only permissions.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    if (ok && injected(FileWriteFault::kWrite)) ok = false;
    // write may take fewer bytes than asked, so the loop resumes at the new offset and retries
    // EINTR; a size of 0 skips it and leaves an empty file.
    while (ok && written < size) {
        ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before rename makes the path point at it.
    if (ok && (injected(FileWriteFault::kFlush) || ::fsync(fd) != 0)) ok = false;
    // Kept so that close and unlink cannot overwrite the errno of the step that failed.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && (injected(FileWriteFault::kRename) || ::rename(pattern.c_str(), path.c_str()) != 0)) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        CCLog("Failed to write %s, errno %d", path.c_str(), savedErrno);
        return false;
    }
    return true;
}

namespace {

voidpf ZCALLBACK zipOpen(voidpf opaque, const void* filename, int mode) {
    if (filename == nullptr || opaque == nullptr) return nullptr;
    const char* fopenMode = nullptr;
    // Read-only maps to "rb", opening an existing file for writing to "r+b", and creating one to
    // "wb"; any other mode is refused.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
        fopenMode = "rb";
    } else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) {
        fopenMode = "r+b";
    } else if (mode & ZLIB_FILEFUNC_MODE_CREATE) {
        fopenMode = "wb";
    }
    if (fopenMode == nullptr) return nullptr;
    CCFileUtils* utils = static_cast<CCFileUtils*>(opaque);
    FILE* file = utils->openFile(static_cast<const char*>(filename), fopenMode);
    if (file == nullptr) return nullptr;
    // A folder opens for reading on this system but is no archive.
    struct stat st {};
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

uLong ZCALLBACK zipRead(voidpf, voidpf stream, void* buf, uLong size) {
    return static_cast<uLong>(std::fread(buf, 1, size, static_cast<FILE*>(stream)));
}

uLong ZCALLBACK zipWrite(voidpf, voidpf stream, const void* buf, uLong size) {
    return static_cast<uLong>(std::fwrite(buf, 1, size, static_cast<FILE*>(stream)));
}

ZPOS64_T ZCALLBACK zipTell(voidpf, voidpf stream) {
    off_t position = ::ftello(static_cast<FILE*>(stream));
    // ftello answers -1 on error, which becomes the all-ones position.
    return position < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(position);
}

long ZCALLBACK zipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    int whence = SEEK_SET;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_CUR: whence = SEEK_CUR; break;
        case ZLIB_FILEFUNC_SEEK_END: whence = SEEK_END; break;
        case ZLIB_FILEFUNC_SEEK_SET: whence = SEEK_SET; break;
        default: return -1;
    }
    return ::fseeko(static_cast<FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

int ZCALLBACK zipClose(voidpf, voidpf stream) { return std::fclose(static_cast<FILE*>(stream)); }

int ZCALLBACK zipError(voidpf, voidpf stream) { return std::ferror(static_cast<FILE*>(stream)); }

}  // namespace

void* ccOpenZipArchive(CCFileUtils* fileUtils, const std::string& path) {
    if (fileUtils == nullptr || path.empty()) return nullptr;
    zlib_filefunc64_def functions {};
    functions.zopen64_file = zipOpen;
    functions.zread_file = zipRead;
    functions.zwrite_file = zipWrite;
    functions.ztell64_file = zipTell;
    functions.zseek64_file = zipSeek;
    functions.zclose_file = zipClose;
    functions.zerror_file = zipError;
    functions.opaque = fileUtils;
    return unzOpen2_64(path.c_str(), &functions);
}

std::string ccPrintableName(const std::string& name) {
    std::string printable = name;
    for (char& c : printable) {
        unsigned char byte = static_cast<unsigned char>(c);
        // For example, "a\nb" becomes "a?b"; bytes from 0x80 up are kept, so UTF-8 names stay
        // readable.
        if (byte < 0x20 || byte == 0x7f) c = '?';
    }
    return printable;
}

}  // namespace q2d
