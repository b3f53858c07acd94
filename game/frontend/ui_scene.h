#pragma once
// The bases of every menu screen. UI_SCENE owns the stretched background, the menu that holds the
// buttons, the optional back button, the widget factories in the 2560 by 1920 design space, the
// per-frame work every menu shares (relayout after a window-size change, the controls and the
// slaves polled) and the host side of popups. ACCOUNT_SCENE adds text-box slots and a spinning
// loading icon; INFO_SCENE is the auto-scrolling text page.
#include <string>
#include <vector>

#include "engine/extensions/editbox/CCEditBox.h"
#include "engine/input/CCIMEDelegate.h"
#include "engine/nodes/CCLayer.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/menus/CCMenu.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/ui_popup.h"
#include "game/frontend/ui_widgets.h"

class UI_SCENE : public q2d::CCLayer,
                 public q2d::CCIMEDelegate,
                 public q2d::extension::CCEditBoxDelegate,
                 public UI_POPUP::PARENT {
public:
    static constexpr float DEFAULT_FONT_SIZE = 46.0f;

    UI_SCENE();
    ~UI_SCENE() override;

    void update(float dt) override;
    void addChild(q2d::CCNode* child, int z_order) override { q2d::CCNode::addChild(child, z_order); }
    using q2d::CCNode::addChild;
    void onEnter() override { q2d::CCLayer::onEnter(); }
    void onExit() override;
    virtual void on_text_box_return(UI_TEXTBOX*) {}
    virtual void on_back() {}
    virtual void on_window_size_changed(const q2d::CCSize&) {}

    // The touch delegate claims nothing here; scenes that want touches override it.
    bool ccTouchBegan(q2d::CCTouch*, q2d::CCEvent*) override { return false; }
    void editBoxReturn(q2d::extension::CCEditBox* box) override;

    // UI_POPUP::PARENT
    float get_ui_scale() override { return m_ui_scale; }
    void add_popup_layer(q2d::CCNode* layer, int z_order) override { addChild(layer, z_order); }
    void set_text_boxes_visible(bool visible) override;

    // First step of every scene's init; false when the layer cannot be made.
    bool init_with_background(const char* image);
    void add_back_button();
    void set_back_button_enabled(bool on);
    void on_back_pressed(q2d::CCObject* sender);

    UI_BUTTON* add_button(const char* image, int flags, float x, float y, float w, float h, q2d::CCObject* target,
                          q2d::SEL_MenuHandler handler);
    UI_BUTTON* add_text_button(const char* image, int flags, float x, float y, float w, float h,
                               q2d::CCObject* target, q2d::SEL_MenuHandler handler, const char* text, float font_size);
    UI_BUTTON* add_icon_button(const char* image, int flags, float x, float y, float w, float h,
                               q2d::CCObject* target, q2d::SEL_MenuHandler handler, const char* icon);
    UI_BUTTON* add_image(const char* image, int flags, float x, float y, float w, float h);
    UI_BUTTON* add_image_with_text(const char* image, int flags, float x, float y, float w, float h, const char* text,
                                   float font_size);
    UI_LABEL* add_label(int flags, float x, float y, float w, float h, const char* text, float font_size,
                        const q2d::ccColor3B& colour);
    UI_LABEL* add_aligned_label(int flags, float x, float y, float w, float h, const char* text, float font_size,
                                const q2d::ccColor3B& colour, int horizontal, int vertical);
    UI_TEXTBOX* add_text_box(const char* background, int flags, float x, float y, float w, float h, float margin,
                             const char* placeholder, float font_size);
    UI_TEXTBOX* add_password_box(const char* background, int flags, float x, float y, float w, float h, float margin,
                                 const char* placeholder, float font_size);
    UI_SCALE_9_SPRITE* add_scale_9_sprite(const char* image, int flags, float x, float y, float w, float h,
                                          float inset);
    UI_SCALE_9_SPRITE* add_frame(const char* image, int flags, float x, float y, float w, float h);
    // A panel under a part of the scene's texts and controls, so that they never stand on the
    // busy picture behind (added before them, it is drawn below them).
    UI_SCALE_9_SPRITE* add_panel(int flags, float x, float y, float w, float h);
    // The scene's title in the menus' one style: capitals at the top centre, on a panel of its own.
    UI_LABEL* add_title(const char* text);
    // A new text for the title add_title made, its panel following the title's width.
    void set_title(const char* text);
    UI_SCROLL_VIEW* add_scroll_view(int flags, float x, float y, float w, float h);
    UI_SLIDER* add_slider(const char* track, const char* reference, const char* progress, const char* thumb, float x,
                          float y, float w, float h, const char* title, float font_size,
                          const std::vector<std::string>& ticks, int highlight_count);

    q2d::CCRect layout_rect(int flags, float x, float y, float w, float h);
    float layout_scale(int flags, float value);
    void layout_background();

    q2d::CCMenu* get_menu() const { return m_menu.get(); }
    UI_BUTTON* get_back_button() const { return m_back_button.get(); }
    q2d::CCSprite* get_background() const { return m_background; }
    const char* get_font_name() const { return m_font_name.c_str(); }

private:
    void relayout_if_resized();
    void fit_title_panel();

    ENGINE_AUTO_POINTER<q2d::CCMenu> m_menu;
    SAFE_POINTER<UI_BUTTON> m_back_button;
    SAFE_POINTER<UI_LABEL> m_title_label;
    SAFE_POINTER<UI_SCALE_9_SPRITE> m_title_panel;
    q2d::CCSprite* m_background = nullptr;
    q2d::CCPoint m_laid_out_size;
    std::string m_font_name;
    float m_default_font_size = DEFAULT_FONT_SIZE;
    q2d::CCSize m_design_size;
    float m_ui_scale = 1.0f;
};

// Two-phase construction of a menu layer: made, initialised (by default with its init()), then
// autoreleased. Null when init fails, and the half-made layer is deleted rather than leaked.
template <typename LAYER, typename INIT>
LAYER* ui_create_layer(INIT init) {
    auto* layer = new LAYER();
    if (!init(layer)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

template <typename LAYER>
LAYER* ui_create_layer() {
    return ui_create_layer<LAYER>([](LAYER* layer) { return layer->init(); });
}

// A new scene holding the layer; null when there is no layer or no scene (the autoreleased layer
// then goes with the pool).
q2d::CCScene* ui_scene_with(q2d::CCLayer* layer);

class ACCOUNT_SCENE : public UI_SCENE {
public:
    void update(float dt) override;
    bool init_account_scene();
    void add_loading_icon(float y, int flags);
    // Midway between top and the design bottom.
    void add_loading_icon_below(float top, int flags);
    void show_loading_icon();
    void hide_loading_icon();
    void set_inputs_enabled(bool on);
    UI_BUTTON* get_loading_icon() const { return m_loading_icon.get(); }

protected:
    SAFE_POINTER<UI_TEXTBOX> m_text_boxes[3];
    SAFE_POINTER<UI_BUTTON> m_loading_icon;
};

class INFO_SCENE : public ACCOUNT_SCENE {
public:
    static constexpr float SCROLL_SPEED = 50.0f;
    static constexpr float START_DELAY = 2.0f;
    static constexpr float RESUME_DELAY = 10.0f;

    ~INFO_SCENE() override;
    virtual bool init();
    void update(float dt) override;
    void visit() override;
    void on_window_size_changed(const q2d::CCSize& size) override;
    bool ccTouchBegan(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchMoved(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchEnded(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchCancelled(q2d::CCTouch* touch, q2d::CCEvent* event) override { ccTouchEnded(touch, event); }

    virtual const char* title_text() = 0;
    virtual void add_content() = 0;
    virtual void on_extra_button() = 0;
    virtual int extra_button_text_id() = 0;

    void add_text_line(float size, const char* text);
    static q2d::CCRect world_rect(q2d::CCNode* node);

    q2d::CCNode* get_content() const { return m_content.get(); }
    float get_scroll_offset() const { return m_scroll_offset; }
    float get_scroll_delay() const { return m_scroll_delay; }
    int get_text_cursor() const { return m_text_cursor; }
    UI_LABEL* get_title() const { return m_title.get(); }
    UI_BUTTON* get_extra_button() const { return m_extra_button.get(); }

private:
    void on_extra_button_pressed(q2d::CCObject*) { on_extra_button(); }

    ENGINE_AUTO_POINTER<q2d::CCNode> m_content;
    SAFE_POINTER<UI_BUTTON> m_extra_button;
    SAFE_POINTER<UI_LABEL> m_title;
    int m_text_cursor = 0;
    float m_scroll_delay = START_DELAY;
    float m_touch_start_offset = 0.0f;
    float m_scroll_offset = 0.0f;
    int m_touches = 0;
    float m_text_scale_at_init = 1.0f;
    float m_touch_start_y = 0.0f;
};
