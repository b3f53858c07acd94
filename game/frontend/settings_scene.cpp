/*
 * Main settings menu. Four buttons push the ball, graphics, audio and controls scenes. Five
 * table-view pictures store a view in GAME_CONFIG. Picture i is tied to kViewOptions[i],
 * handlers[i], m_views[i] and the handler that calls choose_view(i), so the five must stay in the
 * same order. After each choice only the picture matching the stored view carries the highlight
 * icon. The graphics button first makes sure VIEW_MANAGER has its view list, fetching it when
 * needed.
 */
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/audio_settings_scene.h"
#include "game/frontend/ball_settings_scene.h"
#include "game/frontend/controls_settings_scene.h"
#include "game/frontend/graphics_settings_scene.h"
#include "game/frontend/graphics_views.h"
#include "game/frontend/start_flow_scenes.h"
#include "game/frontend/texts/ui_texts.h"

using namespace q2d;

namespace {

// A scene that failed to be made is skipped, so the player stays here rather than the director
// getting null.
void push(CCScene* scene) {
    if (scene != nullptr) CCDirector::sharedDirector()->pushScene(scene);
}

// The five view pictures in the scene's order, with the table view each stands for.
struct VIEW_OPTION {
    const char* image;
    float x, y;
    // Kept as int so the table can be constexpr; choose_view casts it back to
    // GAME_CONFIG::TABLE_VIEW.
    int view;
};
constexpr VIEW_OPTION kViewOptions[5] = {
    {"vo_option_low.png", 1700.767f, 317.15f, GAME_CONFIG::TABLE_VIEW_LOW},
    {"vo_option_medium.png", 883.05f, 317.15f, GAME_CONFIG::TABLE_VIEW_MEDIUM},
    {"vo_option_medium_box.png", 1291.9084f, 815.165f, GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX},
    {"vo_option_high.png", 65.333f, 317.15f, GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX},
    {"vo_option_high_box.png", 474.1915f, 815.165f, GAME_CONFIG::TABLE_VIEW_HIGH},
};

}  // namespace

SETTINGS_SCENE* SETTINGS_SCENE::create() { return ui_create_layer<SETTINGS_SCENE>(); }

CCScene* SETTINGS_SCENE::create_scene() { return ui_scene_with(create()); }

bool SETTINGS_SCENE::init() {
    if (!init_with_background("bg_01.jpg")) return false;
    add_back_button();
    m_title.set(add_title(ui_text(205)));
    // The four text buttons form two columns (x 307.7 and 1326.3) and two rows (y 1423.2 and
    // 1660.8), each 926 by 216.
    m_ball.set(add_text_button("btn_rect_02.png", UI_LAYOUT_BOTTOM, 307.7f, 1423.2f, 926, 216, this,
                               menu_selector(SETTINGS_SCENE::on_ball_pressed), ui_text_upper(264).c_str(), 80));
    m_graphics.set(add_text_button("btn_rect_02.png", UI_LAYOUT_BOTTOM, 307.7f, 1660.8f, 926, 216, this,
                                   menu_selector(SETTINGS_SCENE::on_graphics_pressed), ui_text_upper(206).c_str(), 80));
    m_audio.set(add_text_button("btn_rect_02.png", UI_LAYOUT_BOTTOM, 1326.3f, 1660.8f, 926, 216, this,
                                menu_selector(SETTINGS_SCENE::on_audio_pressed), ui_text_upper(207).c_str(), 80));
    m_controls.set(add_text_button("btn_rect_02.png", UI_LAYOUT_BOTTOM, 1326.3f, 1423.2f, 926, 216, this,
                                   menu_selector(SETTINGS_SCENE::on_controls_pressed), ui_text_upper(208).c_str(), 80));
    const SEL_MenuHandler handlers[5] = {
        menu_selector(SETTINGS_SCENE::on_view_low_pressed), menu_selector(SETTINGS_SCENE::on_view_medium_pressed),
        menu_selector(SETTINGS_SCENE::on_view_medium_box_pressed),
        menu_selector(SETTINGS_SCENE::on_view_high_pressed), menu_selector(SETTINGS_SCENE::on_view_high_box_pressed)};
    for (int i = 0; i < 5; ++i) {
        const VIEW_OPTION& option = kViewOptions[i];
        // The pictures use layout flags 0, unlike the text buttons placed with UI_LAYOUT_BOTTOM.
        m_views[i].set(add_button(option.image, 0, option.x, option.y, 793.9f, 474.3f, this, handlers[i]));
    }
    // The highlight shows the stored view as soon as the scene opens.
    update_view_highlight();
    return true;
}

void SETTINGS_SCENE::update_view_highlight() {
    // When the stored view matches no picture, no picture is highlighted.
    const int current = GAME_CONFIG::get_graphics_table_view();
    for (int i = 0; i < 5; ++i) {
        UI_BUTTON* button = m_views[i].get();
        if (button == nullptr) continue;
        // Every icon is removed first, so only the match keeps one; choosing index 4 stores
        // TABLE_VIEW_HIGH, clears pictures 0 to 3 and marks picture 4.
        button->remove_icon();
        if (kViewOptions[i].view == current) button->set_icon("vo_option_highlight.png", 1.0f);
    }
}

void SETTINGS_SCENE::choose_view(int index) {
    // index must be 0 to 4; the five press handlers only pass those constants.
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW(kViewOptions[index].view));
    update_view_highlight();
}

void SETTINGS_SCENE::on_view_low_pressed(CCObject*) { choose_view(0); }
void SETTINGS_SCENE::on_view_medium_pressed(CCObject*) { choose_view(1); }
void SETTINGS_SCENE::on_view_medium_box_pressed(CCObject*) { choose_view(2); }
void SETTINGS_SCENE::on_view_high_pressed(CCObject*) { choose_view(3); }
void SETTINGS_SCENE::on_view_high_box_pressed(CCObject*) { choose_view(4); }

void SETTINGS_SCENE::on_graphics_pressed(CCObject*) {
    VIEW_MANAGER* views = VIEW_MANAGER::instance();
    if (views->is_view_list_loaded()) {
        push(GRAPHICS_SETTINGS_SCENE::create_scene());
        return;
    }
    // The list is still missing, so the scene is passed as both arguments and the graphics scene
    // opens from on_view_list_for_graphics.
    views->refresh_view_list(this, this, view_manager_selector(SETTINGS_SCENE::on_view_list_for_graphics));
}

// The graphics settings open whether or not the list came: they list what is installed.
void SETTINGS_SCENE::on_view_list_for_graphics(bool ok) {
    // Recommended resolutions are set only when the list arrived.
    if (ok) VIEW_MANAGER::instance()->set_recommended_resolutions();
    push(GRAPHICS_SETTINGS_SCENE::create_scene());
}
void SETTINGS_SCENE::on_audio_pressed(CCObject*) { push(AUDIO_SETTINGS_SCENE::create_scene()); }
void SETTINGS_SCENE::on_controls_pressed(CCObject*) { push(CONTROL_SETTINGS_SCENE::create_scene()); }
void SETTINGS_SCENE::on_ball_pressed(CCObject*) { push(BALL_SETTINGS_SCENE::create_scene()); }
