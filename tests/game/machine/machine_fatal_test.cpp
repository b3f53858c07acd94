/*
 * Death tests for the fatal-error routines: EXPECT_EXIT runs each call in a child process that
 * must exit with the given status and print text matching the regular expression on stderr. The
 * parent then reads the message back from error.txt in the writable folder, which the fixture
 * points at a fresh temporary folder after resetting the machine.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/machine/machine_fatal.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "tests/support/TempDir.h"

namespace {

// A presentation whose shutdown hook raises a second fatal error.
class FAILING_PRESENTATION final : public MACHINE_PRESENTATION {
public:
    // Raises a second fatal error while the outer one shuts down, so the test can check that the
    // outer status still ends the process and the outer message is the one left in error.txt.
    void reprojection_shutdown_globals() override { error_fatal_format("inner failure %d", 7); }
    void loading_progress_add(int32_t) override {}
    void loading_flag_clear() override {}
    float slider_controls_table_lights_intensity() override { return 1.0f; }
    float slider_controls_gi_intensity() override { return 1.0f; }
    float slider_controls_backbox_intensity() override { return 1.0f; }
    float slider_controls_dmd_intensity() override { return 1.0f; }
    float slider_controls_ambient_intensity() override { return 1.0f; }
};

class MachineFatalDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary folder is the writable one, so error.txt lands where read_error_txt looks.
        headless.files = HEADLESS_FILES("", writable.path());
        machine_power_up_reset();
    }
    std::string read_error_txt() const {
        std::ifstream in(writable.file("error.txt"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    quorvex_test::TempDir writable;
    HEADLESS_MACHINE headless;
};

TEST_F(MachineFatalDeathTest, NumberedRowFortyEndsWithItsStatusAndWritesErrorTxt) {
    // The row's status, 40, becomes the exit code, and 7 is appended to the text.
    EXPECT_EXIT(error_fatal_numbered(FATAL_ROW_SOUND_INIT, "Sound init failed. Code: ", 7),
                ::testing::ExitedWithCode(40), "Sound init failed. Code: 7");
    EXPECT_EQ(read_error_txt(), "Sound init failed. Code: 7");
}

TEST_F(MachineFatalDeathTest, AnUnwritableErrorFileStillLogsAndEnds) {
    // First no writable folder, then one that does not exist: error.txt cannot be written, yet the
    // message and status still come out.
    headless.files = HEADLESS_FILES("", "");
    EXPECT_EXIT(error_fatal_format("Out of memory: unable to allocate %d bytes", 12), ::testing::ExitedWithCode(255),
                "Out of memory: unable to allocate 12 bytes");
    headless.files = HEADLESS_FILES("", writable.path() + "/no/such/folder");
    EXPECT_EXIT(error_fatal_write(9, "lost file"), ::testing::ExitedWithCode(9), "lost file");
}

TEST_F(MachineFatalDeathTest, AFatalErrorDuringShutdownDoesNotEndTheOuterOneEarly) {
    FAILING_PRESENTATION failing;
    MACHINE_SERVICES services;
    services.host = &headless.host;
    services.files = &headless.files;
    services.presentation = &failing;
    machine_services_install(services);
    // Both messages reach the log, the outer one last, and the outer status ends the process.
    EXPECT_EXIT(error_fatal_write(12, "outer failure"), ::testing::ExitedWithCode(12),
                "inner failure 7(.|\n)*outer failure");
    EXPECT_EQ(read_error_txt(), "outer failure");
}

// 400 characters go in and error.txt holds exactly 255; the stderr match only needs some x's.
TEST_F(MachineFatalDeathTest, LongMessagesAreCutTo255Characters) {
    const std::string long_text(400, 'x');
    EXPECT_EXIT(error_fatal_format("%s", long_text.c_str()), ::testing::ExitedWithCode(255), "xxx");
    EXPECT_EQ(read_error_txt(), std::string(255, 'x'));
}

// Shutdown must clear the input's initialised flag, call reprojection shutdown once and clear the
// flags of a slot taken from the resource cache.
TEST(MachineFatal, GameCoreShutdownClosesInputAndFreesTheCache) {
    HEADLESS_MACHINE headless;
    headless.host.quiet = true;
    machine_power_up_reset();
    cabinet_input_init();
    RESOURCE_SLOT* block = resource_alloc(10);
    game_core_shutdown();
    EXPECT_EQ(cabinet_input_state.initialised, 0);
    EXPECT_EQ(headless.presentation.reprojection_shutdowns, 1);
    EXPECT_EQ(block->flags, 0);
}

}  // namespace
