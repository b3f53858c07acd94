// The main menu's fixture: a data home of the test's own, the start-up's hooks and menu font as the
// program installs them, and the view manager reading the test's table folder.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "engine/network/CCHttpClient.h"
#include "game/app/settings/game_config.h"
#include "game/app/startup/startup_hooks.h"
#include "game/frontend/graphics_views.h"
#include "game/frontend/start_flow_scenes.h"
#include "tests/game/frontend/frontend_fixture.h"
#include "tests/support/TempDir.h"

namespace frontend_test {

class MenuFlowTest : public FrontendTest {
protected:
    MenuFlowTest() : data_home(data.path()) {}

    void SetUp() override {
        FrontendTest::SetUp();
        if (IsSkipped()) return;
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        startup_hooks_reset();
        frontend_install_startup_hooks();
        VIEW_MANAGER::destroy_instance();
        VIEW_MANAGER::set_table_data_folder(STRING(views_folder().c_str()));
    }
    void TearDown() override {
        VIEW_MANAGER::destroy_instance();
        VIEW_MANAGER::set_table_data_folder(STRING());
        // Its replies are handed out by the director's scheduler, which goes with this test.
        q2d::extension::CCHttpClient::destroyInstance();
        ::unsetenv("QUORVEX_DOWNLOAD_SERVER");
        startup_hooks_reset();
        FrontendTest::TearDown();
        q2d::CCUserDefault::purgeSharedUserDefault();
        GAME_CONFIG::reset_process_state();
    }

    std::string views_folder() const { return data.path() + "/extra_data/vorlaskin"; }

    quorvex_test::TempDir data;
    quorvex_test::ScopedDataHome data_home;
};

}  // namespace frontend_test
