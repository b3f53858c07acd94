/*
 * Builds menu screens. init_with_background adds the UI folder to the search paths, a full-window
 * background and a CCMenu, and turns on one-by-one touches. The add_* helpers make widgets from
 * design-unit rectangles and layout flags, apply the layout, and place them on the scene or its
 * menu at fixed z orders. Each update re-lays everything out when the window size has changed,
 * then polls controls and the slave manager. ACCOUNT_SCENE adds a back button, the certificate
 * setup and a spinning loading icon. INFO_SCENE scrolls a column of text lines upward, fades them
 * near the title and the bottom button, lets a touch drag them, and resumes scrolling after a
 * delay.
 */
#include "game/frontend/ui_scene.h"

#include <algorithm>
#include <limits>

#include "engine/base/CCArray.h"
#include "engine/files/CCFileUtils.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/rendering/CCTexture2D.h"
#include "game/app/input/controls.h"
#include "game/app/settings/display_object.h"
#include "game/frontend/http_certificate.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/presentation/slaves/slave_manager.h"

using namespace q2d;

namespace {

// Compared as this exact string against the search paths.
const char* const kUiSearchPath = "gfx/vorlaskin/ui/";

// A CCPoint, so relayout_if_resized can compare it with m_laid_out_size.
CCPoint display_size() { return CCPoint(float(get_display_width()), float(get_display_height())); }

}  // namespace

// Wraps the layer in a new scene; returns null if either is missing.
CCScene* ui_scene_with(CCLayer* layer) {
    if (layer == nullptr) return nullptr;
    CCScene* scene = CCScene::create();
    if (scene == nullptr) return nullptr;
    scene->addChild(layer);
    return scene;
}

// --- UI_SCENE -------------------------------------------------------------------------------

UI_SCENE::UI_SCENE()
    : m_laid_out_size(display_size()), m_font_name(UI_FONT_NAME), m_design_size(UI_DESIGN_WIDTH, UI_DESIGN_HEIGHT) {}

UI_SCENE::~UI_SCENE() = default;

bool UI_SCENE::init_with_background(const char* image) {
    if (!CCLayer::init()) return false;
    scheduleUpdate();
    // Every scene asks for the folder; it is put on the search paths once.
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::vector<std::string>& paths = files->getSearchPaths();
    // The check keeps repeated scene inits from adding the folder again.
    if (std::find(paths.begin(), paths.end(), kUiSearchPath) == paths.end()) files->addSearchPath(kUiSearchPath);

    // Mipmaps are on only while the background texture loads; later textures are unaffected.
    CCTexture2D::setMipMapGenerationEnabled(true);
    m_background = CCSprite::create(image);
    CCTexture2D::setMipMapGenerationEnabled(false);
    // Also sets m_ui_scale, so it runs even when the background failed to load.
    layout_background();
    if (m_background != nullptr) addChild(m_background, 0);

    CCMenu* menu = CCMenu::create();
    // Retained and held by m_menu. At z 10 it draws over the background and the labels at z 0.
    menu->retain();
    m_menu.replace(menu);
    menu->setPosition(CCPointZero);
    menu->setAnchorPoint(CCPoint(0.5f, 0.5f));
    addChild(menu, 10);

    // A targeted delegate at priority 0 that swallows: registered while the scene is on screen.
    setTouchMode(kCCTouchesOneByOne);
    setTouchPriority(0);
    setTouchEnabled(true);
    return true;
}

void UI_SCENE::layout_background() {
    const unsigned W = get_display_width(), H = get_display_height();
    // m_ui_scale is the design value 1.0 under flags 0, at the current display's layout scale.
    m_ui_scale = ui_layout_value(0, 1.0f, m_design_size, ui_layout_scale_for(W, H));
    if (m_background == nullptr) return;
    // Stretched separately in x and y to fill the window. An image with zero size keeps its scale
    // on that axis.
    m_background->setPosition(CCPoint(float(W / 2), float(H / 2)));
    const CCSize content = m_background->getContentSize();
    if (content.width > 0) m_background->setScaleX(float(W) / content.width);
    if (content.height > 0) m_background->setScaleY(float(H) / content.height);
}

CCRect UI_SCENE::layout_rect(int flags, float x, float y, float w, float h) {
    const float e = ui_layout_scale_for(get_display_width(), get_display_height());
    return ui_layout_rect(flags, x, y, w, h, m_design_size, e);
}

float UI_SCENE::layout_scale(int flags, float value) {
    const float e = ui_layout_scale_for(get_display_width(), get_display_height());
    return ui_layout_value(flags, value, m_design_size, e);
}

// The background goes first, then the scene's children and the menu's, then the subclass hook. The
// size is stored last, so this runs once per change.
void UI_SCENE::relayout_if_resized() {
    const CCPoint size = display_size();
    if (size.x == m_laid_out_size.x && size.y == m_laid_out_size.y) return;
    layout_background();
    ui_apply_layout_to_children(*this, this);
    ui_apply_layout_to_children(*this, m_menu.get());
    on_window_size_changed(CCSize(size.x, size.y));
    m_laid_out_size = size;
}

void UI_SCENE::update(float dt) {
    CCLayer::update(dt);
    relayout_if_resized();
    controls_clear_pressed();
    controls_update();
    // Slave replies are read on menu screens too.
    SLAVE_MANAGER::instance()->poll(dt);
}

void UI_SCENE::onExit() {
    // setTouchEnabled registered the scene with the dispatcher; it is taken out here, unless the
    // director is already gone.
    if (CCDirector::sharedDirectorExists()) CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    CCLayer::onExit();
}

void UI_SCENE::editBoxReturn(extension::CCEditBox* box) {
    CCLog("UI_SCENE::editBoxReturn()");
    // Only UI_TEXTBOX boxes reach the hook.
    if (auto* text_box = dynamic_cast<UI_TEXTBOX*>(box)) on_text_box_return(text_box);
}

void UI_SCENE::set_text_boxes_visible(bool visible) {
    // Only direct children are searched; add_text_box puts every box straight on the scene.
    CCArray* children = getChildren();
    if (children == nullptr) return;
    for (unsigned i = 0; i < children->count(); ++i) {
        if (auto* box = dynamic_cast<UI_TEXTBOX*>(children->objectAtIndex(i))) box->setVisible(visible);
    }
}

void UI_SCENE::add_back_button() {
    // A 142 × 142 round button at the top left. Its pointer is kept so set_back_button_enabled and
    // on_back_pressed can reach it.
    UI_BUTTON* button = add_button("btn_circle_01.png", UI_LAYOUT_TOP | UI_LAYOUT_LEFT, 0, 0, 142, 142, this,
                                   menu_selector(UI_SCENE::on_back_pressed));
    if (button != nullptr) button->set_icon("icn_back.png", 1.0f);
    m_back_button.set(button);
}

void UI_SCENE::set_back_button_enabled(bool on) {
    if (m_back_button.get() != nullptr) m_back_button.get()->setEnabled(on);
}

void UI_SCENE::on_back_pressed(CCObject*) {
    // Disabled at once: a second press before the pop takes effect pops nothing more.
    if (m_back_button.get() != nullptr) {
        if (!m_back_button.get()->isEnabled()) return;
        m_back_button.get()->setEnabled(false);
    }
    // The hook runs before the scene is popped. Without a back button there is no guard against
    // repeats.
    on_back();
    CCDirector::sharedDirector()->popScene();
}

UI_BUTTON* UI_SCENE::add_button(const char* image, int flags, float x, float y, float w, float h, CCObject* target,
                                SEL_MenuHandler handler) {
    const std::string pressed = pressed_image_name(image);
    UI_BUTTON* button = UI_BUTTON::create(image, pressed.c_str(), nullptr, target, handler, flags, x, y, w, h);
    if (button == nullptr) return nullptr;
    // Laid out before being added, at z 10 above the image buttons at z 0.
    button->apply_layout(*this);
    if (m_menu.get() != nullptr) m_menu.get()->addChild(button, 10);
    return button;
}

UI_BUTTON* UI_SCENE::add_text_button(const char* image, int flags, float x, float y, float w, float h,
                                     CCObject* target, SEL_MenuHandler handler, const char* text, float font_size) {
    UI_BUTTON* button = add_button(image, flags, x, y, w, h, target, handler);
    if (button == nullptr) return nullptr;
    // A size of 0 uses the scene's default. Any other size is divided by the content scale factor;
    // for example, 80 at factor 2 gives 40.
    const float size = font_size == 0 ? m_default_font_size
                                      : font_size / CCDirector::sharedDirector()->getContentScaleFactor();
    button->set_text(text, size, m_font_name.c_str());
    return button;
}

UI_BUTTON* UI_SCENE::add_icon_button(const char* image, int flags, float x, float y, float w, float h,
                                     CCObject* target, SEL_MenuHandler handler, const char* icon) {
    UI_BUTTON* button = add_button(image, flags, x, y, w, h, target, handler);
    if (button != nullptr) button->set_icon(icon, 1.0f);
    return button;
}

UI_BUTTON* UI_SCENE::add_image(const char* image, int flags, float x, float y, float w, float h) {
    return add_image_with_text(image, flags, x, y, w, h, nullptr, 0);
}

UI_BUTTON* UI_SCENE::add_image_with_text(const char* image, int flags, float x, float y, float w, float h,
                                         const char* text, float font_size) {
    UI_BUTTON* button = UI_BUTTON::create(image, nullptr, nullptr, nullptr, nullptr, flags, x, y, w, h);
    if (button == nullptr) return nullptr;
    button->apply_layout(*this);
    if (m_menu.get() != nullptr) m_menu.get()->addChild(button, 0);
    if (text != nullptr) {
        const float size = font_size == 0 ? m_default_font_size
                                          : font_size / CCDirector::sharedDirector()->getContentScaleFactor();
        button->set_text(text, size, m_font_name.c_str());
    }
    // Pictures are disabled buttons, so they sit in the menu without reacting to touches.
    button->setEnabled(false);
    return button;
}

UI_LABEL* UI_SCENE::add_label(int flags, float x, float y, float w, float h, const char* text, float font_size,
                              const ccColor3B& colour) {
    // Centred across its box and aligned to the top.
    return add_aligned_label(flags, x, y, w, h, text, font_size, colour, kCCTextAlignmentCenter,
                             kCCVerticalTextAlignmentTop);
}

UI_LABEL* UI_SCENE::add_aligned_label(int flags, float x, float y, float w, float h, const char* text,
                                      float font_size, const ccColor3B& colour, int horizontal, int vertical) {
    UI_LABEL* label = UI_LABEL::create(*this, text, font_size, colour, horizontal, vertical, flags, x, y, w, h);
    if (label == nullptr) return nullptr;
    addChild(label, 0);
    label->apply_layout(*this);
    return label;
}

UI_TEXTBOX* UI_SCENE::add_text_box(const char* background, int flags, float x, float y, float w, float h,
                                   float margin, const char* placeholder, float font_size) {
    UI_TEXTBOX* box = UI_TEXTBOX::create(*this, background, placeholder, flags, x, y, w, h, margin,
                                         m_font_name.c_str(), font_size);
    if (box == nullptr) return nullptr;
    // The scene becomes the delegate, so editBoxReturn receives each box's return. z 20 puts boxes
    // above panels and labels.
    box->setDelegate(this);
    addChild(box, 20);
    return box;
}

UI_TEXTBOX* UI_SCENE::add_password_box(const char* background, int flags, float x, float y, float w, float h,
                                       float margin, const char* placeholder, float font_size) {
    UI_TEXTBOX* box = add_text_box(background, flags, x, y, w, h, margin, placeholder, font_size);
    if (box != nullptr) box->set_password(true);
    return box;
}

UI_SCALE_9_SPRITE* UI_SCENE::add_scale_9_sprite(const char* image, int flags, float x, float y, float w, float h,
                                                float inset) {
    UI_SCALE_9_SPRITE* sprite = UI_SCALE_9_SPRITE::create(image, flags, x, y, w, h);
    if (sprite == nullptr) return nullptr;
    // The same inset on every edge keeps the corners unstretched.
    scale_9_set_insets(sprite, inset);
    sprite->apply_layout(*this);
    addChild(sprite, 0);
    return sprite;
}

UI_SCALE_9_SPRITE* UI_SCENE::add_panel(int flags, float x, float y, float w, float h) {
    // The standard panel with a 24 inset.
    return add_scale_9_sprite("img_panel.png", flags, x, y, w, h, 24);
}

UI_LABEL* UI_SCENE::add_title(const char* text) {
    const std::string upper = ui_upper(text);
    // A 200-tall panel at 62 from the top, with the 120-size white title 15 lower. Both are
    // remembered so set_title can refit them.
    UI_SCALE_9_SPRITE* panel = add_panel(UI_LAYOUT_TOP | UI_LAYOUT_COLUMN, 0, 62, 0, 200);
    UI_LABEL* title = add_label(UI_LAYOUT_TOP | UI_LAYOUT_COLUMN, 0, 77, 0, 0, upper.c_str(), 120, ccColor3B{255, 255, 255});
    m_title_label.set(title);
    m_title_panel.set(panel);
    fit_title_panel();
    return title;
}

void UI_SCENE::set_title(const char* text) {
    UI_LABEL* title = m_title_label.get();
    // Does nothing on a scene without add_title.
    if (title == nullptr) return;
    title->setString(ui_upper(text).c_str());
    fit_title_panel();
}

void UI_SCENE::fit_title_panel() {
    UI_SCALE_9_SPRITE* panel = m_title_panel.get();
    UI_LABEL* title = m_title_label.get();
    if (panel == nullptr || title == nullptr) return;
    // As wide as the title and a margin on either side.
    panel->set_design_width(title->get_design_width() + 160);
    panel->apply_layout(*this);
}

UI_SCALE_9_SPRITE* UI_SCENE::add_frame(const char* image, int flags, float x, float y, float w, float h) {
    UI_SCALE_9_SPRITE* sprite = add_scale_9_sprite(image, flags, x, y, w, h, 8);
    // Raised from the z 0 of add_scale_9_sprite to the text boxes' z 20.
    if (sprite != nullptr) sprite->setZOrder(20);
    return sprite;
}

UI_SCROLL_VIEW* UI_SCENE::add_scroll_view(int flags, float x, float y, float w, float h) {
    UI_SCROLL_VIEW* list = UI_SCROLL_VIEW::create(*this, flags, x, y, w, h);
    if (list == nullptr) return nullptr;
    list->apply_layout(*this);
    addChild(list, 0);
    return list;
}

UI_SLIDER* UI_SCENE::add_slider(const char* track, const char* reference, const char* progress, const char* thumb,
                                float x, float y, float w, float h, const char* title, float font_size,
                                const std::vector<std::string>& ticks, int highlight_count) {
    UI_SLIDER* slider = UI_SLIDER::create(*this, track, reference, progress, thumb, x, y, w, h, title,
                                          m_font_name.c_str(), font_size == 0 ? m_default_font_size : font_size,
                                          ticks, highlight_count);
    if (slider != nullptr) addChild(slider, 0);
    return slider;
}

// --- ACCOUNT_SCENE --------------------------------------------------------------------------

bool ACCOUNT_SCENE::init_account_scene() {
    if (!init_with_background("bg_01.jpg")) return false;
    add_back_button();
    set_http_certificate_file();
    return true;
}

void ACCOUNT_SCENE::update(float dt) {
    UI_SCENE::update(dt);
    // One full turn per second while visible.
    if (UI_BUTTON* icon = m_loading_icon.get(); icon != nullptr && icon->isVisible()) {
        icon->setRotation(icon->getRotation() + 360.0f * dt);
    }
}

void ACCOUNT_SCENE::add_loading_icon(float y, int flags) {
    // An 80 × 80 icon at x 1240, hidden until show_loading_icon.
    UI_BUTTON* icon = add_image("icn_loading.png", flags, 1240, y, 80, 80);
    m_loading_icon.set(icon);
    if (icon != nullptr) icon->setVisible(false);
}

void ACCOUNT_SCENE::add_loading_icon_below(float top, int flags) {
    // The icon's centre lands halfway between top and UI_DESIGN_HEIGHT: the midpoint minus 40,
    // half the icon's height.
    add_loading_icon((UI_DESIGN_HEIGHT - top) / 2 - 40 + top, flags);
}

void ACCOUNT_SCENE::show_loading_icon() {
    if (m_loading_icon.get() != nullptr) m_loading_icon.get()->setVisible(true);
}

void ACCOUNT_SCENE::hide_loading_icon() {
    if (m_loading_icon.get() != nullptr) m_loading_icon.get()->setVisible(false);
}

void ACCOUNT_SCENE::set_inputs_enabled(bool on) {
    // Boxes that have already gone are skipped.
    for (SAFE_POINTER<UI_TEXTBOX>& box : m_text_boxes) {
        if (box.get() != nullptr) box.get()->setEnabled(on);
    }
    set_back_button_enabled(on);
}

// --- INFO_SCENE -----------------------------------------------------------------------------

INFO_SCENE::~INFO_SCENE() = default;

bool INFO_SCENE::init() {
    if (!init_account_scene()) return false;
    // The text scrolls on a panel between the title and the extra button.
    add_panel(UI_LAYOUT_STRETCH_HEIGHT, 180, 280, 2200, 1300);
    m_title.set(add_title(title_text()));
    m_text_cursor = 0;
    m_scroll_delay = START_DELAY;
    m_touches = 0;
    CCNode* content = CCNode::create();
    // Retained and held by m_content. Anchored at its top centre, so lines hang down from the
    // content's position.
    content->retain();
    m_content.replace(content);
    content->setAnchorPoint(CCPoint(0.5f, 1.0f));
    addChild(content, 1);
    // The text starts a quarter window height below the top. update places the content at H +
    // scale × offset.
    m_scroll_offset = -0.25f * float(get_display_height());
    // The text scale at init is stored; on_window_size_changed scales the content relative to it.
    m_text_scale_at_init = layout_scale(0, 120) / 120;
    add_content();
    const std::string caption = ui_text_upper(extra_button_text_id());
    m_extra_button.set(add_text_button("btn_rect_02.png", UI_LAYOUT_BOTTOM | UI_LAYOUT_COLUMN, 0, 1596, 926, 216, this,
                                       menu_selector(INFO_SCENE::on_extra_button_pressed), caption.c_str(), 80));
    // Places and scales the content once at the start.
    on_window_size_changed(CCSize(float(get_display_width()), float(get_display_height())));
    return true;
}

void INFO_SCENE::add_text_line(float size, const char* text) {
    // For example, a text scale of 1 and size 30 give font 60. The cursor then moves down 78 and
    // is truncated to int.
    const float fs = m_text_scale_at_init * 2 * size;
    CCLabelTTF* label = CCLabelTTF::create(text != nullptr ? text : "", UI_FONT_NAME, fs);
    if (label == nullptr) return;
    label->setColor(ccColor3B{240, 240, 240});
    label->setPosition(CCPoint(0, -float(m_text_cursor)));
    m_text_cursor = int(float(m_text_cursor) + 1.3f * fs);
    m_content.get()->addChild(label);
}

CCRect INFO_SCENE::world_rect(CCNode* node) {
    const CCSize size = node->getContentSize();
    return CCRectApplyAffineTransform(CCRect(0, 0, size.width, size.height), node->nodeToWorldTransform());
}

// For example, a text scale of 0.5 at init and 0.75 now give a content scale of 1.5.
void INFO_SCENE::on_window_size_changed(const CCSize&) {
    CCNode* content = m_content.get();
    if (content == nullptr) return;
    content->setPositionX(float(get_display_width()) / 2);
    content->setScale((layout_scale(0, 120) / 120) / m_text_scale_at_init);
}

void INFO_SCENE::update(float dt) {
    ACCOUNT_SCENE::update(dt);
    CCNode* content = m_content.get();
    if (content == nullptr) return;
    // The text waits out the delay, then scrolls up at SCROLL_SPEED.
    if (m_scroll_delay > 0) {
        m_scroll_delay -= dt;
    } else {
        m_scroll_offset += SCROLL_SPEED * dt;
    }
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const float H = float(get_display_height());
    const CCPoint bottom = content->convertToWorldSpace(CCPoint(0, -float(m_text_cursor)));
    // Once the text's last line has gone above the window top, the offset is reset. For example,
    // with H 1080 and scale 2 it becomes -540, putting the content's top at y 0, so the text
    // starts again from the bottom.
    if (bottom.y > H) m_scroll_offset = -(H / scale);
    content->setPositionY(H + scale * m_scroll_offset);
}

void INFO_SCENE::visit() {
    CCNode* content = m_content.get();
    UI_BUTTON* extra = m_extra_button.get();
    UI_LABEL* title = m_title.get();
    if (content != nullptr && extra != nullptr && title != nullptr && content->getChildren() != nullptr) {
        const CCRect below = world_rect(extra);
        const CCRect above = world_rect(title);
        // The fade lines are half a button height above the extra button and half a title height
        // below the title's bottom.
        const float line_below = below.origin.y + 1.5f * below.size.height;
        const float line_above = above.origin.y - 0.5f * above.size.height;
        CCArray* lines = content->getChildren();
        for (unsigned i = 0; i < lines->count(); ++i) {
            auto* label = dynamic_cast<CCLabelTTF*>(lines->objectAtIndex(i));
            if (label == nullptr) continue;
            const CCRect r = world_rect(label);
            const float y = r.origin.y, h = r.size.height;
            float opacity = 255;
            if (h > 0 && y < line_below) {
                // The opacity falls with how far the label is past a line, in label heights. For
                // example, h 50 and 20 past gives 255 - 102 = 153; a whole height past gives 0.
                opacity = 255 - (line_below - y) / h * 255;
            } else if (h > 0 && y + h > line_above) {
                opacity = 255 - (y + h - line_above) / h * 255;
            }
            label->setOpacity(uint8_t(std::clamp(int(opacity), 0, 255)));
        }
    }
    ACCOUNT_SCENE::visit();
}

bool INFO_SCENE::ccTouchBegan(CCTouch*, CCEvent*) {
    ++m_touches;
    // An infinite delay stops the automatic scroll while a finger is down; the offset at the start
    // is saved for dragging.
    m_scroll_delay = std::numeric_limits<float>::infinity();
    m_touch_start_offset = m_scroll_offset;
    return true;
}

void INFO_SCENE::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const float floor = -(float(get_display_height()) / scale);
    // The offset follows the drag in points from where the touch began. The floor keeps the text's
    // top from going below the window's bottom.
    m_scroll_offset = (touch->getLocation().y - touch->getStartLocation().y) / scale + m_touch_start_offset;
    m_scroll_offset = std::max(m_scroll_offset, floor);
    CCLayer::ccTouchMoved(touch, event);
}

void INFO_SCENE::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    --m_touches;
    // After the last finger lifts, the count is clamped at 0 and scrolling resumes after
    // RESUME_DELAY.
    if (m_touches <= 0) {
        m_touches = 0;
        m_scroll_delay = RESUME_DELAY;
    }
    CCLayer::ccTouchEnded(touch, event);
}
