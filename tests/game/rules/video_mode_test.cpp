// The video mode played headless over the generated display content: seeded runs steered by a
// scripted pilot, the pages it draws compared with text goldens, and a damaged video bank refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/video_mode.h"
#include "tests/game/rules/rules_test_files.h"

namespace {

using rules_test::data_root;
const std::string video_pages_dir = VIDEO_PAGES_DIR;

constexpr int32_t SPEECH_COMPLETED = 529;
constexpr int32_t SPEECH_EXTRA_BALL_SECTION = 444;
constexpr int32_t AUDIT_VIDEO_MODES = 107;
constexpr int32_t AUDIT_VIDEO_MODES_COMPLETED = 108;
constexpr int32_t AUDIT_VIDEO_MODE_EXTRA_BALLS = 109;

// Speech lines and music tracks the run asked for, in order.
class SOUND_LOG final : public MACHINE_TRACE {
public:
    void trace(const MACHINE_TRACE_EVENT& event) override {
        if (event.kind == MACHINE_TRACE_SOUND_PLAY && event.d == SOUND_GROUP_SPEECH) speech.push_back(event.a);
        if (event.kind == MACHINE_TRACE_MUSIC_PLAY) music.push_back(event.a);
    }
    bool said(int32_t line) const { return std::find(speech.begin(), speech.end(), line) != speech.end(); }
    std::vector<int32_t> speech;
    std::vector<int32_t> music;
};

// Files of the data root, with "sprites.bin" replaced by test bytes when asked.
class SUBSTITUTED_FILES final : public MACHINE_FILES {
public:
    explicit SUBSTITUTED_FILES(const std::string& root) : real_(root, "") {}
    int64_t get_file_size(const char* name) override {
        return substitute(name) ? static_cast<int64_t>(sprites.size()) : real_.get_file_size(name);
    }
    int64_t load_file_into(const char* name, void* buffer, int64_t capacity) override {
        if (!substitute(name)) return real_.load_file_into(name, buffer, capacity);
        const int64_t n = std::min<int64_t>(capacity, static_cast<int64_t>(sprites.size()));
        std::copy_n(sprites.begin(), n, static_cast<uint8_t*>(buffer));
        return n;
    }
    bool get_writable_path(const char*, char*, size_t) override { return false; }
    bool write_text_file(const char*, const char*) override { return false; }
    bool replace = false;
    std::vector<uint8_t> sprites;

private:
    bool substitute(const char* name) const {
        const std::string path = name;
        return replace && path.size() >= 11 && path.compare(path.size() - 11, 11, "sprites.bin") == 0;
    }
    HEADLESS_FILES real_;
};

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where the pilot wants to be: the ship's motion copied from the video mode's steering, so that
// plans can be tried ahead without touching the machine.
struct SHIP {
    int32_t angle;
    int32_t speed;
    void step(int32_t buttons) {
        speed -= speed / 32 + (4 * trig_sin(angle)) / 2097152;
        if (buttons & CABINET_LEFT_FLIPPER) speed -= 25;
        if (buttons & CABINET_RIGHT_FLIPPER) speed += 25;
        speed = std::clamp(speed, -1024, 1024);
        angle = (angle + speed) & 0xFFFF;
    }
};

bool near_ship(int32_t item_angle, int32_t ship_angle) {
    return std::abs(static_cast<int16_t>(static_cast<uint16_t>(item_angle - ship_angle))) < 7281;
}

class VideoMode : public ::testing::Test {
protected:
    void SetUp() override {
        if (data_root.empty()) GTEST_SKIP() << "no generated data root";
        headless.host.quiet = true;
        headless.files = HEADLESS_FILES(data_root, "");
        headless.install(&log);
        machine_power_up_reset();
        resource_cache_init();
        trig_tables_build();
        dmd_fonts_load();
        dmd_anim_banks_create();
        dmd_pages_init();
        dmd_anim_init();
        machine_srand(7);
        current_player = 0;
        player_states[0].in_game = 1;
    }
    void TearDown() override {
        trig_tables_free();
        resource_free_all();
    }

    // One step of the video mode with the pilot's buttons; false once it has ended.
    bool step() {
        machine_buttons.pressed = 0;
        machine_buttons.held = pilot_buttons();
        return video_mode_step() != 0;
    }
    // Steps until the phase is reached (true) or the video mode ends (false).
    bool play_until_phase(int32_t phase, int32_t limit = 30000) {
        for (int32_t i = 0; i < limit; ++i) {
            if (video_mode_state.phase == phase) return true;
            if (!step()) return false;
        }
        return false;
    }
    // Machine ticks as the game runs them: two steps, then display effect 145 draws both passes.
    void play_ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_TRUE(step());
            ASSERT_TRUE(step());
            dmd_list_reset();
            video_mode_draw();
            video_mode_draw();
        }
    }
    void skip() {
        machine_buttons.pressed = CABINET_FIRE;
        machine_buttons.held = CABINET_FIRE;
        video_mode_step();
        machine_buttons = {0, 0, 0};
    }

    // The pilot tries a handful of button plans ahead and keeps the one that touches most awards
    // (and, when it is told to, a mine) and fewest mines.
    int32_t pilot_buttons() {
        const VIDEO_MODE_STATE& v = video_mode_state;
        if (v.phase != VIDEO_PHASE_PLAYING || v.frame < 0 || v.frame >= 384) return 0;
        if (--replan > 0 && !plan.empty()) {
            const int32_t b = plan.front();
            plan.erase(plan.begin());
            return b;
        }
        replan = 4;
        std::vector<int32_t> best;
        int32_t best_score = INT32_MIN;
        // Plans: the rest of the last one, holding or waiting alone, and random runs of pushes.
        auto consider = [&](std::vector<int32_t> candidate) {
            candidate.resize(PLAN_STEPS, 0);
            const int32_t score = rate(candidate);
            if (score > best_score) {
                best_score = score;
                best = std::move(candidate);
            }
        };
        consider(plan);
        for (int32_t buttons : {0, int32_t{CABINET_LEFT_FLIPPER}, int32_t{CABINET_RIGHT_FLIPPER}})
            consider(std::vector<int32_t>(PLAN_STEPS, buttons));
        for (int32_t n = 0; n < 80; ++n) {
            std::vector<int32_t> candidate;
            while (candidate.size() < PLAN_STEPS) {
                const int32_t buttons = static_cast<int32_t>(random() % 3);
                const size_t length = 4 + random() % 48;
                candidate.insert(candidate.end(), length, buttons);
            }
            consider(candidate);
        }
        plan = best;
        const int32_t b = plan.front();
        plan.erase(plan.begin());
        return b;
    }
    static constexpr size_t PLAN_STEPS = 192;
    // The pilot's own generator, so that its choices leave the machine's alone.
    uint32_t random() {
        pilot_seed = pilot_seed * 1103515245u + 12345u;
        return pilot_seed >> 16;
    }
    uint32_t pilot_seed = 1;
    int32_t rate(const std::vector<int32_t>& buttons) const {
        const VIDEO_MODE_STATE& v = video_mode_state;
        // Only the items that can still be touched within the plan's reach.
        int32_t items[VIDEO_MODE_ITEMS];
        int32_t count = 0;
        for (int32_t i = 0; i < VIDEO_MODE_ITEMS; ++i)
            if (v.item_type[i] != VIDEO_ITEM_NONE && v.item_distance[i] >= v.frame + 1 &&
                v.item_distance[i] - 23 <= v.frame + static_cast<int32_t>(buttons.size()))
                items[count++] = i;
        SHIP ship{v.ship_angle, v.ship_speed};
        bool gone[VIDEO_MODE_ITEMS] = {};
        int32_t score = 0;
        int32_t frame = v.frame;
        for (size_t s = 0; s < buttons.size() && count > 0; ++s) {
            ++frame;
            if (frame >= 384) break;
            for (int32_t k = 0; k < count; ++k) {
                const int32_t i = items[k];
                if (gone[i]) continue;
                const int32_t ahead = v.item_distance[i] - frame;
                if (ahead < 0 || ahead > 23 || !near_ship(v.item_angle[i], ship.angle)) continue;
                gone[i] = true;
                const int32_t weight = 1000 - static_cast<int32_t>(s);
                if (v.item_type[i] == VIDEO_ITEM_MINE)
                    score += seek_mine && v.lives == v.lives_at_start ? weight : -4 * weight;
                else
                    score += weight;
            }
            ship.step(buttons[s]);
        }
        return score;
    }

    std::string page_text() const {
        std::string text;
        for (int32_t y = 0; y < DMD_HEIGHT; ++y) {
            for (int32_t x = 0; x < DMD_WIDTH; ++x) text += " .,:;-~=+*ox%#&@"[dmd_front_page()[y * DMD_WIDTH + x] & 15];
            text += '\n';
        }
        return text;
    }
    // Draws the video mode as display effect 145 does and completes a page.
    std::string draw_page() {
        dmd_list_reset();
        video_mode_draw();
        video_mode_draw();
        const int32_t before = dmd_frame_count();
        for (int32_t i = 0; i < 5 && dmd_frame_count() == before; ++i) dmd_frame_step();
        return page_text();
    }
    // The texts of the display list, one per line.
    static std::string list_texts() {
        std::string texts;
        bool in_text = false;
        for (int32_t i = 0; i < DMD_LIST_CAPACITY && dmd_display_list[i] != DMD_CODE_END; ++i) {
            const uint8_t code = dmd_display_list[i];
            if (code >= 32 && code < 128) {
                texts += static_cast<char>(code);
                in_text = true;
                continue;
            }
            if (in_text) texts += '\n';
            in_text = false;
            if (code == DMD_CODE_POSITION) i += 2;
            else if (code >= DMD_CODE_IMAGE) i += 1;
        }
        if (in_text) texts += '\n';
        return texts;
    }
    // Compares a page with its golden; QUORVEX_UPDATE_GOLDENS=1 writes the golden instead.
    void expect_golden(const std::string& name, const std::string& page) {
        const std::string path = video_pages_dir + "/" + name + ".txt";
        if (std::getenv("QUORVEX_UPDATE_GOLDENS")) {
            std::filesystem::create_directories(video_pages_dir);
            std::ofstream(path, std::ios::binary) << page;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(golden.str(), page) << "page " << name << " differs from " << path << "; it now reads:\n" << page;
    }

    HEADLESS_MACHINE headless;
    SOUND_LOG log;
    std::vector<int32_t> plan;
    int32_t replan = 0;
    bool seek_mine = false;
};

// Level 1 played without a miss: the level score counts twice, the next video mode begins a level
// on, and a regular video mode plays the level after it and then ends, whatever happens there.
TEST_F(VideoMode, APerfectLevelScoresItsLevelScoreAgainThenTheNextLevelEndsTheVideoMode) {
    rules_start_video_mode();
    EXPECT_EQ(video_mode_active, 1);
    EXPECT_EQ(flippers_enabled, 0);
    EXPECT_TRUE(log.said(288));
    EXPECT_EQ(game_data_state.audit_game_increments[AUDIT_VIDEO_MODES], 1);
    const VIDEO_MODE_STATE& v = video_mode_state;
    ASSERT_TRUE(play_until_phase(VIDEO_PHASE_LEVEL_RESULT)) << v.phase << " lives " << v.lives;
    EXPECT_EQ(v.level_collected, v.level_awards);
    EXPECT_GT(v.level_awards, 10);
    EXPECT_EQ(v.lives, 5);
    EXPECT_EQ(v.flawless, 1);
    // Each award scored its points when collected, and the whole level once more.
    EXPECT_EQ(int64_t{player_states[0].score} * 10, int64_t{v.level_score});
    EXPECT_EQ(v.total_score, v.level_score);
    EXPECT_EQ(player_states[0].video_mode_progress, 1);
    EXPECT_EQ(game_data_state.audit_game_increments[AUDIT_VIDEO_MODES_COMPLETED], 1);
    EXPECT_EQ(log.music, std::vector<int32_t>{26});
    std::string page;
    for (int32_t i = 0; i < 4; ++i) page = draw_page();
    EXPECT_EQ(list_texts(), "LEVEL 1 PERFECT!\n" + std::to_string(v.level_score / 1000000) + ",000,000\n");
    expect_golden("level_perfect", page);

    skip();
    EXPECT_EQ(v.phase, VIDEO_PHASE_PLAYING);
    EXPECT_EQ(v.level, 1);
    EXPECT_EQ(v.levels_played, 2);
    EXPECT_EQ(v.lives, 5);
    const int32_t first_level = v.total_score;
    seek_mine = true;  // a careless second level: it ends the video mode all the same
    while (v.phase == VIDEO_PHASE_PLAYING || v.phase == VIDEO_PHASE_OUT_OF_LIVES) ASSERT_TRUE(step());
    ASSERT_EQ(v.phase, VIDEO_PHASE_LEVEL_RESULT);
    EXPECT_EQ(v.total_score, first_level + v.level_score);
    skip();
    ASSERT_EQ(v.phase, VIDEO_PHASE_FINAL_RESULT);
    for (int32_t i = 0; i < 4; ++i) page = draw_page();
    EXPECT_EQ(list_texts().substr(0, 17), "VIDEO MODE TOTAL\n");
    expect_golden("final_total", page);
    int32_t steps = 0;
    while (step()) ++steps;
    EXPECT_EQ(steps, 249);
    EXPECT_EQ(video_mode_active, 0);
}

// A life lost on the way: every award still collected, so the level is completed, not perfect.
TEST_F(VideoMode, ALifeLostLeadsToTheCompletionPageAndItsSpeech) {
    seek_mine = true;
    rules_start_video_mode();
    const VIDEO_MODE_STATE& v = video_mode_state;
    ASSERT_TRUE(play_until_phase(VIDEO_PHASE_LEVEL_RESULT)) << v.phase << " lives " << v.lives;
    EXPECT_EQ(v.lives, 4);
    EXPECT_EQ(v.level_collected, v.level_awards);
    EXPECT_EQ(v.perfect, 1);
    EXPECT_EQ(v.flawless, 0);
    EXPECT_TRUE(log.said(SPEECH_COMPLETED));
    EXPECT_EQ(int64_t{player_states[0].score} * 10, int64_t{v.level_score});
    draw_page();
    EXPECT_EQ(list_texts().substr(0, 18), "LEVEL 1 COMPLETED\n");
}

// The intro announces the level the player's progress leads to; after all three, level 4.
TEST_F(VideoMode, TheIntroAnnouncesTheLevelThePlayersProgressLeadsTo) {
    struct CASE {
        int32_t progress;
        int32_t level;
        const char* title;
    };
    for (const CASE& c : {CASE{0, 0, "VIDEO MODE LEVEL 1"}, CASE{1, 1, "VIDEO MODE LEVEL 2"},
                          CASE{2, 2, "VIDEO MODE LEVEL 3"}, CASE{3, 2, "VIDEO MODE LEVEL 4"},
                          CASE{7, 0, "VIDEO MODE LEVEL 1"}}) {
        SCOPED_TRACE(c.progress);
        player_states[0].video_mode_progress = c.progress;
        video_mode_start(0);
        EXPECT_EQ(video_mode_state.level, c.level);
        draw_page();
        EXPECT_EQ(list_texts(), std::string(c.title) + "\nCOLLECT AWARDS AND AVOID MINES\nUSE FLIPPER BUTTONS TO STEER\n");
    }
    // Level 4 plays the third level's middle sections in a new order, its first and last in place.
    machine_srand(3);
    player_states[0].video_mode_progress = 3;
    video_mode_start(0);
    EXPECT_EQ(video_mode_sections[12], 12);
    EXPECT_EQ(video_mode_sections[17], 17);
    std::vector<int32_t> middle(video_mode_sections + 13, video_mode_sections + 17);
    EXPECT_NE(middle, (std::vector<int32_t>{13, 14, 15, 16}));
    std::sort(middle.begin(), middle.end());
    EXPECT_EQ(middle, (std::vector<int32_t>{13, 14, 15, 16}));
    for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(video_mode_sections[i], i);

    rules_start_secret_video_mode();
    draw_page();
    EXPECT_EQ(list_texts(), "SECRET VIDEO MODE\nCOLLECT COWS AND AVOID MINES\nUSE FLIPPER BUTTONS TO STEER\n");
    EXPECT_TRUE(log.said(464));
}

// The second level of a regular video mode ends in a section of extra-ball awards when nothing was
// missed before it; collecting one gives the extra ball and makes the mines harmless.
TEST_F(VideoMode, APerfectSecondLevelEndsInExtraBallAwards) {
    player_states[0].video_mode_progress = 1;
    rules_start_video_mode();
    const VIDEO_MODE_STATE& v = video_mode_state;
    while (v.section < 6 && v.phase <= VIDEO_PHASE_PLAYING) ASSERT_TRUE(step());
    ASSERT_EQ(v.phase, VIDEO_PHASE_PLAYING) << "lives " << v.lives;
    ASSERT_EQ(v.level_collected + v.section_awards, v.level_awards) << "an award was missed";
    EXPECT_EQ(v.extra_ball_section, 1);
    int32_t extra_balls = 0;
    for (int32_t type : v.item_type) {
        EXPECT_NE(type, VIDEO_ITEM_AWARD);
        extra_balls += type == VIDEO_ITEM_EXTRA_BALL;
    }
    EXPECT_EQ(extra_balls, v.section_awards);
    ASSERT_TRUE(play_until_phase(VIDEO_PHASE_LEVEL_RESULT));
    EXPECT_TRUE(log.said(SPEECH_EXTRA_BALL_SECTION));
    EXPECT_EQ(v.extra_ball_taken, 1);
    EXPECT_EQ(game_data_state.audit_game_increments[AUDIT_VIDEO_MODE_EXTRA_BALLS], 1);
    EXPECT_EQ(v.level_collected, v.level_awards);
    EXPECT_EQ(player_states[0].video_mode_progress, 2);
    // The extra ball speaks for itself: neither the perfect nor the completion speech follows.
    EXPECT_FALSE(log.said(SPEECH_COMPLETED));
}

// Which sixth sections carry extra-ball awards.
TEST_F(VideoMode, OnlyASixthSectionAfterNothingMissedCarriesExtraBallAwards) {
    struct CASE {
        int32_t secret;
        int32_t level;
        int32_t missed;
        int32_t section;
        int32_t carries;
    };
    for (const CASE& c : {CASE{0, 0, 0, 5, 0}, CASE{0, 1, 0, 5, 1}, CASE{0, 2, 0, 5, 1}, CASE{1, 1, 0, 5, 0},
                          CASE{1, 2, 0, 5, 1}, CASE{0, 1, 1, 5, 0}, CASE{0, 2, 0, 4, 0}}) {
        SCOPED_TRACE(testing::Message() << "secret " << c.secret << " level " << c.level << " missed " << c.missed
                                        << " section " << c.section);
        video_mode_start(c.secret);
        machine_buttons = {0, 0, 0};
        video_mode_step();  // the intro goes on
        VIDEO_MODE_STATE& v = video_mode_state;
        v.frame = -1;
        video_mode_step();  // the level starts and loads its first section
        v.level = c.level;
        v.section = c.section;
        v.level_awards = 20;
        v.level_collected = 20 - c.missed;
        v.pattern = -1;
        video_mode_step();
        EXPECT_EQ(v.extra_ball_section, c.carries);
        EXPECT_EQ(v.pattern, video_mode_sections[c.level * 6 + c.section]);
    }
}

class VideoModeTouch : public VideoMode {
protected:
    // Starts a level with the ship resting at the bottom and one item of the given type ahead.
    void one_item(int32_t type, int32_t ahead, int32_t angle) {
        video_mode_start(0);
        machine_buttons = {0, 0, 0};
        video_mode_state.frame = -1;
        video_mode_step();
        VIDEO_MODE_STATE& v = video_mode_state;
        for (int32_t& t : v.item_type) t = VIDEO_ITEM_NONE;
        v.item_type[0] = type;
        v.item_distance[0] = v.frame + 1 + ahead;
        v.item_angle[0] = angle;
        v.section_awards = v.level_awards = 1;
    }
};

// An item is touched within 23 steps of the ship and closer than 40 degrees, and only once.
TEST_F(VideoModeTouch, AnItemIsTouchedOnlyWithinItsWindowAndOnlyOnce) {
    struct CASE {
        int32_t ahead;
        int32_t angle;
        int32_t touched;
        int32_t later;  // collected in the steps after: once, or (for an item still coming) when it arrives
    };
    for (const CASE& c : {CASE{0, 0, 1, 1}, CASE{23, 0, 1, 1}, CASE{24, 0, 0, 1}, CASE{-1, 0, 0, 0},
                          CASE{0, 7280, 1, 1}, CASE{0, 7281, 0, 0}, CASE{0, 0x10000 - 7280, 1, 1},
                          CASE{0, 0x10000 - 7281, 0, 0}, CASE{0, 0x10000, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "ahead " << c.ahead << " angle " << c.angle);
        one_item(VIDEO_ITEM_AWARD, c.ahead, c.angle);
        ASSERT_EQ(video_mode_state.ship_angle, 0);
        video_mode_step();
        EXPECT_EQ(video_mode_state.level_collected, c.touched);
        for (int32_t i = 0; i < 30; ++i) video_mode_step();
        EXPECT_EQ(video_mode_state.level_collected, c.later);
    }
}

TEST_F(VideoModeTouch, MinesCostLivesUntilAnExtraBallAwardIsTaken) {
    one_item(VIDEO_ITEM_MINE, 0, 0);
    video_mode_step();
    EXPECT_EQ(video_mode_state.lives, 4);
    EXPECT_EQ(video_mode_state.hit_flash, 5);
    EXPECT_EQ(std::abs(video_mode_state.shake), 200 - 2);

    one_item(VIDEO_ITEM_EXTRA_BALL, 0, 0);
    video_mode_step();
    EXPECT_EQ(video_mode_state.extra_ball_taken, 1);
    EXPECT_EQ(game_data_state.audit_game_increments[AUDIT_VIDEO_MODE_EXTRA_BALLS], 1);
    VIDEO_MODE_STATE& v = video_mode_state;
    v.item_type[1] = VIDEO_ITEM_MINE;
    v.item_distance[1] = v.frame + 1;
    v.item_angle[1] = 0;
    video_mode_step();
    EXPECT_EQ(v.lives, 5);
    EXPECT_EQ(v.item_type[1], VIDEO_ITEM_MINE);  // left where it is, harmless
}

// The last life lost: awards touched after it are not collected, the tunnel runs backwards, and
// the video mode ends on its total page.
TEST_F(VideoModeTouch, AfterTheLastLifeNothingIsCollectedAndTheTotalPageFollows) {
    one_item(VIDEO_ITEM_MINE, 0, 0);
    VIDEO_MODE_STATE& v = video_mode_state;
    v.lives = 1;
    v.item_type[1] = VIDEO_ITEM_AWARD;
    v.item_distance[1] = v.frame + 1;
    v.item_angle[1] = 0;
    video_mode_step();
    EXPECT_EQ(v.lives, 0);
    EXPECT_EQ(v.phase, VIDEO_PHASE_OUT_OF_LIVES);
    EXPECT_EQ(v.level_collected, 0);
    EXPECT_EQ(v.item_type[1], VIDEO_ITEM_AWARD);
    for (int32_t i = 0; i < 249; ++i) ASSERT_TRUE(video_mode_step());
    EXPECT_EQ(v.phase, VIDEO_PHASE_OUT_OF_LIVES);
    EXPECT_EQ(v.fall_counter, 250);
    video_mode_step();
    EXPECT_EQ(v.phase, VIDEO_PHASE_FINAL_RESULT);
    draw_page();
    EXPECT_EQ(list_texts().substr(0, 17), "VIDEO MODE TOTAL\n");
}

// Where a level's end leads: a regular video mode goes on only after a perfect first level, the
// secret one through all three levels while lives last.
TEST_F(VideoModeTouch, ALevelsEndLeadsToTheNextLevelOrTheFinalPage) {
    struct CASE {
        int32_t secret;
        int32_t level;
        int32_t levels_played;
        int32_t missed;
        int32_t result_phase;
        int32_t next_phase;  // after the result page is skipped
    };
    for (const CASE& c : {CASE{0, 0, 1, 0, VIDEO_PHASE_LEVEL_RESULT, VIDEO_PHASE_PLAYING},
                          CASE{0, 0, 1, 1, VIDEO_PHASE_FINAL_RESULT, VIDEO_PHASE_FINAL_RESULT},
                          CASE{0, 1, 2, 0, VIDEO_PHASE_LEVEL_RESULT, VIDEO_PHASE_FINAL_RESULT},
                          CASE{0, 2, 1, 0, VIDEO_PHASE_FINAL_RESULT, VIDEO_PHASE_FINAL_RESULT},
                          CASE{1, 0, 1, 1, VIDEO_PHASE_LEVEL_RESULT, VIDEO_PHASE_PLAYING},
                          CASE{1, 1, 2, 1, VIDEO_PHASE_LEVEL_RESULT, VIDEO_PHASE_PLAYING},
                          CASE{1, 2, 3, 0, VIDEO_PHASE_LEVEL_RESULT, VIDEO_PHASE_FINAL_RESULT}}) {
        SCOPED_TRACE(testing::Message() << "secret " << c.secret << " level " << c.level << " missed " << c.missed);
        one_item(VIDEO_ITEM_NONE, 0, 0);
        VIDEO_MODE_STATE& v = video_mode_state;
        v.secret = c.secret;
        v.level = c.level;
        v.levels_played = c.levels_played;
        v.section = 6;
        v.frame = 288;
        v.level_awards = 10;
        v.level_collected = 10 - c.missed;
        video_mode_step();
        EXPECT_EQ(v.phase, c.result_phase);
        EXPECT_EQ(v.timer, 250);
        skip();
        EXPECT_EQ(v.phase, c.next_phase);
        if (c.next_phase == VIDEO_PHASE_PLAYING) {
            EXPECT_EQ(v.level, c.level + 1);
        }
    }
}

// The video bank shares its buffer with other banks: when one took it, drawing loads it again.
TEST_F(VideoMode, TheVideoBankIsLoadedAgainWhenAnotherBankTookItsBuffer) {
    rules_start_video_mode();
    for (int32_t i = 0; i < 30; ++i) draw_page();  // the view has scrolled to the ship
    const std::string before = draw_page().substr(0, 3 * 129);
    const int32_t buffer = dmd_anim_buffer_of_bank(DMD_ANIM_BANK_VIDEO);
    dmd_anim_bank_load(2);
    ASSERT_EQ(dmd_anim_buffer_bank(buffer), 2);
    EXPECT_EQ(draw_page().substr(0, 3 * 129), before);
    EXPECT_EQ(dmd_anim_buffer_bank(buffer), DMD_ANIM_BANK_VIDEO);
}

TEST_F(VideoMode, IntroAndPlayPagesMatchTheirGoldens) {
    rules_start_video_mode();
    play_ticks(60);  // the texts have faded in
    expect_golden("intro", draw_page());
    // Play: the first award taken, the next ones on their way.
    play_ticks(175 + 60);
    ASSERT_EQ(video_mode_state.phase, VIDEO_PHASE_PLAYING);
    const std::string page = draw_page();
    EXPECT_NE(list_texts().find("#\n#\n#\n#\n"), std::string::npos);
    expect_golden("play", page);
}

// The video bank is checked as it loads: a film too short or a sprite file whose pictures lie
// past its end is refused by name, never drawn from.
TEST(VideoBank, ShortOrInconsistentFilesAreFaulted) {
    const int32_t tunnel = VIDEO_TUNNEL_FRAMES * VIDEO_TUNNEL_FRAME_SIZE;
    // A sprite file of the smallest sound shape: the table, the ship, then every item picture.
    std::vector<uint8_t> sprites(VIDEO_SPRITE_TABLE_ENTRIES * 4, 0);
    auto put = [&sprites](int32_t entry, uint32_t offset) {
        for (int32_t b = 0; b < 4; ++b) sprites[static_cast<size_t>(entry * 4 + b)] = static_cast<uint8_t>(offset >> (8 * b));
    };
    put(0, static_cast<uint32_t>(sprites.size()));
    sprites.resize(sprites.size() + VIDEO_SHIP_FRAMES * VIDEO_SHIP_SIZE * VIDEO_SHIP_SIZE, 3);
    for (int32_t kind = 1; kind <= VIDEO_SPRITE_KINDS; ++kind)
        for (int32_t size = 2; size <= 32; ++size) {
            put(video_sprite_entry(kind, size), static_cast<uint32_t>(sprites.size()));
            sprites.resize(sprites.size() + static_cast<size_t>(size * size), 5);
        }
    std::vector<uint8_t> bank(static_cast<size_t>(tunnel) + sprites.size(), 1);
    std::copy(sprites.begin(), sprites.end(), bank.begin() + tunnel);
    const int32_t size = static_cast<int32_t>(bank.size());
    EXPECT_EQ(video_bank_fault(bank.data(), tunnel, size), -1);
    // The last picture ends one byte past the file.
    EXPECT_EQ(video_bank_fault(bank.data(), tunnel, size - 1), DMD_ANIM_ROW_SPRITES);
    // A film one byte short of 38 frames.
    EXPECT_EQ(video_bank_fault(bank.data() + 1, tunnel - 1, size - 1), DMD_ANIM_ROW_TUNNEL);
    // A table cut short, and an offset far past the end.
    EXPECT_EQ(video_bank_fault(bank.data(), tunnel, tunnel + VIDEO_SPRITE_TABLE_ENTRIES * 4 - 1), DMD_ANIM_ROW_SPRITES);
    std::vector<uint8_t> wild = bank;
    wild[static_cast<size_t>(tunnel + video_sprite_entry(3, 17) * 4 + 3)] = 0xFF;
    EXPECT_EQ(video_bank_fault(wild.data(), tunnel, size), DMD_ANIM_ROW_SPRITES);
    EXPECT_EQ(video_bank_fault(nullptr, tunnel, size), DMD_ANIM_ROW_TUNNEL);
}

TEST(VideoBankDeathTest, ACorruptSpritesFileStopsTheMachineNamingIt) {
    if (data_root.empty()) GTEST_SKIP() << "no generated data root";
    const std::vector<uint8_t> real = read_file(data_root + "/dat/gen/matrix/video/sprites.bin");
    ASSERT_GT(real.size(), 500u);
    auto start_with = [&real](std::vector<uint8_t> sprites) {
        HEADLESS_MACHINE headless;
        headless.host.quiet = true;
        SUBSTITUTED_FILES files(data_root);
        files.replace = true;
        files.sprites = std::move(sprites);
        headless.install(nullptr);
        machine_power_up_reset();
        resource_cache_init();
        trig_tables_build();
        MACHINE_SERVICES services = machine_services_installed();
        services.files = &files;
        machine_services_install(services);
        dmd_anim_banks_create();
        rules_start_video_mode();
        std::fprintf(stderr, "started\n");
        std::exit(0);
    };
    std::vector<uint8_t> truncated(real.begin(), real.end() - 1);
    EXPECT_EXIT(start_with(truncated), ::testing::ExitedWithCode(255), "File .*sprites.bin is damaged");
    std::vector<uint8_t> wild = real;
    wild[4 * video_sprite_entry(2, 9) + 3] = 0x7F;
    EXPECT_EXIT(start_with(wild), ::testing::ExitedWithCode(255), "File .*sprites.bin is damaged");
    EXPECT_EXIT(start_with(real), ::testing::ExitedWithCode(0), "started");
}

}  // namespace
