#include "engine/platform/CCRegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/CCCommon.h"

namespace q2d {
namespace platform {

FILE* openRegularFile(const std::string& path, const char* mode) {
    if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        errno = EINVAL;
        return nullptr;
    }
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (mode[0] == 'r') flags |= update ? O_RDWR : O_RDONLY;
    else flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | (mode[0] == 'w' ? O_TRUNC : O_APPEND);
    if (mode[0] != 'r' && std::strchr(mode, 'x') != nullptr) flags |= O_EXCL;
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    // A reader takes regular files only; a writer may be pointed at a device (a named pipe
    // without a reader already failed to open above, with ENXIO).
    if (mode[0] == 'r' && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        CCLog("%s is not a regular file; it is not opened", path.c_str());
        errno = error;
        return nullptr;
    }
    // Reads and writes of a regular file block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char streamMode[3] = {mode[0], update ? '+' : '\0', '\0'};
    FILE* file = ::fdopen(fd, streamMode);
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

}  // namespace platform
}  // namespace q2d
