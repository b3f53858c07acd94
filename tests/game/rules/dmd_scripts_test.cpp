// The scripts of the game's status: each drawing, given the effect's value, its elapsed time and the
// records, is the list of lines it asks the display for.
#include <cstring>

#include "game/rules/dmd_scripts.h"
#include "game/rules/dmd_text.h"
#include "tests/game/rules/dmd_script_support.h"

namespace {

using dmd_script_test::SCRIPT_CASE;

using dmd_script_test::none;
using dmd_script_test::packed;
// The initials entry's value: three letter codes, then end choice, cursor state and player.
int32_t initials(char a, char b, char c, int32_t end_choice, int32_t cursor_state, int32_t player) {
    // The fourth byte holds the end choice in bit 0, the cursor state from bit 1 and the player
    // from bit 4. For example, initials('A', 'B', 'C', 1, 3, 3) gives 1 | 6 | 48 = 55. packed
    // shifts unsigned values, so a high player value cannot overflow a signed shift.
    return packed(a, b, c, end_choice | cursor_state << 1 | player << 4);
}
// The centisecond clock sets the blink phase of the initials entry. The cases pair 25 with 30 and
// 26 with 74 to show one letter or arrow blanked and lit.
void clock_at(int32_t cs) { machine_clock_cs = cs; }

// Every score case is effect 0 with value 0 and elapsed 0, so only the setup varies. Scores are
// drawn with a zero appended: 123456 shows "1,234,560", 5 shows "50" and 0 shows "00".
const SCRIPT_CASE score_cases[] = {
    {"OnePlayerTenBillionInFull", 0, 0, 0,
     [] {
         // A score with a nonzero carry still shows every digit, 1000000005 drawing as
         // "10,000,000,050".
         player_states[0].score = 1000000005;
         player_states[0].score_carry = 0x10001;
     },
     "(128,6) f4 a1 \"10,000,000,050\"\n(128,24) f5 a194 \"BALL 1   CREDITS 0\"\n"},
    {"TwoPlayersSecondUpFlashesTopRight", 0, 0, 0,
     [] {
         // With the second player up, that player's score goes top right in f6 a1. The other
         // player's score stays top left in f5 a194.
         dmd_script_test::players(2, 1);
         player_states[0].score = 123456;
         player_states[1].score = 5;
     },
     "(2,1) f5 a194 \"1,234,560\"\n(254,1) f6 a1 \"50\"\n(128,24) f5 a194 \"BALL 1   CREDITS 0\"\n"},
    {"FourPlayersBigScoreUpInFont7", 0, 0, 0,
     [] {
         // With four players and the third up, the up score moves to the middle row in font 7, and
         // the other three take the corners in f5. Player 4 being on ball 2 does not change "BALL
         // 1", so the status line follows the up player.
         dmd_script_test::players(4, 2);
         player_states[2].score = 100000000;
         player_states[3].ball_number = 2;
     },
     "(2,1) f5 a194 \"00\"\n(254,1) f5 a194 \"00\"\n(2,13) f7 a1 \"1,000,000,000\"\n(254,15) f5 a194 \"00\"\n"
     "(128,24) f5 a194 \"BALL 1   CREDITS 0\"\n"},
    {"NoviceCountsDownAboveTwoSeconds", 0, 0, 0,
     [] {
         novice_selection = 1;
         // The boundary is strict. A timer of 202 keeps the count "(0)", while exactly 200 drops
         // the parentheses, as the next case shows.
         rules_flow.novice_timer = 202;
     },
     "(128,6) f4 a1 \"00\"\n(128,24) f5 a194 \"NOVICE MODE (0)   CREDITS 0\"\n"},
    {"NoviceLosesItsCountAtTwoSeconds", 0, 0, 0,
     [] {
         novice_selection = 1;
         rules_flow.novice_timer = 200;
     },
     "(128,6) f4 a1 \"00\"\n(128,24) f5 a194 \"NOVICE MODE   CREDITS 0\"\n"},
    {"NoviceBuyIn", 0, 0, 0,
     [] {
         novice_selection = 1;
         // Buy-ins during novice play replace "NOVICE MODE" with "NOVICE BUY-IN 2".
         player_states[0].buy_ins = 2;
     },
     "(128,6) f4 a1 \"00\"\n(128,24) f5 a194 \"NOVICE BUY-IN 2   CREDITS 0\"\n"},
    {"BuyInCountInPlaceOfTheBall", 0, 0, 0, [] { player_states[0].buy_ins = 1; },
     "(128,6) f4 a1 \"00\"\n(128,24) f5 a194 \"BUY-IN 1   CREDITS 0\"\n"},
    {"TournamentInPlaceOfCredits", 0, 0, 0, [] { tournament_game = 1; },
     "(128,6) f4 a1 \"00\"\n(128,24) f5 a194 \"BALL 1   TOURNAMENT MODE\"\n"},
    {"CustomGameMarksTheCredits", 0, 0, 0,
     [] {
         factory_game = 0;
         // A custom game (factory_game 0) marks the credit count with '!', as in "CREDITS 3!".
         game_data.credits = 3;
     },
     "(128,6) f4 a1 \"00\"\n(128,24) f5 a194 \"BALL 1   CREDITS 3!\"\n"},
};

// Effect 109 takes its page from byte zero and its arguments from bytes one to three. An
// out-of-range argument (zone 6) or page (16) leaves the list empty. Player byte 1 prints "PLAYER
// 2", and 250 prints "250,000,000".
const SCRIPT_CASE status_cases[] = {
    {"Title", 109, packed(1, 1, 0, 0), 0, none,
     "(128,6) f6 a0 \"--- VORLASKIN! ---\"\n(128,18) f6 a0 \"PLAYER 2 STATUS\"\n"},
    {"Zone", 109, packed(2, 3, 0, 0), 0, none, "(128,6) f6 a0 \"YOU ARE IN\"\n(128,18) f6 a0 \"ANCIENT ROME\"\n"},
    {"ZoneOutOfRangeDrawsNothing", 109, packed(2, 6, 0, 0), 0, none, ""},
    {"UltraJackpot", 109, packed(3, 250, 0, 0), 0, none,
     "(128,6) f6 a0 \"ULTRA JACKPOT AT\"\n(128,18) f6 a0 \"250,000,000\"\n"},
    {"NoExtraBallsOneLit", 109, packed(4, 0, 1, 0), 0, none,
     "(128,6) f6 a0 \"NO EXTRA BALLS\"\n(128,18) f6 a0 \"1 LIT EXTRA BALL\"\n"},
    {"MultipliersHeldWithExtraBall", 109, packed(5, 3, 1, 5), 0, none,
     "(128,2) f6 a0 \"BONUS MULTIPLIERS\"\n(128,12) f6 a0 \"ARE AT *3 AND HELD\"\n"
     "(128,24) f5 a0 \"EXTRA BALL LIT AT *5\"\n"},
    {"ScannersBeforeTheExtraBall", 109, packed(6, 2, 5, 9), 0, none,
     "(128,6) f6 a0 \"2 SCANNERS\"\n(128,18) f5 a0 \"EXTRA BALL LIT AT 5\"\n"},
    {"ScannersPastTheExtraBall", 109, packed(6, 5, 5, 9), 0, none,
     "(128,6) f6 a0 \"5 SCANNERS\"\n(128,18) f5 a0 \"SUPER SCANNER LIT AT 9\"\n"},
    {"ContinentAlone", 109, packed(7, 1, 1, 0), 0, none, "(128,12) f6 a0 \"1 CONTINENT\"\n"},
    {"NoContinentsBelowTheExtraBall", 109, packed(7, 0, 3, 0), 0, none,
     "(128,6) f6 a0 \"NO CONTINENTS\"\n(128,18) f5 a0 \"EXTRA BALL LIT AT 3\"\n"},
    {"JetHitsHeld", 109, packed(8, 0, 1, 12), 0, none,
     "(128,6) f6 a0 \"12 MORE HITS (HELD)\"\n(128,18) f6 a0 \"FOR SUPER JETS\"\n"},
    {"JetsLevel", 109, packed(8, 2, 0, 0), 0, none,
     "(128,6) f6 a0 \"SUPER JETS ARE AT\"\n(128,18) f6 a0 \"LEVEL 2\"\n"},
    {"OnePieceOfTachyonium", 109, packed(9, 1, 0, 0), 0, none,
     "(128,6) f6 a0 \"1 PIECE OF\"\n(128,18) f6 a0 \"TACHYONIUM\"\n"},
    {"TiltDisabledAtTheTopValue", 109, packed(10, 2, 0, 0), 0, [] { game_data_state.adjust_snapshot[2] = 11; },
     "(128,12) f6 a0 \"TILT DISABLED\"\n"},
    {"OneTiltWarning", 109, packed(10, 1, 0, 0), 0, [] { game_data_state.adjust_snapshot[2] = 3; },
     "(128,12) f6 a0 \"1 TILT WARNING\"\n"},
    {"ZoneMapWithContinentsAndPulse", 109, packed(12, 0x05, 1, 0), 0, none,
     "fill 0\nimage 0\nimage 9\nimage 2\nimage 8\n(128,11) f6 a250 \"ANCIENT ROME\"\n"},
    {"Souvenirs", 109, packed(15, 3 << 3 | 1, 9 << 3 | 2, 0), 0, none,
     "(128,2) f6 a0 \"SOUVENIRS COLLECTED\"\n(128,12) f5 a0 \"A BABY PTERODACTYL\"\n(128,18) f5 a0 \"2 ANKHS\"\n"},
    {"UnknownSouvenirWritesNothing", 109, packed(15, 25 << 3 | 1, 0, 0), 0, none,
     "(128,2) f6 a0 \"SOUVENIRS COLLECTED\"\n(128,12) f5 a0 \"\"\n"},
    {"UnlistedPageDrawsNothing", 109, packed(16, 1, 1, 1), 0, none, ""},
};

// Each of these cases names its own effect. As with the scores, values shown as money get a zero
// appended: the replay value 2000000 draws "20,000,000".
const SCRIPT_CASE small_page_cases[] = {
    {"PlayerZone", 140, packed(1, 3, 0, 0), 0, none, "(128,6) f6 a0 \"PLAYER 2 IS IN\"\n(128,18) f6 a0 \"ANCIENT ROME\"\n"},
    {"PlayerZoneUnnamedRepeatsTheFirstLine", 140, packed(0, 2, 0, 0), 0, none,
     "(128,6) f6 a0 \"PLAYER 1 IS IN\"\n(128,18) f6 a0 \"PLAYER 1 IS IN\"\n"},
    {"Replay", 141, 2000000, 0, none, "(128,6) f6 a0 \"REPLAY AT\"\n(128,18) f6 a1 \"20,000,000\"\n"},
    {"TopScoreOfTheFactorySet", 142, 0, 0,
     [] {
         game_data.main_tables[1][0] = HIGH_SCORE_ENTRY{500000, "ABC", 0};
         // With factory_game 1, the entry in main_tables[1] is shown, as "5,000,000". The XYZ
         // entry in main_tables[0] must not appear.
         game_data.main_tables[0][0] = HIGH_SCORE_ENTRY{7, "XYZ", 0};
     },
     "(128,6) f6 a0 \"HIGHEST SCORE\"\n(128,18) f6 a1 \"5,000,000\"\n"},
    {"TopBuyInScoreOfTheCustomSet", 142, 1, 0,
     [] {
         factory_game = 0;
         // Value 1 asks for the buy-in score. With factory_game 0, the entry read is
         // buy_in_tables[0][1], and 42 shows as "420". Kind 4 in the next case draws nothing.
         game_data.buy_in_tables[0][1] = HIGH_SCORE_ENTRY{42, "ABC", 0};
     },
     "(128,6) f6 a0 \"HIGHEST BUYIN SCORE\"\n(128,18) f6 a1 \"420\"\n"},
    {"TopScoreUnknownKind", 142, 4, 0, none, ""},
    {"SkillChoice", 136, 0, 0, none,
     "(128,3) f3 a0 \"CHOOSE SKILL LEVEL\"\n(4,11) f1 a1 \"< NOVICE\"\n(58,12) f3 a0 \"OR\"\n"
     "(252,11) f1 a1 \"REGULAR >\"\n(128,22) f3 a0 \"WITH THE FLIPPERS\"\nborder 15\n"},
    {"NoviceSelected", 137, 0, 0, [] { game_data_state.adjust_snapshot[14] = 60; },
     "border 15\n(128,3) f1 a0 \"NOVICE MODE\"\n(128,12) f1 a0 \"HAS BEEN SELECTED\"\n"
     "(128,23) f3 a1 \"60 SECONDS OF GUARANTEED PLAY\"\n"},
    {"TournamentSelected", 139, 0, 0, none,
     "border 15\n(128,3) f1 a0 \"TOURNAMENT MODE\"\n(128,12) f1 a0 \"HAS BEEN SELECTED\"\n"
     "(128,23) f3 a1 \"NO EXTRABALLS OR RANDOM AWARDS\"\n"},
    {"SecretSkillShot", 143, 0, 0, none,
     "(128,2) f6 a0 \"SECRET SKILL SHOT\"\n(128,12) f6 a0 \"IS ENABLED\"\n"
     "(128,23) f5 a1 \"SHOOT FOR THE 'A' DROP TARGET\"\n"},
    {"TimeZoneToSelectWithPulse", 133, packed(3, 1, 1, 0), 0, none,
     "image 8\n(128,4) f6 a0 \"ANCIENT ROME\"\n(128,16) f5 a1 \"PRESS LAUNCH TO SELECT\"\n"
     "(128,24) f5 a1 \"THIS DESTINATION\"\n"},
    {"TimeZoneUnknownEndOfTime", 133, packed(2, 2, 0, 0), 0, none,
     "(128,4) f6 a0 \"??? UNKNOWN ???\"\n(128,16) f5 a1 \"PRESS LAUNCH TO REMAIN\"\n(128,24) f5 a1 \"IN THIS ZONE\"\n"},
    {"TimeZoneLockedDimmed", 133, packed(4, 0, 0, 0), 0, none,
     "(128,4) f6 a194 \"THE PREHISTORIC AGE\"\n(128,16) f5 a194 \"COLLECT TACHYONIUM FROM\"\n"
     "(128,24) f5 a194 \"EXPLORATIONS TO ENABLE ZONE!\"\n"},
    {"TimeZoneUnknownPromptNameAlone", 133, packed(5, 9, 0, 0), 0, none, "(128,4) f6 a194 \"THE PRESENT DAY\"\n"},
};

// The cursor blinks on the letter or arrow selected by the cursor state, depending on the clock.
// The end-choice arrow points right for choice 1 and left for 0.
const SCRIPT_CASE initials_cases[] = {
    {"CursorOnThirdSteadyPhase", 154, initials('A', 'B', ']', 1, 2, 1), 0, [] { clock_at(30); },
     "(128,3) f1 a0 \"PLAYER 2\"\n(128,12) f1 a0 \"ENTER YOUR INITIALS\"\n(128,22) f1 a0 \" AB\\ \"\nborder 15\n"},
    {"CursorOnThirdBlanked", 154, initials('A', 'B', ']', 1, 2, 1), 0, [] { clock_at(25); },
     "(128,3) f1 a0 \"PLAYER 2\"\n(128,12) f1 a0 \"ENTER YOUR INITIALS\"\n(128,22) f1 a0 \" AB  \"\nborder 15\n"},
    {"CursorOnFirstBlanked", 154, initials('[', '\\', 'Z', 1, 0, 0), 0, [] { clock_at(0); },
     "(128,3) f1 a0 \"PLAYER 1\"\n(128,12) f1 a0 \"ENTER YOUR INITIALS\"\n(128,22) f1 a0 \"  .Z \"\nborder 15\n"},
    {"EndChoiceArrowOutsideTheBlink", 154, initials('A', 'B', 'C', 1, 3, 3), 0, [] { clock_at(26); },
     "(128,3) f1 a0 \"PLAYER 4\"\n(128,12) f1 a0 \"ENTER YOUR INITIALS\"\n(128,22) f1 a0 \" ABC>\"\nborder 15\n"},
    {"EndChoiceArrowBlinks", 154, initials('A', 'B', 'C', 1, 3, 3), 0, [] { clock_at(74); },
     "(128,3) f1 a0 \"PLAYER 4\"\n(128,12) f1 a0 \"ENTER YOUR INITIALS\"\n(128,22) f1 a0 \" ABC \"\nborder 15\n"},
    {"SteadyEndChoiceBackArrow", 154, initials('A', 'B', 'C', 0, 7, 0), 0, [] { clock_at(10); },
     "(128,3) f1 a0 \"PLAYER 1\"\n(128,12) f1 a0 \"ENTER YOUR INITIALS\"\n(128,22) f1 a0 \" ABC<\"\nborder 15\n"},
    {"InitialsEntered", 155, initials('A', '[', '\\', 0, 0, 0), 0, none, "(128,12) f1 a1 \"A<.\"\n"},
    {"GrandChampionAward", 153, 1 | 5 << 8, 0, none,
     "(128,3) f1 a1 \"PLAYER 2\"\n(128,13) f1 a0 \"YOU ARE THE NEW\"\n(128,22) f1 a0 \"GRAND CHAMPION!\"\n"},
    {"UnknownAward", 153, 9 << 8, 0, none, "(128,3) f1 a1 \"PLAYER 1\"\n(128,13) f1 a0 \"WHOOPS!\"\n(128,22) f1 a0 \"9\"\n"},
    {"BuyInOffer", 152, 3 << 8 | 7, 0, [] { player_states[0].score = 1000; },
     "(128,4) f1 a0 \"PRESS START TO\"\n(128,14) f1 a0 \"BUY AN EXTRA BALL\"\n(128,24) f3 a0 \"10,000 CREDITS:3\"\n"
     "(4,4) f1 a0 \"7\"\n(119,4) f1 a0 \"7\"\nborder 15\n"},
};

// Byte zero is the bonus step. 3 scanners draw "03 SCANNERS" worth 75,000, and 2 souvenirs are
// worth 500,000. A multiplier of 0 counts the 20 once (20,000), while 3 gives 60,000. With every
// higher byte 0xFF, step 6 caps the total at 2,147,483,647 rather than wrapping.
const SCRIPT_CASE bonus_cases[] = {
    {"Heading", 151, 0, 0, none, "(128,12) f6 a0 \"END OF BALL BONUS\"\n"},
    {"ScannersTwoDigits", 151, packed(1, 3, 0, 0), 0, none, "(128,6) f6 a0 \"03 SCANNERS\"\n(128,18) f6 a0 \"75,000\"\n"},
    {"Souvenirs", 151, packed(4, 2, 0, 0), 0, none, "(128,6) f6 a0 \"2 SOUVENIRS\"\n(128,18) f6 a0 \"500,000\"\n"},
    {"MultiplierZeroCountsOnce", 151, packed(5, 0, 20, 0), 0, none,
     "(128,6) f6 a0 \"BONUS\"\n(128,18) f6 a0 \"20,000\"\n"},
    {"MultiplierThree", 151, packed(5, 3, 20, 0), 0, none, "(128,6) f6 a0 \"BONUS X3\"\n(128,18) f6 a0 \"60,000\"\n"},
    {"TotalSaturates", 151, static_cast<int32_t>(0xFFFFFF06u), 0, none,
     "(128,6) f6 a0 \"TOTAL BONUS\"\n(128,18) f6 a0 \"2,147,483,647\"\n"},
    {"StepEightDrawsNothing", 151, packed(8, 3, 1, 0), 0, none, ""},
    {"MatchWithWinnerFlashing", 157, 7, 0,
     [] {
         // The match digit 7 shows as "70". Player 2's 1237 ends in 7, so effect 157 flashes that
         // corner and the digit with a1. Player 1's 1234 shows "40".
         dmd_script_test::players(2, 0);
         player_states[0].score = 1234;
         player_states[1].score = 1237;
     },
     "(2,2) f6 a0 \"40\"\n(254,2) f6 a1 \"70\"\n(128,6) f6 a0 \"MATCH\"\n(128,18) f6 a1 \"70\"\n"},
    {"MatchSpinningFlashesNothing", 156, 7, 0,
     [] {
         dmd_script_test::players(2, 0);
         // Effect 156 draws the same layout, but every item uses a0, even the winning corner.
         player_states[1].score = 1237;
     },
     "(2,2) f6 a0 \"00\"\n(254,2) f6 a0 \"70\"\n(128,6) f6 a0 \"MATCH\"\n(128,18) f6 a0 \"70\"\n"},
    {"MatchWithoutWinner", 157, 3, 0, none, "(2,2) f6 a0 \"00\"\n(128,6) f6 a0 \"MATCH\"\n(128,18) f6 a0 \"30\"\n"},
    {"CreditsTitleFadingIn", 132, 0, 0, none, "(128,11) f6 a2 \"VORLASKIN! CREDITS\"\n"},
    {"CreditsPage", 132, 3, 200, none,
     "(128,0) f5 a250 \"TABLE LAYOUT\"\n(128,7) f6 a250 \"THE QUORVEX TEAM\"\n(128,16) f5 a250 \"BALL PHYSICS\"\n"
     "(128,23) f6 a250 \"THE QUORVEX TEAM\"\n"},
    {"CreditsNoticeFadingOut", 132, 11, 462, none,
     "(128,4) f6 a2 \"VORLASKIN!\"\n(128,19) f5 a2 \"QUORVEX BY THE QUORVEX TEAM\"\n"},
    {"CreditsUnknownPage", 132, 12, 0, none, ""},
};

// SetUp resets the machine and joins one player before each case, so a case's setup starts from
// that state.
class ScoresAndStatus : public dmd_script_test::ScriptTest, public ::testing::WithParamInterface<SCRIPT_CASE> {};

TEST_P(ScoresAndStatus, DrawsItsLines) {
    const SCRIPT_CASE& c = GetParam();
    // The setup runs before drawn, because drawn resets only the effect state and the list, not
    // player or game data.
    c.setup();
    EXPECT_EQ(dmd_script_test::drawn(c.effect, c.value, c.elapsed), c.expected);
}

// case_name turns each case's name into its test name. Names must therefore be unique within a
// table and usable as gtest names.
INSTANTIATE_TEST_SUITE_P(Scores, ScoresAndStatus, ::testing::ValuesIn(score_cases), dmd_script_test::case_name);
INSTANTIATE_TEST_SUITE_P(StatusReport, ScoresAndStatus, ::testing::ValuesIn(status_cases), dmd_script_test::case_name);
INSTANTIATE_TEST_SUITE_P(SmallPages, ScoresAndStatus, ::testing::ValuesIn(small_page_cases), dmd_script_test::case_name);
INSTANTIATE_TEST_SUITE_P(Initials, ScoresAndStatus, ::testing::ValuesIn(initials_cases), dmd_script_test::case_name);
INSTANTIATE_TEST_SUITE_P(BonusMatchCredits, ScoresAndStatus, ::testing::ValuesIn(bonus_cases), dmd_script_test::case_name);

using RecordsTest = dmd_script_test::ScriptTest;

// The script is called on a freshly reset list, so the description holds only what that page drew
// for this player.
std::string records_of(void (*script)(int32_t), int32_t player) {
    dmd_list_reset();
    script(player);
    return dmd_script_test::described_list();
}

TEST_F(RecordsTest, PlayerRecordsAndStatisticsPages) {
    PLAYER_STATE& p = player_states[0];
    p.factory_flag = 1;
    p.score = 100;
    p.best_ways = 5;
    p.best_save_time = 4567;
    p.balls_played = 1;
    p.play_seconds = 125;
    p.continents_explored = 1;
    p.souvenirs = 2;
    p.ramp_ways = 1;
    p.scanners = 0;
    // Worked values: score 100 draws "1,000", best_save_time 4567 draws "45.67 SECS", and
    // play_seconds 125 draws "02.05 MINUTES".
    EXPECT_EQ(records_of(dmd_show_player_records, 0),
              "(128,3) f3 a0 \"FACTORY REGULAR GAME\"\n(128,10) f1 a0 \"1,000\"\n(128,19) f3 a0 \"RAMP CHAMP: 5-WAY\"\n"
              "(128,25) f3 a0 \"MASTER OF TIME: 45.67 SECS\"\nborder 15\n");
    EXPECT_EQ(records_of(dmd_show_player_statistics, 0),
              "(128,4) f3 a0 \"1 BALL WAS PLAYED\"\n(128,10) f3 a0 \"FOR 02.05 MINUTES\"\n"
              "(128,18) f3 a0 \"1 CONTINENT  2 SOUVENIRS\"\n(128,24) f3 a0 \"1 WAY  0 SCANS\"\nborder 15\n");
    game_data.adjustments[15] = 1;  // the European format writes times with a comma
    // A custom novice game with buy-ins names all three kinds. Adjustment 15 also changes the
    // thousands separator, so the score draws "1.000".
    p.factory_flag = 0;
    p.novice_flag = 1;
    p.buy_ins = 1;
    p.balls_played = 4;
    EXPECT_EQ(records_of(dmd_show_player_records, 0),
              "(128,3) f3 a0 \"CUSTOMISED NOVICE BUY-IN GAME\"\n(128,10) f1 a0 \"1.000\"\n"
              "(128,19) f3 a0 \"RAMP CHAMP: 5-WAY\"\n(128,25) f3 a0 \"MASTER OF TIME: 45,67 SECS\"\nborder 15\n");
    // With four balls played, the statistics switch to the plural wording.
    EXPECT_NE(records_of(dmd_show_player_statistics, 0).find("\"4 BALLS WERE PLAYED\""), std::string::npos);
}

TEST_F(RecordsTest, GameKindsInTheirOrder) {
    struct KIND {
        int32_t tournament, challenge, novice, buy_ins;
        const char* text;
    };
    // The rows show the precedence among the kind flags. Tournament wins with all four set, and
    // challenge wins over novice and buy-ins. The factory flag always adds "FACTORY".
    for (const KIND& k : {KIND{1, 1, 1, 1, "FACTORY TOURNAMENT GAME"}, KIND{0, 1, 1, 1, "FACTORY CHALLENGE GAME"},
                          KIND{0, 0, 1, 0, "FACTORY NOVICE GAME"}, KIND{0, 0, 0, 2, "FACTORY BUY-IN GAME"}}) {
        PLAYER_STATE& p = player_states[1];
        p.factory_flag = 1;
        p.tournament_flag = k.tournament;
        p.challenge_flag = k.challenge;
        p.novice_flag = k.novice;
        p.buy_ins = k.buy_ins;
        dmd_list_reset();
        // The argument is the player index, so player_states[1] is the state read here.
        dmd_show_game_kind(1);
        EXPECT_EQ(dmd_script_test::described_list(), std::string("(128,3) f3 a0 \"") + k.text + "\"\n");
    }
}

TEST_F(RecordsTest, ScoreCodeOfAPlayerWhoPlayed) {
    player_states[0].score = 123456;
    dmd_list_reset();
    dmd_show_score_code(0);
    const std::string list = dmd_script_test::described_list();
    // rfind from position 0 succeeds only at 0, so this checks that the list begins with the
    // heading.
    EXPECT_EQ(list.rfind("(128,3) f1 a0 \"PLAYER 1 CODE\"\n", 0), 0u) << list;
    // Two lines of two dashed codes each: eight letters of the display's alphabet per code.
    uint32_t words[4];
    // The first code word is rebuilt and formatted independently. The list must contain it
    // followed by a dash, which ties the drawn code to rules_score_code_build.
    rules_score_code_build(words, 0);
    char first[32];
    text_score_code(first, first + sizeof first, static_cast<int32_t>(words[0]), 1);
    EXPECT_NE(list.find(std::string("(128,13) f1 a0 \"") + first + "-"), std::string::npos) << list;
    EXPECT_NE(list.find("(128,22) f1 a0 \""), std::string::npos);
    EXPECT_NE(list.find("border 15"), std::string::npos);
}

TEST_F(RecordsTest, ShortTextsStayInTheirBuffer) {
    // The buffer is filled with 'x' beyond the short capacity, so a missing terminator would fail
    // the STREQ checks.
    char buffer[TEXT_SHORT_CAPACITY + 8];
    std::memset(buffer, 'x', sizeof buffer);
    // Souvenir 19 has a name, while 20 yields an empty plural.
    text_souvenir_name(buffer, 19);
    EXPECT_STREQ(buffer, "AN ANTI-MATTER BATTERY");
    text_souvenir_plural(buffer, 20);
    EXPECT_STREQ(buffer, "");
    // The largest credit count still prints in full, with the custom game's '!'.
    game_data.credits = 2147483647;
    factory_game = 0;
    text_credits_status(buffer);
    EXPECT_STREQ(buffer, "CREDITS 2,147,483,647!");
    char tiny[8];
    // In an eight-byte buffer the text stops at seven characters, and the returned end pointer is
    // the terminator at tiny + 7.
    EXPECT_EQ(text_credits_status(tiny, tiny + sizeof tiny), tiny + 7);
    EXPECT_STREQ(tiny, "CREDITS");
}

}  // namespace
