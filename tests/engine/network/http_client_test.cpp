// Transfers into memory, the methods, the callbacks' frames, cancel, stalls and shut-down, against
// a real server on 127.0.0.1.
#include <curl/curl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/network/network_test_support.h"

namespace network_test {
namespace {

using HttpClientTest = HttpTest;

// Substring test, used on headers, bodies and captured logs.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// /small answers with 10 bytes. The header text begins at the status line, and the answer carries
// the fixture's own client.
TEST_F(HttpClientTest, SmallGetIntoMemory) {
    CCHttpRequest* request = makeRequest(CCHttpRequest::kHttpGet, plain()->url("/small"));
    Answer answer = sendAndWait(request);
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(answer.responseCode, 200);
    EXPECT_EQ(answer.curlCode, CURLE_OK);
    EXPECT_EQ(answer.body, "0123456789");
    EXPECT_EQ(answer.header.rfind("HTTP/1.0 200", 0), 0u) << answer.header;
    EXPECT_TRUE(contains(answer.header, "Content-Length: 10\r\n")) << answer.header;
    EXPECT_EQ(answer.client, client);
    EXPECT_EQ(answer.errorText, "");
}

// A 404 counts as a failure, but the callback still arrives. The CURL code is 0 because the
// transfer itself completed, and stdout gets the failure line, an empty error buffer and errno 0.
TEST_F(HttpClientTest, PostAnswered404StillCallsBackAfterLoggingTheFailure) {
    CCHttpRequest* request = makeRequest(CCHttpRequest::kHttpPost, plain()->url("/status/404"));
    // 10 is the length of "name=value".
    request->setRequestData("name=value", 10);
    testing::internal::CaptureStdout();
    Answer answer = sendAndWait(request);
    std::string log = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.responseCode, 404);
    EXPECT_EQ(answer.curlCode, CURLE_OK);
    EXPECT_EQ(answer.body, "status 404");
    EXPECT_TRUE(contains(log, "http request failed, response code 404, CURL code 0\n")) << log;
    EXPECT_TRUE(contains(log, "error buffer: \n")) << log;
    EXPECT_TRUE(contains(log, "errno: 0\n")) << log;
}

// Each expected string is something /echo writes back: the method, the header lines with
// lowercased names, and the body after "\nbody: ".
TEST_F(HttpClientTest, MethodsSendTheirBodiesAndHeaderLines) {
    struct Case {
        CCHttpRequest::HttpRequestType type;
        std::string data;
        std::vector<std::string> headers;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {CCHttpRequest::kHttpPut, "a=1&b=2", {}, {"method: PUT\n", "\nbody: a=1&b=2"}},
        {CCHttpRequest::kHttpDelete, "", {}, {"method: DELETE\n"}},
        // No data must not make libcurl read the body from standard input.
        {CCHttpRequest::kHttpPost, "", {}, {"method: POST\n", "content-length: 0\n", "\nbody: "}},
        {CCHttpRequest::kHttpPost, std::string("a\0b", 3), {}, {std::string("\nbody: a\0b", 10)}},
        {CCHttpRequest::kHttpGet,
         "",
         {"X-Quorvex-Test: one", "Accept: text/plain"},
         {"method: GET\n", "x-quorvex-test: one\n", "accept: text/plain\n"}},
    };
    for (const Case& c : cases) {
        CCHttpRequest* request = makeRequest(c.type, plain()->url("/echo"));
        // data() and size() carry embedded NUL bytes, so "a\0b" goes out as three bytes and comes
        // back inside a ten-byte expectation.
        request->setRequestData(c.data.data(), static_cast<unsigned int>(c.data.size()));
        request->setHeaders(c.headers);
        Answer answer = sendAndWait(request);
        EXPECT_TRUE(answer.succeeded) << c.type;
        for (const std::string& part : c.expected) {
            EXPECT_TRUE(contains(answer.body, part)) << "type " << c.type << " lacks '" << part << "' in\n"
                                                     << answer.body;
        }
    }
}

// kHttpUnknown sends nothing to the server: the answer fails with CURL code OK and response code
// -1, and the server log lacks the path.
TEST_F(HttpClientTest, UnknownTypePerformsNothing) {
    CCHttpRequest* request = makeRequest(CCHttpRequest::kHttpUnknown, plain()->url("/small?unknown-type"));
    Answer answer = sendAndWait(request);
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.curlCode, CURLE_OK);
    EXPECT_EQ(answer.responseCode, -1);
    EXPECT_FALSE(plain()->logHas("GET /small?unknown-type"));
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsForTheAddressAndRedirects) {
    const std::string plainPort = plain()->url("").substr(std::string("http://127.0.0.1:").size());
    struct Case {
        std::string url;
        int curlCode;
        int responseCode;
    };
    const std::vector<Case> cases = {
        {"file:///etc/hostname", CURLE_UNSUPPORTED_PROTOCOL, -1},
        {"ftp://127.0.0.1:" + plainPort + "/small", CURLE_UNSUPPORTED_PROTOCOL, -1},
        {plain()->url("/redirect?to=file:///etc/hostname"), CURLE_UNSUPPORTED_PROTOCOL, -1},
        {plain()->url("/redirect?to=/small"), CURLE_OK, 200},
    };
    // file and ftp fail with CURLE_UNSUPPORTED_PROTOCOL, both as the first address and as a
    // redirect target, and then have response code -1 and an empty body. A redirect to a relative
    // http path is followed to a 200.
    for (const Case& c : cases) {
        Answer answer = sendAndWait(makeRequest(CCHttpRequest::kHttpGet, c.url));
        EXPECT_EQ(answer.curlCode, c.curlCode) << c.url;
        EXPECT_EQ(answer.responseCode, c.responseCode) << c.url;
        EXPECT_EQ(answer.succeeded, c.curlCode == CURLE_OK) << c.url;
        if (c.curlCode != CURLE_OK) {
            EXPECT_EQ(answer.body, "") << c.url;
        }
    }
}

TEST_F(HttpClientTest, ResponsesComeBackOnePerFrameInSendingOrder) {
    q2d::CCScheduler* scheduler = q2d::CCDirector::sharedDirector()->getScheduler();
    // The scheduler keeps the client paused while nothing is outstanding.
    EXPECT_TRUE(scheduler->isTargetPaused(client)) << "idle, the dispatcher must not run";

    std::vector<CCHttpRequest*> sent;
    for (const char* path : {"/small", "/echo", "/bytes/10"}) {
        sent.push_back(makeRequest(CCHttpRequest::kHttpGet, plain()->url(path)));
        client->send(sent.back());
    }
    EXPECT_FALSE(scheduler->isTargetPaused(client));
    // Waiting for three pending responses before running any frame shows that the worker finishes
    // transfers without frames, and that frames only hand them back.
    ASSERT_TRUE(waitUntil([&] { return client->getPendingResponseCount() == 3; }));

    ASSERT_TRUE(runFramesUntil([&] { return recorder->answers.size() == 3; }));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorder->answers[i].request, sent[i]) << "answer " << i;
        EXPECT_TRUE(recorder->answers[i].succeeded) << "answer " << i;
        if (i > 0) {
            // Each answer arrives exactly one frame after the one before it, in the order the
            // requests were sent.
            EXPECT_EQ(recorder->answers[i].frame, recorder->answers[i - 1].frame + 1) << "answer " << i;
        }
    }
    EXPECT_TRUE(scheduler->isTargetPaused(client)) << "nothing outstanding: the dispatcher pauses";
}

// cancel on a POST has no effect, and it still completes with 200. Waiting for the later GET also
// brings in the POST's answer, because answers come back in sending order.
TEST_F(HttpClientTest, CancelEndsADownloadButNotAPost) {
    CCHttpRequest* post = makeRequest(CCHttpRequest::kHttpPost, plain()->url("/slow?ms=200"));
    client->send(post);
    post->cancel();
    Answer posted = sendAndWait(makeRequest(CCHttpRequest::kHttpGet, plain()->url("/small")));
    const Answer* postAnswer = recorder->answerFor(post);
    ASSERT_NE(postAnswer, nullptr);
    EXPECT_TRUE(postAnswer->succeeded);
    EXPECT_EQ(postAnswer->responseCode, 200);
    EXPECT_TRUE(posted.succeeded);

    // Nothing but the cancel can end this one.
    client->disableReadTimeout();
    CCHttpRequest* get = makeRequest(CCHttpRequest::kHttpGet, plain()->url("/stall"));
    client->send(get);
    ASSERT_TRUE(runFramesUntil([&] {
        uint64_t downloaded = 0, total = 0;
        get->getDownloadProgress(&downloaded, &total);
        // /stall stops after 10 of 1000 bytes, so this waits until the transfer is stuck in the
        // middle of the download.
        return downloaded == 10 && total == 1000;
    }));
    EXPECT_EQ(recorder->answerFor(get), nullptr);
    get->cancel();
    ASSERT_TRUE(runFramesUntil([&] { return recorder->answerFor(get) != nullptr; }));
    const Answer* cancelled = recorder->answerFor(get);
    EXPECT_FALSE(cancelled->succeeded);
    // A cancelled download ends with CURLE_ABORTED_BY_CALLBACK.
    EXPECT_EQ(cancelled->curlCode, CURLE_ABORTED_BY_CALLBACK);
}

TEST_F(HttpClientTest, StallFailsWithTheTimeOutCode) {
    // The defaults are a 30-second connect timeout, no read timeout, and a low-speed abort below 1
    // byte a second for 60 seconds. disableReadTimeout zeroes both low-speed values, and
    // setDefaultReadTimeout restores them.
    EXPECT_EQ(client->getTimeoutForConnect(), 30);
    EXPECT_EQ(client->getTimeoutForRead(), 0);
    EXPECT_EQ(client->getLowSpeedTimeSeconds(), 60);
    EXPECT_EQ(client->getLowSpeedLimitBytesPerSecond(), 1);
    client->disableReadTimeout();
    EXPECT_EQ(client->getLowSpeedTimeSeconds(), 0);
    EXPECT_EQ(client->getLowSpeedLimitBytesPerSecond(), 0);
    client->setDefaultReadTimeout();
    EXPECT_EQ(client->getLowSpeedTimeSeconds(), 60);
    EXPECT_EQ(client->getLowSpeedLimitBytesPerSecond(), 1);

    // Slower than 1 byte a second for 1 second.
    client->setLowSpeedTimeSeconds(1);
    // /stall?bytes=0 sends nothing, so after one second the low-speed rule fails the transfer with
    // CURLE_OPERATION_TIMEDOUT, response code -1 and an error text.
    Answer answer = sendAndWait(makeRequest(CCHttpRequest::kHttpGet, plain()->url("/stall?bytes=0")));
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.curlCode, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(answer.responseCode, -1);
    EXPECT_NE(answer.errorText, "");
}

TEST_F(HttpClientTest, ShutDownEndsTheRunningTransferAndDropsTheQueue) {
    client->disableReadTimeout();
    CCHttpRequest* running = makeRequest(CCHttpRequest::kHttpPost, plain()->url("/stall?shut-down"));
    CCHttpRequest* queued = makeRequest(CCHttpRequest::kHttpGet, plain()->url("/small?queued"));
    client->send(running);
    client->send(queued);
    // Waits until the server has received the POST, so shut-down hits a running transfer and not a
    // queued one.
    ASSERT_TRUE(waitUntil([&] { return plain()->logHas("POST /stall?shut-down"); }));

    // Joins the worker: a POST has no cancel, but shut-down still ends it.
    CCHttpClient::destroyInstance();
    EXPECT_TRUE(recorder->answers.empty()) << "nothing is handed back after shut-down";
    // Each request is left with a retain count of 1, so the client holds no reference to either.
    EXPECT_EQ(running->retainCount(), 1u) << "the response made for it was released";
    EXPECT_EQ(queued->retainCount(), 1u) << "the queue's reference was released";
    EXPECT_FALSE(plain()->logHas("GET /small?queued"));

    // A new client starts afresh.
    client = CCHttpClient::getInstance();
    Answer answer = sendAndWait(makeRequest(CCHttpRequest::kHttpGet, plain()->url("/small")));
    EXPECT_TRUE(answer.succeeded);
}

// Only A-Z, a-z, 0-9 and "-._~" pass through. Every other byte becomes %XX in uppercase hex, one
// per byte: a space is %20, "+" is %2B, each UTF-8 byte is encoded separately, and NUL becomes
// %00.
TEST(HttpUrlEncoding, EncodesEveryByteButTheUnreservedOnes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d/e?f", "a%20b%26c%3Dd%2Fe%3Ff"},
        {"+%", "%2B%25"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(CCHttpClient::getUrlEncodedString(text), encoded) << text;
    }
}

}  // namespace
}  // namespace network_test
