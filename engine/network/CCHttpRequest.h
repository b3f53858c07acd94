#pragma once
// One transfer asked of the HTTP client: method, address, body, header lines, the object that
// receives the answer and, for downloads, the destination file with its progress and resume.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/CCObject.h"

namespace q2d::extension {

class CCHttpClient;
class CCHttpResponse;

// Receives the answer on the main thread, with the client that performed it.
typedef void (CCObject::*SEL_HttpResponse)(CCHttpClient* client, CCHttpResponse* response);
#define httpresponse_selector(_SELECTOR) static_cast<::q2d::extension::SEL_HttpResponse>(&_SELECTOR)

class CCHttpRequest : public CCObject {
public:
    enum HttpRequestType {
        kHttpGet = 0,
        kHttpPost = 1,
        kHttpPut = 2,
        kHttpDelete = 3,
        kHttpUnknown = 4,
    };

    CCHttpRequest();
    ~CCHttpRequest() override;

    // Requests cross threads: they live by explicit retain and release only, never in a pool.
    CCObject* autorelease() { return nullptr; }

    void setRequestType(HttpRequestType type) { m_eRequestType = type; }
    HttpRequestType getRequestType() const { return m_eRequestType; }

    void setUrl(const char* url) { m_sUrl = url ? url : ""; }
    const char* getUrl() const { return m_sUrl.c_str(); }

    // Copies the bytes; the body of a POST or PUT.
    void setRequestData(const char* buffer, unsigned int len);
    char* getRequestData() { return m_vRequestData.data(); }
    int getRequestDataSize() const { return static_cast<int>(m_vRequestData.size()); }

    void setTag(const char* tag) { m_sTag = tag ? tag : ""; }
    const char* getTag() const { return m_sTag.c_str(); }

    // Retains the target (the previous one is released); the request's destruction releases it.
    void setResponseCallback(CCObject* target, SEL_HttpResponse selector);
    CCObject* getTarget() const { return m_pTarget; }
    SEL_HttpResponse getSelector() const { return m_pSelector; }

    // Not owned.
    void setUserData(void* userData) { m_pUserData = userData; }
    void* getUserData() const { return m_pUserData; }

    // Whole header lines ("Name: value").
    void setHeaders(const std::vector<std::string>& headers) { m_vHeaders = headers; }
    std::vector<std::string> getHeaders() const { return m_vHeaders; }

    // Empty: the body is collected in memory.
    void setDestinationFilename(const std::string& filename) { m_sDestinationFilename = filename; }
    const std::string& getDestinationFilename() const { return m_sDestinationFilename; }

    void setCanTryToResumeDownloads(bool canTry) { m_bCanTryToResumeDownloads = canTry; }
    bool canTryToResumeDownloads() const { return m_bCanTryToResumeDownloads; }

    // Ends a running GET at its next progress report; other methods ignore it.
    void cancel() { m_bCancelRequested.store(true); }
    bool cancelRequested() const { return m_bCancelRequested.load(); }

    // This transfer's counts, as the transfer library reports them.
    void setDownloadProgress(uint64_t downloaded, uint64_t total);
    // Counts the whole file: a resumed part is included in both values.
    void getDownloadProgress(uint64_t* downloaded, uint64_t* total) const;
    // The size of the partial file that the server agreed to continue.
    void _setResumeFromOffset(uint64_t offset);

private:
    HttpRequestType m_eRequestType;
    std::string m_sUrl;
    std::vector<char> m_vRequestData;
    std::string m_sTag;
    CCObject* m_pTarget;
    SEL_HttpResponse m_pSelector;
    void* m_pUserData;
    std::vector<std::string> m_vHeaders;
    std::string m_sDestinationFilename;
    bool m_bCanTryToResumeDownloads;
    std::atomic<bool> m_bCancelRequested;

    // Guards the progress values and the resume offset, written by the worker.
    mutable std::mutex m_progressMutex;
    uint64_t m_uDownloaded;
    uint64_t m_uDownloadTotal;
    uint64_t m_uResumeFromOffset;

    CCHttpRequest(const CCHttpRequest&) = delete;
    CCHttpRequest& operator=(const CCHttpRequest&) = delete;
};

}  // namespace q2d::extension
