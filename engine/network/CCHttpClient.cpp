/*
 * Runs HTTP requests on one worker thread through the lazily loaded libcurl and returns the
 * results on the main thread. send retains and queues each request. networkThread pops it and
 * wraps it in a new response, and processRequest and performTransfer then drive one libcurl easy
 * transfer whose body, header and progress callbacks share an HttpTransfer. The finished response
 * goes to the response queue, which dispatchResponseCallbacks drains at one per frame while its
 * scheduler target is resumed. A GET into a file may resume a partial file, and header parsing
 * checks that the server's Content-Range continues it before anything is appended.
 */
#include "engine/network/CCHttpClient.h"

#include <cerrno>
#include <cstring>

#include <curl/curl.h>

#include "engine/files/CCFileUtils.h"
#include "engine/network/CCCurlLibrary.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScheduler.h"
#include "engine/platform/CCCommon.h"

namespace q2d::extension {

namespace {

// Set by getInstance and cleared by destroyInstance before shut-down, which lets
// dispatchResponseCallbacks tell whether it is still the live client.
CCHttpClient* s_pHttpClient = nullptr;

// Never destroyed: a worker still running at process exit may read them.
std::mutex& cacertMutex() {
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}
std::string& cacertLocation() {
    static std::string* location = new std::string();
    return *location;
}

// Passed as CURLOPT_MAXREDIRS, so a transfer that asks for an eleventh redirect ends with a
// libcurl error.
constexpr long kMaxRedirects = 10;
// A body in memory is a server reply or a small list; anything larger is refused, not allocated.
constexpr size_t kMaxMemoryBodyBytes = 64u * 1024u * 1024u;

// Folds ASCII case only and is bounded by size rather than a terminator, because libcurl's header
// lines are not null-terminated; "content-range:" matches the prefix "Content-Range:".
bool startsWithNoCase(const char* data, size_t size, const char* prefix) {
    size_t length = std::strlen(prefix);
    if (size < length) return false;
    for (size_t i = 0; i < length; ++i) {
        char a = data[i];
        char b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The first byte position of a "bytes N-M/T" range value.
bool parseRangeStart(const char* data, size_t size, uint64_t* start) {
    size_t i = 0;
    while (i < size && (data[i] == ' ' || data[i] == '\t')) ++i;
    if (!startsWithNoCase(data + i, size - i, "bytes")) return false;
    i += 5;
    while (i < size && (data[i] == ' ' || data[i] == '\t')) ++i;
    uint64_t value = 0;
    size_t digits = 0;
    while (i < size && data[i] >= '0' && data[i] <= '9') {
        uint64_t digit = static_cast<uint64_t>(data[i] - '0');
        // Rejects any value whose value*10+digit would pass UINT64_MAX, so a huge start fails
        // instead of wrapping to a small number that might equal the file's size.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
        ++digits;
        ++i;
    }
    // Needs at least one digit followed by '-', so a line cut off as "bytes 100" is also rejected.
    if (digits == 0 || i >= size || data[i] != '-') return false;
    *start = value;
    return true;
}

// Only chooses which protocols a redirect may use; leading blanks are skipped the same way the
// prefix test tolerates them.
bool isHttpsUrl(const std::string& url) {
    size_t i = 0;
    while (i < url.size() && (url[i] == ' ' || url[i] == '\t')) ++i;
    return startsWithNoCase(url.c_str() + i, url.size() - i, "https://");
}

}  // namespace

// What the libcurl callbacks of one transfer share.
struct HttpTransfer {
    CCHttpRequest* request = nullptr;
    CCHttpResponse* response = nullptr;
    // Set only while performTransfer holds a live easy handle, so the callbacks can ask libcurl
    // for the status of the answer being received.
    CURL* handle = nullptr;
    // Points at the client's m_bQuit; the progress callback aborts the transfer once it reads
    // true.
    const std::atomic<bool>* quit = nullptr;
    bool isGet = false;
    // The destination file could not be opened, written or closed, or was not to be written.
    bool fileFailed = false;
    // Set when the in-memory body would pass kMaxMemoryBodyBytes; processRequest then reports
    // failure even if libcurl's own code is only a write error.
    bool memoryRefused = false;
};

namespace {

using Transfer = HttpTransfer;

// Subtracting the current size from the cap instead of adding the chunk to it cannot overflow, and
// the body never passes the cap because every append first passes this check. Returning 0 rather
// than bytes makes libcurl abort the transfer with a write error. The log line is written only for
// the first refused chunk.
size_t writeToMemory(char* data, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    size_t bytes = size * count;
    std::vector<char>* body = transfer->response->getResponseData();
    if (bytes > kMaxMemoryBodyBytes - body->size()) {
        if (!transfer->memoryRefused) {
            CCLog("HTTP response body of '%s' exceeds %u bytes, refused", transfer->request->getUrl(),
                  static_cast<unsigned int>(kMaxMemoryBodyBytes));
        }
        transfer->memoryRefused = true;
        return 0;
    }
    body->insert(body->end(), data, data + bytes);
    return bytes;
}

// The file is opened on the first body bytes, not before the transfer, because only then is the
// status known and has writeHeader decided whether the answer continues the partial file.
size_t writeToFile(char* data, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    CCHttpResponse* response = transfer->response;
    size_t bytes = size * count;
    // Once a write has failed, every later chunk is refused as well, so libcurl aborts instead of
    // skipping a gap in the file.
    if (transfer->fileFailed) return 0;

    FILE* file = response->getResponseDataFile();
    if (file == nullptr) {
        long status = 0;
        ccCurl()->easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
        // An error page must never land in a partial file that a later resume continues.
        if (status != 200 && status != 206) return bytes;

        const std::string& path = transfer->request->getDestinationFilename();
        const char* mode = nullptr;
        // Example: a 1000-byte partial file whose 206 answer began "bytes 1000-" is appended to
        // with "ab"; a 200 answer means the server sent the whole file, so "wb" truncates and
        // writes it from the start.
        if (response->getRangeResponseReceived()) {
            mode = "ab";
        } else if (status == 200) {
            mode = "wb";
        } else {
            // Partial content that does not continue the file would corrupt it either way.
            CCLog("Partial content for '%s' does not continue the file, not written", path.c_str());
            transfer->fileFailed = true;
            return 0;
        }
        file = CCFileUtils::sharedFileUtils()->openFile(path, mode);
        if (file == nullptr) {
            // openFile may fail without setting errno, and EIO is used then, so the response
            // records a nonzero error.
            int error = errno != 0 ? errno : EIO;
            response->setResponseDataFileErrno(error);
            transfer->fileFailed = true;
            return 0;
        }
        response->setResponseDataFile(file);
    }

    // Cleared first so that a value left over from an earlier call is not reported for this write.
    errno = 0;
    if (std::fwrite(data, 1, bytes, file) != bytes) {
        int error = errno != 0 ? errno : EIO;
        // The file is closed here and cleared from the response so that processRequest does not
        // close it a second time.
        std::fclose(file);
        response->setResponseDataFile(nullptr);
        response->setResponseDataFileErrno(error);
        transfer->fileFailed = true;
        return 0;
    }
    return bytes;
}

// libcurl calls this once per header line, including the status line of each redirect and interim
// answer, so the response's header buffer holds the headers of every answer in turn.
size_t writeHeader(char* data, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    CCHttpResponse* response = transfer->response;
    size_t bytes = size * count;
    std::vector<char>* header = response->getResponseHeader();
    header->insert(header->end(), data, data + bytes);

    if (startsWithNoCase(data, bytes, "HTTP/")) {
        // A new answer (after a redirect or an interim one): its own headers decide.
        response->setRangeResponseReceived(false);
        // The request's resume offset also drops to 0 until this answer's own Content-Range
        // confirms it, so a redirected answer must prove again that it continues the file.
        transfer->request->_setResumeFromOffset(0);
    } else if (startsWithNoCase(data, bytes, "Content-Range:")) {
        // Header names have no case (HTTP/2 sends them in lower case), and the range must start
        // where the partial file ends, or appending would corrupt it.
        const size_t nameLength = std::strlen("Content-Range:");
        // ("bytes */size", sent with a 416, names no start and continues nothing.)
        uint64_t offset = response->getResumeFromOffset();
        uint64_t start = 0;
        // Example: with a 1000-byte partial file the offset is 1000; "bytes 1000-4999/5000" marks
        // the range as received, while "bytes 0-4999/5000" is only logged and leaves it false, so
        // writeToFile then refuses the 206 body.
        if (parseRangeStart(data + nameLength, bytes - nameLength, &start)) {
            if (offset > 0 && start == offset) {
                response->setRangeResponseReceived(true);
                transfer->request->_setResumeFromOffset(offset);
            } else {
                CCLog("Content-Range of '%s' starts at %llu, not at the file's end %llu", transfer->request->getUrl(),
                      static_cast<unsigned long long>(start), static_cast<unsigned long long>(offset));
            }
        }
    }
    return bytes;
}

// libcurl's transfer-info callback: a nonzero return aborts the transfer. Negative counts are
// reported as 0.
int reportProgress(void* clientp, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* transfer = static_cast<Transfer*>(clientp);
    if (transfer->isGet) {
        // A download into a file counts only what goes to the file: an error page or a "come back
        // later" answer is no part of it.
        long status = 0;
        if (!transfer->request->getDestinationFilename().empty()) {
            ccCurl()->easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
            // Until a status line arrives the status read here stays 0, so a file download reports
            // no progress before it knows the answer is 200 or 206.
            if (status != 200 && status != 206) dlnow = dltotal = 0;
        }
        transfer->request->setDownloadProgress(dlnow > 0 ? static_cast<uint64_t>(dlnow) : 0,
                                               dltotal > 0 ? static_cast<uint64_t>(dltotal) : 0);
        if (transfer->request->cancelRequested()) return 1;
    }
    // Shut-down ends every transfer, whatever its method, so the worker can be joined.
    return transfer->quit->load() ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CCHttpClient* CCHttpClient::getInstance() {
    // The reference from new is the one destroyInstance releases.
    if (s_pHttpClient == nullptr) {
        s_pHttpClient = new CCHttpClient();
    }
    return s_pHttpClient;
}

void CCHttpClient::destroyInstance() {
    CCHttpClient* client = s_pHttpClient;
    if (client == nullptr) return;
    s_pHttpClient = nullptr;
    // The dispatcher is unscheduled before the queues are emptied, so it cannot run on a client
    // that is being taken apart.
    client->m_pScheduler->unscheduleSelector(schedule_selector(CCHttpClient::dispatchResponseCallbacks), client);
    client->shutDown();
    // shutDown has already run, so when this release destroys the client the destructor's own
    // shutDown call returns at once.
    client->release();
}

CCHttpClient::CCHttpClient()
    : m_pScheduler(nullptr),
      m_bCurlInitialised(false),
      m_bShutDown(false),
      m_nTimeoutForConnect(kDefaultTimeoutForConnect),
      m_nTimeoutForRead(kDefaultTimeoutForRead),
      m_nLowSpeedTimeSeconds(kDefaultLowSpeedTimeSeconds),
      m_nLowSpeedLimitBytesPerSecond(kDefaultLowSpeedLimitBytesPerSecond),
      m_nOutstandingRequests(0),
      m_bQuit(false) {
    std::memset(m_errorBuffer, 0, sizeof(m_errorBuffer));
    static_assert(sizeof(m_errorBuffer) >= CURL_ERROR_SIZE, "libcurl's error buffer size");

    const CCCurlLibrary* curl = ccCurl();
    // Without libcurl, m_bCurlInitialised stays false, nothing is logged beyond ccCurl's own
    // message, and each transfer later fails in performTransfer.
    CURLcode code = curl != nullptr ? curl->global_init(CURL_GLOBAL_ALL) : CURLE_FAILED_INIT;
    m_bCurlInitialised = code == CURLE_OK;
    if (curl != nullptr && !m_bCurlInitialised) {
        CCLog("curl_global_init failed: %s", curl->easy_strerror(code));
    }

    m_pScheduler = CCDirector::sharedDirector()->getScheduler();
    m_pScheduler->retain();
    // Scheduled every frame and paused at once: send resumes it and dispatchResponseCallbacks
    // pauses it again when nothing is outstanding, so an idle client costs no per-frame work.
    m_pScheduler->scheduleSelector(schedule_selector(CCHttpClient::dispatchResponseCallbacks), this, 0.0f, false);
    m_pScheduler->pauseTarget(this);

    const curl_version_info_data* info = curl != nullptr ? curl->version_info(CURLVERSION_NOW) : nullptr;
    CCLog("openssl version: %s", info != nullptr && info->ssl_version != nullptr ? info->ssl_version : "");
    CCLog("curl version: %s", info != nullptr && info->version != nullptr ? info->version : "");
}

CCHttpClient::~CCHttpClient() {
    // Repeats no work after destroyInstance, because m_bShutDown makes shutDown run only once.
    shutDown();
    if (m_pScheduler != nullptr) {
        m_pScheduler->release();
        m_pScheduler = nullptr;
    }
}

void CCHttpClient::shutDown() {
    if (m_bShutDown) return;
    m_bShutDown = true;
    {
        std::lock_guard<std::mutex> lock(m_requestQueueMutex);
        // Storing the flag under the queue mutex means a worker that has just tested the wait
        // predicate cannot miss the notification and sleep for ever.
        m_bQuit.store(true);
    }
    m_requestQueueCondition.notify_all();
    // The locks and queues are the client's own: nothing may take them once this returns.
    if (m_worker.joinable()) {
        // This may wait for a running transfer until its progress callback next runs, sees the
        // quit flag and returns 1.
        m_worker.join();
    }

    // Released here, on the main thread, since their destruction releases the callers' targets.
    int dropped = 0;
    for (CCHttpRequest* request : m_requestQueue) {
        request->release();
        ++dropped;
    }
    m_requestQueue.clear();
    for (CCHttpResponse* response : m_responseQueue) {
        response->release();
        ++dropped;
    }
    m_responseQueue.clear();
    if (dropped > 0 || m_nOutstandingRequests > 0) {
        // The count logged is m_nOutstandingRequests, which also covers a request the worker had
        // popped but whose response was never queued.
        CCLog("HTTP client shut down with %d requests unanswered", m_nOutstandingRequests);
    }
    m_nOutstandingRequests = 0;

    // Global clean-up happens only after the join, when no easy handle is left alive on the
    // worker.
    if (m_bCurlInitialised) {
        ccCurl()->global_cleanup();
        m_bCurlInitialised = false;
    }
}

bool CCHttpClient::lazyInitThreadSemphore() {
    // Returns true while the worker runs and false after shut-down, so send then drops the request
    // without retaining or counting it.
    if (m_worker.joinable()) return true;
    if (m_bShutDown) return false;
    try {
        // Thread creation can throw std::system_error, which is turned into a logged false here.
        m_worker = std::thread(&CCHttpClient::networkThread, this);
    } catch (const std::system_error& error) {
        CCLog("HTTP client: cannot start the worker thread: %s", error.what());
        return false;
    }
    return true;
}

void CCHttpClient::send(CCHttpRequest* request) {
    if (request == nullptr) return;
    if (!lazyInitThreadSemphore()) return;
    // The worker opens files through the file utilities: they must exist before it runs.
    if (!request->getDestinationFilename().empty()) {
        CCFileUtils::sharedFileUtils();
    }

    // The counter is changed only on the main thread: here, in dispatchResponseCallbacks and in
    // shutDown, so it needs no lock.
    ++m_nOutstandingRequests;
    request->retain();
    {
        std::lock_guard<std::mutex> lock(m_requestQueueMutex);
        m_requestQueue.push_back(request);
    }
    // A single worker waits on this condition, so waking one is enough.
    m_requestQueueCondition.notify_one();
    // The worker never touches the scheduler: the dispatcher runs while anything is outstanding.
    m_pScheduler->resumeTarget(this);
}

unsigned int CCHttpClient::getPendingResponseCount() {
    std::lock_guard<std::mutex> lock(m_responseQueueMutex);
    return static_cast<unsigned int>(m_responseQueue.size());
}

// Takes at most one response under the lock and runs its callback outside it, so the worker can
// keep queuing while a callback runs.
void CCHttpClient::dispatchResponseCallbacks(float delta) {
    CCHttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_responseQueueMutex);
        if (!m_responseQueue.empty()) {
            response = m_responseQueue.front();
            m_responseQueue.pop_front();
        }
    }

    // A callback may destroy the client.
    retain();
    if (response != nullptr) {
        --m_nOutstandingRequests;
        if (!response->isSucceed()) {
            CCLog("http request failed, response code %d, CURL code %d", response->getResponseCode(),
                  response->getCURLCode());
            CCLog("error buffer: %s", response->getErrorBuffer());
            CCLog("errno: %d", response->getResponseDataFileErrno());
        }
        CCHttpRequest* request = response->getHttpRequest();
        CCObject* target = request->getTarget();
        SEL_HttpResponse selector = request->getSelector();
        if (target != nullptr && selector != nullptr) {
            (target->*selector)(this, response);
        }
        response->release();
    }
    // If a callback called destroyInstance, s_pHttpClient no longer points here; that client is
    // already unscheduled, and pausing it is skipped.
    if (m_nOutstandingRequests == 0 && s_pHttpClient == this) {
        m_pScheduler->pauseTarget(this);
    }
    release();
}

// The quit flag is tested before the queue, so at shut-down the requests still queued are left to
// shutDown, which releases them on the main thread.
void CCHttpClient::networkThread() {
    while (true) {
        CCHttpRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_requestQueueMutex);
            m_requestQueueCondition.wait(lock, [this] { return m_bQuit.load() || !m_requestQueue.empty(); });
            if (m_bQuit.load()) break;
            request = m_requestQueue.front();
            m_requestQueue.pop_front();
        }

        auto* response = new CCHttpResponse(request);
        request->release();  // the queue's reference; the response holds one now
        processRequest(request, response);

        {
            std::lock_guard<std::mutex> lock(m_responseQueueMutex);
            // No notification is sent: the main thread polls this queue every frame while requests
            // are outstanding.
            m_responseQueue.push_back(response);
        }
    }
}

void CCHttpClient::processRequest(CCHttpRequest* request, CCHttpResponse* response) {
    // Lives on the worker's stack for the whole transfer; libcurl is given its address for every
    // callback.
    HttpTransfer transfer;
    transfer.request = request;
    transfer.response = response;
    transfer.quit = &m_bQuit;
    transfer.isGet = request->getRequestType() == CCHttpRequest::kHttpGet;

    // m_errorBuffer is shared by all transfers, so it is cleared to keep an earlier transfer's
    // message out of this response.
    std::memset(m_errorBuffer, 0, sizeof(m_errorBuffer));
    long responseCode = -1;
    int curlCode = CURLE_OK;
    // Any other request type performs nothing: the curl code stays CURLE_OK but the status stays
    // -1, so the response is marked failed.
    switch (request->getRequestType()) {
        case CCHttpRequest::kHttpGet:
        case CCHttpRequest::kHttpPost:
        case CCHttpRequest::kHttpPut:
        case CCHttpRequest::kHttpDelete:
            curlCode = performTransfer(transfer, &responseCode);
            break;
        default:
            break;
    }

    if (FILE* file = response->getResponseDataFile()) {
        // Buffered writes can fail only here (a full disk): that is a failed download too.
        errno = 0;
        // fclose flushes buffered data, so a full disk may show up only here.
        if (std::fclose(file) != 0) {
            response->setResponseDataFileErrno(errno != 0 ? errno : EIO);
            transfer.fileFailed = true;
        }
        response->setResponseDataFile(nullptr);
    }

    response->setResponseCode(static_cast<int>(responseCode));
    response->setCURLCode(curlCode);
    // Example: libcurl succeeding with a 404 fails; a 206 resume whose file closed cleanly
    // succeeds; a 200 body refused for size fails.
    bool succeeded = curlCode == CURLE_OK && (responseCode == 200 || responseCode == 206) && !transfer.fileFailed &&
                     !transfer.memoryRefused;
    response->setSucceed(succeeded);
    if (!succeeded) {
        // Terminated by hand because libcurl or the strncpy in performTransfer may fill the buffer
        // to its end.
        m_errorBuffer[sizeof(m_errorBuffer) - 1] = '\0';
        response->setErrorBuffer(m_errorBuffer);
    }
}

// Returns libcurl's result code and writes *responseCode only after a successful perform; the
// caller's -1 stays otherwise.
int CCHttpClient::performTransfer(HttpTransfer& transfer, long* responseCode) {
    CCHttpRequest* request = transfer.request;
    CCHttpResponse* response = transfer.response;
    const CCHttpRequest::HttpRequestType type = request->getRequestType();
    const bool toFile = type == CCHttpRequest::kHttpGet && !request->getDestinationFilename().empty();

    // Resume of a partial download, decided before the transfer.
    if (toFile) {
        const std::string& path = request->getDestinationFilename();
        CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
        if (fileUtils->isFileExist(path)) {
            if (request->canTryToResumeDownloads()) {
                CCLog("Destination file '%s' exists, trying to resume", path.c_str());
                // The offset is the existing file's size: an empty file gives 0, so no range is
                // asked for and a 200 answer rewrites the file from the start.
                response->setResumeFromOffset(fileUtils->getFileSize64(path));
            } else {
                CCLog("Destination file '%s' exists but resumes are disabled", path.c_str());
            }
        }
    }

    const CCCurlLibrary* curl = ccCurl();
    CURL* handle = curl != nullptr ? curl->easy_init() : nullptr;
    if (handle == nullptr) {
        // Copies at most size-1 bytes into the buffer processRequest has just zeroed, so the
        // message is always terminated.
        std::strncpy(m_errorBuffer, curl != nullptr ? "curl_easy_init failed" : "libcurl cannot be loaded",
                     sizeof(m_errorBuffer) - 1);
        return CURLE_FAILED_INIT;
    }
    transfer.handle = handle;
    curl_slist* headerList = nullptr;

    // Any option libcurl refuses ends the transfer before it starts.
    bool accepted = true;
    // After the first refused option every later setopt is skipped, and the transfer returns
    // CURLE_UNKNOWN_OPTION without being performed.
    auto setLong = [&](CURLoption option, long value) {
        if (accepted && curl->easy_setopt(handle, option, value) != CURLE_OK) accepted = false;
    };
    auto setPointer = [&](CURLoption option, const void* value) {
        if (accepted && curl->easy_setopt(handle, option, value) != CURLE_OK) accepted = false;
    };

    setPointer(CURLOPT_ERRORBUFFER, m_errorBuffer);
    setLong(CURLOPT_TIMEOUT, m_nTimeoutForRead.load());
    setLong(CURLOPT_CONNECTTIMEOUT, m_nTimeoutForConnect.load());
    setLong(CURLOPT_LOW_SPEED_TIME, m_nLowSpeedTimeSeconds.load());
    setLong(CURLOPT_LOW_SPEED_LIMIT, m_nLowSpeedLimitBytesPerSecond.load());
    setLong(CURLOPT_NOSIGNAL, 1L);

    setLong(CURLOPT_SSL_VERIFYPEER, 1L);
    setLong(CURLOPT_SSL_VERIFYHOST, 2L);
    // A local copy read under the mutex, so a concurrent setCacertFileLocation cannot change the
    // string while libcurl is being configured.
    std::string cacert = getCacertFileLocation();
    if (!cacert.empty()) {
        setPointer(CURLOPT_CAINFO, cacert.c_str());
    }

    const std::vector<std::string> headers = request->getHeaders();
    if (!headers.empty()) {
        for (const std::string& line : headers) {
            curl_slist* extended = curl->slist_append(headerList, line.c_str());
            // On failure the list built so far stays in headerList and is freed with it after the
            // transfer.
            if (extended == nullptr) {
                accepted = false;
                break;
            }
            headerList = extended;
        }
        setPointer(CURLOPT_HTTPHEADER, headerList);
    }

    // A local copy, kept alive until easy_perform returns, with its c_str handed to libcurl.
    const std::string url = request->getUrl();
    setPointer(CURLOPT_URL, url.c_str());
    // Only the web's own protocols, and a redirect never leaves https for plain http.
    setPointer(CURLOPT_PROTOCOLS_STR, "http,https");
    setPointer(CURLOPT_REDIR_PROTOCOLS_STR, isHttpsUrl(url) ? "https" : "http,https");
    setLong(CURLOPT_MAXREDIRS, kMaxRedirects);

    using WriteFunction = size_t (*)(char*, size_t, size_t, void*);
    WriteFunction bodyWriter = toFile ? &writeToFile : &writeToMemory;
    WriteFunction headerWriter = &writeHeader;
    curl_xferinfo_callback progress = &reportProgress;
    // Function pointers are passed to the variadic setopt directly instead of through setPointer,
    // which would convert them to void*.
    if (accepted && curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, bodyWriter) != CURLE_OK) accepted = false;
    setPointer(CURLOPT_WRITEDATA, &transfer);
    if (accepted && curl->easy_setopt(handle, CURLOPT_HEADERFUNCTION, headerWriter) != CURLE_OK) accepted = false;
    setPointer(CURLOPT_HEADERDATA, &transfer);
    // Every method gets the progress function so that shut-down can end it; only a GET reports
    // progress and honours cancel.
    setLong(CURLOPT_NOPROGRESS, 0L);
    if (accepted && curl->easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress) != CURLE_OK) accepted = false;
    setPointer(CURLOPT_XFERINFODATA, &transfer);

    // A POST body must never be a null pointer: libcurl would read it from standard input.
    static const char kNoBody[] = "";
    const char* body = request->getRequestDataSize() > 0 ? request->getRequestData() : kNoBody;
    switch (type) {
        case CCHttpRequest::kHttpGet:
            setLong(CURLOPT_FOLLOWLOCATION, 1L);
            // Only a GET into a file that was found to exist and may be resumed has a nonzero
            // offset, which makes libcurl send a Range from that byte.
            if (response->getResumeFromOffset() > 0) {
                curl_off_t offset = static_cast<curl_off_t>(response->getResumeFromOffset());
                if (accepted && curl->easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, offset) != CURLE_OK) {
                    accepted = false;
                }
            }
            break;
        case CCHttpRequest::kHttpPost:
            setLong(CURLOPT_POST, 1L);
            setPointer(CURLOPT_POSTFIELDS, body);
            // Setting the size explicitly lets a body hold zero bytes and makes libcurl send
            // exactly that many bytes instead of measuring a string.
            setLong(CURLOPT_POSTFIELDSIZE, request->getRequestDataSize());
            break;
        case CCHttpRequest::kHttpPut:
            // PUT sends the body through POSTFIELDS with the method name replaced; POST and PUT do
            // not follow redirects, while GET and DELETE do.
            setPointer(CURLOPT_CUSTOMREQUEST, "PUT");
            setPointer(CURLOPT_POSTFIELDS, body);
            setLong(CURLOPT_POSTFIELDSIZE, request->getRequestDataSize());
            break;
        case CCHttpRequest::kHttpDelete:
            setPointer(CURLOPT_CUSTOMREQUEST, "DELETE");
            setLong(CURLOPT_FOLLOWLOCATION, 1L);
            break;
        default:
            break;
    }

    int code = CURLE_UNKNOWN_OPTION;
    if (accepted) {
        code = curl->easy_perform(handle);
        if (code == CURLE_OK) {
            long status = -1;
            // The status is read only after a successful perform; a failed perform leaves
            // *responseCode unchanged.
            code = curl->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            if (code == CURLE_OK) *responseCode = status;
        }
    }
    curl->easy_cleanup(handle);
    // Cleared because the easy handle no longer exists once cleaned up.
    transfer.handle = nullptr;
    curl->slist_free_all(headerList);
    return code;
}

// ---------------------------------------------------------------------------------------------

void CCHttpClient::setCacertFileLocation(const std::string& path) {
    // Locked because the worker reads the location at the start of each transfer.
    std::lock_guard<std::mutex> lock(cacertMutex());
    cacertLocation() = path;
}

std::string CCHttpClient::getCacertFileLocation() {
    std::lock_guard<std::mutex> lock(cacertMutex());
    return cacertLocation();
}

std::string CCHttpClient::getUrlEncodedString(const std::string& text) {
    // easy_escape takes an int length, so longer text is refused with an empty result instead of
    // being cut short.
    if (text.size() > static_cast<size_t>(INT32_MAX)) return std::string();
    const CCCurlLibrary* curl = ccCurl();
    CURL* handle = curl != nullptr ? curl->easy_init() : nullptr;
    if (handle == nullptr) return std::string();
    std::string encoded;
    // A null result from easy_escape leaves the result empty; the escaped copy belongs to libcurl
    // and is returned with free_string.
    if (char* escaped = curl->easy_escape(handle, text.data(), static_cast<int>(text.size()))) {
        encoded = escaped;
        curl->free_string(escaped);
    }
    curl->easy_cleanup(handle);
    return encoded;
}

void CCHttpClient::disableReadTimeout() {
    // Zero for these three options turns off libcurl's total time-out and its stall detection.
    m_nTimeoutForRead.store(0);
    m_nLowSpeedTimeSeconds.store(0);
    m_nLowSpeedLimitBytesPerSecond.store(0);
}

void CCHttpClient::setDefaultReadTimeout() {
    m_nTimeoutForRead.store(kDefaultTimeoutForRead);
    m_nLowSpeedTimeSeconds.store(kDefaultLowSpeedTimeSeconds);
    m_nLowSpeedLimitBytesPerSecond.store(kDefaultLowSpeedLimitBytesPerSecond);
}

}  // namespace q2d::extension
