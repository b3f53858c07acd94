#pragma once
// The control settings: for each control a row with its keyboard and its controller binding. A
// binding button clears its binding and waits up to 5 s for an input of its kind (a transparent
// popup keeps the rest of the screen from being pressed meanwhile); restore defaults and the
// controller vibration row sit below the list.
#include <memory>

#include "engine/base/CCObject.h"
#include "engine/nodes/CCScene.h"
#include "game/app/input/input_codes.h"
#include "game/app/settings/game_config.h"
#include "game/app/settings/timer.h"
#include "game/app/templates/arrays.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/settings_scene_template.h"
#include "game/frontend/ui_popup.h"
#include "game/frontend/ui_scene.h"

// One binding button (slot 0 keyboard, 1 controller) and its capture.
class CONTROL_BUTTON : public q2d::CCObject {
public:
    static constexpr float CAPTURE_SECONDS = 5.0f;

    // Whether a capture for the slot takes the code.
    static bool accepts(int slot, INPUT_CODE code);

    // One reference for the caller.
    CONTROL_BUTTON(int control, int slot, UI_SCENE* scene, UI_SCROLL_VIEW* scroll_view, float x, float y);
    ~CONTROL_BUTTON() override;

    void on_pressed(q2d::CCObject* sender);
    // The capture step; nothing while the button does not capture.
    void update(float dt) override;
    // The label shows the stored binding's name.
    void refresh();

    bool is_capturing() const { return m_capture_popup != nullptr; }
    UI_BUTTON* get_button() const { return m_button.get(); }
    int get_control() const { return m_control; }
    int get_slot() const { return m_slot; }

private:
    void end_capture();

    SAFE_POINTER<UI_BUTTON> m_button;
    int m_control;
    int m_slot;
    SAFE_POINTER<UI_SCENE> m_scene;
    std::shared_ptr<UI_POPUP> m_capture_popup;
    AUTO_POINTER<TIMER> m_capture_timer;
};

// One control's row: its name in the list and its two buttons.
class CONTROL_SETTING {
public:
    CONTROL_SETTING(int control, UI_SCENE* scene, UI_SCROLL_VIEW* scroll_view, float y);
    void refresh();
    void update(float dt);
    CONTROL_BUTTON* get_button(int slot) { return slot >= 0 && slot < m_buttons.pointers.size() ? *m_buttons.pointers.at(slot) : nullptr; }

private:
    DYNAMIC_ENGINE_PTR_ARRAY<CONTROL_BUTTON> m_buttons;
};

class CONTROL_SETTINGS_SCENE : public UI_SCENE {
public:
    // Every control has a row, the operator menu's leave included.
    static constexpr int ROW_COUNT = GAME_CONFIG::CONTROL_COUNT;
    // The text id of a control's name.
    static int control_name_text(int control);

    static q2d::CCScene* create_scene();
    static CONTROL_SETTINGS_SCENE* create();

    ~CONTROL_SETTINGS_SCENE() override;
    bool init();
    void update(float dt) override;
    void on_restore_defaults(q2d::CCObject* sender);
    void on_vibration_changed();

    CONTROL_SETTING* get_row(int control) {
        return control >= 0 && control < m_rows.pointers.size() ? *m_rows.pointers.at(control) : nullptr;
    }
    int get_row_count() const { return m_rows.pointers.size(); }
    UI_BUTTON* get_restore_button() const { return m_restore_button.get(); }
    UI_SCROLL_VIEW* get_scroll_view() const { return m_scroll_view.get(); }
    SETTING<bool>* get_vibration_setting() const { return m_vibration_setting.get(); }

private:
    CONTROL_SETTINGS_SCENE() = default;
    template <typename LAYER, typename INIT>
    friend LAYER* ui_create_layer(INIT init);

    SAFE_POINTER<UI_LABEL> m_title_label;
    SAFE_POINTER<UI_LABEL> m_restore_label;
    SAFE_POINTER<UI_BUTTON> m_restore_button;
    SAFE_POINTER<UI_SCROLL_VIEW> m_scroll_view;
    ENGINE_AUTO_POINTER<SETTING<bool>> m_vibration_setting;
    DYNAMIC_PTR_ARRAY<CONTROL_SETTING> m_rows;
};
