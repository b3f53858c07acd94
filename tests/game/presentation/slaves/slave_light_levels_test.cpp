// The light levels the master sends its backbox: the speaker panel's lamps and flashers only with
// full-size lights, which are the only ones the panel draws; the light groups always.
#include <gtest/gtest.h>

#include "game/app/settings/game_config.h"
#include "game/machine/render_export.h"
#include "game/presentation/slaves/slave_manager.h"
#include "tests/game/app/settings/settings_fixture.h"

namespace {

class SlaveLightLevels : public settings_test::SettingsTest {
protected:
    void TearDown() override {
        render_export = RENDER_EXPORT{};
        settings_test::SettingsTest::TearDown();
    }
};

TEST_F(SlaveLightLevels, LampsAndFlashersGoOnlyWithFullSizeLights) {
    render_export = RENDER_EXPORT{};
    render_export.lamp_gamma = 1.0f;
    render_export.lamps[0] = 256;
    render_export.lamps[SLAVE_LAMP_COUNT - 1] = 128;
    render_export.flashers[SLAVE_FLASHER_COUNT - 1] = 256;
    render_export.gi = 256;
    for (const GAME_CONFIG::LIGHT_SIZE size : {GAME_CONFIG::LIGHT_SIZE_SMALL, GAME_CONFIG::LIGHT_SIZE_FULL}) {
        GAME_CONFIG::set_graphics_light_size(size);
        LIGHT_LEVELS levels;
        slave_fill_light_levels(&levels);
        const bool full = size == GAME_CONFIG::LIGHT_SIZE_FULL;
        SCOPED_TRACE(full ? "full-size lights" : "small lights");
        EXPECT_GT(levels.light_groups[SLAVE_LIGHT_GROUP_GI], 0.0f);
        EXPECT_EQ(levels.lamps[0] > 0.0f, full);
        EXPECT_EQ(levels.lamps[SLAVE_LAMP_COUNT - 1] > 0.0f, full);
        EXPECT_EQ(levels.flashers[SLAVE_FLASHER_COUNT - 1] > 0.0f, full);
        EXPECT_EQ(levels.lamps[1], 0.0f);
    }
}

}  // namespace
