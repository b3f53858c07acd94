// What the start-flow scenes share: the account and installed-graphics tests, the loading scene
// and the start-up's front-end hooks.
#include <string>

#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/menus/CCMenuItem.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCEGLView.h"
#include "game/app/settings/display_object.h"
#include "game/app/settings/game_config.h"
#include "game/app/startup/startup_hooks.h"
#include "game/frontend/graphics_views.h"
#include "game/frontend/info_pages.h"
#include "game/frontend/online_client.h"
#include "game/frontend/start_flow_scenes.h"

using namespace q2d;

bool account_is_stored() { return !login_stored_email().empty(); }

bool is_current_view_resolution_installed() {
    const STRING name = GAME_CONFIG::get_current_view_resolution_name();
    return !name.empty() && VIEW_MANAGER::instance()->is_resolution_installed(name);
}

// --- loading scene -------------------------------------------------------------------------------

LOADING_SCENE* LOADING_SCENE::create() { return ui_create_layer<LOADING_SCENE>(); }

CCScene* LOADING_SCENE::create_scene() { return ui_scene_with(create()); }

LOADING_SCENE::~LOADING_SCENE() {
    // A game scene made ahead but never shown: its scheduled update holds it until the cleanup.
    if (m_game.get() != nullptr) m_game.get()->cleanup();
}

bool LOADING_SCENE::init() {
    if (!CCLayer::init()) return false;
    scheduleUpdate();
    CCLabelTTF* label =
        CCLabelTTF::create("Loading...", CCMenuItemFont::fontName(), float(CCMenuItemFont::fontSize()));
    if (label != nullptr) {
        label->setPosition(CCPoint(float(get_display_width() / 2), float(get_display_height()) / 2));
        addChild(label);
        m_label.set(label);
    }
    m_timer.replace(new TIMER());
    m_timer.get()->start(DURATION);
    return true;
}

void LOADING_SCENE::onEnterTransitionDidFinish() {
    CCLayer::onEnterTransitionDidFinish();
    if (CCEGLView::sharedOpenGLViewExists() && CCEGLView::sharedOpenGLView()->isFullScreen()) {
        CCEGLView::sharedOpenGLView()->setCursorVisible(false);
    }
}

void LOADING_SCENE::update(float dt) {
    CCLayer::update(dt);
    m_timer.get()->update(dt);
    if (m_replaced) return;
    STARTUP_PRESENTATION_HOOKS* presentation = startup_hooks().presentation;
    if (!m_timer.get()->has_expired()) {
        // The half second is used, a step a frame: the table's first pictures are read and
        // uploaded, then the game scene is made and drawn once behind this one. Not in the frame
        // that ends it, which goes straight on to the game scene.
        if (m_ready && !m_made_ahead) {
            // Once: a scene that could not be made is tried again when the half second is over.
            m_made_ahead = true;
            m_game.set(presentation->create_game_scene());
            if (m_game.get() != nullptr) m_game.get()->retain();
            return;
        }
        if (m_game.get() != nullptr && !m_drawn_ahead) {
            presentation->draw_game_scene_ahead(m_game.get());
            m_drawn_ahead = true;
            return;
        }
        if (presentation->prepare_game_scene(!m_preparing)) m_ready = true;
        m_preparing = true;
        return;
    }
    m_replaced = true;
    CCScene* game = m_game.get() != nullptr ? m_game.get() : presentation->create_game_scene();
    if (game == nullptr) {
        CCLogError("Loading: the game scene could not be made");
        return;
    }
    CCDirector::sharedDirector()->replaceScene(game);
    m_game.reset();
}

// --- start-up hooks ------------------------------------------------------------------------------

namespace {

class FRONTEND_STARTUP_HOOKS final : public STARTUP_FRONTEND_HOOKS {
public:
    bool is_current_view_resolution_installed() override { return ::is_current_view_resolution_installed(); }
    bool account_is_stored() override { return ::account_is_stored(); }
    CCScene* create_loading_scene() override { return LOADING_SCENE::create_scene(); }
    CCScene* create_main_menu_scene() override { return MAIN_MENU_SCENE::create_scene(); }
    CCScene* create_welcome_scene() override { return WELCOME_SCENE::create_scene(); }
    CCScene* create_terms_scene() override { return TERMS_SCENE::create_scene(); }
    int menu_font_default_size() override { return int(CCMenuItemFont::fontSize()); }
    void set_menu_font(const char* name, int size) override {
        CCMenuItemFont::setFontName(name);
        CCMenuItemFont::setFontSize(unsigned(size > 0 ? size : 1));
    }
    void end_run() override { VIEW_MANAGER::destroy_instance(); }
};

FRONTEND_STARTUP_HOOKS g_frontend_hooks;

}  // namespace

void frontend_install_startup_hooks() { startup_hooks().frontend = &g_frontend_hooks; }
