// Key screens drawn with the generated display fonts, compared with their pictures in text kept
// beside this test (goldens/*.txt). QUORVEX_UPDATE_GOLDENS=1 rewrites the pictures; a differing
// screen is written next to its golden as NAME.actual.txt.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "game/machine/machine_clock.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_scripts.h"
#include "tests/game/rules/dmd_script_support.h"
#include "tests/game/rules/rules_test_files.h"

namespace {

using rules_test::data_root;

// The goldens directory is the sibling of RULES_GAMES_DIR's last component, named "goldens".
// Without the macro the path is empty, and both SetUp and the runner test treat that as a reason
// to skip.
std::filesystem::path goldens_dir() {
#ifdef RULES_GAMES_DIR
    return std::filesystem::path(RULES_GAMES_DIR).parent_path() / "goldens";
#else
    return {};
#endif
}

// The front page as text: 32 rows of 128 characters between bars, one character per brightness.
std::string page_text(const uint8_t* page) {
    // There are sixteen levels plus the terminator. Each pixel's low four bits pick one, so 0
    // draws a space and 15 draws '@'. Any higher bits are masked off by the & 15 below.
    static const char levels[17] = " .,:;-~=+*ox%#&@";
    // Every line, bars included, is DMD_WIDTH plus two border characters plus a newline. That
    // width is why the runner test cuts 34 * (DMD_WIDTH + 3) characters for one page.
    const std::string bar = "+" + std::string(DMD_WIDTH, '-') + "+\n";
    std::string text = bar;
    for (int32_t y = 0; y < DMD_HEIGHT; ++y) {
        text += '|';
        for (int32_t x = 0; x < DMD_WIDTH; ++x) text += levels[page[y * DMD_WIDTH + x] & 15];
        text += "|\n";
    }
    return text + bar;
}

// Only the exact value "1" switches to writing the golden. In that mode the test passes without
// comparing. Binary streams keep the bytes as drawn, so the comparison is byte for byte.
void expect_golden(const std::string& name, const std::string& picture) {
    const std::filesystem::path golden = goldens_dir() / (name + ".txt");
    if (const char* update = std::getenv("QUORVEX_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << picture;
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    // ASSERT inside a void helper leaves only expect_golden. The calling test goes on and any
    // later goldens are still checked.
    ASSERT_TRUE(in) << "no golden " << golden << "; run with QUORVEX_UPDATE_GOLDENS=1 to write it";
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() != picture) {
        // The mismatching picture goes to NAME.actual.txt beside the golden. ADD_FAILURE is
        // non-fatal, so BonusCount still compares its second screen after the first differs.
        std::ofstream(goldens_dir() / (name + ".actual.txt"), std::ios::binary) << picture;
        ADD_FAILURE() << name << " differs from its golden; the screen drawn is in " << name << ".actual.txt:\n"
                      << picture;
    }
}

class Goldens : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp stops the test body from running, so no test touches the machine without
        // the generated display content.
        if (data_root.empty() || goldens_dir().empty()) GTEST_SKIP() << "no generated display content";
        headless.host.quiet = true;
        headless.files = HEADLESS_FILES(data_root, "");
        // The headless files are installed before any reset. resource_cache_init runs between the
        // power-up and factory resets, and TearDown's resource_free_all releases what the test
        // loaded.
        headless.install(nullptr);
        machine_power_up_reset();
        resource_cache_init();
        machine_factory_reset();
        // factory_game is set after machine_factory_reset, so the tests draw with the value 1
        // whatever the reset leaves there.
        factory_game = 1;
        dmd_anim_init();
        dmd_pages_init();
        dmd_script_test::players(1, 0);
    }
    void TearDown() override { resource_free_all(); }

    // Draws the screen with no animation under it; flashing text is caught in its lit phase.
    std::string screen(const std::function<void()>& draw) {
        // The list is cleared first, so the page shows only the items that draw adds.
        dmd_list_reset();
        draw();
        // Two pages are completed. For each, frames are stepped until dmd_frame_count moves,
        // capped at five steps so a stalled count cannot loop forever.
        for (int32_t page = 0; page < 2; ++page) {
            const int32_t before = dmd_frame_count();
            for (int32_t i = 0; i < 5 && dmd_frame_count() == before; ++i) dmd_frame_step();
        }
        return page_text(dmd_front_page());
    }
    // Unlike dmd_script_test::drawn, this leaves time and anim_current at the defaults of
    // DMD_EFFECT_STATE and does not tick the effect. The screen function does the drawing.
    static void effect(int32_t id, int32_t value, int32_t elapsed) {
        dmd_effect_state = DMD_EFFECT_STATE{};
        dmd_effect_state.id = id;
        dmd_effect_state.value = value;
        dmd_effect_state.elapsed = elapsed;
    }

    HEADLESS_MACHINE headless;
};

TEST_F(Goldens, GameOver) {
    dmd_script_test::players(2, 0);
    player_states[0].score = 1234567;
    player_states[1].score = 89012;
    dmd_attract_from_game_over();
    expect_golden("game_over", screen([] {
                      // The attract page timer is set to 20 before one tick. dmd_anim_init then
                      // clears any animation the tick started, leaving only the text.
                      dmd_attract_state.page_timer = 20;
                      dmd_attract_tick();
                      dmd_anim_init();
                  }));
}

TEST_F(Goldens, TwoPlayerScores) {
    dmd_script_test::players(2, 1);
    player_states[0].score = 1234567;
    player_states[1].score = 89012;
    player_states[1].ball_number = 2;
    game_data.credits = 4;
    expect_golden("two_player_scores", screen([] { dmd_show_scores(); }));
}

TEST_F(Goldens, InitialsEntry) {
    // "AB" entered, the cursor on the third letter in the steady phase.
    effect(154, 'A' | 'B' << 8 | ']' << 16 | (1 | 2 << 1 | 1 << 4) << 24, 0);
    // A clock of 30 centiseconds is the lit phase of the cursor. The matching script case at 25
    // draws it blanked.
    machine_clock_cs = 30;
    expect_golden("initials_entry", screen([] { dmd_show_initials_entry(); }));
}

TEST_F(Goldens, BonusCount) {
    // Byte zero is bonus step 1 and byte one is the count 12.
    effect(151, 1 | 12 << 8, 2);
    expect_golden("bonus_scanners", screen([] { dmd_show_bonus(); }));
    // This is packed(5, 3, 20, 0): step 5 with multiplier 3 and 20. It matches the MultiplierThree
    // script case, which draws "BONUS X3" and 60,000.
    effect(151, 5 | 3 << 8 | 20 << 16, 2);
    expect_golden("bonus_multiplier", screen([] { dmd_show_bonus(); }));
}

// The power-up screen as the machine runner prints it after a simulated second.
TEST(GoldensInTheRunner, PowerUp) {
    char self[PATH_MAX];
    // readlink does not terminate its result, so one byte is kept back for the '\0' added below. A
    // length of zero or less means no executable path, and the test skips.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0 || goldens_dir().empty()) GTEST_SKIP() << "no build directory";
    self[length] = '\0';
    // The build directory is the grandparent of the test executable.
    const std::filesystem::path build = std::filesystem::path(self).parent_path().parent_path();
    const std::filesystem::path layout = build / "table_layouts" / "flat";
    if (!std::filesystem::exists(build / "tools" / "machine_sim") || !std::filesystem::exists(layout))
        GTEST_SKIP() << "machine_sim or the flat test layout is not built";
    // The paths are single-quoted for the shell, and stderr is discarded so only the printed pages
    // are parsed.
    const std::string command =
        "'" + (build / "tools" / "machine_sim").string() + "' --data '" + layout.string() + "' --seconds 1 --dmd 2>/dev/null";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    ::pclose(pipe);
    // The cut starts after the heading line of page 24, the page printed after one simulated
    // second.
    const size_t heading = output.find(": display page 24\n");
    ASSERT_NE(heading, std::string::npos) << output;
    const size_t start = output.find('\n', heading) + 1;
    // Thirty-four lines (two bars and 32 rows) of DMD_WIDTH + 3 characters each. For a width of
    // 128 that is 34 * 131 = 4454 characters.
    const size_t size = 34 * (DMD_WIDTH + 3);
    // This guard keeps substr from returning a short picture that would only fail later as a
    // golden mismatch.
    ASSERT_GE(output.size(), start + size);
    expect_golden("power_up", output.substr(start, size));
}

}  // namespace
