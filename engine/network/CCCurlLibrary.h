#pragma once
// libcurl's entry points, loaded when the first transfer or URL encoding asks for them rather than
// with the program: libcurl and the TLS, Kerberos, LDAP, SSH and RTMP libraries it pulls in are
// megabytes mapped into every process, and most sessions never go online.
#include <curl/curl.h>

namespace q2d::extension {

struct CCCurlLibrary {
    CURLcode (*global_init)(long flags);
    void (*global_cleanup)();
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL* handle);
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* handle);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    const char* (*easy_strerror)(CURLcode code);
    char* (*easy_escape)(CURL* handle, const char* text, int length);
    void (*free_string)(void* text);
    curl_slist* (*slist_append)(curl_slist* list, const char* line);
    void (*slist_free_all)(curl_slist* list);
    curl_version_info_data* (*version_info)(CURLversion stamp);
};

// Loads libcurl on the first call, from any thread; null (the reason logged once) when it cannot
// be loaded or lacks an entry point.
const CCCurlLibrary* ccCurl();

}  // namespace q2d::extension
