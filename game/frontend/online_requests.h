#pragma once
// The small HTTP layer every online feature of the front end goes through: the app server's
// addresses, form bodies, sending a request so that its reply reaches the object that asked
// unless that object has gone, and taking a reply's body as text.
#include <initializer_list>
#include <utility>

#include "engine/base/CCObject.h"
#include "engine/network/CCHttpRequest.h"
#include "game/app/templates/game_string.h"
#include "game/app/templates/map.h"
#include "game/app/templates/pointers.h"

namespace q2d::extension {
class CCHttpClient;
class CCHttpResponse;
}  // namespace q2d::extension

// The app server's base address: the build's setting, or QUORVEX_APP_SERVER when set. Only an
// https address is taken; anything else is logged and gives "", so every request then fails.
STRING app_server_base();
// The base followed by the script's file name ("getlicence.php"); "" when the base was refused.
STRING app_server_url(const char* script);
// The makers' web site (no trailing "/"): the build's setting, or QUORVEX_WEB_SITE when set.
STRING web_site_url(const char* path);

// Every byte but ASCII letters, digits and "-._~" becomes "%XX".
STRING url_encode(const STRING& text);
// "key=value&key=value", in the order given; keys as they stand, values percent-encoded.
STRING http_form_body(std::initializer_list<std::pair<const char*, STRING>> fields);

// Request types for http_send_request.
constexpr int HTTP_GET = 0;
constexpr int HTTP_POST = 1;

// Sends a request whose reply goes to handler on target through the forwarder; an empty tag
// becomes the URL.
void http_send_request(const STRING& url, const STRING& data, q2d::CCObject* target,
                       q2d::extension::SEL_HttpResponse handler, const STRING& tag, int type);
// True with the body when the transfer succeeded; a failure is logged and leaves text alone.
bool http_response_text(q2d::extension::CCHttpResponse* response, STRING& text);
// Replies still on their way to target are dropped when they arrive.
void http_forget_receiver(q2d::CCObject* target);
// Opens the page in the player's browser; the outcome is not looked at.
void open_web_page(const STRING& url);

class HTTP_RESPONSE_FORWARDER : public q2d::CCObject {
public:
    struct RESPONSE_RECEIVER {
        q2d::CCObject* target = nullptr;  // not retained
        q2d::extension::SEL_HttpResponse handler = nullptr;
    };

    void send(q2d::extension::CCHttpRequest* request, q2d::CCObject* target,
              q2d::extension::SEL_HttpResponse handler);
    void on_response(q2d::extension::CCHttpClient* client, q2d::extension::CCHttpResponse* response);
    void remove_receiver(q2d::CCObject* target);

    // Requests whose replies are still awaited by someone (tests).
    size_t receiver_count() const { return receivers.entries.size(); }

private:
    // One reference to each request.
    MAP<q2d::extension::CCHttpRequest*, RESPONSE_RECEIVER> receivers;
};

// Made by the first request; its reference is given back when the program ends (a request still
// on its way keeps it until the HTTP client lets the request go).
extern ENGINE_AUTO_POINTER<HTTP_RESPONSE_FORWARDER> g_http_response_forwarder;
