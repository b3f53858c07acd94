// The online client against our test app server: the sign-in reply table, the pending scores of
// the six boards and their submission, and a whole game on the machine ending signed in or out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/app/settings/game_config.h"
#include "game/frontend/online_client.h"
#include "game/frontend/online_requests.h"
#include "game/machine/machine_services_headless.h"
#include "game/rules/rules_game_flow.h"
#include "tests/game/frontend/app_server_fixture.h"
#include "tools/rules_play/rules_rig.h"

namespace {

// Test delegate that records each login outcome. calls() adds the successes to the failures, so
// any single reply raises it by exactly one. sign_in() relies on this to wait for the reply to its
// own request.
class Delegate : public LOGIN_DELEGATE {
public:
    void login_succeeded() override { ++succeeded; }
    void login_failed(int result) override { failed.push_back(result); }
    int calls() const { return succeeded + static_cast<int>(failed.size()); }
    int succeeded = 0;
    std::vector<int> failed;
};

// Writes a complete account straight into GAME_CONFIG, as a sign-in would, so leaderboard tests
// can submit without a round trip. The default id 42 and token match what the first test expects
// the test server to hand "tester".
void store_account(int user_id = 42, const char* token = "t0k3n-42") {
    GAME_CONFIG::set_licence_email("tester@example.com");
    GAME_CONFIG::set_licence_username("tester");
    GAME_CONFIG::set_licence_user_id(user_id);
    GAME_CONFIG::set_licence_token(token);
}

// True only when all four account fields are at their empty values. A user id of -1 is the "no
// account" value the getter is expected to return.
bool nothing_stored() {
    return GAME_CONFIG::get_licence_email().empty() && GAME_CONFIG::get_licence_username().empty() &&
           GAME_CONFIG::get_licence_user_id() == -1 && GAME_CONFIG::get_licence_token().empty();
}

class OnlineClient : public online_test::OnlineTest {
protected:
    // LEADERBOARDS is a process-wide instance, so a state left over from another test could block
    // or skew this test. An earlier IN_FLIGHT state, for example, would make
    // submit_next_pending_score do nothing.
    void SetUp() override {
        OnlineTest::SetUp();
        ONLINE_LEADERBOARDS::instance()->state = ONLINE_LEADERBOARDS::IDLE;
    }
    void TearDown() override {
        // The delegate is a fixture member and is destroyed with it. Forgetting it first keeps a
        // late reply from calling into a dead object.
        LOGIN::instance()->forget_delegate(&delegate);
        // A reply still on its way belongs to this test only.
        http_forget_receiver(LOGIN::instance());
        http_forget_receiver(ONLINE_LEADERBOARDS::instance());
        ONLINE_LEADERBOARDS::instance()->state = ONLINE_LEADERBOARDS::IDLE;
        OnlineTest::TearDown();
    }

    // Counts the replies before asking, then steps frames until exactly one more has arrived. A
    // timeout fails the test, but the ASSERT only returns from this helper, so the caller carries
    // on.
    void sign_in(const STRING& id, const STRING& password) {
        const int before = delegate.calls();
        LOGIN::instance()->sign_in(&delegate, id, password);
        ASSERT_TRUE(framesUntil([&] { return delegate.calls() == before + 1; }));
    }

    // Filters the server's request log down to score submissions, leaving out sign-in and other
    // scripts.
    std::vector<online_test::LoggedRequest> stores() const {
        std::vector<online_test::LoggedRequest> out;
        for (const auto& request : server()->requests()) {
            if (request.script == "storedata.php") out.push_back(request);
        }
        return out;
    }
    // Any state but IN_FLIGHT ends a wait, so IDLE, REFUSED and FAILED all count as a reply that
    // was handled.
    bool reply_handled() const { return ONLINE_LEADERBOARDS::instance()->state != ONLINE_LEADERBOARDS::IN_FLIGHT; }

    Delegate delegate;
};

TEST_F(OnlineClient, ASuccessfulSignInStoresTheAccountAndForgetsThePassword) {
    // Stdout is captured across both a sign-in and a submission, so the password and the token can
    // be searched for along both paths.
    testing::internal::CaptureStdout();
    sign_in("tester", "secret1");
    // The code is arbitrary; the submission only has to send the stored token through the request
    // and logging path.
    ONLINE_LEADERBOARDS::instance()->submit_score("ABCDEFGH");
    ASSERT_TRUE(framesUntil([&] { return reply_handled(); }));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("secret1"), std::string::npos) << "the password reached the log";
    EXPECT_EQ(log.find("t0k3n-42"), std::string::npos) << "the token reached the log";
    EXPECT_EQ(delegate.succeeded, 1);
    EXPECT_EQ(GAME_CONFIG::get_licence_email(), "tester@example.com");
    EXPECT_EQ(GAME_CONFIG::get_licence_username(), "tester");
    EXPECT_EQ(GAME_CONFIG::get_licence_user_id(), 42);
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), "t0k3n-42");
    // The password is dropped once the reply is in, while the id stays for the next sign-in.
    EXPECT_TRUE(LOGIN::instance()->password.empty());
    EXPECT_EQ(LOGIN::instance()->id, "tester");
    // The token is in its own file, never in the settings file.
    EXPECT_EQ(network_test::readFile(dataPath() + "/Quorvex/UserDefault.xml").find("t0k3n-42"), std::string::npos);

    // Signing out must clear all four fields, and the id text then shows the placeholder.
    login_sign_out();
    EXPECT_TRUE(nothing_stored());
    EXPECT_EQ(app_user_id_text(), "---");
}

TEST_F(OnlineClient, EverySignInReplyButAGoodOneLeavesTheAccountAlone) {
    struct Case {
        const char* name;
        const char* id;
        const char* control;  // empty: the server's own answer
        int code;
    } cases[] = {
        {"wrong password", "tester", "", 1},
        {"not activated", "sleeper", "", 12},
        {"no token", "tester",
         R"({"json": {"result": 0, "user_id": 42, "username": "tester", "email": "tester@example.com"}})", 7},
        {"user id as text", "tester",
         R"({"json": {"result": 0, "user_id": "42", "username": "tester", "token": "t", "email": "e"}})", 7},
        {"negative user id", "tester",
         R"({"json": {"result": 0, "user_id": -5, "username": "tester", "token": "t", "email": "e"}})", 7},
        // Stored, the all-ones id would read as "no account".
        {"the all-ones user id", "tester",
         R"({"json": {"result": 0, "user_id": 4294967295, "username": "tester", "token": "t", "email": "e"}})", 7},
        {"a user id past 32 bits", "tester",
         R"({"json": {"result": 0, "user_id": 4294967296, "username": "tester", "token": "t", "email": "e"}})", 7},
        {"result alone", "tester", R"({"json": {"result": 1}})", 7},
        {"result as text", "tester", R"({"json": {"result": "0", "user_id": 1, "username": "u", "token": "t", "email": "e"}})", 7},
        {"HTTP 500", "tester", R"({"status": 500, "body": "{\"result\": 0}"})", 7},
        {"not JSON", "tester", R"({"body": "{\"result\": 0, \"user_id\": 4"})", 7},
        {"an array", "tester", R"({"body": "[0]"})", 7},
        {"other result", "tester", R"({"json": {"result": 3, "user_id": 1, "username": "u", "token": "t", "email": "e"}})", 3},
    };
    // The cases follow one rule. A well-formed reply with a nonzero result passes that result
    // through, as 1, 12 and 3 show. Any malformed reply, including a 0 result that arrives with
    // bad fields, ends as 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Overrides are cleared before each case, so a case with an empty control gets the
        // server's real answer instead of the previous case's reply.
        server()->clearOverrides();
        // *c.control is false only for the empty string, which is the marker for "no override".
        if (*c.control) server()->override("getlicence.php", c.control);
        delegate.failed.clear();
        // The right password but for the wrong-password case.
        sign_in(c.id, c.code == 1 ? "wrong" : "secret1");
        ASSERT_EQ(delegate.failed.size(), 1u);
        EXPECT_EQ(delegate.failed[0], c.code);
        EXPECT_TRUE(nothing_stored());
        // Even a failed sign-in must not keep the password it was given.
        EXPECT_TRUE(LOGIN::instance()->password.empty());
    }
    EXPECT_EQ(delegate.succeeded, 0);
}

// One below the all-ones id is an account like any other.
TEST_F(OnlineClient, TheLargestUserIdSignsIn) {
    // 4294967294 is 2^32 − 2, one below the all-ones value that the previous test refuses.
    server()->override("getlicence.php", R"({"json": {"result": 0, "user_id": 4294967294, "username": "tester",
                                                      "token": "t0k3n-42", "email": "tester@example.com"}})");
    sign_in("tester", "secret1");
    server()->clearOverrides();
    EXPECT_EQ(delegate.succeeded, 1);
    // The id text shows the full unsigned value, not a negative or truncated number.
    EXPECT_EQ(app_user_id_text(), "4294967294");
    login_sign_out();
}

// The server accepts the account but its token cannot be kept here: the player is not signed in,
// nothing of the account is kept, and the delegate hears why.
TEST_F(OnlineClient, ASignInWhoseTokenCannotBeStoredKeepsNothing) {
    // Path of the separate token file. The fourth case puts a directory here to make the store
    // fail.
    const std::string token_path = dataPath() + "/Quorvex/account_token";
    const struct {
        const char* name;
        std::size_t token_size;
        bool token_path_blocked;  // a folder where the token file goes: the rename fails
        int code;
    } cases[] = {
        {"a 4096-byte token", 4096, false, 0},
        {"a 4097-byte token", 4097, false, LOGIN_RESULT_NOT_STORED},
        {"a 100,000-byte token", 100000, false, LOGIN_RESULT_NOT_STORED},
        {"the store fails", 10, true, LOGIN_RESULT_NOT_STORED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts signed out, so an account kept by the 4096-byte case cannot satisfy the
        // next case's checks.
        login_sign_out();
        delegate.failed.clear();
        delegate.succeeded = 0;
        if (c.token_path_blocked) {
            // A non-empty directory at the token path makes the final rename onto it fail.
            ASSERT_TRUE(std::filesystem::create_directories(token_path + "/in_the_way"));
        }
        // The cases put the largest token that is kept at 4096 bytes. At 4097 bytes and above, the
        // sign-in is refused with LOGIN_RESULT_NOT_STORED.
        const std::string token(c.token_size, 'k');
        server()->override("getlicence.php", R"({"json": {"result": 0, "user_id": 42, "username": "tester", "token": ")" +
                                                 token + R"(", "email": "tester@example.com"}})");
        sign_in("tester", "secret1");
        if (c.code == 0) {
            EXPECT_EQ(delegate.succeeded, 1);
            EXPECT_EQ(GAME_CONFIG::get_licence_token(), token);
            EXPECT_EQ(GAME_CONFIG::get_licence_username(), "tester");
        } else {
            ASSERT_EQ(delegate.failed.size(), 1u);
            EXPECT_EQ(delegate.failed[0], c.code);
            EXPECT_TRUE(nothing_stored());
            // The email must be missing from the settings file too, so a failed store leaves no
            // part of the account on disk.
            EXPECT_EQ(network_test::readFile(dataPath() + "/Quorvex/UserDefault.xml").find("tester@example.com"),
                      std::string::npos);
        }
        EXPECT_TRUE(LOGIN::instance()->password.empty());
        // Removes the token file, or the blocking directory, so the next case starts clean.
        std::filesystem::remove_all(token_path);
    }
}

TEST_F(OnlineClient, AnUnactivatedAccountIsRefusedWithTwelve) {
    // The email form of the unactivated account gets the same 12 as its plain id.
    sign_in("sleeper@example.com", "secret1");
    ASSERT_EQ(delegate.failed.size(), 1u);
    EXPECT_EQ(delegate.failed[0], 12);
    EXPECT_TRUE(nothing_stored());
}

TEST_F(OnlineClient, AForgottenDelegateHearsNothingButTheAccountIsStored) {
    Delegate other;
    LOGIN::instance()->sign_in(&other, "tester@example.com", "secret1");
    // Forgetting a delegate that is not the one waiting must leave the waiting one in place.
    LOGIN::instance()->forget_delegate(&delegate);  // not the one waiting: no effect
    LOGIN::instance()->forget_delegate(&other);
    // With no delegate left to signal the end, the wait is on the stored email instead. This shows
    // the reply is still processed.
    ASSERT_TRUE(framesUntil([] { return !GAME_CONFIG::get_licence_email().empty(); }));
    EXPECT_EQ(other.calls(), 0);
    EXPECT_EQ(GAME_CONFIG::get_licence_user_id(), 42);
}

// A record as the rules build it at game end, with a code of our choosing.
SCORE_CODE_RECORD record(int kind, uint64_t score, int ramps, int master_of_time, bool buy_in, uint32_t code_word,
                         bool eligible = true) {
    // Zero-initialised, so any field not set below starts at zero. All four words take code_word,
    // so each call's code is chosen by its caller.
    SCORE_CODE_RECORD r{};
    r.words[0] = r.words[1] = r.words[2] = r.words[3] = code_word;
    r.kind = kind;
    r.score = score;
    r.ramp_count = ramps;
    r.master_of_time = master_of_time;
    r.buy_in = buy_in ? 1 : 0;
    r.eligible = eligible ? 1 : 0;
    return r;
}

STRING code_of(const SCORE_CODE_RECORD& r) {
    // The buffer is zeroed before rules_score_code_text fills it, and the STRING is built from the
    // text up to the first zero byte.
    char text[SCORE_CODE_TEXT_SIZE] = {};
    rules_score_code_text(text, text + sizeof text, r);
    return STRING(text);
}

TEST_F(OnlineClient, AResultFillsOnlyTheBoardsItBeats) {
    store_account();
    ONLINE_LEADERBOARDS* boards = ONLINE_LEADERBOARDS::instance();
    // Nothing better than the defaults: ramp count 0, master of time 12000, score 0.
    boards->record_game_result(record(0, 0, 0, 12000, false, 1));
    // An empty code means the board has no pending score.
    for (int b = 0; b < ONLINE_BOARD_COUNT; ++b) EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score_code(b), "") << b;

    // This record beats the defaults on three boards. It has 7 ramps against 0 and a score of 5000
    // against 0. Its master of time of 11999 is below 12000, which shows that on that board the
    // lower value wins.
    const SCORE_CODE_RECORD first = record(0, 5000, 7, 11999, false, 2);
    boards->record_game_result(first);
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_WAYS), 7u);
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_MASTER_OF_TIME), 11999u);
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_REGULAR), 5000u);
    for (int b : {ONLINE_BOARD_WAYS, ONLINE_BOARD_MASTER_OF_TIME, ONLINE_BOARD_REGULAR})
        EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score_code(b), code_of(first)) << b;

    // Equal values replace nothing; a tournament never reaches the regular or buy-in boards.
    GAME_CONFIG::set_online_leaderboard_submitted(ONLINE_BOARD_WAYS, true);
    // Kind 1 is a tournament. Its 7 ramps and 11999 tie the first result, so ways and master of
    // time keep the first code and their submitted flag. Only the tournament board takes the 9000.
    boards->record_game_result(record(1, 9000, 7, 11999, true, 3));
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score_code(ONLINE_BOARD_WAYS), code_of(first));
    EXPECT_TRUE(GAME_CONFIG::get_online_leaderboard_submitted(ONLINE_BOARD_WAYS));
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_TOURNAMENT), 9000u);
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_REGULAR), 5000u);
    // buy_in is set, but a tournament never reaches the buy-in board, so it stays empty.
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score_code(ONLINE_BOARD_BUYIN), "");

    // Kind 2 goes to the challenge board. Kind 3 with buy_in goes to the buy-in board.
    boards->record_game_result(record(2, 100, 0, 12000, false, 4));
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_CHALLENGE), 100u);
    boards->record_game_result(record(3, 200, 0, 12000, true, 5));
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_BUYIN), 200u);
    // 64-bit scores compare as such; an ineligible result changes nothing.
    boards->record_game_result(record(0, 5000000000ull, 0, 12000, false, 6));
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_REGULAR), 5000000000ull);
    // This result would beat every board on every value, but it is marked ineligible and changes
    // nothing.
    boards->record_game_result(record(0, 9000000000ull, 200, 1, false, 7, false));
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_REGULAR), 5000000000ull);
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_WAYS), 7u);
}

TEST_F(OnlineClient, OneCodeOnTwoBoardsIsSentOnceWithItsCheckAndMarksBoth) {
    store_account();
    ONLINE_LEADERBOARDS* boards = ONLINE_LEADERBOARDS::instance();
    // 9 ramps and a time of 11000 beat the defaults on ways and master of time. A score of 0 beats
    // nothing on the regular board, so one code is pending on exactly two boards.
    const SCORE_CODE_RECORD r = record(0, 0, 9, 11000, false, 0x12345678);
    boards->record_game_result(r);
    boards->submit_next_pending_score();
    EXPECT_EQ(boards->state, ONLINE_LEADERBOARDS::IN_FLIGHT);
    boards->submit_next_pending_score();  // in flight: nothing more
    ASSERT_TRUE(framesUntil([&] { return reply_handled(); }));
    // The extra 0.3 s lets any second request show up in the log before the count is checked.
    framesFor(0.3);
    const auto sent = stores();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("id"), "42");
    EXPECT_EQ(sent[0].field("token"), "t0k3n-42");
    EXPECT_EQ(sent[0].field("json"), "{\"score\":\"" + code_of(r) + "\"}");
    // 40 characters is the length of a SHA-1 digest in hex.
    EXPECT_EQ(sent[0].field("check").size(), 40u);
    EXPECT_TRUE(sent[0].hasCheck && sent[0].checkOk) << "the server's SHA-1 of \"json\" differs from \"check\"";
    EXPECT_EQ(boards->state, ONLINE_LEADERBOARDS::IDLE);
    EXPECT_TRUE(GAME_CONFIG::get_online_leaderboard_submitted(ONLINE_BOARD_WAYS));
    EXPECT_TRUE(GAME_CONFIG::get_online_leaderboard_submitted(ONLINE_BOARD_MASTER_OF_TIME));

    // The same code again: the server answers 13, which counts as taken.
    GAME_CONFIG::set_online_leaderboard_submitted(ONLINE_BOARD_WAYS, false);
    // Clearing the flag makes the same code pending again. The server's answer of 13 must still
    // mark the board as submitted.
    boards->submit_next_pending_score();
    ASSERT_TRUE(framesUntil([&] { return reply_handled(); }));
    EXPECT_EQ(stores().size(), 2u);
    EXPECT_EQ(boards->state, ONLINE_LEADERBOARDS::IDLE);
    EXPECT_TRUE(GAME_CONFIG::get_online_leaderboard_submitted(ONLINE_BOARD_WAYS));
}

TEST_F(OnlineClient, ARefusedOrFailedSubmissionKeepsEveryPendingScore) {
    struct Case {
        const char* name;
        const char* control;
        int state;
        bool flag;
    } cases[] = {
        {"account refused", R"({"json": {"result": 1}})", ONLINE_LEADERBOARDS::REFUSED, true},
        {"not activated", R"({"json": {"result": 12}})", ONLINE_LEADERBOARDS::REFUSED, true},
        {"other result", R"({"json": {"result": 5}})", ONLINE_LEADERBOARDS::FAILED, false},
        {"HTTP 500", R"({"status": 500, "body": "{\"result\": 0}"})", ONLINE_LEADERBOARDS::FAILED, false},
        {"not JSON", R"({"body": "result=0"})", ONLINE_LEADERBOARDS::FAILED, false},
        {"no result", R"({"json": {"ok": 0}})", ONLINE_LEADERBOARDS::FAILED, false},
    };
    store_account();
    ONLINE_LEADERBOARDS* boards = ONLINE_LEADERBOARDS::instance();
    // 3 ramps and 700 points put this code on the ways and regular boards. The master of time of
    // 12000 only ties the default.
    boards->record_game_result(record(0, 700, 3, 12000, false, 9));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server()->override("storedata.php", c.control);
        // The popup flag is reset for every case, so each case shows whether its own reply set it.
        GAME_CONFIG::set_licence_should_show_sign_out_and_in_popup(false);
        const size_t before = stores().size();
        boards->submit_next_pending_score();  // every state but in flight allows a new try
        ASSERT_TRUE(framesUntil([&] { return reply_handled(); }));
        EXPECT_EQ(stores().size(), before + 1);
        EXPECT_EQ(boards->state, c.state);
        // Only account refusals (results 1 and 12) raise the sign-out-and-in popup. Other results
        // and transport failures leave it down.
        EXPECT_EQ(GAME_CONFIG::get_licence_should_show_sign_out_and_in_popup(), c.flag);
        EXPECT_FALSE(GAME_CONFIG::get_online_leaderboard_submitted(ONLINE_BOARD_WAYS));
        EXPECT_FALSE(GAME_CONFIG::get_online_leaderboard_submitted(ONLINE_BOARD_REGULAR));
        // Whatever the reply, the code stays pending for a later try.
        EXPECT_NE(GAME_CONFIG::get_online_leaderboard_score_code(ONLINE_BOARD_REGULAR), "");
    }
    // A wrong token is the real server's refusal.
    server()->clearOverrides();
    // With overrides cleared, a stale token is refused by the server's own check, which also
    // yields REFUSED.
    GAME_CONFIG::set_licence_token("stale");
    boards->submit_next_pending_score();
    ASSERT_TRUE(framesUntil([&] { return reply_handled(); }));
    EXPECT_EQ(boards->state, ONLINE_LEADERBOARDS::REFUSED);
}

// A one-player game at factory settings, played to its end: a ramp and a few shots.
const char* const kFactoryGame = R"(
seed 3
wait until machine = attract within 10s
tap START
launch
wait until ball_saver_timer = 0 within 30s
shot top ramp
drain
wait until state = 1 within 30s
launch
wait until ball_saver_timer = 0 within 30s
drain
wait until state = 1 within 30s
launch
wait until ball_saver_timer = 0 within 30s
shot left ramp
drain
wait until machine = attract within 60s
expect factory_game = 1
)";

TEST_F(OnlineClient, AGameEndedSignedInStoresItsBoardsAndSendsOneScore) {
    ONLINE_MACHINE_FRONTEND hooks;
    // The hooks are what connect the game's end to the leaderboards. They live on this stack
    // frame.
    HEADLESS_FRONTEND::leaderboards = &hooks;
    const std::string layout = std::string(QUORVEX_TABLE_LAYOUT_ROOT) + "/flat";
    std::string report;

    // Signed out: nothing is kept and nothing is sent.
    ASSERT_TRUE(rules_rig_run(kFactoryGame, layout, report)) << report;
    // Half a second gives any request a chance to reach the server before the log is checked.
    framesFor(0.5);
    for (int b = 0; b < ONLINE_BOARD_COUNT; ++b) EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score_code(b), "");
    EXPECT_TRUE(server()->requests().empty());

    store_account();
    report.clear();
    const bool played = rules_rig_run(kFactoryGame, layout, report);
    // The pointer is cleared before the assertion, so a failed play cannot leave the headless
    // frontend holding the dead stack hooks.
    HEADLESS_FRONTEND::leaderboards = nullptr;
    ASSERT_TRUE(played) << report;
    // The wait is for exactly one submission with its reply handled. The extra time afterwards
    // shows that no second request follows.
    ASSERT_TRUE(framesUntil([&] { return stores().size() == 1 && reply_handled(); }));
    framesFor(0.5);
    const STRING code = GAME_CONFIG::get_online_leaderboard_score_code(ONLINE_BOARD_REGULAR);
    EXPECT_GT(GAME_CONFIG::get_online_leaderboard_score(ONLINE_BOARD_REGULAR), 0u);
    // The game's code text is expected to be 35 characters long.
    EXPECT_EQ(code.size(), 35u) << code;
    // The game's ramp shots also beat the default ways count, so one code sits on both boards and
    // is sent once.
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score_code(ONLINE_BOARD_WAYS), code);
    const auto sent = stores();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("json"), "{\"score\":\"" + code + "\"}");
    EXPECT_TRUE(sent[0].checkOk);
    EXPECT_TRUE(GAME_CONFIG::get_online_leaderboard_submitted(ONLINE_BOARD_REGULAR));
    EXPECT_TRUE(GAME_CONFIG::get_online_leaderboard_submitted(ONLINE_BOARD_WAYS));
}

}  // namespace
