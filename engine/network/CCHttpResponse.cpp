#include "engine/network/CCHttpResponse.h"

#include "engine/network/CCHttpRequest.h"

namespace q2d::extension {

CCHttpResponse::CCHttpResponse(CCHttpRequest* request)
    : m_pHttpRequest(request),
      m_bSucceed(false),
      m_nResponseCode(-1),
      m_nCURLCode(0),
      m_pResponseDataFile(nullptr),
      m_nResponseDataFileErrno(0),
      m_bRangeResponseReceived(false),
      m_uResumeFromOffset(0) {
    if (m_pHttpRequest != nullptr) {
        m_pHttpRequest->retain();
    }
}

CCHttpResponse::~CCHttpResponse() {
    // The worker closes the file after each transfer; this only covers a response dropped early.
    if (m_pResponseDataFile != nullptr) {
        std::fclose(m_pResponseDataFile);
        m_pResponseDataFile = nullptr;
    }
    if (m_pHttpRequest != nullptr) {
        m_pHttpRequest->release();
        m_pHttpRequest = nullptr;
    }
}

}  // namespace q2d::extension
