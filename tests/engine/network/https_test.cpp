// HTTPS against servers whose certificates come from an authority made for the test run.
#include <curl/curl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/network/network_test_support.h"

namespace network_test {
namespace {

// Adds two HTTPS servers to the plain server from HttpTest. All three start once per suite, and
// their files live in the suite dir.
class HttpsTest : public HttpTest {
protected:
    static void SetUpTestSuite() {
        HttpTest::SetUpTestSuite();
        const std::string ca = authorityDir();
        // The && chain stops at the first failure. The result is only stored here, and SetUp
        // asserts on it, so each test reports the failure instead of the suite setup failing.
        tlsStarted() = makeAuthority(ca) && server().start(suiteDir()->path(), "tls", ca + "/server.pem", ca + "/server.key") &&
                       wrongName().start(suiteDir()->path(), "tls-wrong-name", ca + "/wrong-name.pem",
                                         ca + "/wrong-name.key");
    }
    // Both servers stop before the base teardown deletes the suite dir that holds their port, log
    // and certificate files.
    static void TearDownTestSuite() {
        server().stop();
        wrongName().stop();
        HttpTest::TearDownTestSuite();
    }
    void SetUp() override {
        HttpTest::SetUp();
        ASSERT_TRUE(tlsStarted()) << "the test authority or the HTTPS servers could not be made";
    }

    // makeAuthority writes ca.pem, the server certificates and other-ca.pem into this folder.
    static std::string authorityDir() { return suiteDir()->path() + "/authority"; }
    static bool& tlsStarted() {
        static bool started = false;
        return started;
    }
    // Function-local statics, so each server outlives single tests and stays the same object for
    // the whole suite.
    static TestServer& server() {
        static TestServer tls;
        return tls;
    }
    static TestServer& wrongName() {
        static TestServer tls;
        return tls;
    }
};

TEST_F(HttpsTest, TestAuthorityIsTrusted) {
    // The base SetUp and TearDown reset the certificate file to "", so each test that needs the
    // test authority sets it again.
    CCHttpClient::setCacertFileLocation(authorityDir() + "/ca.pem");
    Answer answer = sendAndWait(makeRequest(CCHttpRequest::kHttpGet, server().url("/small")));
    EXPECT_TRUE(answer.succeeded) << answer.errorText;
    EXPECT_EQ(answer.responseCode, 200);
    EXPECT_EQ(answer.body, "0123456789");
    EXPECT_TRUE(server().logHas("GET /small"));
}

TEST_F(HttpsTest, UntrustedServerFailsBeforeAnyRequest) {
    // The count is taken first because the server's log also holds requests from earlier tests in
    // this suite.
    const size_t requestsBefore = server().requestCount();
    // libcurl's default store, then an authority that did not sign the server's certificate.
    for (const std::string& cacert : {std::string(), authorityDir() + "/other-ca.pem"}) {
        CCHttpClient::setCacertFileLocation(cacert);
        CCHttpRequest* request = makeRequest(CCHttpRequest::kHttpPost, server().url("/echo"));
        request->setRequestData("secret=1", 8);
        Answer answer = sendAndWait(request);
        EXPECT_FALSE(answer.succeeded) << cacert;
        EXPECT_EQ(answer.curlCode, CURLE_PEER_FAILED_VERIFICATION) << cacert << ": " << answer.errorText;
        // Verification failed before any HTTP exchange, so there is no status code.
        EXPECT_EQ(answer.responseCode, -1) << cacert;
        EXPECT_NE(answer.errorText, "") << cacert;
    }
    EXPECT_EQ(server().requestCount(), requestsBefore) << "a request reached the untrusted server";
    // The server logged a failed handshake, so the connection was made and only verification
    // stopped the request.
    EXPECT_TRUE(server().logHas("TLS handshake failed")) << "the connection itself was made";
}

TEST_F(HttpsTest, HostNameIsVerified) {
    CCHttpClient::setCacertFileLocation(authorityDir() + "/ca.pem");
    // Trusts the same authority as TestAuthorityIsTrusted but uses the other server. This one must
    // fail verification and count no requests.
    Answer answer = sendAndWait(makeRequest(CCHttpRequest::kHttpGet, wrongName().url("/small")));
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.curlCode, CURLE_PEER_FAILED_VERIFICATION) << answer.errorText;
    EXPECT_EQ(wrongName().requestCount(), 0u);
}

TEST_F(HttpsTest, RedirectNeverLeavesHttps) {
    CCHttpClient::setCacertFileLocation(authorityDir() + "/ca.pem");
    const std::string target = plain()->url("/small?after-https");
    Answer answer = sendAndWait(makeRequest(CCHttpRequest::kHttpGet, server().url("/redirect?to=" + target)));
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.curlCode, CURLE_UNSUPPORTED_PROTOCOL) << answer.errorText;
    EXPECT_FALSE(plain()->logHas("GET /small?after-https"));
}

}  // namespace
}  // namespace network_test
