#pragma once
// The game's client of its app server: reading its JSON replies, signing in and out (LOGIN), and
// the pending best scores of the six online leaderboards with their submission
// (ONLINE_LEADERBOARDS). Main thread only.
#include <rapidjson/document.h>

#include <cstdint>

#include "engine/base/CCObject.h"
#include "game/app/templates/game_string.h"
#include "game/machine/machine_services.h"

namespace q2d::extension {
class CCHttpClient;
class CCHttpResponse;
}  // namespace q2d::extension

struct SCORE_CODE_RECORD;

// The four scripts of the app server.
enum APP_SCRIPT { APP_SCRIPT_ADDUSER, APP_SCRIPT_GETLICENCE, APP_SCRIPT_GETDATA, APP_SCRIPT_STOREDATA };
const char* app_script_name(APP_SCRIPT script);

// A reply of the app server. valid is set only when the transfer succeeded, the body parsed as
// JSON and every member the script's replies must have is there with its type.
class APP_REPLY {
public:
    APP_REPLY() : pool(1024), document(&pool) {}
    APP_REPLY(const APP_REPLY&) = delete;
    APP_REPLY& operator=(const APP_REPLY&) = delete;

    bool read(q2d::extension::CCHttpResponse* response, APP_SCRIPT script);

    bool valid = false;
    int result = 0;
    rapidjson::MemoryPoolAllocator<> pool;
    rapidjson::Document document;
};

// The stored user id as the requests send it: unsigned decimal, "---" for no account.
STRING app_user_id_text();

// The sign-in result when the server accepted the account but its token could not be stored here:
// the player is not signed in, and nothing of the account is kept.
constexpr int LOGIN_RESULT_NOT_STORED = -2;

class LOGIN_DELEGATE {
public:
    virtual ~LOGIN_DELEGATE() = default;
    virtual void login_succeeded() = 0;
    virtual void login_failed(int result) = 0;
};

class LOGIN : public q2d::CCObject {
public:
    static LOGIN* instance();

    // Sends the sign-in request; the delegate hears the outcome unless it is forgotten first.
    void sign_in(LOGIN_DELEGATE* delegate, const STRING& id, const STRING& password);
    void forget_delegate(LOGIN_DELEGATE* delegate);
    void on_reply(q2d::extension::CCHttpClient* client, q2d::extension::CCHttpResponse* response);

    STRING id;
    // Kept only until the sign-in reply has been handled.
    STRING password;
    LOGIN_DELEGATE* delegate = nullptr;
};

void login_sign_out();
STRING login_stored_email();
STRING login_stored_username();

// The six boards held on this machine, by index.
enum ONLINE_BOARD {
    ONLINE_BOARD_WAYS = 0,
    ONLINE_BOARD_MASTER_OF_TIME = 1,
    ONLINE_BOARD_REGULAR = 2,
    ONLINE_BOARD_BUYIN = 3,
    ONLINE_BOARD_TOURNAMENT = 4,
    ONLINE_BOARD_CHALLENGE = 5,
    ONLINE_BOARD_COUNT = 6
};

class ONLINE_LEADERBOARDS : public q2d::CCObject {
public:
    enum STATE { IDLE = 0, IN_FLIGHT = 1, FAILED = 2, REFUSED = 3 };

    static ONLINE_LEADERBOARDS* instance();

    void record_game_result(const SCORE_CODE_RECORD& record);
    void submit_next_pending_score();
    void submit_score(const STRING& code);
    void on_store_reply(q2d::extension::CCHttpClient* client, q2d::extension::CCHttpResponse* response);

    int32_t state = IDLE;

private:
    void offer(int board, std::uint64_t candidate, const STRING& code, bool lower_is_better);
};

// The machine's end-of-game hooks: they act only while an account is stored. The pause menu and
// the glass belong to the in-game interface; until it exists the game is never paused from here
// and the glass stays on.
class ONLINE_MACHINE_FRONTEND : public MACHINE_FRONTEND {
public:
    void ingame_ui_pause() override {}
    bool glass_removed() override { return false; }
    void leaderboard_record_game_result(const SCORE_CODE_RECORD& record) override;
    void leaderboard_submit_next_pending_score() override;
};
