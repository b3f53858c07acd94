// The award, mode and exploration scripts, and the effects the effect table draws itself: each
// drawing, given the effect's value and elapsed time, is the list of lines it asks the display for.
#include "game/rules/dmd_award_scripts.h"
#include "tests/game/rules/dmd_script_support.h"

namespace {

using dmd_script_test::SCRIPT_CASE;

using dmd_script_test::none;
using dmd_script_test::packed;

// Each case gives a name, an effect id, a value, an elapsed time, a setup step and the expected
// list. Several fields are packed into the value in bits: 3 | 38 << 8 draws award 3 and award 38
// on two lines. The points award flashes at elapsed 148 and is steady at 150. In the ramp rampage
// case, 20 << 16 shows 20,000,000, 2 << 8 with 5 << 12 shows 2,000,000*5, and with both of those
// zero the text is 100,000,000.
const SCRIPT_CASE award_cases[] = {
    {"AwardName", 9, 38, 0, none, "(128,12) f1 a0 \"EXTRA BALL\"\n"},
    {"AwardNameUnlisted", 9, 40, 0, none, "(128,12) f1 a0 \"MISSING!\"\n"},
    {"AwardNameZero", 9, 0, 0, none, "(128,12) f1 a0 \"MISSING!\"\n"},
    {"AwardFadesInLate", 6, 5, 0, none, "(128,12) f6 a2 \"START EXPLORATION\"\n"},
    {"AwardFadedIn", 6, 5, 87, none, "(128,12) f6 a250 \"START EXPLORATION\"\n"},
    {"AwardMirroredFadesOut", 6, 5 | 0x100, 60, none, "(128,12) f6 a66 \"START EXPLORATION\"\n"},
    {"AwardMirroredByValue", 7, 3, 80, none, "(128,12) f6 a2 \"LIGHT LOCK\"\n"},
    {"TwoAwards", 8, 3 | 38 << 8, 0, none, "(128,3) f6 a0 \"LIGHT LOCK\"\n(128,19) f6 a0 \"EXTRA BALL\"\n"},
    {"AwardPointsFlashFirst", 44, 2 << 27 | 1234567, 148, none, "(128,8) f2 a1 \"1,234,567\"\n"},
    {"AwardPointsSteady", 44, 2 << 27 | 1234567, 150, none, "(128,8) f2 a0 \"1,234,567\"\n"},
    {"FrenzyTitleFading", 123, 1, 20, none, "(128,6) f6 a82 \"QUICKSHOT MANIA\"\n(128,18) f6 a82 \"IS ACTIVATED\"\n"},
    {"FrenzyTitleFullyIn", 123, 8, 400, none,
     "(128,6) f6 a250 \"SCORE 1,000,000,000\"\n(128,18) f6 a250 \"TO LIGHT EXTRA BALL\"\n"},
    {"FrenzyTitleUnknown", 123, 9, 0, none, ""},
    {"BangAmountOnly", 20, 3 | 2 << 4 | 4 << 8, 0, none, "(128,9) f2 a250 \"1,333,330\"\n"},
    {"BangNamed", 20, 1 | 1 << 4 | 3 << 8, 0, none, "(72,4) f6 a0 \"BANG!\"\n(128,9) f2 a250 \"1,000,000\"\n"},
    {"MegabangFadingOut", 20, 2 | 3 << 4 | 1 << 8, 31, none, "(52,18) f6 a0 \"MEGABANG!\"\n(128,9) f2 a226 \"333,330\"\n"},
    {"UltraBang", 21, 2 | 2 << 8, 0, none, "(44,18) f6 a0 \"ULTRA BANG!\"\n(128,9) f2 a250 \"6,000,000\"\n"},
    {"ScannerReady", 10, 12 | 20 << 12, 0, none,
     "(128,8) f6 a1 \"THE SCANNER IS READY\"\n(128,20) f5 a0 \"12 SCANS, EXTRA BALL LIT AT 20\"\n"},
    {"SuperScannerAt", 11, packed(12, 0x40, 1, 1), 0, none,
     "(128,8) f6 a1 \"SUPER SCANNER READY\"\n(128,20) f5 a0 \"12 SCANS, SUPER SCANNER AT 20\"\n"},
    {"ScannerExtraBallLit", 10, packed(12, 0, 0, 2), 0, none,
     "(128,8) f6 a1 \"THE SCANNER IS READY\"\n(128,20) f5 a0 \"EXTRA BALL IS LIT\"\n"},
    {"ScannerOtherKindNumberFollows", 10, packed(12, 0x40, 1, 3), 0, none,
     "(128,8) f6 a1 \"THE SCANNER IS READY\"\n(128,20) f5 a0 \"12 SCANS, 20\"\n"},
    {"SuperJetsHits", 16, 7, 0, none, "(128,6) f6 a0 \"7 MORE HITS\"\n(128,18) f6 a0 \"FOR SUPER JETS\"\n"},
    {"BonusMultipliersWithExtraBall", 29, 4 | 6 << 8, 0, none,
     "(128,2) f6 a0 \"BONUS MULTIPLIERS\"\n(128,12) f6 a0 \"AT *4\"\n(128,24) f5 a0 \"EXTRA BALL LIT AT *6\"\n"},
    {"BonusMultipliers", 29, 4, 0, none, "(128,2) f6 a0 \"BONUS MULTIPLIERS\"\n(128,12) f6 a0 \"AT *4\"\n"},
    {"SuperSpinner", 2, packed(5, 3, 50, 0), 0, none,
     "(128,6) f4 a0 \"5,000,000\"\n(128,24) f5 a1 \"300,000 POINTS PER SPIN\"\n(254,1) f5 a0 \"4\"\n"},
    {"UltraSpinnerCornerZero", 3, 10 << 8, 0, none,
     "(128,6) f4 a0 \"30,000,000\"\n(128,24) f5 a1 \"3,000,000 POINTS PER SPIN\"\n(254,1) f5 a0 \"0\"\n"},
    {"UltraJets", 4, 1 | 1 << 8, 0, none,
     "(128,6) f4 a0 \"3,000,000\"\n(128,24) f5 a1 \"3,000,000 POINTS PER JET\"\n(254,1) f5 a0 \"0\"\n"},
    {"RampRampage", 41, 20 << 16 | 5 << 12 | 2 << 8 | 1, 0, none,
     "(128,6) f4 a0 \"20,000,000\"\n(128,24) f5 a1 \"2,000,000*5 FOR NEXT SIDE RAMP\"\n(254,1) f5 a0 \"0\"\n"},
    {"RampRampageHundredMillion", 41, 20 << 16 | 5 << 12, 0, none,
     "(128,6) f4 a0 \"20,000,000\"\n(128,24) f5 a1 \"100,000,000 FOR NEXT SIDE RAMP\"\n(254,1) f5 a0 \"0\"\n"},
    {"QuickshotValue", 58, 3 << 8 | 2, 0, none, "(128,12) f1 a1 \"3,000,000 *2\"\n"},
    {"DoubleQuickshot", 43, packed(0xE8, 0x03, 0, 0xB0), 0, none,
     "(128,8) f2 a0 \"6,000\"\n(128,24) f5 a1 \"DOUBLE QUICKSHOT*3\"\n"},
    {"ExtraBallQuickshot", 45, 1234, 0, none, "(128,6) f6 a0 \"EXTRA BALL QUICKSHOT\"\n(128,18) f6 a0 \"12:34\"\n"},
    {"AllSwitches", 42, 100, 0, none, "(128,6) f4 a0 \"1,000\"\n(128,24) f5 a1 \"ALL SWITCHES SCORE 10!\"\n"},
    {"NumberFadingOut", 68, 1234, 150, none, "(128,9) f2 a2 \"1,234\"\n"},
};

// The low byte of the value picks what the exploration draws for that phase. Effect 90 shows its
// introduction at 74 and its status line at 75. 83 | 1000 << 8 shows only the total, ten times
// 1000, as 10,000. A count of zero draws no status line at all.
const SCRIPT_CASE exploration_cases[] = {
    {"Introduction", 90, 74, 0, none,
     "(128,3) f6 a2 \"CHANNEL TUNNEL\"\n(128,15) f5 a2 \"SHOOT FLASHING SHOTS TO\"\n(128,23) f5 a2 \"INCREASE MINING POWER\"\n"},
    {"ScoreAndPercentCapped", 90, packed(75, 3, 120, 0), 0, none,
     "(1,24) f5 a194 \"2\"\n(128,24) f5 a194 \"00\"\n(254,24) f5 a194 \"99%\"\n"},
    {"NoCountNoStatusLines", 90, packed(75, 0, 50, 0), 0, none, ""},
    {"TotalAlone", 90, 83 | 1000 << 8, 0, none, "(128,24) f5 a194 \"EXPLORE TOTAL: 10,000\"\n"},
    // Totals above 83,886,070 set the value's top bit: read unsigned, they still show whole.
    {"TotalAboveEightyFourMillion", 90, packed(83, 0x80, 0x96, 0x98), 0, none,
     "(128,24) f5 a194 \"EXPLORE TOTAL: 100,000,000\"\n"},
    {"TotalAtItsLargest", 90, packed(83, 0x60, 0xD2, 0xFE), 0, none,
     "(128,24) f5 a194 \"EXPLORE TOTAL: 167,000,000\"\n"},
    {"ChariotOrdinal", 88, packed(20, 1, 2, 0), 0, none,
     "(1,24) f5 a194 \"0\"\n(128,24) f5 a194 \"00\"\n(253,24) f5 a194 \"2ND\"\n"},
    {"ChariotFirstPlace", 88, packed(35, 1, 7, 0), 0, none,
     "(1,24) f5 a194 \"0\"\n(128,24) f5 a194 \"00\"\n(253,24) f5 a194 \"1ST\"\n"},
    {"DinosaurStatusAtTheTop", 91, packed(65, 2, 50, 0), 0, none,
     "(1,1) f5 a194 \"1\"\n(128,1) f5 a194 \"00\"\n(254,1) f5 a194 \"50%\"\n"},
    {"DinosaurTotalAtTheTop", 91, packed(72, 0, 1, 0), 0, none, "(128,1) f5 a194 \"EXPLORE TOTAL: 2,560\"\n"},
    {"PyramidStatusAtTheTop", 89, packed(47, 2, 10, 0), 0, none,
     "(1,1) f5 a194 \"1\"\n(128,1) f5 a194 \"00\"\n(254,1) f5 a194 \"10%\"\n"},
    {"PyramidLaterPhasesAtTheBottom", 89, packed(49, 2, 10, 0), 0, none,
     "(1,24) f5 a194 \"1\"\n(128,24) f5 a194 \"00\"\n(254,24) f5 a194 \"10%\"\n"},
    {"RobotWarClosingTotal", 86, packed(7, 0, 0, 0), 0, none, "(128,24) f5 a194 \"EXPLORE TOTAL: 00\"\n"},
    {"RushmoreIntroduction", 92, 53, 30, none,
     "(128,3) f6 a122 \"MOUNT RUSHMORE\"\n(128,15) f5 a122 \"SHOOT FLASHING RAMPS TO\"\n"
     "(128,23) f5 a122 \"SCALE MOUNT RUSHMORE\"\n"},
    {"UnlistedPhaseDrawsNothing", 93, 37, 0, none, ""},
    {"GlobalDominationIntroduction", 94, packed(85, 2, 0, 0), 0, none,
     "(128,3) f6 a2 \"GLOBAL DOMINATION\"\n(128,15) f5 a2 \"ALL SWITCHES SCORE\"\n(128,23) f5 a2 \"500,000 * LIT CONTINENTS\"\n"
     "(1,24) f5 a194 \"1\"\n(128,24) f5 a194 \"00\"\n"},
    {"GlobalDominationRunning", 94, packed(90, 3, 4, 0), 0, none,
     "(128,6) f4 a0 \"20,000,000\"\n(128,24) f5 a1 \"ALL SWITCHES SCORE 2,000,000\"\n(254,1) f5 a0 \"2\"\n"},
    {"GlobalDominationTotal", 94, packed(97, 0, 4, 0), 0, none,
     "(128,2) f6 a0 \"GLOBAL TOTAL\"\n(128,14) f4 a1 \"2,000,000\"\n"},
};

// Elapsed time decides some of these drawings: effect 122 draws nothing at 600, its title at 700
// and its total at 900, and effect 131 switches at 1002 and 1600. Ids above 157, and unlisted ids
// such as 31, draw nothing. Values such as 1500 and 1234 are shown as 15 SECOND and 12:34.
const SCRIPT_CASE effect_cases[] = {
    {"DarkPage", 1, 0, 0, none, "fill 0\n"},
    {"FiveMillionFadingIn", 13, 0, 0, none, "(128,9) f2 a2 \"5,000,000\"\n"},
    {"TimeDrivePower", 15, 7, 0, none, "(128,2) f6 a0 \"TIME DRIVE POWER\"\n(128,16) f2 a0 \"07%\"\n"},
    {"ParadoxAward", 18, 1000, 150, none, "(128,2) f6 a2 \"PARADOX AWARD\"\n(128,14) f2 a154 \"10,000\"\n"},
    {"Lucky", 19, 0, 0, none, "(128,6) f6 a0 \"LUCKY!!!\"\n(128,18) f6 a1 \"5,000,000\"\n"},
    {"AddABallTime", 22, 5 << 16 | 3 << 8 | 1 << 4 | 2, 0, none,
     "(128,1) f5 a194 \"ADD-A-BALL TIME 3\"\n(128,23) f5 a194 \"WARP JACKPOT = 50,000*2\"\n"},
    {"WarpJackpotWithScore", 66, 1 << 16 | 4, 0, [] { player_states[0].score = 77; },
     "(128,1) f5 a194 \"770\"\n(128,23) f5 a194 \"WARP JACKPOT = 10,000*4\"\n"},
    {"BallSaver", 26, 5, 0, none, "(128,6) f6 a0 \"5 SECOND\"\n(128,18) f6 a0 \"BALL SAVER!\"\n"},
    {"CountdownTwoDigits", 27, 5, 0, none, "(128,12) f1 a1 \"05\"\n"},
    {"TimewarpReady", 32, 1500, 0, none, "(128,6) f6 a2 \"15 SECOND\"\n(128,18) f6 a2 \"TIMEWARP IS READY\"\n"},
    {"ContinentExtraBall", 35, 1 << 16 | 1 << 8 | 12, 0, none,
     "(128,6) f6 a250 \"1 CONTINENT\"\n(128,18) f5 a250 \"EXTRA BALL LIT AT 12\"\n"},
    {"ContinentsBigPoints", 35, 3 << 8 | 15, 139, none,
     "(128,6) f6 a2 \"3 CONTINENTS\"\n(128,18) f5 a2 \"BIG POINTS AT 15\"\n"},
    {"MoreShots", 36, 50 << 8 | 8 | 2, 0, none,
     "(128,6) f4 a0 \"50,000,000\"\n(128,24) f5 a1 \"2 MORE SHOTS FOR EXTRA BALL\"\n"},
    {"OneMoreShot", 36, 1, 0, none, "(128,6) f4 a0 \"00\"\n(128,24) f5 a1 \"1 MORE SHOT FOR VERY BIG POINTS\"\n"},
    {"QuickshotManiaClock", 57, 1500 << 16, 0, none,
     "(128,0) f6 a0 \"QUICKSHOT MANIA\"\n(128,10) f2 a0 \"15:00\"\n(128,24) f5 a1 \"DROPS LIGHT QUICKSHOTS\"\n"},
    {"QuickshotManiaHundredMillion", 57, 1500 << 16 | 10 << 8, 0, none,
     "dim 10\n(128,1) f2 a0 \"100,000,000\"\n(128,17) f2 a0 \"15:00\"\n"},
    {"SuperJackpot", 64, 5000000 | 1, 0, none,
     "(128,23) f5 a194 \"SUPER JACKPOT = 5,000,000\"\n(128,1) f5 a194 \"00\"\n"},
    {"FrenzyTimeLeft", 65, 1234, 0, none, "(128,8) f2 a194 \"12:34\"\n"},
    {"FrenzyTimeZero", 65, 0, 0, none, ""},
    {"VerySmallPoints", 99, 5, 0, none, "(128,8) f5 a1 \"VERY SMALL POINTS\"\n(128,16) f5 a0 \"50\"\n"},
    {"ModeTotal", 113, 42, 0, none, "(128,2) f6 a0 \"ULTRA JETS TOTAL\"\n(128,14) f4 a1 \"42\"\n"},
    {"VorlaskinFrenzy", 119, 4599, 0, none, "(128,6) f6 a0 \"VORLASKIN! FRENZY\"\n(128,18) f6 a0 \"45:99\"\n"},
    {"VorlaskinFrenzyMiddleShot", 119, 12 << 16 | 4599, 0, none,
     "(128,10) f6 a0 \"45:99\"\n(128,24) f5 a1 \"MIDDLE SHOT = 12,000,000\"\n"},
    {"UniverseDestroyedNotYet", 122, 12345, 600, none, ""},
    {"UniverseDestroyed", 122, 12345, 700, none, "(128,2) f6 a0 \"UNIVERSE DESTROYED!\"\n(128,14) f4 a1 \"00\"\n"},
    {"UniverseDestroyedTotal", 122, 12345, 900, none, "(128,2) f6 a0 \"DAWN OF TIME TOTAL\"\n(128,14) f4 a1 \"12,345\"\n"},
    {"EndOfTime", 124, 5 << 8 | 3, 0, none,
     "(128,2) f6 a1 \"THE END OF TIME\"\n(128,14) f4 a0 \"50,000\"\n(254,1) f5 a0 \"2\"\n"},
    {"UniverseSavedNotYet", 131, 99, 1000, none, ""},
    {"UniverseSaved", 131, 99, 1002, none, "(128,2) f6 a0 \"UNIVERSE SAVED!\"\n(128,14) f4 a1 \"750,000,000\"\n"},
    {"UniverseSavedTotal", 131, 99, 1600, none, "(128,2) f6 a0 \"DAWN OF TIME TOTAL\"\n(128,14) f4 a1 \"99\"\n"},
    {"ShootTheCrystalFlashing", 134, 0, 98, none,
     "(128,6) f6 a1 \"SHOOT THE CRYSTAL\"\n(128,18) f6 a1 \"TO TIME TRAVEL!\"\n"},
    {"ShootTheCrystalSteady", 134, 0, 100, none,
     "(128,6) f6 a0 \"SHOOT THE CRYSTAL\"\n(128,18) f6 a0 \"TO TIME TRAVEL!\"\n"},
    {"DangerTwice", 147, 0, 0, none, "(128,6) f1 a0 \"DANGER!!!\"\n(128,18) f1 a0 \"DANGER!!!\"\n"},
    {"Danger", 147, 1, 0, none, "(128,12) f1 a0 \"DANGER!!\"\n"},
    {"Warning", 147, 2, 0, none, "(128,12) f1 a0 \"WARNING!\"\n"},
    {"Tilt", 148, 0, 0, none, "(128,12) f1 a1 \"TILT\"\n"},
    {"NothingAbove157", 158, 0, 0, none, ""},
    {"NothingForAnUnlistedId", 31, 0, 0, none, ""},
};

// One parameterized test body serves the award, exploration and effect case tables.
class AwardsAndModes : public dmd_script_test::ScriptTest, public ::testing::WithParamInterface<SCRIPT_CASE> {};

TEST_P(AwardsAndModes, DrawsItsLines) {
    const SCRIPT_CASE& c = GetParam();
    // The setup runs before drawing, so it can set state the drawing reads, such as player 0's
    // score of 77, shown as 770.
    c.setup();
    EXPECT_EQ(dmd_script_test::drawn(c.effect, c.value, c.elapsed), c.expected);
}

// The three instantiations share the test body, and case_name gives each case its own name as the
// test name.
INSTANTIATE_TEST_SUITE_P(Awards, AwardsAndModes, ::testing::ValuesIn(award_cases), dmd_script_test::case_name);
INSTANTIATE_TEST_SUITE_P(Explorations, AwardsAndModes, ::testing::ValuesIn(exploration_cases), dmd_script_test::case_name);
INSTANTIATE_TEST_SUITE_P(DrawnEffects, AwardsAndModes, ::testing::ValuesIn(effect_cases), dmd_script_test::case_name);

// The animation steps of the scripts, seen through the animation the display was asked for.
class ScriptAnimations : public dmd_script_test::ScriptTest {
protected:
    // Draws one tick as if `previous` had just ended: the last tick saw it, this one sees nothing.
    static int32_t after_end_of(int32_t id, int32_t value, int32_t previous, int32_t elapsed = 40) {
        // The animation and effect state are reset on every call, so one call's films and timers
        // cannot carry over into the next.
        dmd_anim_init();
        dmd_effect_state = DMD_EFFECT_STATE{};
        dmd_effect_state.id = id;
        // The time is set to -1 before the tick reads the state.
        dmd_effect_state.time = -1;
        dmd_effect_state.value = value;
        dmd_effect_state.elapsed = elapsed;
        dmd_effect_state.anim_current = previous;  // becomes the previous animation in the tick
        // The display list is emptied so that only this tick's request is seen.
        dmd_list_reset();
        dmd_effect_tick();
        return dmd_anim_current();
    }
};

TEST_F(ScriptAnimations, ChannelTunnelCyclesItsThreeFilms) {
    // Each film leads to the next of the three, and the last leads back to the first. A previous
    // film outside the three, 2304, starts the cycle at 2309.
    EXPECT_EQ(after_end_of(90, 80, 2309), 2310);
    EXPECT_EQ(after_end_of(90, 80, 2310), 2311);
    EXPECT_EQ(after_end_of(90, 80, 2311), 2309);
    EXPECT_EQ(after_end_of(90, 80, 2304), 2309);
}

TEST_F(ScriptAnimations, SecondFilmPlaysOnceThenTheEffectEnds) {
    // The pyramid's phase 48 and the robot war's phase 7 play a film after the one before.
    EXPECT_EQ(after_end_of(89, 48, 1281), 1282);
    EXPECT_EQ(dmd_effect_current(), 89);
    // Once the second film has ended, no animation is asked for and the current effect drops to 0.
    EXPECT_EQ(after_end_of(89, 48, 1282), DMD_ANIM_NONE);
    EXPECT_EQ(dmd_effect_current(), 0);
    EXPECT_EQ(after_end_of(86, 7, 3078), 3077);
    EXPECT_EQ(dmd_effect_current(), 86);
    EXPECT_EQ(after_end_of(86, 7, 3077), DMD_ANIM_NONE);
    EXPECT_EQ(dmd_effect_current(), 0);
    // With no previous film and elapsed 0, the phase starts with its first film, 3078.
    EXPECT_EQ(after_end_of(86, 7, DMD_ANIM_NONE, 0), 3078);
}

TEST_F(ScriptAnimations, UntilEndPhaseEndsTheEffectWithItsFilm) {
    EXPECT_EQ(after_end_of(93, 41, DMD_ANIM_NONE, 0), 514);
    EXPECT_EQ(dmd_effect_current(), 93);
    // When film 514 ends, the effect itself ends too.
    after_end_of(93, 41, 514);
    EXPECT_EQ(dmd_effect_current(), 0);
}

TEST_F(ScriptAnimations, StoppedThenHeldAfter24Centiseconds) {
    // Only the tick at elapsed 24 asks for film 14. Before it the animation is stopped, and after
    // it nothing is asked for.
    EXPECT_EQ(after_end_of(56, 5, DMD_ANIM_NONE, 22), DMD_ANIM_STOP);
    EXPECT_EQ(after_end_of(56, 5, DMD_ANIM_NONE, 24), 14);
    EXPECT_EQ(after_end_of(56, 5, DMD_ANIM_NONE, 26), DMD_ANIM_NONE);
}

TEST_F(ScriptAnimations, BonusTotalShowsNoPicture) {
    // Phase 6 asks for film 76 and phase 7 asks for none.
    EXPECT_EQ(after_end_of(151, 6, DMD_ANIM_NONE, 0), 76);
    EXPECT_EQ(after_end_of(151, 7, DMD_ANIM_NONE, 0), DMD_ANIM_NONE);
}

TEST_F(ScriptAnimations, RushmoreSwitchesFilmsAtThreeSecondsLeft) {
    // The state is built the same way as in after_end_of, but with an explicit time, so only the
    // time changes the film chosen: 302 gives 2055, 300 gives 2056 and 298 gives none.
    auto with_time = [](int32_t time) {
        dmd_anim_init();
        dmd_effect_state = DMD_EFFECT_STATE{};
        dmd_effect_state.id = 92;
        dmd_effect_state.time = time;
        dmd_effect_state.value = 62;
        dmd_effect_state.elapsed = 0;
        dmd_effect_state.anim_current = DMD_ANIM_NONE;
        dmd_effect_tick();
        return dmd_anim_current();
    };
    EXPECT_EQ(with_time(302), 2055);
    EXPECT_EQ(with_time(300), 2056);
    EXPECT_EQ(with_time(298), DMD_ANIM_NONE);
}

}  // namespace
