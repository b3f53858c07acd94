/*
 * Builds the app server and web site addresses from environment variables with built-in fallbacks,
 * encodes form bodies, and sends HTTP requests through one shared HTTP_RESPONSE_FORWARDER. The
 * forwarder is made on the first send and sets itself as the engine callback of every request. It
 * holds a reference to each request with its target and handler, calls the handler when the reply
 * comes, then drops the entry. An object that goes away calls http_forget_receiver, so a later
 * reply finds no entry and is ignored.
 */
#include "game/frontend/online_requests.h"

#include <cstdlib>
#include <cstring>

#include "engine/network/CCHttpClient.h"
#include "engine/network/CCHttpResponse.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCOpenURL.h"

using q2d::extension::CCHttpClient;
using q2d::extension::CCHttpRequest;
using q2d::extension::CCHttpResponse;
using q2d::extension::SEL_HttpResponse;

#ifndef QUORVEX_APP_SERVER_DEFAULT
#define QUORVEX_APP_SERVER_DEFAULT "https://app.quorvex.invalid/server/"
#endif
#ifndef QUORVEX_WEB_SITE_DEFAULT
#define QUORVEX_WEB_SITE_DEFAULT "https://www.quorvex.invalid"
#endif

ENGINE_AUTO_POINTER<HTTP_RESPONSE_FORWARDER> g_http_response_forwarder;

namespace {

// An unset variable and an empty one both give the built-in value.
STRING setting_or_environment(const char* variable, const char* built_in) {
    const char* value = std::getenv(variable);
    return STRING(value != nullptr && *value != '\0' ? value : built_in);
}

}  // namespace

STRING app_server_base() {
    STRING base = setting_or_environment("QUORVEX_APP_SERVER", QUORVEX_APP_SERVER_DEFAULT);
    // Account tokens and passwords travel in these requests: never without TLS.
    if (!base.begins_with("https://") || base.size() <= std::strlen("https://")) {
        // The last refused address is remembered, so one bad value is logged once and not on every
        // request; a different bad value logs again.
        static STRING refused;
        if (refused != base) {
            refused = base;
            q2d::CCLog("App server address '%s' refused: it must be an https address", base.c_str());
        }
        return STRING();
    }
    if (base.back() != '/') base += "/";
    return base;
}

STRING app_server_url(const char* script) {
    STRING base = app_server_base();
    // An empty base stays empty, so a refused server gives the URL "" rather than a bare script
    // name.
    return base.empty() ? base : base + script;
}

STRING web_site_url(const char* path) {
    STRING site = setting_or_environment("QUORVEX_WEB_SITE", QUORVEX_WEB_SITE_DEFAULT);
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site + path;
}

STRING url_encode(const STRING& text) { return CCHttpClient::getUrlEncodedString(text); }

// Example: {{"a", "x y"}, {"b", "1"}} gives "a=x%20y&b=1".
STRING http_form_body(std::initializer_list<std::pair<const char*, STRING>> fields) {
    STRING body;
    for (const auto& [key, value] : fields) {
        if (!body.empty()) body += "&";
        body += key;
        body += "=";
        body += url_encode(value);
    }
    return body;
}

void http_send_request(const STRING& url, const STRING& data, q2d::CCObject* target, SEL_HttpResponse handler,
                       const STRING& tag, int type) {
    // The request starts with one reference, which the release below gives back once the forwarder
    // has retained its own.
    auto* request = new CCHttpRequest();
    request->setUrl(url.c_str());
    request->setRequestType(type == HTTP_POST ? CCHttpRequest::kHttpPost : CCHttpRequest::kHttpGet);
    request->setRequestData(data.data(), static_cast<unsigned int>(data.size()));
    // The tag is what http_response_text logs when the transfer fails.
    request->setTag(tag.empty() ? url.c_str() : tag.c_str());
    if (g_http_response_forwarder.get() == nullptr) g_http_response_forwarder.set(new HTTP_RESPONSE_FORWARDER());
    g_http_response_forwarder.get()->send(request, target, handler);
    request->release();
}

bool http_response_text(CCHttpResponse* response, STRING& text) {
    if (response == nullptr) return false;
    if (!response->isSucceed()) {
        CCHttpRequest* request = response->getHttpRequest();
        q2d::CCLog("Error response code: %d, tag = %s", response->getResponseCode(),
                   request != nullptr ? request->getTag() : "");
        q2d::CCLog("error buffer: %s", response->getErrorBuffer());
        return false;
    }
    const std::vector<char>* data = response->getResponseData();
    // On success the whole of text is replaced by the body bytes.
    text.assign(data->begin(), data->end());
    return true;
}

void http_forget_receiver(q2d::CCObject* target) {
    if (g_http_response_forwarder.get() != nullptr) g_http_response_forwarder.get()->remove_receiver(target);
}

void open_web_page(const STRING& url) { q2d::CCOpenURL(url.c_str()); }

void HTTP_RESPONSE_FORWARDER::send(CCHttpRequest* request, q2d::CCObject* target, SEL_HttpResponse handler) {
    if (request == nullptr) return;
    // The forwarder, not the target, is the engine's callback, so a forgotten target is never
    // called.
    request->setResponseCallback(this, httpresponse_selector(HTTP_RESPONSE_FORWARDER::on_response));
    auto found = receivers.entries.find(request);
    // Sending a request that is already waiting keeps its single reference and only replaces its
    // target and handler.
    if (found == receivers.entries.end()) {
        request->retain();
        found = receivers.entries.emplace(request, RESPONSE_RECEIVER()).first;
    }
    found->second.target = target;
    found->second.handler = handler;
    CCHttpClient::getInstance()->send(request);
}

void HTTP_RESPONSE_FORWARDER::on_response(CCHttpClient* client, CCHttpResponse* response) {
    if (response == nullptr) return;
    CCHttpRequest* request = response->getHttpRequest();
    auto found = receivers.entries.find(request);
    if (found == receivers.entries.end()) return;
    // The handler may forget receivers, this one included: call a copy.
    const RESPONSE_RECEIVER receiver = found->second;
    if (receiver.target != nullptr && receiver.handler != nullptr) (receiver.target->*receiver.handler)(client, response);
    // The entry is looked up again because the handler may have erased it, which leaves the
    // earlier iterator invalid.
    found = receivers.entries.find(request);
    if (found != receivers.entries.end()) {
        receivers.entries.erase(found);
        // This release balances the retain in send; it is skipped when remove_receiver already
        // released the request.
        request->release();
    }
}

void HTTP_RESPONSE_FORWARDER::remove_receiver(q2d::CCObject* target) {
    for (auto entry = receivers.entries.begin(); entry != receivers.entries.end();) {
        if (entry->second.target == target) {
            CCHttpRequest* request = entry->first;
            // erase hands back the next entry before the request is released, so the loop never
            // touches a removed entry.
            entry = receivers.entries.erase(entry);
            request->release();
        } else {
            ++entry;
        }
    }
}
