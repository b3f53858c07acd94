#pragma once
// The custom graphical detail: six rows (display mode, light size, HDR lights, shadows and
// reflections, ball detail, ball anti-aliasing) that keep one another consistent; after any press
// the rule runs and all six values are stored.
#include "engine/nodes/CCScene.h"
#include "game/app/settings/game_config.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/settings_scene_template.h"
#include "game/frontend/ui_scene.h"

class GRAPHICAL_DETAIL_SETTINGS_SCENE : public UI_SCENE {
public:
    static q2d::CCScene* create_scene();
    static GRAPHICAL_DETAIL_SETTINGS_SCENE* create();

    ~GRAPHICAL_DETAIL_SETTINGS_SCENE() override;
    virtual bool init();
    // Disables what the display mode cannot show and selects what it must.
    void update_enabled_options();
    void on_option_changed();

    SETTING<GAME_CONFIG::SCREEN_MODE>* get_display_mode() const { return m_display_mode.get(); }
    SETTING<GAME_CONFIG::LIGHT_SIZE>* get_light_size() const { return m_light_size.get(); }
    SETTING<bool>* get_hdr_lights() const { return m_hdr_lights.get(); }
    SETTING<GAME_CONFIG::OBJECT_SHADOWS>* get_shadows() const { return m_shadows.get(); }
    SETTING<GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION>* get_ball_detail() const { return m_ball_detail.get(); }
    SETTING<GAME_CONFIG::BALL_ANTI_ALIAS_TYPE>* get_anti_aliasing() const { return m_anti_aliasing.get(); }

private:
    GRAPHICAL_DETAIL_SETTINGS_SCENE() = default;
    template <typename LAYER, typename INIT>
    friend LAYER* ui_create_layer(INIT init);
    template <typename T>
    SETTING<T>* add_row(ENGINE_AUTO_POINTER<SETTING<T>>& row, int title, float x, float y, int info);
    void store();

    ENGINE_AUTO_POINTER<SETTING<GAME_CONFIG::SCREEN_MODE>> m_display_mode;
    ENGINE_AUTO_POINTER<SETTING<GAME_CONFIG::LIGHT_SIZE>> m_light_size;
    ENGINE_AUTO_POINTER<SETTING<bool>> m_hdr_lights;
    ENGINE_AUTO_POINTER<SETTING<GAME_CONFIG::OBJECT_SHADOWS>> m_shadows;
    ENGINE_AUTO_POINTER<SETTING<GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION>> m_ball_detail;
    ENGINE_AUTO_POINTER<SETTING<GAME_CONFIG::BALL_ANTI_ALIAS_TYPE>> m_anti_aliasing;
};
