#pragma once
// HTTP transfers over libcurl on one worker thread. Requests are queued by the main thread; the
// finished responses come back on the main thread, one per frame, through the scheduler.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "engine/base/CCObject.h"
#include "engine/network/CCHttpRequest.h"
#include "engine/network/CCHttpResponse.h"

namespace q2d {
class CCScheduler;
}

namespace q2d::extension {

struct HttpTransfer;

class CCHttpClient : public CCObject {
public:
    // Defaults of the time-outs, in seconds, and of the stall limit, in bytes per second.
    static constexpr int kDefaultTimeoutForConnect = 30;
    static constexpr int kDefaultTimeoutForRead = 0;
    static constexpr int kDefaultLowSpeedTimeSeconds = 60;
    static constexpr int kDefaultLowSpeedLimitBytesPerSecond = 1;

    // Made on first use, with its dispatcher on the director's scheduler (paused while idle).
    static CCHttpClient* getInstance();
    // Ends the worker (a running transfer is aborted), drops what is still queued without
    // calling back, and releases the client. Main thread.
    static void destroyInstance();

    // Queues the request (retained until its response is made); null is ignored. Main thread.
    void send(CCHttpRequest* request);

    // The per-frame step: hands at most one finished response to its request's callback.
    void dispatchResponseCallbacks(float delta);

    // The certificate bundle for verifying servers; empty: libcurl's default store.
    static void setCacertFileLocation(const std::string& path);
    static std::string getCacertFileLocation();

    // Percent-encoding of every byte but ASCII letters, digits and "-._~"; empty on failure.
    static std::string getUrlEncodedString(const std::string& text);

    // Read when a transfer starts: a change applies to the next transfer.
    void setTimeoutForConnect(int seconds) { m_nTimeoutForConnect.store(seconds); }
    int getTimeoutForConnect() const { return m_nTimeoutForConnect.load(); }
    // The whole transfer; 0 means no limit.
    void setTimeoutForRead(int seconds) { m_nTimeoutForRead.store(seconds); }
    int getTimeoutForRead() const { return m_nTimeoutForRead.load(); }
    // A transfer slower than the limit for this long is aborted.
    void setLowSpeedTimeSeconds(int seconds) { m_nLowSpeedTimeSeconds.store(seconds); }
    int getLowSpeedTimeSeconds() const { return m_nLowSpeedTimeSeconds.load(); }
    void setLowSpeedLimitBytesPerSecond(int bytesPerSecond) { m_nLowSpeedLimitBytesPerSecond.store(bytesPerSecond); }
    int getLowSpeedLimitBytesPerSecond() const { return m_nLowSpeedLimitBytesPerSecond.load(); }
    // No read time-out and no stall detection: a transfer may wait for ever.
    void disableReadTimeout();
    // Back to the defaults above.
    void setDefaultReadTimeout();

    // Finished responses not handed back yet (diagnostics and tests).
    unsigned int getPendingResponseCount();

private:
    CCHttpClient();
    ~CCHttpClient() override;

    // Starts the worker on first use.
    bool lazyInitThreadSemphore();
    void networkThread();
    // Fills the response; the curl code and status go into it.
    void processRequest(CCHttpRequest* request, CCHttpResponse* response);
    int performTransfer(HttpTransfer& transfer, long* responseCode);
    // Joins the worker and drops what was never handed back. Main thread; once.
    void shutDown();

    CCScheduler* m_pScheduler;  // retained
    bool m_bCurlInitialised;
    bool m_bShutDown;

    std::atomic<int> m_nTimeoutForConnect;
    std::atomic<int> m_nTimeoutForRead;
    std::atomic<int> m_nLowSpeedTimeSeconds;
    std::atomic<int> m_nLowSpeedLimitBytesPerSecond;

    // Requests sent and not yet dispatched. Main thread only.
    int m_nOutstandingRequests;

    std::thread m_worker;
    std::atomic<bool> m_bQuit;
    std::mutex m_requestQueueMutex;
    std::condition_variable m_requestQueueCondition;
    std::deque<CCHttpRequest*> m_requestQueue;  // one reference each
    std::mutex m_responseQueueMutex;
    std::deque<CCHttpResponse*> m_responseQueue;  // one reference each

    // Handed to libcurl for every transfer; only the worker's one transfer at a time uses it.
    char m_errorBuffer[256];
};

}  // namespace q2d::extension
