#pragma once
// The graphics settings: the resolution of the current view's graphics pack (a slider that glides
// to whole steps), the five detail presets and the custom detail screen, and the rows Full
// Screen, VSync, Low Latency, Cabinet Mode and Table Rotation. Every choice is stored at once; the
// game scene reads them when it starts.
#include "engine/extensions/CCControl.h"
#include "engine/nodes/CCScene.h"
#include "game/app/settings/game_config.h"
#include "game/app/templates/arrays.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/graphics_views.h"
#include "game/frontend/settings_scene_template.h"
#include "game/frontend/ui_scene.h"

class GRAPHICS_SETTINGS_SCENE : public UI_SCENE {
public:
    static constexpr int PRESET_COUNT = 5;

    static q2d::CCScene* create_scene();
    static GRAPHICS_SETTINGS_SCENE* create();

    ~GRAPHICS_SETTINGS_SCENE() override;
    virtual bool init();
    void onEnter() override;
    void update(float dt) override;

    void on_resolution_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_preset_pressed(q2d::CCObject* sender);
    void on_custom_pressed(q2d::CCObject* sender);
    // Highlights the preset the six detail values match (custom when none) and allows cabinet mode
    // only where the display mode draws through a render texture.
    void refresh_presets();

    void on_full_screen_changed();
    void on_vsync_changed();
    void on_low_latency_changed();
    void on_cabinet_mode_changed();
    void on_table_rotation_changed();

    UI_SLIDER* get_resolution_slider() const { return m_resolution_slider.get(); }
    const DYNAMIC_ARRAY<RESOLUTION_INFO>& get_resolutions() const { return m_resolutions; }
    UI_BUTTON* get_preset_button(int preset) {
        return preset >= 0 && preset < m_preset_buttons.size() ? *m_preset_buttons.at(preset) : nullptr;
    }
    UI_BUTTON* get_custom_button() const { return m_custom_button; }
    UI_LABEL* get_detail_label() const { return m_detail_label.get(); }
    SETTING<bool>* get_cabinet_mode() const { return m_cabinet_mode.get(); }
    SETTING<bool>* get_full_screen() const { return m_full_screen.get(); }
    SETTING<bool>* get_vsync() const { return m_vsync.get(); }
    SETTING<bool>* get_low_latency() const { return m_low_latency.get(); }
    SETTING<GAME_CONFIG::SCREEN_ROTATION>* get_table_rotation() const { return m_table_rotation.get(); }

private:
    GRAPHICS_SETTINGS_SCENE() = default;
    template <typename LAYER, typename INIT>
    friend LAYER* ui_create_layer(INIT init);
    SETTING<bool>* add_switch_row(ENGINE_AUTO_POINTER<SETTING<bool>>& row, int title, float x, float y, int info,
                                  int off_text, q2d::SEL_CallFunc handler);

    void add_resolution_slider();
    void show_resolution(int index);

    SAFE_POINTER<UI_SLIDER> m_resolution_slider;
    SAFE_POINTER<UI_LABEL> m_detail_label;
    DYNAMIC_ARRAY<UI_BUTTON*> m_preset_buttons;
    UI_BUTTON* m_custom_button = nullptr;
    // The current view's resolutions as they were when the screen opened.
    DYNAMIC_ARRAY<RESOLUTION_INFO> m_resolutions;
    ENGINE_AUTO_POINTER<SETTING<bool>> m_cabinet_mode;
    ENGINE_AUTO_POINTER<SETTING<bool>> m_full_screen;
    ENGINE_AUTO_POINTER<SETTING<bool>> m_vsync;
    ENGINE_AUTO_POINTER<SETTING<bool>> m_low_latency;
    ENGINE_AUTO_POINTER<SETTING<GAME_CONFIG::SCREEN_ROTATION>> m_table_rotation;
    float m_slider_speed = 0.0f;
    // The resolution the title shows, so it is drawn again only when it changes.
    int m_shown_resolution = -1;
};
