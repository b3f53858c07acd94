/*
 * Stores the token in one owner-only file in the writable folder. Reading opens it without
 * following a link, accepts it only as a regular file owned by this user and no larger than a
 * token, and clears its stack buffer after copying. Writing goes through a newly created temporary
 * file that is synced and renamed over the old one, then syncs the folder; the empty token deletes
 * the file.
 */
#include "game/app/settings/account_token_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"

namespace account_token_store {

namespace {

constexpr const char* kFileName = "account_token";
constexpr mode_t kFileMode = 0600;
// Tokens are short; anything larger is not one of ours.
constexpr off_t kLargestToken = 4096;

std::string writable_folder() { return q2d::CCFileUtils::sharedFileUtils()->getWritablePath(); }

// Loops over partial writes and retries after a signal; on any other error it returns false with
// errno left set.
bool write_all(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Syncing the folder makes the rename itself durable; a folder that cannot be opened is passed
// over.
void sync_folder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

std::string token_file_path() { return writable_folder() + kFileName; }

std::string read_token() {
    const std::string path = token_file_path();
    // O_NOFOLLOW makes the open fail on a link at the path, and O_NONBLOCK keeps a FIFO there from
    // blocking it; fstat then rejects anything not regular.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno != ENOENT) q2d::CCLog("Account token: %s cannot be opened, errno %d", path.c_str(), errno);
        return std::string();
    }
    std::string token;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        q2d::CCLog("Account token: %s is not a file of this user; it is ignored", path.c_str());
    } else if (status.st_size > kLargestToken) {
        q2d::CCLog("Account token: %s is too large to be a token; it is ignored", path.c_str());
    } else {
        // Tightens a file open to group or others back to 0600.
        if ((status.st_mode & 077) != 0) ::fchmod(descriptor, kFileMode);
        // One byte beyond the largest token: a file that grew past 4096 bytes after fstat fills
        // all 4097 and is refused below.
        char buffer[kLargestToken + 1];
        std::size_t total = 0;
        for (;;) {
            const ssize_t count = ::read(descriptor, buffer + total, sizeof(buffer) - total);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                q2d::CCLog("Account token: %s cannot be read, errno %d", path.c_str(), errno);
                total = 0;
                break;
            }
            if (count == 0) break;
            total += static_cast<std::size_t>(count);
            if (total == sizeof(buffer)) {
                q2d::CCLog("Account token: %s is too large to be a token; it is ignored", path.c_str());
                total = 0;
                break;
            }
        }
        token.assign(buffer, total);
        std::memset(buffer, 0, sizeof(buffer));
    }
    ::close(descriptor);
    return token;
}

bool write_token(const std::string& token) {
    const std::string folder = writable_folder();
    const std::string path = folder + kFileName;
    if (token.empty()) {
        // A file already gone counts as removed.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            q2d::CCLog("Account token: %s cannot be removed, errno %d", path.c_str(), errno);
            return false;
        }
        return true;
    }
    if (token.size() > static_cast<std::size_t>(kLargestToken)) {
        q2d::CCLog("Account token: a token of %zu bytes is refused", token.size());
        return false;
    }
    const std::string temporary = path + ".tmp";
    // A temporary left by a crash (or planted) goes first, so the new one is surely ours.
    ::unlink(temporary.c_str());
    // O_EXCL with O_NOFOLLOW fails if anything, a link included, appeared at the temporary path
    // after the unlink.
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (descriptor < 0) {
        q2d::CCLog("Account token: %s cannot be created, errno %d", temporary.c_str(), errno);
        return false;
    }
    bool written = write_all(descriptor, token.data(), token.size()) && ::fsync(descriptor) == 0;
    // Saved before close, which may change errno; a failed close also fails the write.
    const int error = errno;
    written = (::close(descriptor) == 0) && written;
    // rename replaces the old file in one step, so a reader sees either the old token or the new
    // one.
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        q2d::CCLog("Account token: %s cannot be written, errno %d; the previous token is kept", path.c_str(),
                   written ? errno : error);
        ::unlink(temporary.c_str());
        return false;
    }
    sync_folder(folder);
    return true;
}

}  // namespace account_token_store
