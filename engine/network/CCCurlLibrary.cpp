/*
 * Opens libcurl with dlopen once per process and copies each entry point the client uses into one
 * shared table with dlsym. ccCurl runs that load under std::call_once and returns the table only
 * if every symbol was found, so callers test a single pointer instead of each function.
 */
#include "engine/network/CCCurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/platform/CCCommon.h"

namespace q2d::extension {

namespace {

CCCurlLibrary s_library;
bool s_loaded = false;

// Logs the name of a missing symbol and reports it, so the && chain in load stops at the first
// absent entry point and logs that one only.
template <typename FUNCTION>
bool resolve(void* handle, FUNCTION* slot, const char* name) {
    *slot = reinterpret_cast<FUNCTION>(dlsym(handle, name));
    if (*slot == nullptr) CCLog("HTTP client: libcurl has no %s; nothing goes online", name);
    return *slot != nullptr;
}

void load() {
    // Kept for the rest of the process: libcurl's global state is not meant to be unloaded.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        CCLog("HTTP client: libcurl cannot be loaded (%s); nothing goes online", reason != nullptr ? reason : "");
        return;
    }
    CCCurlLibrary& l = s_library;
    // After a failure the later slots stay null, but s_loaded stays false, so ccCurl never returns
    // the partly filled table.
    s_loaded = resolve(handle, &l.global_init, "curl_global_init") &&
               resolve(handle, &l.global_cleanup, "curl_global_cleanup") &&
               resolve(handle, &l.easy_init, "curl_easy_init") &&
               resolve(handle, &l.easy_cleanup, "curl_easy_cleanup") &&
               resolve(handle, &l.easy_setopt, "curl_easy_setopt") &&
               resolve(handle, &l.easy_perform, "curl_easy_perform") &&
               resolve(handle, &l.easy_getinfo, "curl_easy_getinfo") &&
               resolve(handle, &l.easy_strerror, "curl_easy_strerror") &&
               resolve(handle, &l.easy_escape, "curl_easy_escape") && resolve(handle, &l.free_string, "curl_free") &&
               resolve(handle, &l.slist_append, "curl_slist_append") &&
               resolve(handle, &l.slist_free_all, "curl_slist_free_all") &&
               resolve(handle, &l.version_info, "curl_version_info");
}

}  // namespace

// A first call from the worker and one from the main thread at the same moment both wait for a
// single load; later calls only read s_loaded.
const CCCurlLibrary* ccCurl() {
    static std::once_flag once;
    std::call_once(once, load);
    return s_loaded ? &s_library : nullptr;
}

}  // namespace q2d::extension
