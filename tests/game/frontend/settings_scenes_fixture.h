#pragma once
// The settings screens on screen with a private settings folder, input codes injected through the
// controls' hooks, taps on widgets by their place on the screen, and a restart of the settings
// store as the next run of the program would find it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "engine/nodes/CCScene.h"
#include "game/app/input/controls.h"
#include "game/app/settings/game_config.h"
#include "game/app/settings/settings_values.h"
#include "game/frontend/ui_scene.h"
#include "tests/game/frontend/frontend_fixture.h"
#include "tests/support/TempDir.h"

namespace frontend_test {

// Codes held down are the ones in the set; no devices are polled.
class INJECTED_INPUT : public CONTROLS_HOOKS {
public:
    void poll_devices() override {}
    float code_value(INPUT_CODE code) override { return down.count(code) != 0 ? 1.0f : 0.0f; }
    bool code_is_down(INPUT_CODE code) override { return down.count(code) != 0; }
    const int* control_bindings() override { return GAME_CONFIG::control_bindings(); }
    bool vibration_enabled() override { return false; }
    void set_vibration(float, float) override {}
    bool glass_removed() override { return false; }
    std::string key_name(int) override { return std::string(); }

    std::set<INPUT_CODE> down;
};

class SettingsScenesTest : public FrontendTest {
protected:
    SettingsScenesTest() : data_home_(data_.path()) {}

    void SetUp() override {
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        GAME_CONFIG::load_control_bindings();
        controls_set_hooks(&input);
        controls_reset();
        controls_clear_pressed();
        FrontendTest::SetUp();
    }

    void TearDown() override {
        close_scene();
        FrontendTest::TearDown();
        controls_set_hooks(nullptr);
        q2d::CCUserDefault::purgeSharedUserDefault();
        GAME_CONFIG::reset_process_state();
    }

    // The layer on screen in a scene of its own, entered as the director would.
    void open(UI_SCENE* layer) {
        close_scene();
        ASSERT_NE(layer, nullptr);
        scene = q2d::CCScene::create();
        scene->retain();
        scene->addChild(layer);
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    }

    void close_scene() {
        if (scene == nullptr) return;
        // As the director replaces a scene: its exit, then the cleanup that stops its actions.
        scene->onExit();
        scene->cleanup();
        scene->release();
        scene = nullptr;
        frames(1.0f / 60.0f);
    }

    // As at the next start of the program: the store reads its file again, the bindings are loaded.
    void restart() {
        q2d::CCUserDefault::purgeSharedUserDefault();
        GAME_CONFIG::reset_process_state();
        GAME_CONFIG::load_control_bindings();
    }

    static q2d::CCPoint centre_of(q2d::CCNode* node) {
        const q2d::CCSize size = node->getContentSize();
        return node->convertToWorldSpace(q2d::CCPoint(size.width / 2, size.height / 2));
    }

    void tap_node(q2d::CCNode* node) {
        ASSERT_NE(node, nullptr);
        const q2d::CCPoint p = centre_of(node);
        tap(p.x, p.y);
        frames(1.0f / 60.0f);
    }

    // A key or button pressed for one frame and let go in the next.
    void press(INPUT_CODE code) {
        input.down.insert(code);
        frames(1.0f / 60.0f);
        input.down.erase(code);
        frames(1.0f / 60.0f);
    }

    std::string settings_file() const { return data_.path() + "/Quorvex/UserDefault.xml"; }

    quorvex_test::TempDir data_;
    quorvex_test::ScopedDataHome data_home_;
    INJECTED_INPUT input;
    q2d::CCScene* scene = nullptr;
};

}  // namespace frontend_test
