/*
 * Tests the end-of-game high-score processing and its initials entry by driving them one machine
 * tick at a time. Each test starts from a freshly reset machine with loaded game data and one
 * player whose best time ties the master-of-time record. `run` steps `highscore_end_of_game_step`
 * until it reports done. Whenever the step moves into one that asks for initials, it queues the
 * button frames that `typing` builds for the next name. The table-driven cases set up a game, then
 * check credits, the number of entries and the tables, and that the unused category is unchanged;
 * `InitialsTest` calls `highscore_initials_step` directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/machine/cabinet_input.h"
#include "game/machine/game_data.h"
#include "game/machine/highscore.h"
#include "game/machine/machine_clock.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/rules/dmd_effects.h"
#include "tests/game/machine/high_score_initials.h"

namespace {

using machine_test::initials;

constexpr MACHINE_BUTTONS NOTHING{0, 0, 0};
constexpr MACHINE_BUTTONS FIRE{0, CABINET_FIRE, 0};
// A pulse sets the flipper bit in the first and third fields and leaves the middle field, where
// FIRE sits, clear.
constexpr MACHINE_BUTTONS RIGHT_PULSE{CABINET_RIGHT_FLIPPER, 0, CABINET_RIGHT_FLIPPER};
constexpr MACHINE_BUTTONS LEFT_PULSE{CABINET_LEFT_FLIPPER, 0, CABINET_LEFT_FLIPPER};

// Where a letter stands in the order the right flipper steps through, and that order's length:
// 'A'..'Z', rub-out (not in the first position), '.' and blank.
int32_t letter_rank(char c, int32_t position) {
    // Rub-out has no character here and is never typed. Without it at position 0, '.' ranks 26 and
    // blank 27; elsewhere rub-out takes 26, so '.' ranks 27 and blank 28.
    const int32_t after_z = position == 0 ? 26 : 27;
    if (c == '.') return after_z;
    if (c == ' ') return after_z + 1;
    return c - 'A';
}
// 26 letters, '.' and blank give 28; the other positions add rub-out for 29.
int32_t letter_count(int32_t position) { return position == 0 ? 28 : 29; }

// Button frames that type three initials: FIRE cuts the announcement short, right-flipper pulses
// step each letter, FIRE selects it, and FIRE on the end choice finishes. The entry starts from the
// player's remembered initials when it is prefilled, else from blanks; a selected letter other than
// the remembered one at its place is carried into the next place.
std::vector<MACHINE_BUTTONS> typing(const std::string& text, const std::string& remembered, bool prefilled) {
    // The leading FIRE is spent cutting the announcement short before any letter is stepped.
    std::vector<MACHINE_BUTTONS> frames{FIRE};
    std::string letters = prefilled ? remembered : "   ";
    for (int32_t position = 0; position < 3; ++position) {
        const size_t at = static_cast<size_t>(position);
        const int32_t count = letter_count(position);
        // Counts right-flipper steps forward, wrapping. For example, 'Z' from blank at position 0
        // is (25 - 27 + 28) % 28 = 26 steps, and 'A' from blank is (0 - 27 + 28) % 28 = 1.
        const int32_t steps = (letter_rank(text[at], position) - letter_rank(letters[at], position) + count) % count;
        for (int32_t step = 0; step < steps; ++step) frames.push_back(RIGHT_PULSE);
        frames.push_back(FIRE);
        // This follows the machine's carry rule, so the next position's starting letter is known
        // when its steps are counted; the last position has nothing to carry into.
        if (position < 2 && text[at] != remembered[at]) letters[at + 1] = text[at];
    }
    // This selects the end choice, which starts on the finishing option, so one FIRE ends the
    // entry.
    frames.push_back(FIRE);
    return frames;
}

// These are the `highscore_state.step` values in which the processing waits for initials; `run`
// queues typing only on entering one of them.
bool waits_for_initials(int32_t step) { return step == 2 || step == 4 || (step >= 6 && step <= 10); }

class HighScoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installing the recording trace lets tests read back the music and sounds played.
        headless.host.quiet = true;
        headless.install(&trace);
        machine_power_up_reset();
        game_data_load();
        // Takes the adjustment snapshot the processing reads, after game data is loaded so it sees
        // the loaded values.
        adjust_snapshot();
        // Category 0 is in use unless a case sets `factory_game`.
        factory_game = 0;
        highscore_state.player_count = 1;
        // 12000 centiseconds ties the master-of-time record, which does not enter, so no case gets
        // a master-of-time entry unless it lowers this value.
        for (HIGHSCORE_PLAYER_RESULT& player : highscore_state.players) player.best_time_cs = 12000;
    }

    // The game display's clock: an effect with time left counts it down and ends.
    static void display_tick() {
        // An effect that is idle (id 0) or has no time left is not touched.
        if (dmd_effect_state.id == 0 || dmd_effect_state.time <= 0) return;
        // At 2 centiseconds a call, the announcement's 200 centiseconds run out on the 100th call,
        // and the id clears then.
        dmd_effect_state.time -= 2;
        if (dmd_effect_state.time <= 0) dmd_effect_state.id = 0;
    }

    // Runs the end-of-game processing to its end, typing the names in turn as entries ask for them.
    void run(std::vector<std::string> names) {
        std::deque<MACHINE_BUTTONS> script;
        // Starting at -1 means a waiting step is seen as newly entered even on the first tick.
        int32_t previous_step = -1;
        for (int32_t tick = 0; tick < 20000; ++tick) {
            const int32_t step = highscore_state.step;
            // Checking for a change of step queues each entry's frames once, not on every tick the
            // step waits.
            if (step != previous_step && waits_for_initials(step)) {
                ASSERT_FALSE(names.empty()) << "initials asked for in step " << step;
                const int32_t remember = game_data_state.adjust_snapshot[ADJUST_REMEMBER_INITIALS];
                // Prefill follows the remember adjustment: 2 always, 1 only in a one-player game,
                // 0 never.
                const bool prefilled = remember == 2 || (remember == 1 && highscore_state.player_count == 1);
                // Read before the entry, from the slot of the player whose initials are asked for,
                // since an entry may overwrite it.
                const std::string remembered(game_data_state.remembered_initials[highscore_state.entry_player], 3);
                for (const MACHINE_BUTTONS& frame : typing(names.front(), remembered, prefilled))
                    script.push_back(frame);
                names.erase(names.begin());
                ++entries;
            }
            previous_step = step;
            // One frame per tick. Once the script is drained the buttons read as nothing pressed,
            // so an entry left unfinished stalls until the tick limit.
            machine_buttons = script.empty() ? NOTHING : script.front();
            if (!script.empty()) script.pop_front();
            const int32_t done = highscore_end_of_game_step();
            // Ticked after the step, so an effect started this tick loses its first 2 centiseconds
            // at once.
            display_tick();
            if (done) {
                // Names left over mean the processing asked for fewer entries than the case
                // expected.
                EXPECT_TRUE(names.empty()) << names.size() << " name(s) never asked for";
                EXPECT_EQ(dmd_effect_state.id, DISPLAY_EFFECT_GAME_OVER);
                return;
            }
        }
        // 20000 ticks bounds a run that never reports done.
        FAIL() << "the high-score processing never ended (step " << highscore_state.step << ")";
    }

    HEADLESS_MACHINE headless;
    RECORDING_TRACE trace;
    // Counts the entries typed in `run`, to compare with the case's expected names.
    int32_t entries = 0;
};

// `game` shapes the game before processing, `names` are typed in the order entries ask for them,
// `check` is optional, and `credits` is the credit count expected afterwards.
struct HIGH_SCORE_CASE {
    const char* name;
    std::function<void(HIGHSCORE_STATE&)> game;
    std::vector<std::string> names;
    std::function<void()> check;
    int32_t credits;
};

// Lets gtest print a case by its name.
void PrintTo(const HIGH_SCORE_CASE& c, std::ostream* os) { *os << c.name; }

class HighScoreCaseTest : public HighScoreTest, public ::testing::WithParamInterface<HIGH_SCORE_CASE> {};

TEST_P(HighScoreCaseTest, EndOfGame) {
    const HIGH_SCORE_CASE& c = GetParam();
    c.game(highscore_state);
    // Taken again so that adjustments a case changes in `game_data`, such as the today's-best
    // display, reach the processing.
    adjust_snapshot();
    // This copy lets the byte comparison below prove the unused category's main table was left
    // alone.
    const MACHINE_GAME_DATA before = game_data;
    run(c.names);
    EXPECT_EQ(game_data.credits, c.credits);
    EXPECT_EQ(entries, static_cast<int32_t>(c.names.size()));
    if (c.check) c.check();
    // The other category is never touched.
    const int32_t other = factory_game ? 0 : 1;
    EXPECT_EQ(0, std::memcmp(before.main_tables[other], game_data.main_tables[other], sizeof before.main_tables[other]));
}

// `billions` is the score's high part; the low part is `score`.
void one_player(HIGHSCORE_STATE& s, int32_t score, int32_t billions = 0) {
    s.players[0].score = score;
    s.players[0].billions = billions;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HighScoreCaseTest,
    ::testing::Values(
        HIGH_SCORE_CASE{"NewGrandChampion", [](HIGHSCORE_STATE& s) { one_player(s, 100000001); }, {"ABC"},
                        [] {
                            const HIGH_SCORE_ENTRY* t = game_data.main_tables[0];
                            // The old entries shift down one place, so the top one moves to place
                            // 1.
                            EXPECT_EQ(t[0].score, 100000001);
                            EXPECT_EQ(initials(t[0]), "ABC");
                            EXPECT_EQ(initials(t[1]), "ZKW");
                            EXPECT_EQ(initials(t[4]), "FYL");  // GMZ dropped out
                            EXPECT_EQ(game_data.stamps[STAMP_LAST_GRAND_CHAMPION], game_data.stamps[STAMP_CURRENT_TIME]);
                            EXPECT_EQ(game_data.stamps[STAMP_LAST_HIGH_SCORE], game_data.stamps[STAMP_CURRENT_TIME]);
                            // Today's best take the player silently.
                            EXPECT_EQ(initials(game_data_state.todays_best[0]), "ABC");
                            EXPECT_EQ(initials(game_data_state.todays_best[1]), "XQA");
                            EXPECT_STREQ(game_data_state.remembered_initials[0], "ABC");
                        },
                        3},
        HIGH_SCORE_CASE{"TieWithTheLastEntryDoesNotEnter", [](HIGHSCORE_STATE& s) { one_player(s, 20000000); }, {},
                        [] { EXPECT_EQ(initials(game_data.main_tables[0][4]), "GMZ"); }, 0},
        HIGH_SCORE_CASE{"OnePastTheLastEntry", [](HIGHSCORE_STATE& s) { one_player(s, 20000001); }, {"Z.Y"},
                        [] {
                            EXPECT_EQ(initials(game_data.main_tables[0][4]), "Z.Y");
                            EXPECT_EQ(game_data.main_tables[0][4].score, 20000001);
                            // Entering only at the last place leaves the grand-champion stamp at
                            // its loaded value.
                            EXPECT_EQ(game_data.stamps[STAMP_LAST_GRAND_CHAMPION], date_pack(1997, 3, 19, 0, 0));
                        },
                        1},
        HIGH_SCORE_CASE{"EqualScoresInPlayerOrder",
                        [](HIGHSCORE_STATE& s) {
                            s.player_count = 2;
                            s.players[0].score = 45000000;
                            s.players[1].score = 45000000;
                        },
                        {"AAA", "BBB"},
                        [] {
                            const HIGH_SCORE_ENTRY* t = game_data.main_tables[0];
                            // Both 45000000 scores land below QRV. Player 0 is placed first, and
                            // BXN is pushed down to the last place.
                            EXPECT_EQ(initials(t[1]), "QRV");
                            EXPECT_EQ(initials(t[2]), "AAA");
                            EXPECT_EQ(initials(t[3]), "BBB");
                            EXPECT_EQ(initials(t[4]), "BXN");
                        },
                        2},
        HIGH_SCORE_CASE{"BestScoreFirstWhateverThePlayer",
                        [](HIGHSCORE_STATE& s) {
                            s.player_count = 3;
                            // Player 2 pushes HIGH-SCORE 4 out before player 0 is looked at.
                            s.players[0].score = 35000000;
                            s.players[2].score = 60000000;
                        },
                        {"CCC", "AAA"},
                        [] {
                            EXPECT_EQ(initials(game_data.main_tables[0][1]), "CCC");
                            // After CCC enters, 35000000 only beats the last place.
                            EXPECT_EQ(initials(game_data.main_tables[0][4]), "AAA");
                        },
                        3},
        HIGH_SCORE_CASE{"BuyInTable",
                        [](HIGHSCORE_STATE& s) {
                            one_player(s, 45000000);
                            // A bought-in game goes to the buy-in table, and the main table's
                            // place 2 keeps BXN.
                            s.players[0].bought_in = 1;
                        },
                        {"BUY"},
                        [] {
                            EXPECT_EQ(initials(game_data.buy_in_tables[0][2]), "BUY");
                            EXPECT_EQ(initials(game_data.buy_in_tables[0][1]), "WUD");
                            EXPECT_EQ(initials(game_data.main_tables[0][2]), "BXN");
                        },
                        1},
        HIGH_SCORE_CASE{"BillionsBeatAnyLowPart", [](HIGHSCORE_STATE& s) { one_player(s, 0, 1); }, {"BIL"},
                        [] { EXPECT_EQ(game_data.main_tables[0][0].billions, 1); }, 3},
        HIGH_SCORE_CASE{"LowPartComparedUnsigned", [](HIGHSCORE_STATE& s) { one_player(s, INT32_MIN); }, {"UNS"},
                        [] { EXPECT_EQ(initials(game_data.main_tables[0][0]), "UNS"); }, 3},
        HIGH_SCORE_CASE{"FactoryGameCountsInCategoryOne",
                        [](HIGHSCORE_STATE& s) {
                            one_player(s, 60000000);
                            // This selects category 1, so the comparison in the test body checks
                            // that category 0 is unchanged.
                            factory_game = 1;
                        },
                        {"FAC"}, [] { EXPECT_EQ(initials(game_data.main_tables[1][1]), "FAC"); }, 2},
        HIGH_SCORE_CASE{"TodaysBestOnlyWhenShown",
                        [](HIGHSCORE_STATE& s) {
                            one_player(s, 15000000);
                            // Set in `game_data.adjustments`, and taken into the snapshot by the
                            // test body after `game` runs.
                            game_data.adjustments[ADJUST_DISPLAY_TODAYS_SCORES] = 1;
                            // Lowering place 3 to 1000000 lets 15000000 beat it without reaching
                            // the main table.
                            game_data_state.todays_best[3].score = 1000000;
                        },
                        {"TOD"},
                        [] {
                            EXPECT_EQ(initials(game_data_state.todays_best[3]), "TOD");
                            EXPECT_EQ(game_data_state.todays_best[3].score, 15000000);
                        },
                        0},
        HIGH_SCORE_CASE{"TodaysBestNotShown",
                        [](HIGHSCORE_STATE& s) {
                            one_player(s, 15000000);
                            // Lowered the same way, but with the display adjustment unset no entry
                            // is asked and VCJ stays.
                            game_data_state.todays_best[3].score = 1000000;
                        },
                        {}, [] { EXPECT_EQ(initials(game_data_state.todays_best[3]), "VCJ"); }, 0},
        HIGH_SCORE_CASE{"MasterOfTime", [](HIGHSCORE_STATE& s) { s.players[0].best_time_cs = 5000; }, {"MOT"},
                        [] {
                            EXPECT_EQ(game_data.master_of_time[0].score, 5000);
                            EXPECT_EQ(initials(game_data.master_of_time[0]), "MOT");
                        },
                        2},
        HIGH_SCORE_CASE{"MasterOfTimeTied", [](HIGHSCORE_STATE& s) { s.players[0].best_time_cs = 12000; }, {},
                        [] { EXPECT_EQ(initials(game_data.master_of_time[0]), "MXU"); }, 0},
        HIGH_SCORE_CASE{"RampChampionThenHighScore",
                        [](HIGHSCORE_STATE& s) {
                            one_player(s, 30000001);
                            // The ramp champion is asked before the score's own entry, matching
                            // the names' order.
                            s.players[0].ramps = 4;
                        },
                        {"RMP", "HSC"},
                        [] {
                            EXPECT_EQ(game_data.ramp_champion[0].score, 4);
                            EXPECT_EQ(initials(game_data.ramp_champion[0]), "RMP");
                            EXPECT_EQ(initials(game_data.main_tables[0][3]), "HSC");
                        },
                        2},
        HIGH_SCORE_CASE{"TournamentRecord",
                        [](HIGHSCORE_STATE& s) {
                            one_player(s, 60000000);
                            // A tournament game records in the tournament table, so QRV keeps main
                            // place 1 even though 60000000 beats it.
                            s.game_kind = HIGHSCORE_GAME_TOURNAMENT;
                        },
                        {"TRN"},
                        [] {
                            EXPECT_EQ(initials(game_data.top_tournament[0]), "TRN");
                            EXPECT_EQ(initials(game_data.main_tables[0][1]), "QRV");
                        },
                        2},
        HIGH_SCORE_CASE{"ChallengeNotBeaten",
                        [](HIGHSCORE_STATE& s) {
                            one_player(s, 50000000);
                            // 50000000 does not beat the challenge record, so no initials are
                            // asked and the record keeps its holder.
                            s.game_kind = HIGHSCORE_GAME_CHALLENGE;
                        },
                        {}, [] { EXPECT_EQ(initials(game_data.top_challenge[0]), "RB."); }, 0}),
    [](const ::testing::TestParamInfo<HIGH_SCORE_CASE>& info) { return std::string(info.param.name); });

TEST_F(HighScoreTest, AnnouncementPlaysVictoryAndSpeechThenInitialsWaitForItsEnd) {
    one_player(highscore_state, 60000000);
    // Each call advances one step: start, then master of time, ramp champion and finally the
    // scores, which announce.
    highscore_end_of_game_step();  // start
    highscore_end_of_game_step();  // master of time: none
    highscore_end_of_game_step();  // ramp champion: none
    highscore_end_of_game_step();  // scores: HIGH-SCORE 1
    EXPECT_EQ(dmd_effect_state.id, DISPLAY_EFFECT_HIGH_SCORE_ANNOUNCE);
    EXPECT_EQ(dmd_effect_state.value, 0 + 256 * 2);
    const auto music = trace.of_kind(MACHINE_TRACE_MUSIC_PLAY);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].a, MUSIC_TRACK_VICTORY);
    const auto sounds = trace.of_kind(MACHINE_TRACE_SOUND_PLAY);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].a, SPEECH_HIGH_SCORE);
    EXPECT_EQ(sounds[0].d, SOUND_GROUP_SPEECH);
    // Without FIRE the entry waits the announcement's 200 centiseconds out.
    for (int32_t tick = 0; tick < 99; ++tick) {
        highscore_end_of_game_step();
        display_tick();
        ASSERT_EQ(dmd_effect_state.id, DISPLAY_EFFECT_HIGH_SCORE_ANNOUNCE) << tick;
    }
    // The 100th call uses up the last 2 centiseconds and clears the effect.
    highscore_end_of_game_step();
    display_tick();
    EXPECT_EQ(dmd_effect_state.id, 0);
    // The entry starts only once the announcement has ended.
    highscore_end_of_game_step();
    EXPECT_EQ(dmd_effect_state.id, DISPLAY_EFFECT_INITIALS);
    EXPECT_EQ(highscore_state.started, 1);
}

// The initials entry alone, one scripted frame per machine tick.
class InitialsTest : public HighScoreTest {
protected:
    // Returns the initials step's result, which is 1 once the entry is finished.
    int32_t press(const MACHINE_BUTTONS& frame, int32_t player = 0) {
        machine_buttons = frame;
        return highscore_initials_step(player);
    }
    std::string letters() const {
        std::string text;
        // Each letter code becomes one character, so blanks show as ']' and the dot as '\'.
        for (int32_t letter : highscore_state.letters) text += static_cast<char>(letter);
        return text;
    }
};

TEST_F(InitialsTest, FirstPositionSkipsRubOutBothWaysAndOthersWrapThroughIt) {
    // The first call starts the entry from blanks.
    press(NOTHING);
    EXPECT_EQ(letters(), "]]]");
    press(LEFT_PULSE);  // ']' -> '\'
    press(LEFT_PULSE);  // '\' -> 'Z', '[' skipped at position 0
    EXPECT_EQ(highscore_state.letters[0], 'Z');
    press(RIGHT_PULSE);  // 'Z' -> '\', '[' skipped again
    EXPECT_EQ(highscore_state.letters[0], INITIALS_DOT);
    // '.' is not the remembered letter, so it is carried into position 1.
    press(FIRE);  // '.' selected and pre-set in position 1
    EXPECT_EQ(highscore_state.cursor, 1);
    EXPECT_EQ(highscore_state.letters[1], INITIALS_DOT);
    press(LEFT_PULSE);  // position 1 reaches rub-out
    EXPECT_EQ(highscore_state.letters[1], INITIALS_RUB_OUT);
    // Rubbing out blanks the current position and moves the cursor back one place.
    press(FIRE);  // rub out: blank here, back to position 0
    EXPECT_EQ(highscore_state.cursor, 0);
    EXPECT_EQ(highscore_state.letters[1], INITIALS_BLANK);
    // After ']' comes 'A'; below 'A' comes ']'.
    press(RIGHT_PULSE);
    EXPECT_EQ(highscore_state.letters[0], INITIALS_BLANK);
    press(RIGHT_PULSE);
    EXPECT_EQ(highscore_state.letters[0], 'A');
    press(LEFT_PULSE);
    EXPECT_EQ(highscore_state.letters[0], INITIALS_BLANK);
    // Every step and select clicks, panned the way it went.
    const auto sounds = trace.of_kind(MACHINE_TRACE_SOUND_PLAY);
    // Nine sounds: six flipper steps and three FIREs, one each, in press order.
    ASSERT_EQ(sounds.size(), 9u);
    EXPECT_EQ(sounds[0].a, SOUND_MENU_STEP);
    // Left steps pan to -64 and right steps to 64; a select is centred.
    EXPECT_EQ(sounds[0].b, -64);
    EXPECT_EQ(sounds[2].b, 64);
    EXPECT_EQ(sounds[3].a, SOUND_MENU_SELECT);
    EXPECT_EQ(sounds[3].b, 0);
    EXPECT_EQ(sounds[3].c, 32);
}

TEST_F(InitialsTest, RubOutAtTheFirstPositionStaysThere) {
    press(NOTHING);
    // Rub-out is set by hand here because stepping at position 0 skips it.
    highscore_state.letters[0] = INITIALS_RUB_OUT;  // only reachable by stepping in other positions
    press(FIRE);
    EXPECT_EQ(highscore_state.cursor, 0);
    // With no position to go back to, the cursor stays at 0 and the letter is blanked.
    EXPECT_EQ(highscore_state.letters[0], INITIALS_BLANK);
}

TEST_F(InitialsTest, BackOnTheEndChoiceReturnsToTheLastLetter) {
    press(NOTHING);
    // Three FIREs select the three blanks, which brings the cursor to the end choice.
    for (int32_t i = 0; i < 3; ++i) press(FIRE);
    EXPECT_EQ(highscore_state.cursor, 3);
    press(RIGHT_PULSE);
    EXPECT_EQ(highscore_state.end_choice, 0);
    // FIRE on choice 0 goes back to position 2, returns 0 and resets the end choice to 1.
    EXPECT_EQ(press(FIRE), 0);
    EXPECT_EQ(highscore_state.cursor, 2);
    EXPECT_EQ(highscore_state.end_choice, 1);
    press(FIRE);
    // The first FIRE reselects position 2; the second, on choice 1, finishes and returns 1.
    EXPECT_EQ(press(FIRE), 1);
    EXPECT_EQ(letters(), "   ");
    EXPECT_EQ(dmd_effect_state.id, DISPLAY_EFFECT_INITIALS_DONE);
}

TEST_F(InitialsTest, DisplayValueCarriesLettersCursorSteadinessAndPlayer) {
    press(NOTHING, 3);
    // ']' in every position, end choice 1, cursor 0, not steady, player 3.
    EXPECT_EQ(static_cast<uint32_t>(dmd_effect_state.value), 0x5D5D5Du + (1u + 16u * 3u) * 16777216u);
    press(RIGHT_PULSE, 3);  // the flipper is held: steady
    press(NOTHING, 3);
    // 1 + 8 + 48 = 57: the steady flag adds 8 to the top byte.
    EXPECT_EQ(static_cast<uint32_t>(dmd_effect_state.value) >> 24, 1u + 2u * 4u + 48u);
    // Held at 98 while the flipper was down, then 2 less on the release tick.
    EXPECT_EQ(highscore_state.steady_timer, 96);
    // Held for 98 centiseconds, then counted down by 2 a tick: steady while it was above 2.
    for (int32_t tick = 0; tick < 47; ++tick) press(NOTHING, 3);
    EXPECT_EQ(highscore_state.steady_timer, 2);
    EXPECT_EQ((static_cast<uint32_t>(dmd_effect_state.value) >> 24) & 8u, 8u);
    press(NOTHING, 3);
    EXPECT_EQ(highscore_state.steady_timer, 0);
    EXPECT_EQ((static_cast<uint32_t>(dmd_effect_state.value) >> 24) & 8u, 0u);
}

// `remember` is the remember adjustment, `players` the player count, and `prefilled` whether
// player 1's remembered initials appear.
struct REMEMBER_CASE {
    const char* name;
    int32_t remember;
    int32_t players;
    bool prefilled;
};

void PrintTo(const REMEMBER_CASE& c, std::ostream* os) { *os << c.name; }

class RememberInitialsTest : public InitialsTest, public ::testing::WithParamInterface<REMEMBER_CASE> {};

TEST_P(RememberInitialsTest, PrefillsThePlayersLastInitials) {
    const REMEMBER_CASE& c = GetParam();
    game_data_state.adjust_snapshot[ADJUST_REMEMBER_INITIALS] = c.remember;
    highscore_state.player_count = c.players;
    // Copies four bytes so the terminator is stored too; slot 1 belongs to the player pressed for
    // below.
    std::memcpy(game_data_state.remembered_initials[1], "K.M", 4);
    press(NOTHING, 1);
    // The stored '.' appears as the dot's letter code, '\'.
    EXPECT_EQ(letters(), c.prefilled ? "K\\M" : "]]]");
}

INSTANTIATE_TEST_SUITE_P(Cases, RememberInitialsTest,
                         ::testing::Values(REMEMBER_CASE{"NeverOnePlayer", 0, 1, false},
                                           REMEMBER_CASE{"OnePlayerOnlyOnePlayer", 1, 1, true},
                                           REMEMBER_CASE{"OnePlayerOnlyTwoPlayers", 1, 2, false},
                                           REMEMBER_CASE{"AlwaysFourPlayers", 2, 4, true}),
                         [](const ::testing::TestParamInfo<REMEMBER_CASE>& info) { return std::string(info.param.name); });

TEST_F(InitialsTest, ASelectedLetterEqualToTheRememberedOneIsNotCarriedOn) {
    // 2 prefills whatever the player count.
    game_data_state.adjust_snapshot[ADJUST_REMEMBER_INITIALS] = 2;
    std::memcpy(game_data_state.remembered_initials[0], "KIM", 4);
    press(NOTHING);
    // 'K' equals the remembered first letter, so nothing is carried and position 1 keeps 'I'.
    press(FIRE);  // 'K' as remembered: position 1 keeps its 'I'
    EXPECT_EQ(letters(), "KIM");
    press(RIGHT_PULSE);  // 'J'
    press(FIRE);         // not the remembered 'I': carried into position 2
    EXPECT_EQ(letters(), "KJJ");
}

}  // namespace
