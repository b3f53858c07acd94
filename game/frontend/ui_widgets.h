#pragma once
// The menus' widgets. Each is an engine node that also remembers its place in the design space
// (UI_ITEM) and lays itself out from it on the real window, again whenever the window's size
// changes. The host scene's factories create them (UI_SCENE).
#include <string>
#include <vector>

#include "engine/extensions/CCControlSlider.h"
#include "engine/extensions/CCScale9Sprite.h"
#include "engine/extensions/CCScrollView.h"
#include "engine/extensions/editbox/CCEditBox.h"
#include "engine/nodes/CCLayer.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/menus/CCMenu.h"
#include "engine/nodes/menus/CCMenuItem.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/ui_layout.h"

namespace q2d {
class CCDrawNode;
}

class UI_SCENE;

extern const char* const UI_FONT_NAME;  // "fonts/Oswald-Regular.ttf"

class UI_ITEM {
public:
    UI_ITEM(int flags, float x, float y, float width, float height)
        : m_flags(flags), m_x(x), m_y(y), m_width(width), m_height(height) {}
    virtual ~UI_ITEM() = default;

    virtual void apply_layout(UI_SCENE& host) = 0;
    virtual float get_design_x() { return m_x; }
    virtual float get_design_y() { return m_y; }
    virtual float get_design_width() { return m_width; }
    virtual float get_design_height() { return m_height; }

    // Shows at the next apply_layout.
    void set_design_x(float x) { m_x = x; }
    void set_design_width(float width) { m_width = width; }
    void set_design_y(float y) { m_y = y; }
    int get_layout_flags() const { return m_flags; }

protected:
    int m_flags;
    float m_x, m_y, m_width, m_height;
};

// A widget's rectangle on the screen (origin = its centre), for the host.
q2d::CCRect ui_item_layout_rect(UI_SCENE& host, const UI_ITEM& item);

// "name_pressed.png" for "name.png"; the name unchanged without a '.'.
std::string pressed_image_name(const std::string& file);
// Cap insets of image pixels on each side (turned into points).
void scale_9_set_insets(q2d::extension::CCScale9Sprite* sprite, float horizontal, float vertical);
inline void scale_9_set_insets(q2d::extension::CCScale9Sprite* sprite, float inset) {
    scale_9_set_insets(sprite, inset, inset);
}
// Lays out every direct child of the node that is a widget.
void ui_apply_layout_to_children(UI_SCENE& host, q2d::CCNode* node);

// The scale that keeps a button's text of that width inside a button of that width (1 when it fits).
float ui_label_fit_scale(float text_width, float button_width);

class UI_BUTTON : public q2d::CCMenuItemImage, public UI_ITEM {
public:
    // Selected and disabled images, target and handler may be null; null when the normal image
    // cannot be loaded.
    static UI_BUTTON* create(const char* normal, const char* selected, const char* disabled, q2d::CCObject* target,
                             q2d::SEL_MenuHandler handler, int flags, float x, float y, float width, float height);

    void update(float dt) override { q2d::CCMenuItemImage::update(dt); }
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void apply_layout(UI_SCENE& host) override;

    // The font size is in the image's units: the label scales with the button.
    void set_text(const char* text, float font_size, const char* font_name = nullptr);
    void set_label_string(const char* text);
    q2d::CCLabelTTF* get_label() const { return m_label.get(); }
    void set_icon(const char* image, float scale);
    void remove_icon();
    bool has_icon() const { return m_icon.get() != nullptr; }
    q2d::CCSprite* get_icon() const { return m_icon.get(); }
    void blink_icon();
    void set_waiting(bool waiting) { setEnabled(!waiting); }

private:
    UI_BUTTON(int flags, float x, float y, float w, float h) : UI_ITEM(flags, x, y, w, h) {}
    void fit_label();
    ENGINE_AUTO_POINTER<q2d::CCLabelTTF> m_label;
    ENGINE_AUTO_POINTER<q2d::CCSprite> m_icon;
};

class UI_LABEL : public q2d::CCLabelTTF, public UI_ITEM {
public:
    // Alignments: horizontal 0 left, 1 centre, 2 right; vertical 0 top, 1 centre, 2 bottom. A design
    // width or height of 0 takes the size from the text.
    static UI_LABEL* create(UI_SCENE& host, const char* text, float design_font_size, const q2d::ccColor3B& colour,
                            int horizontal, int vertical, int flags, float x, float y, float width, float height);

    void apply_layout(UI_SCENE& host) override;
    // The label's top-left corner and size in design units, whatever its alignment.
    float get_design_x() override;
    float get_design_y() override;
    float get_design_width() override;
    float get_design_height() override;
    float get_design_font_size() const { return m_design_font_size; }

private:
    UI_LABEL(int flags, float x, float y, float w, float h, float font_size)
        : UI_ITEM(flags, x, y, w, h), m_design_font_size(font_size) {}
    float m_design_font_size;
    float m_size_ratio = 1.0f;
};

class UI_SCALE_9_SPRITE : public q2d::extension::CCScale9Sprite, public UI_ITEM {
public:
    static UI_SCALE_9_SPRITE* create(const char* image, int flags, float x, float y, float width, float height);
    void apply_layout(UI_SCENE& host) override;

private:
    UI_SCALE_9_SPRITE(int flags, float x, float y, float w, float h) : UI_ITEM(flags, x, y, w, h) {}
};

class UI_TEXTBOX : public q2d::extension::CCEditBox, public UI_ITEM {
public:
    static constexpr int MAX_LENGTH = 254;
    static UI_TEXTBOX* create(UI_SCENE& host, const char* background, const char* placeholder, int flags, float x,
                              float y, float width, float height, float design_margin, const char* font_name,
                              float design_font_size);
    void apply_layout(UI_SCENE& host) override;
    // A disabled box never takes the keyboard.
    bool canAttachWithIME() override { return isEnabled(); }
    void set_password(bool on);

private:
    UI_TEXTBOX(int flags, float x, float y, float w, float h, float margin, float font_size)
        : UI_ITEM(flags, x, y, w, h), m_design_margin(margin), m_design_font_size(font_size) {}
    float m_design_margin;
    float m_design_font_size;
};

class UI_SLIDER : public q2d::CCNode, public UI_ITEM {
public:
    static constexpr int MAX_TICKS = 11;
    // The reference image is accepted and not drawn.
    static UI_SLIDER* create(UI_SCENE& host, const char* track, const char* reference, const char* progress,
                             const char* thumb, float x, float y, float width, float height, const char* title,
                             const char* font_name, float design_font_size, const std::vector<std::string>& ticks,
                             int highlight_count);
    void apply_layout(UI_SCENE& host) override;

    void add_target(q2d::CCObject* target, q2d::extension::SEL_CCControlHandler handler,
                    q2d::extension::CCControlEvent events);
    float get_value() const { return m_slider->getValue(); }
    float get_minimum_value() const { return m_slider->getMinimumValue(); }
    float get_maximum_value() const { return m_slider->getMaximumValue(); }
    bool is_selected() const { return m_slider->isSelected(); }
    void set_enabled(bool on) { m_slider->setEnabled(on); }
    void set_value(float value) { m_slider->setValue(value); }
    void set_maximum_value(float value) { m_slider->setMaximumValue(value); }
    void set_title(const char* text) { m_title->setString(text); }

    q2d::extension::CCControlSlider* get_slider() const { return m_slider; }
    q2d::CCLabelTTF* get_title() const { return m_title; }
    int get_tick_count() const { return m_tick_count; }
    q2d::CCLabelTTF* get_tick(int i) const { return m_ticks[i]; }
    // The dark shade behind a tick text (none without one).
    q2d::CCSprite* get_tick_shade(int i) const { return m_tick_shades[i]; }

private:
    UI_SLIDER(float x, float y, float w, float h) : UI_ITEM(0, x, y, w, h) {}
    q2d::CCLabelTTF* m_title = nullptr;
    q2d::extension::CCControlSlider* m_slider = nullptr;
    int m_tick_count = 0;
    q2d::CCLabelTTF* m_ticks[MAX_TICKS] = {};
    q2d::CCSprite* m_tick_shades[MAX_TICKS] = {};
    float m_track_height = 0.0f;
    float m_design_font_size = 0.0f;
};

class UI_SCROLL_VIEW : public q2d::CCLayer, public UI_ITEM, public q2d::extension::CCScrollViewDelegate {
public:
    static UI_SCROLL_VIEW* create(UI_SCENE& host, int flags, float x, float y, float width, float height);

    void apply_layout(UI_SCENE& host) override;
    void update(float dt) override;
    bool ccTouchBegan(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchMoved(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchEnded(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchCancelled(q2d::CCTouch* touch, q2d::CCEvent* event) override { ccTouchEnded(touch, event); }
    void scrollViewDidScroll(q2d::extension::CCScrollView* view) override;
    void scrollViewDidZoom(q2d::extension::CCScrollView*) override {}

    // Menu items go to the list's menu, any other node to the scroll view's container.
    void add_item(q2d::CCNode* node);
    void update_content_size();
    void set_item_count(unsigned count) { m_item_count = count; }
    void set_content_offset(const q2d::CCPoint& offset) { m_view.get()->setContentOffset(offset, false); }
    q2d::CCPoint get_content_offset() const { return m_view.get()->getContentOffset(); }
    q2d::CCPoint min_container_offset() const { return m_view.get()->minContainerOffset(); }
    q2d::CCPoint max_container_offset() const { return m_view.get()->maxContainerOffset(); }
    void set_clipping_to_bounds(bool on) { m_view.get()->setClippingToBounds(on); }
    void scroll_by(float dy);
    void on_up_pressed(q2d::CCObject* sender);
    void on_down_pressed(q2d::CCObject* sender);

    // The bar: its track ends U (top) and D (bottom), radius, and the thumb's ends.
    struct SCROLL_BAR {
        q2d::CCRect rect;
        q2d::CCPoint top, bottom;
        float radius = 0;
        q2d::CCPoint thumb_top, thumb_bottom;
    };
    SCROLL_BAR get_scroll_bar() const;
    q2d::extension::CCScrollView* get_view() const { return m_view.get(); }
    q2d::CCMenu* get_menu() const { return m_menu.get(); }
    bool is_dragging() const { return m_dragging; }

private:
    UI_SCROLL_VIEW(int flags, float x, float y, float w, float h) : UI_ITEM(flags, x, y, w, h) {}
    bool init_list(UI_SCENE& host);
    void draw_scroll_bar();
    float step() const;

    SAFE_POINTER<q2d::extension::CCScrollView> m_view;
    SAFE_POINTER<q2d::CCMenu> m_menu;
    SAFE_POINTER<UI_BUTTON> m_up;
    SAFE_POINTER<UI_BUTTON> m_down;
    SAFE_POINTER<UI_SCALE_9_SPRITE> m_frame;
    SAFE_POINTER<q2d::CCDrawNode> m_bar;
    SAFE_POINTER<UI_SCENE> m_host;
    float m_bar_x = 0, m_bar_y = 0, m_bar_height = 0;
    unsigned m_item_count = 0;
    bool m_dragging = false;
    float m_grab_offset = 0;
};
