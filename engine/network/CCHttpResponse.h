#pragma once
// The outcome of one transfer: status, body or destination-file outcome, raw header bytes and
// error texts. Made by the worker, handed to the main thread once finished.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/CCObject.h"

namespace q2d::extension {

class CCHttpRequest;

class CCHttpResponse : public CCObject {
public:
    // Retains the request for the response's life.
    explicit CCHttpResponse(CCHttpRequest* request);
    ~CCHttpResponse() override;

    // Responses cross threads: they live by explicit retain and release only, never in a pool.
    CCObject* autorelease() { return nullptr; }

    CCHttpRequest* getHttpRequest() const { return m_pHttpRequest; }

    // Curl code 0 and status 200 or 206, with the destination file (if any) written in full.
    bool isSucceed() const { return m_bSucceed; }
    void setSucceed(bool succeed) { m_bSucceed = succeed; }

    // The body of a transfer into memory.
    std::vector<char>* getResponseData() { return &m_vResponseData; }
    void setResponseData(const std::vector<char>* data) { m_vResponseData = data ? *data : std::vector<char>(); }

    // Every header line received, redirects included, as received.
    std::vector<char>* getResponseHeader() { return &m_vResponseHeader; }
    void setResponseHeader(const std::vector<char>* data) { m_vResponseHeader = data ? *data : std::vector<char>(); }

    // The HTTP status, -1 when no answer was obtained.
    int getResponseCode() const { return m_nResponseCode; }
    void setResponseCode(int code) { m_nResponseCode = code; }

    // The transfer library's result code.
    int getCURLCode() const { return m_nCURLCode; }
    void setCURLCode(int code) { m_nCURLCode = code; }

    // The transfer library's text for a failed transfer.
    const char* getErrorBuffer() const { return m_sErrorBuffer.c_str(); }
    void setErrorBuffer(const char* text) { m_sErrorBuffer = text ? text : ""; }

    // The destination file while the transfer writes it, null otherwise.
    FILE* getResponseDataFile() const { return m_pResponseDataFile; }
    void setResponseDataFile(FILE* file) { m_pResponseDataFile = file; }

    // errno of a failed open, write or close of the destination file; 0 otherwise.
    int getResponseDataFileErrno() const { return m_nResponseDataFileErrno; }
    void setResponseDataFileErrno(int error) { m_nResponseDataFileErrno = error; }

    // The server continued the partial file from the resume offset.
    bool getRangeResponseReceived() const { return m_bRangeResponseReceived; }
    void setRangeResponseReceived(bool received) { m_bRangeResponseReceived = received; }

    // The size of the existing destination file when a resume was attempted, else 0.
    uint64_t getResumeFromOffset() const { return m_uResumeFromOffset; }
    void setResumeFromOffset(uint64_t offset) { m_uResumeFromOffset = offset; }

private:
    CCHttpRequest* m_pHttpRequest;
    bool m_bSucceed;
    std::vector<char> m_vResponseData;
    std::vector<char> m_vResponseHeader;
    int m_nResponseCode;
    int m_nCURLCode;
    std::string m_sErrorBuffer;
    FILE* m_pResponseDataFile;
    int m_nResponseDataFileErrno;
    bool m_bRangeResponseReceived;
    uint64_t m_uResumeFromOffset;

    CCHttpResponse(const CCHttpResponse&) = delete;
    CCHttpResponse& operator=(const CCHttpResponse&) = delete;
};

}  // namespace q2d::extension
