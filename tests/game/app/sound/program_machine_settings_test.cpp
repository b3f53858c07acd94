// In the program the machine reads the player's settings, and the configuration start-up learns
// that sound plays in stereo.
#include <gtest/gtest.h>

#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "game/app/settings/game_config.h"
#include "game/app/sound/machine_sound_output.h"
#include "game/app/startup/startup_hooks.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/machine_services.h"
#include "game/machine/resource_cache.h"
#include "tests/support/TempDir.h"

namespace {

// Each test gets its own data folder through ScopedDataHome. SetUp installs program sound, and
// TearDown removes it, puts back empty MACHINE_SERVICES and purges the stores, so no later test
// sees this test's machine or settings.
class ProgramMachineSettings : public ::testing::Test {
protected:
    ProgramMachineSettings() : home_(data_.path()) {}
    void SetUp() override {
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        program_sound_install();
    }
    void TearDown() override {
        program_sound_shutdown();
        machine_services_install(MACHINE_SERVICES{});
        GAME_CONFIG::set_sound_format_probe(nullptr);
        GAME_CONFIG::reset_process_state();
        q2d::CCUserDefault::purgeSharedUserDefault();
        q2d::CCFileUtils::purgeFileUtils();
    }
    quorvex_test::TempDir data_;
    quorvex_test::ScopedDataHome home_;
};

// machine_settings reads through to GAME_CONFIG, and its setters write back to GAME_CONFIG: 7 is
// read as stored, and the 8 set on the machine side is then seen by GAME_CONFIG.
TEST_F(ProgramMachineSettings, TheMachineReadsThePlayersSettings) {
    GAME_CONFIG::set_sound_music_volume(50);
    GAME_CONFIG::set_sound_mechanical_volume(0);
    GAME_CONFIG::set_stats_num_games_started(7);
    MACHINE_SETTINGS& settings = machine_settings();
    EXPECT_EQ(settings.get_sound_music_volume(), 50);
    EXPECT_EQ(settings.get_sound_mechanical_volume(), 0);
    EXPECT_EQ(settings.get_stats_num_games_started(), 7);
    settings.set_stats_num_games_started(8);
    EXPECT_EQ(GAME_CONFIG::get_stats_num_games_started(), 8);
}

// After GAME_CONFIG::init, the machine sees stereo (1) and 16 channels.
TEST_F(ProgramMachineSettings, TheConfigurationStartUpFindsStereoSound) {
    GAME_CONFIG::init();
    MACHINE_SETTINGS& settings = machine_settings();
    EXPECT_EQ(settings.sound_format_stereo(), 1);
    EXPECT_EQ(settings.sound_format_channel_count(), 16);
}

// The launch starts the machine's resource cache and cabinet input layer through its hooks, not
// later through the machine's power-up and the game scene.
TEST_F(ProgramMachineSettings, TheLaunchHooksStartTheResourceCacheAndTheCabinetInput) {
    // Every field is first set to a value the hooks must change: a free hint of 7 and a slot size
    // of 99 return to 0, and the input layer becomes initialised and moves from the operator menu
    // to game mode.
    resource_free_hint = 7;
    resource_slots[3].size = 99;
    cabinet_input_state.initialised = 0;
    cabinet_input_state.mode = CABINET_MODE_OPERATOR_MENU;
    startup_hooks().machine->resource_cache_init();
    EXPECT_EQ(resource_free_hint, 0);
    EXPECT_EQ(resource_slots[3].size, 0);
    startup_hooks().machine->cabinet_input_init();
    EXPECT_EQ(cabinet_input_state.initialised, 1);
    EXPECT_EQ(cabinet_input_state.mode, CABINET_MODE_GAME);
}

}  // namespace
