// The game scene in a real GL context with the headless machine: ticks from the frame clock, what a
// menu of the in-game interface stops, and the machine's end when the scene leaves the screen.
#include <gtest/gtest.h>

#include <string>

#include <climits>
#include <memory>

#include <cstdlib>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCSet.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/files/CCFileUtils.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScheduler.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCPlatformBackendHeadless.h"
#include "game/app/input/controls.h"
#include "game/frontend/ui_popup.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/presentation/scene/simulation_ingame_ui.h"
#include "game/presentation/scene/simulation_scene.h"
#include "tests/support/Director.h"
#include "tests/support/gl_context.h"

namespace {

// Stands in for the in-game interface. update counts its calls: odd calls return CARRY_ON and even
// calls return second_result. At two calls a frame, that makes second_result the answer to the
// frame's second call. is_menu_open reports menu_open, and destroy counts its calls in destroyed.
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

// Each test gets a GL context, a quiet headless machine with its services installed and reset, and
// one scene. The scene is retained so it outlives the autorelease pool, and onEnter is called as
// if it had been put on screen. The interface hooks are installed before the scene is created and
// entered.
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
    // Undoes SetUp in the opposite order. A test that has already released its scene sets scene to
    // null, so it is not exited or released a second time.
    void TearDown() override {
        if (scene != nullptr) {
            scene->onExit();
            scene->cleanup();
            scene->release();
        }
        simulation_ingame_ui_set_hooks(nullptr);
        machine_services_uninstall();
        quorvex_test::destroyDirector();
    }

    // Reads the machine frame's running tick count, which is global rather than held by the scene.
    uint32_t ticks() const { return machine_frame.tick_count; }

    HEADLESS_MACHINE machine;
    SCRIPTED_UI ui;
    SIMULATION_SCENE* scene = nullptr;
};

// At 1,050 ticks a second, a frame of 1/60 s is worth 17.5 ticks. The first frame runs 17 and
// carries half a tick. The second runs 18 from 17.5 plus 0.5, and the pattern repeats, giving 70
// ticks over four frames.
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

// 0.15 s × 1050 = 157.5, so the first frame runs 157 ticks and carries 0.5. The four frames after
// it run 18, 17, 18, 17, which makes 70. The pace readout counts only those four frames: 70 ticks
// in 4/60 s.
TEST_F(SimulationSceneTest, TheRealTimeReadoutLeavesOutTheFirstFramesCatchUp) {
    // The first frame pays for the scene's start: 157 ticks, with half a tick carried.
    scene->update(0.15f);
    for (int frame = 0; frame < 4; ++frame) scene->update(1.0f / 60.0f);
    EXPECT_EQ(scene->ticks_run(), 157u + 70u);
    EXPECT_EQ(scene->pace().ticks(), 70u);
    EXPECT_NEAR(scene->pace().frame_seconds(), 4.0 / 60.0, 1e-6);
}

// After one frame the carry is 0.5. With the menu open the next frame runs no tick and leaves the
// carry as it was, so the frame's time is dropped rather than owed. The cabinet word is still read
// from the controls during that frame.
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

// The interface answers LEAVE_GAME on its second call of the frame. No tick runs, but the frame's
// 17.5 ticks still pass through the clock, leaving 0.5 carried.
TEST_F(SimulationSceneTest, LeavingTheGameRunsNoTicksButItsTimeIsCountedIntoTheCarry) {
    ui.second_result = SIMULATION_INGAME_UI_HOOKS::LEAVE_GAME;
    const uint32_t before = ticks();
    scene->update(1.0f / 60.0f);
    EXPECT_EQ(ticks(), before);
    EXPECT_FLOAT_EQ(scene->tick_carry(), 0.5f);
}

// onExit saves the game data and destroys the interface once. A second onExit saves nothing more.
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
    // Drops the reference taken in SetUp, and the null scene keeps TearDown from releasing it
    // again.
    scene->release();
    scene = nullptr;
}

// A scene made ahead that never comes on screen (the program ends during the loading) still stops
// its machine, which saves the game data, when it is given back.
TEST_F(SimulationSceneTest, ASceneThatNeverCameOnScreenStillSavesTheGameDataWhenGivenBack) {
    // The fixture's scene is let go first, and the machine is reset, so the new scene starts on a
    // freshly powered-up machine.
    scene->onExit();
    scene->release();
    scene = nullptr;
    machine_power_up_reset();
    SIMULATION_SCENE* ahead = SIMULATION_SCENE::create();
    ASSERT_NE(ahead, nullptr);
    // The pool's reference becomes the test's own; the scheduler lets go at the cleanup.
    q2d::CCPoolManager::sharedPoolManager()->removeObject(ahead);
    const int saves = machine.game_data_file.saves;
    const int destroyed = ui.destroyed;
    ahead->cleanup();
    // After cleanup, the test's reference is the only one left, so this release destroys the
    // scene. That destruction is what must save the data and destroy the interface.
    ASSERT_EQ(ahead->retainCount(), 1u);
    ahead->release();
    EXPECT_GT(machine.game_data_file.saves, saves);
    EXPECT_EQ(ui.destroyed, destroyed + 1);
}

// The game scene hosts the front end's popups: built at its scale, above everything, and nothing
// under the popup sees a touch.
TEST_F(SimulationSceneTest, HostsAPopupAboveTheTableThatTakesEveryTouch) {
    // A headless window of 1920 by 1080 with the design resolution set to match. The scene's UI
    // scale then comes out at 1080/1920 = 0.5625.
    q2d::ccSetPlatformBackend(std::make_unique<q2d::CCPlatformBackendHeadless>());
    q2d::CCEGLViewProtocol::setInitialWindowRect(q2d::CCRect(0, 0, 1920, 1080));
    q2d::CCEGLView* view = q2d::CCEGLView::sharedOpenGLView();
    ASSERT_NE(view, nullptr);
    q2d::CCDirector::sharedDirector()->setOpenGLView(view);
    view->setDesignResolutionSize(1920, 1080, q2d::kResolutionShowAll);
    EXPECT_FLOAT_EQ(scene->get_ui_scale(), 1080.0f / 1920.0f);
    q2d::CCFileUtils::sharedFileUtils()->addSearchPath(QUORVEX_UI_IMAGES);

    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*scene);
    ASSERT_NE(popup->get_layer(), nullptr);
    ASSERT_NE(popup->get_panel(), nullptr);
    EXPECT_NE(popup->add_text_button("OK", 80, nullptr, nullptr, 1), nullptr);
    popup->add_label("Paused", 120);
    popup->show(0.5f, 0.5f);
    EXPECT_EQ(popup->get_layer()->getParent(), scene);
    EXPECT_EQ(popup->get_layer()->getZOrder(), INT_MAX);
    // The popup's width of 1212 units is scaled by 0.5625, giving 681.75.
    EXPECT_FLOAT_EQ(popup->get_width(), 1212.0f * 1080.0f / 1920.0f);

    // A touch at (100, 100) goes through the director's dispatcher. The game's touch count staying
    // at 0 shows the popup took it. The test then releases its own reference to the touch.
    auto* touch = new q2d::CCTouch();
    touch->setTouchInfo(1, 100, 100);
    q2d::CCSet* touches = q2d::CCSet::create();
    touches->addObject(touch);
    q2d::CCTouchDispatcher* dispatcher = q2d::CCDirector::sharedDirector()->getTouchDispatcher();
    dispatcher->touchesBegan(touches, nullptr);
    EXPECT_EQ(touch_count(), 0);
    dispatcher->touchesEnded(touches, nullptr);
    touch->release();

    // Only when this environment variable names a folder: the scheduler runs twenty frames of 1/60
    // s, then the scene is drawn off screen and saved as a picture.
    if (const char* folder = std::getenv("QUORVEX_FRONTEND_SHOTS")) {
        for (int i = 0; i < 20; ++i) q2d::CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f);
        q2d::CCRenderTexture* target = q2d::CCRenderTexture::create(1920, 1080);
        ASSERT_NE(target, nullptr);
        target->beginWithClear(0, 0, 0, 1);
        scene->visit();
        target->end();
        EXPECT_TRUE(target->saveToFile((std::string(folder) + "/popup_over_game.png").c_str()));
    }

    // After closing, thirty scheduler frames pass. By then the popup's layer must be gone or
    // detached from the scene.
    popup->close();
    for (int i = 0; i < 30; ++i) q2d::CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f);
    EXPECT_EQ(popup->get_layer() == nullptr || popup->get_layer()->getParent() == nullptr, true);
    popup.reset();
    // This test tears the scene and director down itself and unsets the headless backend. The null
    // scene stops TearDown from touching the scene again.
    scene->onExit();
    scene->cleanup();
    scene->release();
    scene = nullptr;
    quorvex_test::destroyDirector();
    q2d::ccSetPlatformBackend(nullptr);
}

}  // namespace
