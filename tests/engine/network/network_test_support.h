#pragma once
// The HTTP client's tests: python3 servers on 127.0.0.1 that the tests start and stop, frames
// run as the director runs them, and a recorder of the responses handed back.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/network/CCHttpClient.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScheduler.h"
#include "tests/support/TempDir.h"
#include "tests/support/child_process.h"

namespace network_test {

using q2d::extension::CCHttpClient;
using q2d::extension::CCHttpRequest;
using q2d::extension::CCHttpResponse;

// Every wait in these tests ends by this deadline at the latest.
constexpr double kDeadlineSeconds = 20.0;

// The folder of the server script. The compiler may see this file by a path relative to the
// build folder, which lies above the test program.
inline std::string scriptDirectory() {
    if (const char* dir = std::getenv("QUORVEX_NETWORK_TEST_DIR"); dir != nullptr && *dir != '\0') return dir;
    std::filesystem::path self(__FILE__);
    if (self.is_absolute()) return self.parent_path().string();
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (std::filesystem::path base = exe.parent_path(); !base.empty(); base = base.parent_path()) {
        if (std::filesystem::exists(base / self, ec)) return (base / self).parent_path().string();
        if (base == base.root_path()) break;
    }
    return self.parent_path().string();
}

inline std::string serverScript() { return scriptDirectory() + "/http_test_server.py"; }

inline std::string pythonProgram() { return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The body of the server's /bytes/N.
inline std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

inline void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline bool waitUntil(const std::function<bool()>& done, double seconds = kDeadlineSeconds) {
    return quorvex_test::wait_until(done, seconds);
}

// Starts a program with its output in files; -1 when it cannot start.
inline pid_t spawnProgram(const std::vector<std::string>& args, const std::string& outputBase) {
    return quorvex_test::start_child(args, {"/dev/null", outputBase + ".out", outputBase + ".err"});
}

// Waits for the program's end until the deadline, then kills it; its exit status, -1 otherwise.
inline int waitForExit(pid_t pid, double seconds) { return quorvex_test::wait_for_exit(pid, seconds); }

// Makes the test certificate authority, server certificates and an unrelated authority.
inline bool makeAuthority(const std::string& directory) {
    pid_t pid = spawnProgram({pythonProgram(), serverScript(), "--make-authority", directory}, directory + "-make");
    return pid > 0 && waitForExit(pid, kDeadlineSeconds) == 0;
}

// One server process on 127.0.0.1 and a free port.
class TestServer {
public:
    ~TestServer() { stop(); }

    // Plain HTTP, or HTTPS with the certificate and key. True once it listens.
    // Further arguments for the script (such as --root) go in extra.
    bool start(const std::string& directory, const std::string& name, const std::string& certificate = "",
               const std::string& key = "", const std::vector<std::string>& extra = {}) {
        base_ = directory + "/" + name;
        https_ = !certificate.empty();
        std::vector<std::string> args = {pythonProgram(), serverScript(), "--port-file", base_ + ".port", "--log",
                                         base_ + ".log"};
        if (https_) {
            args.insert(args.end(), {"--tls-cert", certificate, "--tls-key", key});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return process_.start(args, base_, base_ + ".port", kDeadlineSeconds);
    }

    void stop() { process_.stop(); }

    std::string url(const std::string& path) const {
        return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(process_.port()) + path;
    }

    // One line per request handled ("METHOD PATH" and the Range header), and TLS failures.
    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        std::istringstream in(readFile(base_ + ".log"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    bool logHas(const std::string& prefix) const {
        for (const std::string& line : log()) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    // HTTP requests that reached the server so far (TLS failures do not count).
    size_t requestCount() const {
        size_t count = 0;
        for (const std::string& line : log()) {
            if (line.rfind("TLS handshake failed", 0) != 0) ++count;
        }
        return count;
    }

private:
    std::string base_;
    bool https_ = false;
    quorvex_test::ServerProcess process_;
};

// What the callback received, copied: the response is released after the dispatch.
struct Answer {
    int frame = -1;
    CCHttpRequest* request = nullptr;
    CCHttpClient* client = nullptr;
    bool succeeded = false;
    int responseCode = 0;
    int curlCode = 0;
    int fileErrno = 0;
    bool rangeReceived = false;
    uint64_t resumeOffset = 0;
    std::string body;
    std::string header;
    std::string errorText;
};

// The frames run so far by runFramesUntil.
inline int& frameCounter() {
    static int frames = 0;
    return frames;
}

class ResponseRecorder : public q2d::CCObject {
public:
    void onResponse(CCHttpClient* client, CCHttpResponse* response) {
        Answer answer;
        answer.frame = frameCounter();
        answer.request = response->getHttpRequest();
        answer.client = client;
        answer.succeeded = response->isSucceed();
        answer.responseCode = response->getResponseCode();
        answer.curlCode = response->getCURLCode();
        answer.fileErrno = response->getResponseDataFileErrno();
        answer.rangeReceived = response->getRangeResponseReceived();
        answer.resumeOffset = response->getResumeFromOffset();
        answer.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
        answer.header.assign(response->getResponseHeader()->begin(), response->getResponseHeader()->end());
        answer.errorText = response->getErrorBuffer();
        answers.push_back(answer);
    }

    const Answer* answerFor(const CCHttpRequest* request) const {
        for (const Answer& answer : answers) {
            if (answer.request == request) return &answer;
        }
        return nullptr;
    }

    std::vector<Answer> answers;
};

// One frame of the director's scheduler, then the end-of-frame pool drain.
inline void runFrame() {
    ++frameCounter();
    q2d::CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f);
    q2d::CCPoolManager::sharedPoolManager()->pop();
}

// Runs frames until done() holds; false at the deadline.
inline bool runFramesUntil(const std::function<bool()>& done, double seconds = kDeadlineSeconds) {
    return waitUntil(
        [&] {
            if (done()) return true;
            runFrame();
            return done();
        },
        seconds);
}

// A fresh client per test, a plain server per test program, responses into a recorder.
class HttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suiteDir() = new quorvex_test::TempDir();
        plain() = new TestServer();
        plainStarted() = plain()->start(suiteDir()->path(), "plain");
    }
    static void TearDownTestSuite() {
        delete plain();
        plain() = nullptr;
        delete suiteDir();
        suiteDir() = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(plainStarted()) << "the python3 test server did not start";
        q2d::CCDirector::sharedDirector();
        CCHttpClient::setCacertFileLocation("");
        client = CCHttpClient::getInstance();
        recorder = new ResponseRecorder();
    }
    void TearDown() override {
        CCHttpClient::destroyInstance();
        CCHttpClient::setCacertFileLocation("");
        for (CCHttpRequest* request : requests) request->release();
        recorder->release();
    }

    static quorvex_test::TempDir*& suiteDir() {
        static quorvex_test::TempDir* dir = nullptr;
        return dir;
    }
    static bool& plainStarted() {
        static bool started = false;
        return started;
    }
    static TestServer*& plain() {
        static TestServer* server = nullptr;
        return server;
    }

    // Answered to the recorder; released by the fixture.
    CCHttpRequest* makeRequest(CCHttpRequest::HttpRequestType type, const std::string& url) {
        auto* request = new CCHttpRequest();
        request->setRequestType(type);
        request->setUrl(url.c_str());
        request->setResponseCallback(recorder, httpresponse_selector(ResponseRecorder::onResponse));
        requests.push_back(request);
        return request;
    }

    // Sends the request and runs frames until its answer arrives.
    Answer sendAndWait(CCHttpRequest* request) {
        client->send(request);
        bool answered = runFramesUntil([&] { return recorder->answerFor(request) != nullptr; });
        EXPECT_TRUE(answered) << "no answer for " << request->getUrl();
        return answered ? *recorder->answerFor(request) : Answer();
    }

    CCHttpClient* client = nullptr;
    ResponseRecorder* recorder = nullptr;
    std::vector<CCHttpRequest*> requests;
};

}  // namespace network_test
