/*
 * Reads app-server replies and keeps the player's account and leaderboard scores in step with the
 * server. APP_REPLY::read parses a reply as JSON and checks that the members its script needs are
 * present and typed. LOGIN sends the id and password to getlicence.php, stores the token and
 * account details on success and reports to one delegate. ONLINE_LEADERBOARDS keeps each board's
 * best score and its code in GAME_CONFIG marked unsubmitted, and sends them to storedata.php one
 * at a time; each accepted reply marks matching boards submitted and sends the next one. The
 * machine hooks at the end do nothing while no email is stored.
 */
#include "game/frontend/online_client.h"

#include <rapidjson/error/en.h>

#include <climits>
#include <cmath>

#include "engine/network/CCHttpRequest.h"
#include "engine/network/CCHttpResponse.h"
#include "engine/platform/CCCommon.h"
#include "game/app/settings/account_token_store.h"
#include "game/app/settings/game_config.h"
#include "game/app/templates/sha1.h"
#include "game/frontend/online_requests.h"
#include "game/rules/rules_game_flow.h"

using q2d::extension::CCHttpClient;
using q2d::extension::CCHttpResponse;

// Values outside the enum give an empty name; the name is used here only in log messages.
const char* app_script_name(APP_SCRIPT script) {
    switch (script) {
        case APP_SCRIPT_ADDUSER: return "adduser.php";
        case APP_SCRIPT_GETLICENCE: return "getlicence.php";
        case APP_SCRIPT_GETDATA: return "getdata.php";
        case APP_SCRIPT_STOREDATA: return "storedata.php";
    }
    return "";
}

namespace {

// True only when the member exists and passes the given type test, e.g. has(d, "token",
// &V::IsString).
bool has(const rapidjson::Value& object, const char* name, bool (rapidjson::Value::*test)() const) {
    auto member = object.FindMember(name);
    return member != object.MemberEnd() && (member->value.*test)();
}

// The integer value of a number; one outside the int range reads as a code no table knows.
int integer_value(const rapidjson::Value& number) {
    // Examples: 2.7 reads as 2 by truncation; 3e10 or NaN reads as INT_MIN.
    if (number.IsInt()) return number.GetInt();
    const double value = number.GetDouble();
    if (!std::isfinite(value) || value < INT_MIN || value > INT_MAX) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

// valid and result are reset first, so a failed read leaves valid false and result 0. The parsed
// tree stays in document, which LOGIN::on_reply reads after a successful read.
bool APP_REPLY::read(CCHttpResponse* response, APP_SCRIPT script) {
    valid = false;
    result = 0;
    STRING body;
    if (!http_response_text(response, body)) return false;
    document.Parse(body.c_str(), body.size());
    if (document.HasParseError()) {
        q2d::CCLog("%s: the reply is not JSON (%s at %zu)", app_script_name(script),
                   rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        return false;
    }
    using V = rapidjson::Value;
    // Every script needs a numeric result; the two checks below add the members that only
    // getlicence and getdata replies carry.
    bool members = document.IsObject() && has(document, "result", &V::IsNumber);
    if (members && script == APP_SCRIPT_GETLICENCE) {
        members = has(document, "user_id", &V::IsUint) && has(document, "username", &V::IsString) &&
                  has(document, "token", &V::IsString) && has(document, "email", &V::IsString) &&
                  // The all-ones id means "no account" once stored.
                  document["user_id"].GetUint() != 0xFFFFFFFFu;
    }
    if (members && script == APP_SCRIPT_GETDATA) {
        members = has(document, "max_rank", &V::IsNumber) && has(document, "last_updated", &V::IsNumber) &&
                  has(document, "data", &V::IsArray);
    }
    if (!members) {
        q2d::CCLog("%s: the reply lacks a member or has one of the wrong type", app_script_name(script));
        return false;
    }
    result = integer_value(document["result"]);
    valid = true;
    return true;
}

// The stored int is reinterpreted as unsigned, so the -1 that login_sign_out stores becomes
// 4294967295.
STRING app_user_id_text() {
    const int id = GAME_CONFIG::get_licence_user_id();
    return STRING(static_cast<unsigned int>(id));
}

// --- signing in and out --------------------------------------------------------------------------

LOGIN* LOGIN::instance() {
    // Created on first use and never deleted, so a reply can still arrive after the scene that
    // asked has gone.
    static LOGIN* login = new LOGIN();
    return login;
}

// A second call before the reply replaces the delegate and credentials; the reply then goes to the
// latest delegate.
void LOGIN::sign_in(LOGIN_DELEGATE* who, const STRING& given_id, const STRING& given_password) {
    delegate = who;
    id = given_id;
    password = given_password;
    http_send_request(app_server_url("getlicence.php"), http_form_body({{"id", id}, {"pass", password}}), this,
                      httpresponse_selector(LOGIN::on_reply), "", HTTP_POST);
}

// Clears the delegate only when it is the one given, so a scene leaving does not cut off a newer
// caller.
void LOGIN::forget_delegate(LOGIN_DELEGATE* who) {
    if (delegate == who) delegate = nullptr;
}

void LOGIN::on_reply(CCHttpClient*, CCHttpResponse* response) {
    // A reply that cannot be read reports 7 to the delegate; a readable one passes the server's
    // result on unchanged.
    int code = 7;
    APP_REPLY reply;
    if (reply.read(response, APP_SCRIPT_GETLICENCE)) code = reply.result;
    if (code == 0) {
        const rapidjson::Value& d = reply.document;
        // The token first: without it the account could submit nothing, so an account whose token
        // the store refuses (too large, a disk that fails) is not signed in at all.
        const rapidjson::Value& token = d["token"];
        if (!account_token_store::write_token(std::string(token.GetString(), token.GetStringLength()))) {
            q2d::CCLog("Sign-in: the account's token could not be stored; not signed in");
            code = LOGIN_RESULT_NOT_STORED;
        } else {
            GAME_CONFIG::set_licence_email(STRING(d["email"].GetString()));
            GAME_CONFIG::set_licence_username(STRING(d["username"].GetString()));
            GAME_CONFIG::set_licence_user_id(static_cast<int>(d["user_id"].GetUint()));
        }
    }
    // The password is overwritten with zeros before it is emptied, whatever the outcome.
    password.assign(password.size(), '\0');
    password.clear();
    if (delegate != nullptr) {
        if (code == 0) delegate->login_succeeded();
        else delegate->login_failed(code);
    }
}

void login_sign_out() {
    GAME_CONFIG::set_licence_email("");
    GAME_CONFIG::set_licence_username("");
    GAME_CONFIG::set_licence_user_id(-1);
    GAME_CONFIG::set_licence_token("");
}

STRING login_stored_email() { return GAME_CONFIG::get_licence_email(); }

STRING login_stored_username() { return GAME_CONFIG::get_licence_username(); }

// --- the leaderboards' pending scores ------------------------------------------------------------

ONLINE_LEADERBOARDS* ONLINE_LEADERBOARDS::instance() {
    static ONLINE_LEADERBOARDS* boards = new ONLINE_LEADERBOARDS();
    return boards;
}

// Only a strict improvement is stored, and it is marked unsubmitted. Example with higher better:
// stored 1200, a candidate of 1200 is ignored, 1500 is stored.
void ONLINE_LEADERBOARDS::offer(int board, std::uint64_t candidate, const STRING& code, bool lower_is_better) {
    const std::uint64_t stored = GAME_CONFIG::get_online_leaderboard_score(board);
    if (lower_is_better ? !(candidate < stored) : !(candidate > stored)) return;
    GAME_CONFIG::set_online_leaderboard_score(board, candidate);
    GAME_CONFIG::set_online_leaderboard_score_code(board, code);
    GAME_CONFIG::set_online_leaderboard_submitted(board, false);
}

// One code text is offered to up to three boards, so several boards can hold the same code;
// on_store_reply relies on this when it marks boards by code.
void ONLINE_LEADERBOARDS::record_game_result(const SCORE_CODE_RECORD& record) {
    if (!record.eligible) return;
    char text[SCORE_CODE_TEXT_SIZE] = {};
    rules_score_code_text(text, text + sizeof text, record);
    const STRING code(text);
    offer(ONLINE_BOARD_WAYS, static_cast<std::uint32_t>(record.ramp_count), code, false);
    offer(ONLINE_BOARD_MASTER_OF_TIME, static_cast<std::uint32_t>(record.master_of_time), code, true);
    // kind 1 and 2 pick their own boards; any other kind is split by the buy_in flag.
    const int board = record.kind == 1   ? ONLINE_BOARD_TOURNAMENT
                      : record.kind == 2 ? ONLINE_BOARD_CHALLENGE
                      : record.buy_in    ? ONLINE_BOARD_BUYIN
                                         : ONLINE_BOARD_REGULAR;
    offer(board, record.score, code, false);
}

// One request at a time: boards are scanned in order and the first with a code not yet submitted
// is sent. A FAILED or REFUSED state does not block a new attempt.
void ONLINE_LEADERBOARDS::submit_next_pending_score() {
    if (state == IN_FLIGHT) return;
    for (int board = 0; board < ONLINE_BOARD_COUNT; ++board) {
        const STRING code = GAME_CONFIG::get_online_leaderboard_score_code(board);
        if (!code.empty() && !GAME_CONFIG::get_online_leaderboard_submitted(board)) {
            submit_score(code);
            return;
        }
    }
}

void ONLINE_LEADERBOARDS::submit_score(const STRING& code) {
    // Written by hand so that the bytes the check covers are exactly the bytes sent; a code is
    // letters and dashes, but anything else is escaped all the same.
    STRING json = "{\"score\":\"";
    for (char c : code) {
        if (c == '"' || c == '\\') json += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        json += c;
    }
    json += "\"}";
    // The SHA-1 hex check covers exactly the JSON bytes put in the body.
    const STRING check = sha1_hex(json.data(), json.size());
    state = IN_FLIGHT;
    const STRING body = http_form_body(
        {{"id", app_user_id_text()}, {"token", GAME_CONFIG::get_licence_token()}, {"json", json}, {"check", check}});
    // The code rides along as the request's tag so the reply can find the boards it belongs to.
    http_send_request(app_server_url("storedata.php"), body, this, httpresponse_selector(ONLINE_LEADERBOARDS::on_store_reply),
                      code, HTTP_POST);
}

void ONLINE_LEADERBOARDS::on_store_reply(CCHttpClient*, CCHttpResponse* response) {
    const STRING code = response != nullptr && response->getHttpRequest() != nullptr
                            ? STRING(response->getHttpRequest()->getTag())
                            : STRING();
    // FAILED is the default: an unreadable reply or an unknown result leaves the score pending for
    // a later attempt.
    state = FAILED;
    APP_REPLY reply;
    if (reply.read(response, APP_SCRIPT_STOREDATA)) {
        if (reply.result == 0 || reply.result == 13) {
            state = IDLE;
        } else if (reply.result == 1 || reply.result == 12) {
            // These results raise the flag that check_sign_in_again turns into a popup on the next
            // menu entry.
            GAME_CONFIG::set_licence_should_show_sign_out_and_in_popup(true);
            state = REFUSED;
        } else {
            q2d::CCLog("storedata.php: result %d; the score is tried again later", reply.result);
        }
    }
    // Only on acceptance is every board holding this code marked, e.g. one reply can clear both
    // the ways board and the regular board of the same game; then the next pending score is sent.
    if (state != IDLE) return;
    for (int board = 0; board < ONLINE_BOARD_COUNT; ++board) {
        if (GAME_CONFIG::get_online_leaderboard_score_code(board) == code)
            GAME_CONFIG::set_online_leaderboard_submitted(board, true);
    }
    submit_next_pending_score();
}

// --- the machine's hooks -------------------------------------------------------------------------

void ONLINE_MACHINE_FRONTEND::leaderboard_record_game_result(const SCORE_CODE_RECORD& record) {
    // login_sign_out clears the email, so nothing is recorded or sent while signed out.
    if (login_stored_email().empty()) return;
    ONLINE_LEADERBOARDS::instance()->record_game_result(record);
}

void ONLINE_MACHINE_FRONTEND::leaderboard_submit_next_pending_score() {
    if (login_stored_email().empty()) return;
    ONLINE_LEADERBOARDS::instance()->submit_next_pending_score();
}
