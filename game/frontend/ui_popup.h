#pragma once
// Modal popups: a dimmed full-window layer over the host with a nine-slice panel holding a column
// of buttons, texts, pictures and sliders, built bottom-up and shown with a pop-in. The popup is
// shared between its creator and its layer; the layer swallows every touch below it.
#include <memory>
#include <string>
#include <vector>

#include "engine/extensions/CCControlButton.h"
#include "engine/extensions/CCControlSlider.h"
#include "engine/extensions/CCScale9Sprite.h"
#include "engine/nodes/CCLayer.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "game/app/templates/pointers.h"

class UI_POPUP_LAYER;

class UI_POPUP {
public:
    // A scene that can host popups.
    class PARENT {
    public:
        virtual ~PARENT() = default;
        virtual float get_ui_scale() = 0;
        virtual void add_popup_layer(q2d::CCNode* layer, int z_order) = 0;
        // Text boxes draw above every node, so they are hidden while a popup is open.
        virtual void set_text_boxes_visible(bool visible) = 0;

        // Expires with the host: a popup that outlives its scene (the scene left with a popup open)
        // must not call back into it.
        std::weak_ptr<const int> popup_host_token() const { return m_alive; }

    private:
        std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
    };

    static constexpr int PANEL_TAG = 14330265;
    static constexpr int LAYER_Z_ORDER = 2147483647;

    static std::shared_ptr<UI_POPUP> create(PARENT& parent);
    virtual ~UI_POPUP();
    UI_POPUP(const UI_POPUP&) = delete;
    UI_POPUP& operator=(const UI_POPUP&) = delete;

    // Content, from the bottom up; sizes in design units scaled by the parent's UI scale.
    q2d::extension::CCControlButton* add_button(const char* normal, const char* highlighted, float width, float height,
                                                const char* text, float font_size, q2d::SEL_CallFunc handler,
                                                q2d::CCObject* target, int closes);
    q2d::extension::CCControlButton* add_text_button(const char* text, float font_size, q2d::SEL_CallFunc handler,
                                                     q2d::CCObject* target, int closes);
    q2d::CCLabelTTF* add_label(const char* text, float font_size);
    q2d::extension::CCScale9Sprite* add_image(const char* image, float width, float height, float gap);
    void add_space(float height);
    // Without tick texts the numbers 0 to 10 are shown.
    q2d::extension::CCControlSlider* add_slider(float value, float minimum, float maximum, q2d::CCObject* target,
                                                q2d::extension::SEL_CCControlHandler handler,
                                                const std::vector<std::string>& ticks);
    q2d::extension::CCScale9Sprite* make_panel_sprite(const char* image, float width, float height);
    void set_width(float width);
    void set_dim_opacity(uint8_t opacity) { m_dim_opacity = opacity; }
    void set_swallow_touches(bool on);
    void set_user_value(int value) { m_user_value = value; }
    int get_user_value() const { return m_user_value; }
    // Called with no arguments when a touch starts outside the panel.
    void set_outside_handler(q2d::CCObject* target, q2d::SEL_CallFunc handler);
    void clear_outside_handler();

    void show(float anchor_x, float anchor_y);
    void close();
    void hide_and_close();
    void set_buttons_enabled(bool on);
    void set_opacity(uint8_t opacity);
    void set_cascade_opacity(bool on);

    // Both null once the layer has gone (closed, or taken down with its scene).
    UI_POPUP_LAYER* get_layer() const { return m_layer.get(); }
    q2d::extension::CCScale9Sprite* get_panel() const { return m_panel.get(); }
    float get_width() const { return m_width; }
    float get_cursor() const { return m_cursor; }
    float get_panel_scale() const { return m_panel_scale; }

private:
    friend class UI_POPUP_LAYER;
    explicit UI_POPUP(PARENT& parent);
    // The host while it lives, else null.
    PARENT* parent() const { return m_parent_alive.expired() ? nullptr : m_parent.get(); }
    float ui_scale() const { return parent() != nullptr ? parent()->get_ui_scale() : m_ui_scale_at_show; }

    SAFE_POINTER<PARENT> m_parent;
    std::weak_ptr<const int> m_parent_alive;
    SAFE_POINTER<UI_POPUP_LAYER> m_layer;
    SAFE_POINTER<q2d::extension::CCScale9Sprite> m_panel;
    float m_width = 0.0f;
    float m_cursor = 10.0f;
    float m_panel_scale = 1.0f;
    float m_panel_base_scale = 1.0f;
    float m_ui_scale_at_show = 1.0f;
    uint8_t m_dim_opacity = 208;
    float m_anchor_x = 0.5f;
    float m_anchor_y = 0.5f;
    int m_user_value = -1;
    // The panel holds its own reference until show hands it to the layer.
    ENGINE_AUTO_POINTER<q2d::extension::CCScale9Sprite> m_panel_before_show;
};

class UI_POPUP_LAYER : public q2d::CCLayerColor {
public:
    static UI_POPUP_LAYER* create();
    ~UI_POPUP_LAYER() override;
    virtual bool init();
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void update(float dt) override;

    void set_popup(const std::shared_ptr<UI_POPUP>& popup) { m_popup = popup; }
    void set_outside_handler(q2d::CCObject* target, q2d::SEL_CallFunc handler) {
        m_outside_target = target;
        m_outside_handler = handler;
    }
    void set_swallow(bool on) { m_swallow = on ? 1 : 0; }
    // Runs the close animation (once); target and handler are called once the layer has gone.
    void run_close(q2d::CCObject* target, q2d::SEL_CallFunc handler);
    bool is_closing() const { return m_closing; }

private:
    UI_POPUP_LAYER() = default;
    template <typename LAYER, typename INIT>
    friend LAYER* ui_create_layer(INIT init);
    q2d::CCObject* m_outside_target = nullptr;
    q2d::SEL_CallFunc m_outside_handler = nullptr;
    uint8_t m_swallow = 1;
    bool m_closing = false;
    std::shared_ptr<UI_POPUP> m_popup;
};

// Nodes that call a target's handler for the popup's buttons, living as children of the layer.
class POPUP_CALLBACK_BASE : public q2d::CCNode {
public:
    virtual bool init_with_parent(q2d::CCNode* parent, q2d::CCObject* target, q2d::SEL_CallFunc handler);
    virtual q2d::CCObject* get_target() { return m_target; }
    virtual void set_target(q2d::CCObject* target) { m_target = target; }
    virtual q2d::SEL_CallFunc get_handler() { return m_handler; }
    virtual void set_handler(q2d::SEL_CallFunc handler) { m_handler = handler; }

protected:
    void call_handler() {
        if (m_target != nullptr && m_handler != nullptr) (m_target->*m_handler)();
    }
    q2d::CCObject* m_target = nullptr;
    q2d::SEL_CallFunc m_handler = nullptr;
};

class CLOSE_CALLBACK : public POPUP_CALLBACK_BASE {
public:
    static CLOSE_CALLBACK* create(q2d::CCNode* parent, q2d::CCObject* target, q2d::SEL_CallFunc handler);
    void close(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
};

class PRESSED_CALLBACK : public POPUP_CALLBACK_BASE {
public:
    static PRESSED_CALLBACK* create(q2d::CCNode* parent, q2d::CCObject* target, q2d::SEL_CallFunc handler);
    void press(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
};

class DONE_CALLBACK : public POPUP_CALLBACK_BASE {
public:
    static DONE_CALLBACK* create(q2d::CCNode* parent, q2d::CCObject* target, q2d::SEL_CallFunc handler);
    void run();
};

// The node's bounding box united with those of its nine-slice, sprite and button children.
q2d::CCRect ui_full_bounding_box(q2d::CCNode* node);
void ui_set_cascade_opacity_recursive(q2d::CCNode* node, bool on);
