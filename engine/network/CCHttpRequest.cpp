/*
 * Holds one HTTP transfer's settings, copying the request body into its own buffer and keeping a
 * retain on the response target until it is replaced or the request is destroyed. The progress
 * counts and the resume offset sit behind one mutex, so a worker can write them while another
 * thread reads them.
 */
#include "engine/network/CCHttpRequest.h"

namespace q2d::extension {

CCHttpRequest::CCHttpRequest()
    : m_eRequestType(kHttpUnknown),
      m_pTarget(nullptr),
      m_pSelector(nullptr),
      m_pUserData(nullptr),
      m_bCanTryToResumeDownloads(true),
      m_bCancelRequested(false),
      m_uDownloaded(0),
      m_uDownloadTotal(0),
      m_uResumeFromOffset(0) {}

// Balances the retain taken in setResponseCallback; the selector needs no cleanup.
CCHttpRequest::~CCHttpRequest() {
    if (m_pTarget != nullptr) {
        m_pTarget->release();
        m_pTarget = nullptr;
    }
}

void CCHttpRequest::setRequestData(const char* buffer, unsigned int len) {
    if (buffer == nullptr) {
        m_vRequestData.clear();
        return;
    }
    // The bytes are copied, so the caller may free its buffer afterwards; len 0 gives an empty
    // body.
    m_vRequestData.assign(buffer, buffer + len);
}

void CCHttpRequest::setResponseCallback(CCObject* target, SEL_HttpResponse selector) {
    // Retain first: the new target may be the old one.
    if (target != nullptr) {
        target->retain();
    }
    if (m_pTarget != nullptr) {
        m_pTarget->release();
    }
    m_pTarget = target;
    m_pSelector = selector;
}

void CCHttpRequest::setDownloadProgress(uint64_t downloaded, uint64_t total) {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    m_uDownloaded = downloaded;
    m_uDownloadTotal = total;
}

void CCHttpRequest::getDownloadProgress(uint64_t* downloaded, uint64_t* total) const {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    if (downloaded != nullptr) {
        *downloaded = m_uDownloaded + m_uResumeFromOffset;
    }
    if (total != nullptr) {
        *total = m_uDownloadTotal + m_uResumeFromOffset;
    }
}

void CCHttpRequest::_setResumeFromOffset(uint64_t offset) {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    m_uResumeFromOffset = offset;
}

}  // namespace q2d::extension
