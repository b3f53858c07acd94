// The attract pages: the cycle under different adjustments, paging with the flippers, the button
// shortcuts to the special pages, and what the pages show.
#include <string>
#include <utility>
#include <vector>

#include "game/machine/cabinet_input.h"
#include "tests/game/rules/dmd_script_support.h"

namespace {

// Drives the attract-mode display one tick at a time and checks the page it lands on, its timers
// and what it draws. Each test starts on page 1 with no game played. The fixture sets which
// buttons are held or newly pressed through machine_buttons before each tick, and reads back the
// page, page_timer and direction in dmd_attract_state, plus the texts of the display list. walk()
// follows the cycle by noting each page once it is past its dark gap, and the parameterized cases
// compare that order under different adjustments. Other tests set the page and timer directly so
// they can check one page's drawing. The enum values are indexes into game_data.adjustments.
enum : int32_t {
    ADJ_TILT_WARNINGS = 2,  // locked: changing it puts custom adjustments in force
    ADJ_SHOW_DATE_AND_TIME = 11,
    ADJ_TOURNAMENT_MODE = 12,
    ADJ_ALLOW_BUY_IN = 21,
    ADJ_ENABLE_HIGH_SCORES = 41,
    ADJ_DISPLAY_TODAYS_SCORES = 42
};

class AttractTest : public dmd_script_test::ScriptTest {
protected:
    // The base setup runs first. Player 0 is then cleared and attract is restarted from page 1, so
    // each test starts from the same page with no scores from an earlier game.
    void SetUp() override {
        ScriptTest::SetUp();
        player_states[0] = PLAYER_STATE{};  // no game has been played
        dmd_attract_from_first_page();
    }
    // One attract tick with these buttons held and newly pressed.
    static void tick(int32_t held = 0, int32_t pressed = 0) {
        // A fresh struct is written on every tick, so a button given as `pressed` counts as newly
        // pressed for only this one tick. The list is reset before the tick, so texts() sees only
        // what this tick drew.
        machine_buttons = MACHINE_BUTTONS{held, pressed, 0};
        dmd_list_reset();
        dmd_attract_tick();
    }
    // Only `held` is passed, so these ticks carry no new press. A held button builds up hold time
    // without pressing again each tick.
    static void ticks(int32_t n, int32_t held = 0) {
        for (int32_t i = 0; i < n; ++i) tick(held);
    }
    // Runs until the page is drawn, past its dark gap.
    static void until_drawn() {
        // A page_timer below 13 means the page is still dark: six ticks leave it at 12 with
        // nothing drawn, and the seventh draws. The cap of 20 ticks stops a page that never draws
        // from hanging the test.
        for (int32_t i = 0; i < 20 && dmd_attract_state.page_timer < 13; ++i) tick();
    }
    static std::string texts() {
        char text[1024];
        // The texts of the whole list are written into a fixed 1024-byte buffer, bounded by its
        // end pointer, and copied out as a string.
        dmd_list_texts(dmd_display_list, DMD_LIST_CAPACITY, text, text + sizeof text);
        return text;
    }
    // The pages drawn, in order, with how long each showed, until the cycle is back on page 1.
    static std::vector<std::pair<int32_t, int32_t>> walk() {
        // Each page is recorded once, on the first tick it has drawn. The walk stops after page 1
        // comes back, or after 20000 ticks if it never does, so an endless cycle still ends.
        std::vector<std::pair<int32_t, int32_t>> pages;
        for (int32_t i = 0; i < 20000; ++i) {
            tick();
            // Ticks still in the dark gap are skipped. A page that hands straight on to another
            // without drawing never shows up here, for example page 7 with no date.
            if (dmd_attract_state.page_timer < 13) continue;
            const int32_t page = dmd_attract_state.page;
            if (!pages.empty() && pages.back().first == page) continue;
            // The first page 1 is the starting page; only a page 1 that comes after other pages
            // closes the cycle and is kept as the last entry.
            if (!pages.empty() && page == 1) {
                pages.emplace_back(1, 0);
                break;
            }
            pages.emplace_back(page, 0);
        }
        return pages;
    }
    // Only the page numbers are kept, so the cases compare the order of the pages and nothing
    // else.
    static std::vector<int32_t> page_numbers(const std::vector<std::pair<int32_t, int32_t>>& pages) {
        std::vector<int32_t> numbers;
        for (const auto& p : pages) numbers.push_back(p.first);
        return numbers;
    }
    static void custom_adjustments() {
        // Tilt warnings is the locked adjustment, so setting it to 4 makes adjust_are_factory()
        // false. The assertion confirms this, and a failure also stops this helper.
        game_data.adjustments[ADJ_TILT_WARNINGS] = 4;
        ASSERT_FALSE(adjust_are_factory());
    }
};

// `custom` calls custom_adjustments(). The four numbers are written into the adjustments named
// like them. `pages` is the expected order and ends with the page 1 that closes the cycle.
struct WALK_CASE {
    std::string name;
    bool custom;
    int32_t high_scores, buy_ins, todays, date;
    std::vector<int32_t> pages;
};

// With factory settings and today's scores and date off, pages 7, 8 and 20–22 are missing. With
// high scores off, the cycle ends after page 7. With buy-ins off, pages 17–19 are missing, and
// page 7 is missing too because the date is off.
const WALK_CASE walk_cases[] = {
    {"FactoryDefaults", false, 1, 1, 0, 0, {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1}},
    {"CustomWithEverything", true, 1, 1, 1, 1,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 1}},
    {"HighScoresOffEndsAtTheTables", false, 0, 1, 1, 1, {1, 2, 3, 4, 5, 6, 7, 1}},
    {"BuyInsOffGoesToToday", true, 1, 0, 1, 0,
     {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 1}},
};

class AttractWalk : public AttractTest, public ::testing::WithParamInterface<WALK_CASE> {};

TEST_P(AttractWalk, ShowsThePagesOfItsAdjustments) {
    const WALK_CASE& c = GetParam();
    // custom_adjustments() writes only the tilt warnings, so the four adjustments the case sets
    // afterwards are not touched by it.
    if (c.custom) custom_adjustments();
    game_data.adjustments[ADJ_ENABLE_HIGH_SCORES] = c.high_scores;
    game_data.adjustments[ADJ_ALLOW_BUY_IN] = c.buy_ins;
    game_data.adjustments[ADJ_DISPLAY_TODAYS_SCORES] = c.todays;
    game_data.adjustments[ADJ_SHOW_DATE_AND_TIME] = c.date;
    EXPECT_EQ(page_numbers(walk()), c.pages);
}

// The lambda uses each case's name as its test name.
INSTANTIATE_TEST_SUITE_P(Adjustments, AttractWalk, ::testing::ValuesIn(walk_cases),
                         [](const auto& info) { return info.param.name; });

TEST_F(AttractTest, EachPageShowsForItsTime) {
    custom_adjustments();
    game_data.adjustments[ADJ_DISPLAY_TODAYS_SCORES] = 1;
    game_data.adjustments[ADJ_SHOW_DATE_AND_TIME] = 1;
    // Index 0 is a placeholder so the table can be indexed by page number. Each tick counts as 2
    // here, so page 1's 200 means 100 ticks, dark gap included, and page 3's 1400 means 700 ticks.
    const int32_t times[23] = {0, 200, 600, 1400, 700, 250, 250, 350, 250, 250, 250, 250,
                               250, 250, 250, 250, 250, 250, 250, 250, 250, 250, 250};
    for (int32_t page = 1; page <= 22; ++page) {
        ASSERT_EQ(dmd_attract_state.page, page);
        int32_t n = 0;
        // The 2000-tick cap ends a page that never changes, and the count then fails against the
        // table.
        while (dmd_attract_state.page == page && n < 2000) {
            tick();
            ++n;
        }
        EXPECT_EQ(n * 2, times[page]) << "page " << page;
    }
    EXPECT_EQ(dmd_attract_state.page, 1);
}

TEST_F(AttractTest, EveryPageStartsWithADarkGap) {
    // The fixture has just started page 1, so six ticks leave the timer at 12 with an empty list
    // and a stopped animation. The seventh tick asks for an animation.
    ticks(6);
    EXPECT_EQ(dmd_attract_state.page_timer, 12);
    EXPECT_EQ(texts(), "");
    EXPECT_EQ(dmd_anim_current(), DMD_ANIM_STOP);
    tick();
    EXPECT_EQ(dmd_anim_current(), 3584);
}

TEST_F(AttractTest, FlippersPageBackAndForth) {
    until_drawn();
    // The left flipper from page 1 wraps back to the last page, 22, and sets the direction to -1.
    tick(0, CABINET_LEFT_FLIPPER);
    EXPECT_EQ(dmd_attract_state.page, 22);
    EXPECT_EQ(dmd_attract_state.direction, -1);
    // Page 22 with today's scores off falls back to the buy-in page, drawn in the same tick.
    until_drawn();
    EXPECT_EQ(dmd_attract_state.page, 19);
    tick(0, CABINET_RIGHT_FLIPPER);
    EXPECT_EQ(dmd_attract_state.page, 20);
    EXPECT_EQ(dmd_attract_state.direction, 1);
    // With today's scores off, pages 20–22 have nothing to show, so going forward from 20 wraps
    // round to page 1.
    until_drawn();
    EXPECT_EQ(dmd_attract_state.page, 1);
    // Going back over a page with nothing to show skips it the way the cycle goes.
    dmd_attract_state.page = 9;
    // The timer is set to 0 so page 9 starts again from its dark gap, as if the cycle had just
    // reached it.
    dmd_attract_state.page_timer = 0;
    until_drawn();
    tick(0, CABINET_LEFT_FLIPPER);
    EXPECT_EQ(dmd_attract_state.page, 8);
    until_drawn();  // 8 (factory adjustments) and 7 (no date) have nothing to show
    EXPECT_EQ(dmd_attract_state.page, 6);
}

TEST_F(AttractTest, HighScoresOffGoingBackLandsOnTheTablesPage) {
    // This is the only adjustment changed from factory settings.
    game_data.adjustments[ADJ_ENABLE_HIGH_SCORES] = 0;
    until_drawn();
    tick(0, CABINET_LEFT_FLIPPER);
    EXPECT_EQ(dmd_attract_state.page, 22);
    // 22 falls back to 8, which with high scores off is the end of the cycle: page 1 again.
    until_drawn();
    EXPECT_EQ(dmd_attract_state.page, 1);
}

TEST_F(AttractTest, FireHeldWithCustomAdjustmentsTogglesTheFactoryView) {
    custom_adjustments();
    until_drawn();
    // 74 ticks with fire held are not enough, and the page stays 1. The 75th held tick jumps to
    // page 39 and sets play_factory_settings.
    ticks(74, CABINET_FIRE);
    EXPECT_EQ(dmd_attract_state.page, 1);
    tick(CABINET_FIRE);
    EXPECT_EQ(dmd_attract_state.page, 39);
    EXPECT_EQ(play_factory_settings, 1);
    until_drawn();
    EXPECT_EQ(texts(), "FACTORY SETTINGS\nHAVE BEEN ENABLED\n");
    // A new press of fire on page 39 goes to page 3, and play_factory_settings stays 1.
    tick(0, CABINET_FIRE);
    EXPECT_EQ(dmd_attract_state.page, 3);
    EXPECT_EQ(play_factory_settings, 1);
}

TEST_F(AttractTest, FireHeldWithFactoryAdjustmentsDoesNothing) {
    until_drawn();
    // With factory settings, holding fire has no effect. Page 1 lasts 100 ticks, so 7 ticks to
    // draw plus 100 more lands on page 2 as usual.
    ticks(100, CABINET_FIRE);
    EXPECT_EQ(dmd_attract_state.page, 2);
    EXPECT_EQ(play_factory_settings, 0);
}

TEST_F(AttractTest, BothFlippersShowTheScoreCodesOfTheLastGame) {
    until_drawn();
    const int32_t both = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    // Both flippers are held for 80 ticks with player 0 cleared by the fixture, and the page stays
    // 1.
    ticks(80, both);
    EXPECT_EQ(dmd_attract_state.page, 1);  // nobody played: no codes to show
    dmd_script_test::players(1, 0);
    player_states[0].score = 4321;
    ticks(75, both);
    EXPECT_EQ(dmd_attract_state.page, 24);
    until_drawn();
    EXPECT_EQ(texts().rfind("PLAYER 1 CODE\n", 0), 0u) << texts();
    // The second player's page: nobody played it, so back to the notice page.
    dmd_attract_state.page = 27;
    tick();
    EXPECT_EQ(dmd_attract_state.page, 3);
    EXPECT_EQ(dmd_attract_state.page_timer, 0);
}

TEST_F(AttractTest, SingleFlipperHeldReadiesTheSpecialGames) {
    until_drawn();
    ticks(75, CABINET_RIGHT_FLIPPER);
    EXPECT_EQ(dmd_attract_state.page, 38);
    until_drawn();
    EXPECT_EQ(texts(), "TOURNAMENT MODE\nIS READY\nPRESS START\n");
    EXPECT_EQ(dmd_attract_state.attract_tournament_ready, 1);
    EXPECT_EQ(dmd_attract_state.attract_challenge_ready, 0);
    // A left flipper press on the ready page moves to page 3. The tournament flag is cleared only
    // on the tick after that.
    tick(0, CABINET_LEFT_FLIPPER);
    EXPECT_EQ(dmd_attract_state.page, 3);
    tick();
    EXPECT_EQ(dmd_attract_state.attract_tournament_ready, 0);
    ticks(75, CABINET_LEFT_FLIPPER);
    EXPECT_EQ(dmd_attract_state.page, 37);
    until_drawn();
    EXPECT_EQ(dmd_attract_state.attract_challenge_ready, 1);
}

TEST_F(AttractTest, TournamentModeAdjustmentDisablesTheFlipperShortcuts) {
    game_data.adjustments[ADJ_TOURNAMENT_MODE] = 1;
    until_drawn();
    // Even 90 held ticks, more than the 75 that reach page 38 without this adjustment, do not
    // reach it.
    ticks(90, CABINET_RIGHT_FLIPPER);
    EXPECT_NE(dmd_attract_state.page, 38);
}

TEST_F(AttractTest, LocatingBallsUntilAButton) {
    // Attract starts from the locating-balls page instead of page 1. It stays there until a button
    // press moves it to page 3.
    dmd_attract_from_locating_balls();
    until_drawn();
    EXPECT_EQ(dmd_attract_state.page, 40);
    EXPECT_EQ(dmd_script_test::described_list(), "(128,12) f1 a1 \"LOCATING BALLS...\"\n");
    tick(0, CABINET_FIRE);
    EXPECT_EQ(dmd_attract_state.page, 3);
}

TEST_F(AttractTest, PagesShowTheMachinesRecords) {
    custom_adjustments();
    game_data.credits = 3;
    // Scores are shown at ten times the stored value: a replay level of 2000000 shows as
    // 20,000,000, 12345 as 123,450, 4567 as 45.67 seconds, and 12 as 12-WAY.
    game_data.audits[AUDIT_REPLAY_LEVEL] = 2000000;
    game_data.main_tables[0][0] = HIGH_SCORE_ENTRY{1000000005, "ABC", 1};
    game_data.main_tables[0][3] = HIGH_SCORE_ENTRY{12345, "D\x01" "F", 0};
    game_data.main_tables[0][4] = HIGH_SCORE_ENTRY{99, "GHI", 2};
    game_data.master_of_time[0] = HIGH_SCORE_ENTRY{4567, "JKL", 0};
    game_data.ramp_champion[0] = HIGH_SCORE_ENTRY{12, "MNO", 0};
    struct PAGE {
        int32_t page;
        const char* texts;
    };
    for (const PAGE& p : {PAGE{5, "CREDITS 3!\n(CUSTOM SETTINGS ARE ENABLED)\n"}, PAGE{6, "REPLAY AT\n20,000,000\n"},
                          PAGE{8, "HIGH SCORE TABLES\nFOR CUSTOM SETTINGS\n"},
                          PAGE{9, "GRAND CHAMPION\nABC 10,000,000,050\n"},
                          PAGE{10, "MASTER OF TIME\nJKL 45.67 SECONDS\n"}, PAGE{11, "RAMP CHAMP\nMNO 12-WAY\n"},
                          PAGE{14, "3) D F 123,450\nGHI 20,000,000,990\n"}}) {
        dmd_attract_state.page = p.page;
        // A timer of 20 is past the dark gap, so the single tick that follows draws the page
        // straight away.
        dmd_attract_state.page_timer = 20;
        tick();
        EXPECT_EQ(texts(), p.texts) << "page " << p.page;
    }
}

TEST_F(AttractTest, GameOverShowsTheScoresOfThoseWhoPlayed) {
    dmd_script_test::players(3, 0);
    player_states[0].score = 100;
    player_states[2].score = 5;
    // Player 2 has ball number 0, so only players 1 and 3 get a score line. Their scores 100 and 5
    // show as 1,000 and 50.
    player_states[1].ball_number = 0;
    dmd_attract_from_game_over();
    until_drawn();
    EXPECT_EQ(dmd_script_test::described_list(),
              "(2,2) f5 a0 \"1,000\"\n(2,24) f5 a0 \"50\"\n(128,12) f6 a0 \"GAME OVER\"\n");
}

}  // namespace
