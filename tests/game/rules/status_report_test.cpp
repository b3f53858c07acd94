// The flipper-button status report: each page's value carries what the player record says, and the
// souvenir page repeats until every collected kind has been shown.
#include "game/rules/player_state.h"
#include "tests/game/rules/award_rules_fixture.h"

namespace {

constexpr int32_t EFFECT_STATUS_REPORT = 109;

class StatusReport : public AwardRules {
protected:
    // Holds the right flipper until the report shows its first page.
    static void open_report() {
        machine_buttons.held = CABINET_RIGHT_FLIPPER;
        machine_buttons.pressed = 0;
        for (int32_t i = 0; i < 151; ++i) rules_status_tick();
    }
    // A press of the left flipper while the right one stays held turns the page.
    static void next_page() {
        machine_buttons.held = CABINET_RIGHT_FLIPPER | CABINET_LEFT_FLIPPER;
        machine_buttons.pressed = CABINET_LEFT_FLIPPER;
        rules_status_tick();
        machine_buttons.held = CABINET_RIGHT_FLIPPER;
        machine_buttons.pressed = 0;
    }
    static int32_t page() { return dmd_effect_state.value & 0xFF; }
    static int32_t byte(int32_t k) { return static_cast<int32_t>((static_cast<uint32_t>(dmd_effect_state.value) >> (8 * k)) & 0xFFu); }
    static void go_to(int32_t wanted) {
        for (int32_t i = 0; i < 40 && page() != wanted; ++i) next_page();
        ASSERT_EQ(page(), wanted);
    }
};

TEST_F(StatusReport, PagesCarryThePlayerRecord) {
    PLAYER_STATE& p = player();
    p.time_zone = 4;
    p.jackpot_total = 300000000;
    p.extra_balls_pending = 2;
    p.extra_balls_lit = 1;
    p.bonus_multiplier = 3;
    p.hold_multiplier = 1;
    p.scanners = 7;
    p.continents_explored = 300;  // held to its byte
    p.super_jets_level = 2;
    p.hold_jets = 1;
    p.zone_enabled[1] = p.zone_enabled[5] = 1;
    p.explored[2 * 6 + 3] = p.explored[7 * 6 + 3] = 1;  // two continents in ANCIENT ROME

    open_report();
    ASSERT_EQ(dmd_effect_state.id, EFFECT_STATUS_REPORT);
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(byte(1), 0);  // player 1
    next_page();
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(byte(1), 4);
    next_page();
    EXPECT_EQ(static_cast<uint32_t>(dmd_effect_state.value) >> 8, 300u);  // ULTRA JACKPOT in millions
    next_page();
    EXPECT_EQ(byte(1), 2);
    EXPECT_EQ(byte(2), 1);
    next_page();
    EXPECT_EQ(byte(1), 3);
    EXPECT_EQ(byte(2), 1);
    next_page();
    EXPECT_EQ(byte(1), 7);
    next_page();
    EXPECT_EQ(byte(1), 255);
    next_page();
    EXPECT_EQ(byte(1), 2);
    EXPECT_EQ(byte(2), 1);
    next_page();
    EXPECT_EQ(byte(1), 2);  // two pieces of tachyonium
    go_to(12);  // ANCIENT ROME's map
    EXPECT_EQ(byte(1), (1 << 2) | (1 << 7));
    EXPECT_EQ(byte(2), 0);  // not the player's zone
    next_page();
    next_page();
    next_page();
    EXPECT_EQ(page(), 15);
}

TEST_F(StatusReport, SouvenirPageRepeatsThreeKindsAtATime) {
    PLAYER_STATE& p = player();
    for (int32_t& count : p.souvenir_counts) count = 0;
    p.souvenir_counts[0] = 1;
    p.souvenir_counts[4] = 9;  // shown as 7
    p.souvenir_counts[9] = 2;
    p.souvenir_counts[19] = 1;
    open_report();
    go_to(15);
    EXPECT_EQ(byte(1), 0 << 3 | 1);
    EXPECT_EQ(byte(2), 4 << 3 | 7);
    EXPECT_EQ(byte(3), 9 << 3 | 2);
    next_page();
    EXPECT_EQ(page(), 15);
    EXPECT_EQ(byte(1), 19 << 3 | 1);
    EXPECT_EQ(byte(2), 0);
    next_page();
    EXPECT_EQ(page(), 16);
}

}  // namespace
