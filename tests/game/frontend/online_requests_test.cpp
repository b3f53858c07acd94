// The request helpers against our test app server: form bodies, the forwarder, failed transfers,
// the address setting and certificate checks.
#include <gtest/gtest.h>

#include "engine/network/CCHttpResponse.h"
#include "game/frontend/online_requests.h"
#include "tests/game/frontend/app_server_fixture.h"

namespace {

using q2d::extension::CCHttpClient;
using q2d::extension::CCHttpResponse;

// Records what reached it through the forwarder.
class Receiver : public q2d::CCObject {
public:
    // Each reply from the forwarder lands here: it counts the call, keeps the request's tag and
    // lets http_response_text decide success. The text is written only when that call fills it in.
    void on_reply(CCHttpClient*, CCHttpResponse* response) {
        ++calls;
        tag = response->getHttpRequest()->getTag();
        succeeded = http_response_text(response, text);
    }
    int calls = 0;
    std::string tag;
    bool succeeded = false;
    // Starts as a marker. A test that still reads "unchanged" after a reply knows
    // http_response_text left the text untouched.
    STRING text = "unchanged";
};

class OnlineRequests : public online_test::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // Each test gets a new receiver, so calls, tag and text always start from their defaults.
        receiver = new Receiver();
    }
    void TearDown() override {
        // The receiver is taken out of the forwarder before it is released. Otherwise a reply
        // still on its way could be delivered to a destroyed object.
        http_forget_receiver(receiver);
        receiver->release();
        OnlineTest::TearDown();
    }
    // Every post goes through the forwarder to this fixture's receiver. The empty default tag
    // makes the forwarder use the request's address as the tag, as the first test checks.
    void post(const char* script, const STRING& body, const STRING& tag = "") {
        http_send_request(app_server_url(script), body, receiver, httpresponse_selector(Receiver::on_reply), tag,
                          HTTP_POST);
    }
    Receiver* receiver = nullptr;
};

TEST_F(OnlineRequests, FormValuesArrivePercentEncodedAndDecodeUnchanged) {
    // Reserved characters become %XX: '&' is %26 and '=' is %3D.
    EXPECT_EQ(url_encode("a&b=c"), "a%26b%3Dc");
    // A space becomes %20 rather than '+', a literal '+' becomes %2B, and each byte of a
    // multi-byte UTF-8 character is escaped on its own.
    EXPECT_EQ(http_form_body({{"id", "a&b=c"}, {"pass", "p +\xC3\xA4"}}), "id=a%26b%3Dc&pass=p%20%2B%C3%A4");
    // An empty value still keeps its "=", and the unreserved characters -._~ pass through
    // unescaped.
    EXPECT_EQ(http_form_body({{"a", ""}, {"b", "-._~"}}), "a=&b=-._~");

    post("getlicence.php", http_form_body({{"id", "a&b=c"}, {"pass", "p +\xC3\xA4"}}));
    ASSERT_TRUE(framesUntil([&] { return receiver->calls == 1; }));
    const auto requests = server()->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].script, "getlicence.php");
    EXPECT_EQ(requests[0].body, "id=a%26b%3Dc&pass=p%20%2B%C3%A4");
    // field() decodes on the server side, so both values must round-trip to exactly what was put
    // in.
    EXPECT_EQ(requests[0].field("id"), "a&b=c");
    EXPECT_EQ(requests[0].field("pass"), "p +\xC3\xA4");
    // An empty tag is the address; the body comes back as text; the entry is gone afterwards.
    EXPECT_EQ(receiver->tag, server()->base() + "getlicence.php");
    EXPECT_TRUE(receiver->succeeded);
    EXPECT_EQ(receiver->text.rfind("{\"result\": 1", 0), 0u) << receiver->text;
    // After it delivers a reply, the forwarder drops that receiver's entry.
    EXPECT_EQ(g_http_response_forwarder.get()->receiver_count(), 0u);
}

TEST_F(OnlineRequests, AForgottenReceiverIsNeverCalledAndOthersStillAre) {
    auto* gone = new Receiver();
    http_send_request(app_server_url("getdata.php"), "", gone, httpresponse_selector(Receiver::on_reply), "gone",
                      HTTP_POST);
    http_forget_receiver(gone);
    // Destroyed before its reply: a call would touch freed memory.
    gone->release();
    // The second receiver stays registered, so only the forgotten one is cut off.
    post("getdata.php", "", "kept");
    ASSERT_TRUE(framesUntil([&] { return receiver->calls == 1; }));
    EXPECT_EQ(receiver->tag, "kept");
    // Both requests must reach the server. This shows the forgotten request was still sent, and
    // only its delivery was dropped.
    EXPECT_TRUE(framesUntil([&] { return server()->requests().size() == 2; }));
    // This extra half second gives any late delivery time to arrive. One call afterwards shows
    // nothing was misrouted to the fixture's receiver.
    framesFor(0.5);
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(g_http_response_forwarder.get()->receiver_count(), 0u);
}

TEST_F(OnlineRequests, AFailedTransferIsLoggedAndLeavesTheTextAlone) {
    // The reply carries a body but a 500 status. The status alone makes it a failure, so the body
    // is never copied into the text.
    server()->override("adduser.php", R"({"status": 500, "body": "{\"result\": 0}"})");
    post("adduser.php", "username=x");
    ASSERT_TRUE(framesUntil([&] { return receiver->calls == 1; }));
    EXPECT_FALSE(receiver->succeeded);
    EXPECT_EQ(receiver->text, "unchanged");
}

TEST_F(OnlineRequests, OnlyAnHttpsAppServerIsTaken) {
    {
        // An http address is refused: app_server_url returns "", and a post to that empty address
        // still ends in a failed reply to the receiver.
        online_test::ScopedEnv plain("QUORVEX_APP_SERVER", "http://127.0.0.1:1/server/");
        EXPECT_EQ(app_server_url("getlicence.php"), "");
        post("getlicence.php", "id=x");
    }
    // The variable is already restored here, but the request went out while the http address was
    // set.
    ASSERT_TRUE(framesUntil([&] { return receiver->calls == 1; }));
    EXPECT_FALSE(receiver->succeeded);
    EXPECT_TRUE(server()->requests().empty());

    online_test::ScopedEnv secure("QUORVEX_APP_SERVER", "https://example.invalid/base");
    // A base without a trailing slash gets exactly one slash before the script name.
    EXPECT_EQ(app_server_url("storedata.php"), "https://example.invalid/base/storedata.php");
    online_test::ScopedEnv site("QUORVEX_WEB_SITE", "https://forum.invalid/");
    // A trailing slash on the site and a leading slash on the path give a single slash, not two.
    EXPECT_EQ(web_site_url("/forum/ucp.php?mode=sendpassword"), "https://forum.invalid/forum/ucp.php?mode=sendpassword");
}

TEST_F(OnlineRequests, AnUntrustedCertificateOrAWrongHostFailsBeforeAnyRequest) {
    // The test server's certificate is checked against a different authority, so the handshake
    // fails before any request is logged.
    CCHttpClient::setCacertFileLocation(server()->otherAuthority());
    post("getlicence.php", "id=x");
    ASSERT_TRUE(framesUntil([&] { return receiver->calls == 1; }));
    EXPECT_FALSE(receiver->succeeded);
    EXPECT_TRUE(server()->requests().empty());
    EXPECT_TRUE(framesUntil([&] { return server()->logHasTlsFailure(); }));

    online_test::AppServer wrongHost;
    // A second server whose certificate is made for the name "wrong-name", not for the address it
    // is reached at.
    ASSERT_TRUE(wrongHost.start(suiteDir()->path(), "wrong-name"));
    // This call replaces the other authority set above, so the second case exercises the host name
    // check.
    set_http_certificate_file();
    online_test::ScopedEnv address("QUORVEX_APP_SERVER", wrongHost.base());
    post("getlicence.php", "id=x");
    // The same receiver serves both cases, so the second reply makes two calls.
    ASSERT_TRUE(framesUntil([&] { return receiver->calls == 2; }));
    EXPECT_FALSE(receiver->succeeded);
    EXPECT_TRUE(wrongHost.requests().empty());
}

}  // namespace
