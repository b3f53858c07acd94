#include "engine/platform/CCThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/platform/CCCommon.h"

namespace q2d {
namespace platform {

namespace {

// On Linux the nice value belongs to each thread, named by its thread id.
id_t currentThreadId() { return static_cast<id_t>(::syscall(SYS_gettid)); }

}  // namespace

int currentThreadNice() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, currentThreadId());
    return errno == 0 ? nice : 0;
}

bool runCurrentThreadInBackground() {
    if (currentThreadNice() >= kBackgroundThreadNice) return true;
    if (::setpriority(PRIO_PROCESS, currentThreadId(), kBackgroundThreadNice) == 0) return true;
    static std::atomic<bool> s_said{false};
    if (!s_said.exchange(true)) {
        CCLog("Worker threads keep their priority: %s", std::strerror(errno));
    }
    return false;
}

}  // namespace platform
}  // namespace q2d
