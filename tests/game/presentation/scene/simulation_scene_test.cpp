// The game scene in a real GL context with the headless machine: ticks from the frame clock, what a
// menu of the in-game interface stops, and the machine's end when the scene leaves the screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/nodes/CCDirector.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/presentation/scene/simulation_ingame_ui.h"
#include "game/presentation/scene/simulation_scene.h"
#include "tests/support/Director.h"
#include "tests/support/gl_context.h"

namespace {

class SCRIPTED_UI final : public SIMULATION_INGAME_UI_HOOKS {
public:
    int update(float) override {
        ++updates;
        // The second update of a frame is the step's.
        return (updates % 2 == 0) ? second_result : CARRY_ON;
    }
    bool is_menu_open() override { return menu_open; }
    void destroy() override { ++destroyed; }
    int updates = 0;
    int second_result = CARRY_ON;
    bool menu_open = false;
    int destroyed = 0;
};

class SimulationSceneTest : public quorvex_test::GLContextTest {
protected:
    void SetUp() override {
        quorvex_test::GLContextTest::SetUp();
        if (IsSkipped()) return;
#ifdef QUORVEX_DATA_DIR
        machine.files = HEADLESS_FILES(QUORVEX_DATA_DIR, "");
#endif
        machine.host.quiet = true;
        machine.install(nullptr);
        simulation_ingame_ui_set_hooks(&ui);
        machine_power_up_reset();
        scene = SIMULATION_SCENE::create();
        ASSERT_NE(scene, nullptr);
        scene->retain();
        scene->onEnter();
    }
    void TearDown() override {
        if (scene != nullptr) {
            scene->onExit();
            scene->release();
        }
        simulation_ingame_ui_set_hooks(nullptr);
        machine_services_uninstall();
        quorvex_test::destroyDirector();
    }

    uint32_t ticks() const { return machine_frame.tick_count; }

    HEADLESS_MACHINE machine;
    SCRIPTED_UI ui;
    SIMULATION_SCENE* scene = nullptr;
};

TEST_F(SimulationSceneTest, FramesOfOneSixtiethRunSeventeenAndEighteenTicksInTurn) {
    const uint32_t start = ticks();
    EXPECT_EQ(scene->tick_carry(), 0.0f);
    const uint32_t expected[] = {17, 18, 17, 18};
    uint32_t before = start;
    for (uint32_t step : expected) {
        scene->update(1.0f / 60.0f);
        EXPECT_EQ(ticks() - before, step);
        before = ticks();
    }
    EXPECT_EQ(scene->ticks_run(), 70u);
    EXPECT_EQ(ui.updates, 8);  // twice a frame
}

TEST_F(SimulationSceneTest, BehindAnOpenMenuNoTickRunsButTheCabinetWordStaysCurrent) {
    scene->update(1.0f / 60.0f);
    const uint32_t before = ticks();
    const float carry = scene->tick_carry();
    ui.menu_open = true;
    machine.controls.word = CABINET_LEFT_FLIPPER;
    scene->update(1.0f / 60.0f);
    EXPECT_EQ(ticks(), before);
    EXPECT_EQ(scene->tick_carry(), carry);
    EXPECT_NE(cabinet_input.current & CABINET_LEFT_FLIPPER, 0);
}

TEST_F(SimulationSceneTest, LeavingTheGameRunsNoTicksButItsTimeIsCountedIntoTheCarry) {
    ui.second_result = SIMULATION_INGAME_UI_HOOKS::LEAVE_GAME;
    const uint32_t before = ticks();
    scene->update(1.0f / 60.0f);
    EXPECT_EQ(ticks(), before);
    EXPECT_FLOAT_EQ(scene->tick_carry(), 0.5f);
}

TEST_F(SimulationSceneTest, LeavingTheScreenStopsTheMachineAndSavesItsGameData) {
    scene->update(1.0f / 60.0f);
    const int saves = machine.game_data_file.saves;
    scene->onExit();
    EXPECT_GT(machine.game_data_file.saves, saves);
    EXPECT_EQ(ui.destroyed, 1);
    // A second exit (the director's purge after a test's own) does nothing more.
    const int after = machine.game_data_file.saves;
    scene->onExit();
    EXPECT_EQ(machine.game_data_file.saves, after);
    scene->release();
    scene = nullptr;
}

}  // namespace
