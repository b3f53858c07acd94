/*
 * Builds and lays out the widgets that menu scenes place in their design space. Each widget is
 * made by a create function that deletes it if engine init fails and autoreleases it otherwise,
 * then keeps its design rectangle and flags so that apply_layout can ask the host UI_SCENE for a
 * fresh screen rectangle and font scale after every resize. Buttons carry an optional text and
 * icon that follow their press and enabled state. The slider wraps an engine slider over a
 * nine-slice groove with tick labels on shaded ovals. The scroll view pairs an engine scroll view
 * and its menu with up and down buttons, a drawn scroll bar and mouse-wheel polling.
 */
#include "game/frontend/ui_widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionProperties.h"
#include "engine/base/CCArray.h"
#include "engine/input/CCTouch.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/draw/CCDrawNode.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/rendering/CCTexture2D.h"
#include "game/app/settings/display_object.h"
#include "game/frontend/ui_scene.h"

using namespace q2d;
using namespace q2d::extension;

// Used for labels and for button texts when no font name is passed.
const char* const UI_FONT_NAME = "fonts/Oswald-Regular.ttf";

namespace {

const ccColor3B kWhite{255, 255, 255};
const ccColor3B kPressed{128, 128, 128};
const ccColor3B kDisabledLabel{108, 108, 108};
const ccColor3B kDisabledPlate{96, 96, 104};
const ccColor3B kSliderTitle{240, 240, 240};
// The menus' pictures are dark: the marked ticks are drawn light and the rest dimmer, where a light
// background would take mid grey and black.
const ccColor3B kTickHighlighted{224, 216, 244};
const ccColor3B kTick{150, 140, 180};
// Behind each tick a dark shade, so the light texts read over the light parts of a menu's picture
// too (the crystal, the temple's columns): this dark in the middle, fading out round the text.
constexpr unsigned char kTickShadeAlpha = 235;
// A point whose distance from the centre is under 0.7 of the radius gets the full kTickShadeAlpha;
// from there to the rim the alpha fades to zero.
constexpr float kTickShadeSolid = 0.7f;  // of the oval's radius
const ccColor4F kBarTrack{0.271f, 0.271f, 0.271f, 1.0f};
const ccColor4F kBarThumb{1.0f, 1.0f, 1.0f, 1.0f};

// The shade behind a tick text: a black oval, solid over its middle (where the text goes) and
// fading to nothing at its rim.
CCTexture2D* tick_shade_texture() {
    constexpr int W = 64, H = 32;
    unsigned char pixels[W * H * 4];
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // dx and dy are normalised by each half-size, so a 64 by 32 square becomes an oval of
            // radius 1, and the square's corners (distance over 1) stay fully transparent.
            const float dx = (x + 0.5f - W / 2.0f) / (W / 2.0f), dy = (y + 0.5f - H / 2.0f) / (H / 2.0f);
            // t runs from 0 at the solid edge to 1 at the rim, e.g. distance 0.85 gives (0.85 -
            // 0.7) / 0.3 = 0.5.
            const float t = std::clamp((std::sqrt(dx * dx + dy * dy) - kTickShadeSolid) / (1.0f - kTickShadeSolid), 0.0f, 1.0f);
            unsigned char* p = pixels + 4 * (y * W + x);
            p[0] = p[1] = p[2] = 0;
            // The smoothstep 3t² - 2t³ makes the fade ease in and out: t = 0.5 gives 0.5, so alpha
            // lround(235 * 0.5) = 118, while t = 0 keeps 235 and t = 1 gives 0.
            p[3] = static_cast<unsigned char>(std::lround(kTickShadeAlpha * (1.0f - t * t * (3.0f - 2.0f * t))));
        }
    }
    auto* texture = new CCTexture2D();
    // The pixels live on the stack, so the texture must copy them here, before the function
    // returns.
    texture->initWithData(pixels, kCCTexture2DPixelFormat_RGBA8888, W, H, CCSize(W, H));
    texture->autorelease();
    return texture;
}

// Mipmaps keep the large design-space images smooth when they are drawn smaller.
struct MIPMAPS_ON {
    // Switched on only while this object lives, so just the images loaded inside its scope get
    // mipmaps and later loads go back to the default.
    MIPMAPS_ON() { CCTexture2D::setMipMapGenerationEnabled(true); }
    ~MIPMAPS_ON() { CCTexture2D::setMipMapGenerationEnabled(false); }
};

// Layout rects carry the item's centre point in their origin (the scroll view's touch box below
// subtracts half the size from it), so the origin is returned as is.
CCPoint centre(const CCRect& r) { return r.origin; }

}  // namespace

CCRect ui_item_layout_rect(UI_SCENE& host, const UI_ITEM& item) {
    // The cast is needed only because the getters are not const.
    UI_ITEM& it = const_cast<UI_ITEM&>(item);
    // The UI_ITEM:: qualified calls read the stored design values and skip overrides such as
    // UI_LABEL's measured ones.
    return host.layout_rect(it.get_layout_flags(), it.UI_ITEM::get_design_x(), it.UI_ITEM::get_design_y(),
                            it.UI_ITEM::get_design_width(), it.UI_ITEM::get_design_height());
}

std::string pressed_image_name(const std::string& file) {
    // The last dot, so "btn.png" becomes "btn_pressed.png"; a name with no dot comes back
    // unchanged.
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) return file;
    return file.substr(0, dot) + "_pressed" + file.substr(dot);
}

void scale_9_set_insets(CCScale9Sprite* sprite, float horizontal, float vertical) {
    if (sprite == nullptr) return;
    DISPLAY_INTERFACE* display = get_display();
    const float h = display->pixels_to_points(horizontal);
    const float v = display->pixels_to_points(vertical);
    const CCSize size = sprite->getContentSize();
    // The cap rect is the stretchable middle: for a 100 by 60 sprite and insets of 8 points it is
    // (8, 8, 84, 44), leaving 8-point borders that never stretch.
    sprite->setCapInsets(CCRect(h, v, size.width - 2 * h, size.height - 2 * v));
}

void ui_apply_layout_to_children(UI_SCENE& host, CCNode* node) {
    if (node == nullptr || node->getChildren() == nullptr) return;
    CCArray* children = node->getChildren();
    for (unsigned i = 0; i < children->count(); ++i) {
        CCObject* child = children->objectAtIndex(i);
        // The walk stops at the first null entry. Children that are not UI_ITEMs are skipped, so
        // they keep their own placement.
        if (child == nullptr) break;
        if (auto* item = dynamic_cast<UI_ITEM*>(child)) item->apply_layout(host);
    }
}

// --- UI_BUTTON ------------------------------------------------------------------------------

UI_BUTTON* UI_BUTTON::create(const char* normal, const char* selected, const char* disabled, CCObject* target,
                             SEL_MenuHandler handler, int flags, float x, float y, float width, float height) {
    auto* button = new UI_BUTTON(flags, x, y, width, height);
    bool ok;
    {
        // The scope ends right after init, so only the button's images are loaded with mipmaps.
        MIPMAPS_ON mipmaps;
        ok = button->initWithNormalImage(normal, selected, disabled, target, handler);
    }
    // A button without its picture is no button: the engine's item would be an empty node.
    if (!ok || button->getNormalImage() == nullptr) {
        // It has not been autoreleased yet, so a plain delete frees it.
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

void UI_BUTTON::selected() {
    CCMenuItemImage::selected();
    // Text and icon darken along with the pressed plate, and unselected restores white.
    if (m_label.get() != nullptr) m_label.get()->setColor(kPressed);
    if (m_icon.get() != nullptr) m_icon.get()->setColor(kPressed);
}

void UI_BUTTON::unselected() {
    CCMenuItemImage::unselected();
    if (m_label.get() != nullptr) m_label.get()->setColor(kWhite);
    if (m_icon.get() != nullptr) m_icon.get()->setColor(kWhite);
}

void UI_BUTTON::setEnabled(bool enabled) {
    CCMenuItemImage::setEnabled(enabled);
    if (m_label.get() != nullptr) m_label.get()->setColor(enabled ? kWhite : kDisabledLabel);
    // A button that cannot be pressed looks it at a glance, not only by its text: its plate is
    // dimmed too. Pictures (buttons without an action, always disabled) keep their colours.
    if (m_pListener != nullptr || m_pfnSelector != nullptr) {
        // Only the normal and selected images are tinted; an image that is not CCRGBAProtocol is
        // left as it is.
        for (CCNode* image : {getNormalImage(), getSelectedImage()}) {
            if (auto* tinted = dynamic_cast<CCRGBAProtocol*>(image)) tinted->setColor(enabled ? kWhite : kDisabledPlate);
        }
    }
}

void UI_BUTTON::apply_layout(UI_SCENE& host) {
    const CCRect r = ui_item_layout_rect(host, *this);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setPosition(centre(r));
    const CCSize content = getContentSize();
    // Scales the content to fill the layout rect on each axis separately: a 200 by 100 picture in
    // a 300 by 150 rect gets 1.5 on both axes. A zero size is skipped to avoid dividing by zero.
    if (content.width > 0) setScaleX(r.size.width / content.width);
    if (content.height > 0) setScaleY(r.size.height / content.height);
}

void UI_BUTTON::set_text(const char* text, float font_size, const char* font_name) {
    // The new label is made first, so if creation fails the old text stays on the button.
    CCLabelTTF* label = CCLabelTTF::create(text != nullptr ? text : "", font_name != nullptr ? font_name : UI_FONT_NAME,
                                           font_size);
    if (label == nullptr) return;
    if (m_label.get() != nullptr) m_label.get()->removeFromParentAndCleanup(true);
    label->retain();
    m_label.replace(label);
    const CCSize content = getContentSize();
    // Centred on the button's own content, in its unscaled local space.
    label->setPosition(CCPoint(content.width / 2, content.height / 2));
    // A label added to a disabled button starts grey, as setEnabled would have made it.
    label->setColor(isEnabled() ? kWhite : kDisabledLabel);
    addChild(label, getZOrder() + 1);
    fit_label();
}

void UI_BUTTON::set_label_string(const char* text) {
    if (m_label.get() == nullptr) return;
    m_label.get()->setString(text != nullptr ? text : "");
    fit_label();
}

float ui_label_fit_scale(float text_width, float button_width) {
    // The text keeps clear of the rim: a tenth of the button's width in all.
    const float room = button_width * 0.9f;
    // A 300-wide text on a 300-wide button has 270 of room and is scaled by 0.9; a 200-wide text
    // keeps 1. A zero-width text also keeps 1.
    return text_width > room && text_width > 0.0f ? room / text_width : 1.0f;
}

void UI_BUTTON::fit_label() {
    CCLabelTTF* label = m_label.get();
    if (label == nullptr) return;
    // Measured, not guessed: a text wider than its picture is drawn smaller to fit inside it.
    label->setScale(ui_label_fit_scale(label->getContentSize().width, getContentSize().width));
}

void UI_BUTTON::set_icon(const char* image, float scale) {
    CCSprite* icon;
    {
        MIPMAPS_ON mipmaps;
        // Loaded before the old icon is removed, so a missing image leaves the current icon in
        // place.
        icon = CCSprite::create(image);
    }
    if (icon == nullptr) return;
    remove_icon();
    icon->retain();
    m_icon.replace(icon);
    const CCSize content = getContentSize();
    icon->setPosition(CCPoint(content.width / 2, content.height / 2));
    icon->setColor(kWhite);
    icon->setScale(scale);
    addChild(icon, getZOrder() + 1);
    // The text stays readable over a highlight laid on the button.
    if (m_label.get() != nullptr) reorderChild(m_label.get(), m_label.get()->getZOrder());
}

void UI_BUTTON::remove_icon() {
    if (m_icon.get() == nullptr) return;
    m_icon.get()->removeFromParentAndCleanup(true);
    m_icon.reset();
}

void UI_BUTTON::blink_icon() {
    if (m_icon.get() == nullptr) return;
    // A half-second cycle (0.25 s fade out, 0.25 s fade in), repeated until the icon is removed.
    CCSequence* blink = CCSequence::createWithTwoActions(CCFadeOut::create(0.25f), CCFadeIn::create(0.25f));
    m_icon.get()->runAction(CCRepeatForever::create(blink));
}

// --- UI_LABEL -------------------------------------------------------------------------------

UI_LABEL* UI_LABEL::create(UI_SCENE& host, const char* text, float design_font_size, const ccColor3B& colour,
                           int horizontal, int vertical, int flags, float x, float y, float width, float height) {
    auto* label = new UI_LABEL(flags, x, y, width, height, design_font_size);
    const CCRect r = host.layout_rect(flags, x, y, width, height);
    // The font size is scaled by layout_scale, and the layout rect's size becomes the text box the
    // alignment works in.
    if (!label->initWithString(text != nullptr ? text : "", UI_FONT_NAME, host.layout_scale(flags, design_font_size),
                               r.size, CCTextAlignment(horizontal), CCVerticalTextAlignment(vertical))) {
        delete label;
        return nullptr;
    }
    static const float kAnchorX[] = {0.0f, 0.5f, 1.0f};
    static const float kAnchorY[] = {1.0f, 0.5f, 0.0f};
    // A label with a fixed width is placed by its centre. A label sized by its text is anchored at
    // the point its alignment names: horizontal 2 (right) gives anchor x 1, so the design x is the
    // text's right end. The clamp keeps out-of-range values inside the tables.
    const float ax = width != 0 ? 0.5f : kAnchorX[std::clamp(horizontal, 0, 2)];
    const float ay = height != 0 ? 0.5f : kAnchorY[std::clamp(vertical, 0, 2)];
    label->setAnchorPoint(CCPoint(ax, ay));
    label->setColor(colour);
    label->autorelease();
    return label;
}

void UI_LABEL::apply_layout(UI_SCENE& host) {
    const CCRect r = ui_item_layout_rect(host, *this);
    setPosition(centre(r));
    const float fs = host.layout_scale(m_flags, m_design_font_size);
    setFontSize(fs);
    setDimensions(r.size);
    // The ratio turns measured screen sizes back into design units: design font 46 laid out at 23
    // gives 2, so a 100-point-wide text counts as 200 design units.
    m_size_ratio = fs > 0 ? m_design_font_size / fs : 1.0f;
}

// With no fixed size, the design size is measured from the current text through m_size_ratio.
float UI_LABEL::get_design_width() { return m_width != 0 ? m_width : m_size_ratio * getContentSize().width; }

float UI_LABEL::get_design_height() { return m_height != 0 ? m_height : m_size_ratio * getContentSize().height; }

float UI_LABEL::get_design_x() {
    // For a text-sized label m_x is the anchor point, so the left edge is derived from it: a
    // centred label 200 wide at x 1280 starts at 1180.
    if (m_width != 0) return m_x;
    const float w = get_design_width();
    switch (getHorizontalAlignment()) {
        case kCCTextAlignmentCenter: return m_x - w / 2;
        case kCCTextAlignmentRight: return m_x - w;
        default: return m_x;
    }
}

float UI_LABEL::get_design_y() {
    // Top alignment keeps m_y as the top edge; centre and bottom alignment move the edge up by
    // half or all of the measured height.
    if (m_height != 0) return m_y;
    const float h = get_design_height();
    switch (getVerticalAlignment()) {
        case kCCVerticalTextAlignmentCenter: return m_y - h / 2;
        case kCCVerticalTextAlignmentBottom: return m_y - h;
        default: return m_y;
    }
}

// --- UI_SCALE_9_SPRITE ----------------------------------------------------------------------

UI_SCALE_9_SPRITE* UI_SCALE_9_SPRITE::create(const char* image, int flags, float x, float y, float width,
                                             float height) {
    auto* sprite = new UI_SCALE_9_SPRITE(flags, x, y, width, height);
    if (!sprite->initWithFile(image)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void UI_SCALE_9_SPRITE::apply_layout(UI_SCENE& host) {
    const CCRect r = ui_item_layout_rect(host, *this);
    setPosition(centre(r));
    setPreferredSize(r.size);
}

// --- UI_TEXTBOX -----------------------------------------------------------------------------

UI_TEXTBOX* UI_TEXTBOX::create(UI_SCENE& host, const char* background, const char* placeholder, int flags, float x,
                               float y, float width, float height, float design_margin, const char* font_name,
                               float design_font_size) {
    CCScale9Sprite* frame = CCScale9Sprite::create(background);
    if (frame == nullptr) return nullptr;
    // An 8-pixel border around the box's background stays unstretched.
    scale_9_set_insets(frame, 8);
    auto* box = new UI_TEXTBOX(flags, x, y, width, height, design_margin, design_font_size);
    const CCRect r = host.layout_rect(flags, x, y, width, height);
    // If init fails, the frame's ownership is left to the engine's create and autorelease.
    if (!box->initWithSizeAndBackgroundSprite(r.size, host.layout_scale(flags, design_margin), frame)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    box->setPosition(centre(r));
    // The edit box takes whole font sizes, so a scaled size of 22.7 becomes 22.
    const int fs = int(host.layout_scale(flags, design_font_size));
    box->setFont(font_name, fs);
    box->setPlaceholderFont(font_name, fs);
    box->setFontColor(ccColor3B{0, 0, 0});
    box->setPlaceholderFontColor(ccColor3B{166, 166, 166});
    box->setMaxLength(MAX_LENGTH);
    box->setPlaceHolder(placeholder != nullptr ? placeholder : "");
    box->setReturnType(kKeyboardReturnTypeDone);
    box->setInputMode(kEditBoxInputModeAny);
    return box;
}

void UI_TEXTBOX::apply_layout(UI_SCENE& host) {
    const CCRect r = ui_item_layout_rect(host, *this);
    const float fs = host.layout_scale(m_flags, m_design_font_size);
    const float m = host.layout_scale(m_flags, m_design_margin);
    // Size and margin are set before position and font, in the same order as in create.
    setTextfieldSize(r.size, m);
    setPosition(centre(r));
    setFontSize(int(fs));
}

void UI_TEXTBOX::set_password(bool on) {
    if (on) setInputFlag(kEditBoxInputFlagPassword);
}

// --- UI_SLIDER ------------------------------------------------------------------------------

UI_SLIDER* UI_SLIDER::create(UI_SCENE& host, const char* track_image, const char*, const char* progress_image,
                             const char* thumb_image, float x, float y, float w, float h, const char* title,
                             const char* font_name, float design_font_size, const std::vector<std::string>& ticks,
                             int highlight_count) {
    auto* slider = new UI_SLIDER(x, y, w, h);
    // It is autoreleased at once. Each later failure then degrades the slider instead of
    // abandoning it, so it is always returned.
    slider->autorelease();
    // Stays on for the whole function, so the track, progress, thumb and shade textures all get
    // mipmaps.
    MIPMAPS_ON mipmaps;
    slider->init();
    DISPLAY_INTERFACE* display = get_display();

    CCScale9Sprite* track = CCScale9Sprite::create(track_image);
    const float th = track != nullptr ? track->getContentSize().height : 1.0f;
    // The groove keeps the design rect's aspect at the picture's own height: a 228-high track for
    // a 1200 by 120 rect is 2280 wide. apply_layout later scales the whole slider by the rect
    // height over this track height.
    const float tw = h != 0 ? th * w / h : th;
    if (track != nullptr) {
        scale_9_set_insets(track, 103, 114);
        track->setPreferredSize(CCSize(tw, th));
    }
    const float inset = display->pixels_to_points(103);
    // The length the thumb travels is the groove between its 103-pixel end caps, never negative.
    const float length = std::max(0.0f, tw - 2 * inset);
    const float line = display->pixels_to_points(1);

    // The engine slider's own track is an invisible line as long as the groove.
    static const unsigned char kClear[4] = {0, 0, 0, 0};
    auto* texture = new CCTexture2D();
    // A single clear pixel stretched to the groove length. The engine slider measures its travel
    // from this sprite's width, so the thumb moves along the groove.
    texture->initWithData(kClear, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CCSize(length, line));
    texture->autorelease();
    CCSprite* background = CCSprite::createWithTexture(texture, CCRect(0, 0, length, line));
    CCSprite* progress = CCSprite::create(progress_image);
    CCSprite* thumb = CCSprite::create(thumb_image);
    CCControlSlider* engine_slider = (background != nullptr && progress != nullptr && thumb != nullptr)
                                         ? CCControlSlider::create(background, progress, thumb)
                                         : nullptr;
    if (engine_slider == nullptr) {
        // Without its pictures the slider still works, as a bare control.
        engine_slider = new CCControlSlider();
        engine_slider->init();
        engine_slider->autorelease();
        CCLog("UI_SLIDER: the slider's pictures could not be loaded");
    }
    slider->m_slider = engine_slider;
    // At z -1 the track draws under the engine slider's progress bar and thumb.
    if (track != nullptr) engine_slider->addChild(track, -1);

    // Flags 0 here; apply_layout resizes the title with the slider's own flags.
    slider->m_title = CCLabelTTF::create(title != nullptr ? title : "", font_name, host.layout_scale(0, design_font_size));
    slider->m_design_font_size = design_font_size;
    slider->m_track_height = th;
    slider->addChild(engine_slider);

    // Ticks past MAX_TICKS are dropped, so the fixed m_ticks and m_tick_shades arrays are never
    // overrun.
    const int n = std::min(int(ticks.size()), MAX_TICKS);
    slider->m_tick_count = n;
    if (n > 0 && track != nullptr) {
        // One tick alone has no step: it marks the start of the groove.
        const float step = n > 1 ? length / float(n - 1) : 0.0f;
        // One shade texture per slider, shared by all of its tick sprites.
        CCTexture2D* shade_texture = tick_shade_texture();
        for (int i = 0; i < n; ++i) {
            char text[256];
            // Tick texts longer than 255 characters are cut short by the buffer.
            std::snprintf(text, sizeof(text), "%s", ticks[size_t(i)].c_str());
            CCLabelTTF* label = CCLabelTTF::create(text, font_name, 0.25f * th);
            if (label == nullptr) continue;
            label->setColor(i < highlight_count ? kTickHighlighted : kTick);
            // Ticks run from the groove's start, one step apart: a 2000-long groove with 5 ticks
            // puts them at inset, inset + 500 and so on up to inset + 2000. They sit below the
            // track at a font size of a quarter of its height.
            label->setPosition(CCPoint(inset + step * float(i), -0.2f * th));
            // Its solid middle covers the glyphs (digits stand about 0.8 of the font size high,
            // centred in the label); under the track's own picture, which it reaches into.
            const float size = label->getFontSize(), width = label->getContentSize().width;
            CCSprite* shade = CCSprite::createWithTexture(shade_texture);
            if (shade != nullptr && size > 0) {
                // The shade is 1.2 font sizes wider and 1.6 font sizes taller than the text. Only
                // its middle 0.7 is solid, so that region just covers the glyphs.
                shade->setScaleX((width + 1.2f * size) / shade->getContentSize().width);
                shade->setScaleY(1.6f * size / shade->getContentSize().height);
                shade->setPosition(label->getPosition());
                track->addChild(shade, -1);
                slider->m_tick_shades[i] = shade;
            }
            // At z 1 the label lies over the track picture, which itself lies over the shade at
            // -1.
            track->addChild(label, 1);
            slider->m_ticks[i] = label;
        }
    }
    if (track != nullptr) {
        const CCSize content = engine_slider->getContentSize();
        // Centred on the engine slider so the groove lines up with the thumb's path.
        track->setPosition(CCPoint(content.width / 2, content.height / 2));
    }
    if (slider->m_title != nullptr) {
        slider->m_title->setColor(kSliderTitle);
        slider->addChild(slider->m_title, 1);
    }
    engine_slider->setMinimumAllowedValue(0);
    engine_slider->setMaximumAllowedValue(10);
    // The value runs from 0 to 10 and starts in the middle.
    engine_slider->setValue(5);
    slider->apply_layout(host);
    return slider;
}

void UI_SLIDER::apply_layout(UI_SCENE& host) {
    const CCRect r = ui_item_layout_rect(host, *this);
    const float fs = host.layout_scale(m_flags, m_design_font_size);
    if (m_title != nullptr) {
        m_title->setFontSize(fs);
        // The title's centre sits 0.9 of the slider's height above the slider's centre point.
        m_title->setPosition(CCPoint(r.origin.x, r.origin.y + 0.9f * r.size.height));
    }
    m_slider->setPosition(centre(r));
    // Scales the whole engine slider, track and ticks included, so the track picture's height
    // fills the layout rect.
    if (m_track_height > 0) m_slider->setScale(r.size.height / m_track_height);
}

void UI_SLIDER::add_target(CCObject* target, SEL_CCControlHandler handler, CCControlEvent events) {
    m_slider->addTargetWithActionForControlEvents(target, handler, events);
}

// --- UI_SCROLL_VIEW -------------------------------------------------------------------------

UI_SCROLL_VIEW* UI_SCROLL_VIEW::create(UI_SCENE& host, int flags, float x, float y, float width, float height) {
    auto* list = new UI_SCROLL_VIEW(flags, x, y, width, height);
    if (!list->init_list(host)) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

bool UI_SCROLL_VIEW::init_list(UI_SCENE& host) {
    if (!CCLayer::init()) return false;
    // The host is kept so the scroll bar can be laid out later.
    m_host.set(&host);
    const float x = m_x, y = m_y, w = m_width, h = m_height;
    const CCRect r = host.layout_rect(m_flags, x, y, w, h);
    CCScrollView* view = CCScrollView::create(r.size);
    if (view == nullptr) return false;
    m_view.set(view);
    CCMenu* menu = CCMenu::create();
    menu->setPosition(CCPointZero);
    // Menu items added through add_item go into this menu inside the view, so they scroll with the
    // content.
    m_menu.set(menu);
    view->addChild(menu);
    view->setDirection(kCCScrollViewDirectionVertical);
    // Placed by its centre, which a layer ignores unless told.
    view->ignoreAnchorPointForPosition(false);
    view->setAnchorPoint(CCPoint(0.5f, 0.5f));
    view->setMinMaxZoomScale(0.1f, 10.0f);
    view->setForceChildZeroAnchorPoint(false);
    view->setDelegate(this);
    addChild(view);

    // The up and down buttons sit 14.2 units right of the list and are 142 square. They are pinned
    // to the top and bottom and use one arrow icon, rotated to point up or down.
    m_up.set(host.add_icon_button("btn_circle_01.png", UI_LAYOUT_TOP, x + w + 14.2f, y - 20, 142, 142, this,
                                  menu_selector(UI_SCROLL_VIEW::on_up_pressed), "icn_back.png"));
    if (m_up.get() != nullptr) m_up.get()->setRotation(90);
    m_down.set(host.add_icon_button("btn_circle_01.png", UI_LAYOUT_BOTTOM, x + w + 14.2f, y + h + 8 + 12 - 142, 142,
                                    142, this, menu_selector(UI_SCROLL_VIEW::on_down_pressed), "icn_back.png"));
    if (m_down.get() != nullptr) m_down.get()->setRotation(-90);
    // The frame reaches 8 units past the list on each side.
    m_frame.set(host.add_scale_9_sprite("pop_img.png", m_flags, x - 8, y - 8, w + 16, h + 16, 12));

    // The bar is 20 wide and centred under the buttons, whose centre lies 71 in from their left.
    // It runs from the up button's bottom (y + 122) to the down button's top (y + h - 122): for y
    // 100 and h 800, from 222 to 778, a height of 556.
    m_bar_x = (x + w + 14.2f) + 71 - 10;
    m_bar_y = (y - 20) + 142;
    m_bar_height = (y + h + 20 - 142) - m_bar_y;
    CCDrawNode* bar = CCDrawNode::create();
    m_bar.set(bar);
    // The bar is drawn on the host, not inside the view, so it never scrolls or clips with the
    // content.
    host.addChild(bar, 0);
    draw_scroll_bar();

    // The update is needed for the mouse-wheel polling.
    scheduleUpdate();
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    return true;
}

void UI_SCROLL_VIEW::apply_layout(UI_SCENE& host) {
    const CCRect r = ui_item_layout_rect(host, *this);
    CCScrollView* view = m_view.get();
    view->setPosition(centre(r));
    view->setViewSize(r.size);
    m_menu.get()->setTouchBoundingBox(
        CCRect(r.origin.x - r.size.width / 2, r.origin.y - r.size.height / 2, r.size.width, r.size.height));
    ui_apply_layout_to_children(host, m_menu.get());
    // Children are laid out before the content size is measured, because update_content_size reads
    // their new bounding boxes.
    ui_apply_layout_to_children(host, view->getContainer());
    update_content_size();
    draw_scroll_bar();
}

void UI_SCROLL_VIEW::add_item(CCNode* node) {
    if (node == nullptr) return;
    if (dynamic_cast<CCMenuItem*>(node) != nullptr) {
        m_menu.get()->addChild(node);
    } else {
        m_view.get()->addChild(node);
    }
}

void UI_SCROLL_VIEW::update_content_size() {
    // The union starts at the origin, so the content always reaches from 0. Only the menu's
    // children count toward it.
    CCRect all(0, 0, 0, 0);
    CCArray* children = m_menu.get()->getChildren();
    if (children != nullptr) {
        for (unsigned i = 0; i < children->count(); ++i) {
            auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
            const CCRect box = child->boundingBox();
            const float x0 = std::min(all.getMinX(), box.getMinX());
            const float y0 = std::min(all.getMinY(), box.getMinY());
            const float x1 = std::max(all.getMaxX(), box.getMaxX());
            const float y1 = std::max(all.getMaxY(), box.getMaxY());
            // Boxes (0, 0, 100, 50) and (0, 60, 100, 50) unite to (0, 0, 100, 110), giving a
            // content size of 100 by 110.
            all = CCRect(x0, y0, x1 - x0, y1 - y0);
        }
    }
    m_view.get()->setContentSize(CCSize(all.origin.x + all.size.width, all.origin.y + all.size.height));
}

float UI_SCROLL_VIEW::step() const {
    // One item's height on average: 1100 of content over 10 items gives 110. With no item count
    // set, a step is a whole page.
    if (m_item_count > 0) return m_view.get()->getContentSize().height / float(m_item_count);
    return m_view.get()->getViewSize().height;
}

void UI_SCROLL_VIEW::scroll_by(float dy) {
    if (dy == 0) return;
    CCScrollView* view = m_view.get();
    CCPoint offset = view->getContentOffset();
    float y = offset.y + dy;
    // Clamped between the engine's minimum and maximum container offsets, so the content never
    // scrolls past either end.
    y = std::max(y, view->minContainerOffset().y);
    y = std::min(y, view->maxContainerOffset().y);
    // Set without animation; the scroll view's delegate callback then redraws the bar.
    view->setContentOffset(CCPoint(offset.x, y), false);
}

void UI_SCROLL_VIEW::on_up_pressed(CCObject*) { scroll_by(-step()); }

void UI_SCROLL_VIEW::on_down_pressed(CCObject*) { scroll_by(step()); }

void UI_SCROLL_VIEW::update(float dt) {
    CCLayer::update(dt);
    CCEGLView* gl_view = CCEGLView::sharedOpenGLViewExists() ? CCEGLView::sharedOpenGLView() : nullptr;
    if (gl_view == nullptr) return;
    // Wheel pages and lines are read each frame. scroll_by returns at once on zero, so an idle
    // wheel costs nothing.
    const float pages = gl_view->getMouseWheelScrollPages();
    scroll_by(-pages * m_view.get()->getViewSize().height);
    const float lines = gl_view->getMouseWheelScrollLines();
    scroll_by(-lines * step());
}

UI_SCROLL_VIEW::SCROLL_BAR UI_SCROLL_VIEW::get_scroll_bar() const {
    SCROLL_BAR bar;
    UI_SCENE* host = m_host.get();
    // With no host the bar keeps its default, unset values.
    if (host == nullptr) return bar;
    const CCRect r = host->layout_rect(UI_LAYOUT_STRETCH_HEIGHT, m_bar_x, m_bar_y, 20, m_bar_height);
    bar.rect = r;
    bar.radius = r.size.width / 2;
    // top and bottom are the centres of the round end caps, a radius in from each end, so the caps
    // stay inside the laid-out rect.
    const float a = r.size.height / 2 - bar.radius;
    bar.top = CCPoint(r.origin.x, r.origin.y + a);
    bar.bottom = CCPoint(r.origin.x, r.origin.y - a);
    CCScrollView* view = m_view.get();
    const float content = view->getContentSize().height;
    // f is the visible fraction of the content: a 500-high view over 2000 of content gives 0.25,
    // the thumb's share of the bar.
    const float f = content > 0 ? std::min(view->getViewSize().height / content, 1.0f) : 1.0f;
    const float lo = view->minContainerOffset().y, hi = view->maxContainerOffset().y;
    // The minimum offset maps to t = 0 (thumb at the top) and the maximum to 1 - f. With f = 0.25
    // the thumb spans 0 to 0.25 at one end and 0.75 to 1 at the other.
    const float t = hi != lo ? (view->getContentOffset().y - lo) / (hi - lo) * (1 - f) : 0.0f;
    const float t0 = std::clamp(t, 0.0f, 1.0f), t1 = std::clamp(t + f, 0.0f, 1.0f);
    bar.thumb_top = CCPoint(bar.top.x + t0 * (bar.bottom.x - bar.top.x), bar.top.y + t0 * (bar.bottom.y - bar.top.y));
    bar.thumb_bottom =
        CCPoint(bar.top.x + t1 * (bar.bottom.x - bar.top.x), bar.top.y + t1 * (bar.bottom.y - bar.top.y));
    return bar;
}

void UI_SCROLL_VIEW::draw_scroll_bar() {
    CCDrawNode* node = m_bar.get();
    if (node == nullptr) return;
    const SCROLL_BAR bar = get_scroll_bar();
    node->clear();
    // The track is drawn at the full radius and the thumb at half, so the thumb sits inside the
    // track with round ends.
    node->drawSegment(bar.bottom, bar.top, bar.radius, kBarTrack);
    node->drawSegment(bar.thumb_bottom, bar.thumb_top, bar.radius / 2, kBarThumb);
}

void UI_SCROLL_VIEW::scrollViewDidScroll(CCScrollView*) { draw_scroll_bar(); }

bool UI_SCROLL_VIEW::ccTouchBegan(CCTouch* touch, CCEvent*) {
    // A second touch is refused while a thumb drag is under way.
    if (m_dragging) return false;
    const SCROLL_BAR bar = get_scroll_bar();
    // The hit area is five times the bar's width and its full height, so a finger hits the thin
    // bar easily.
    const float hit_width = bar.rect.size.width * 5;
    const CCRect hit(bar.rect.origin.x - hit_width / 2, bar.rect.origin.y - bar.rect.size.height / 2, hit_width,
                     bar.rect.size.height);
    const CCPoint p = convertToNodeSpace(touch->getLocation());
    if (!hit.containsPoint(p)) return false;
    const float thumb_radius = bar.radius / 2;
    // A touch above or below the thumb (past its rounded end) pages by one view height; a touch on
    // the thumb starts a drag.
    if (p.y > bar.thumb_top.y + thumb_radius) {
        scroll_by(-m_view.get()->getViewSize().height);
    } else if (p.y < bar.thumb_bottom.y - thumb_radius) {
        scroll_by(m_view.get()->getViewSize().height);
    } else {
        m_dragging = true;
        // The grab point's distance from the thumb top keeps the thumb from jumping under the
        // finger.
        m_grab_offset = bar.thumb_top.y - p.y;
    }
    // Returning true claims the touch, so the moves and end come here.
    return true;
}

void UI_SCROLL_VIEW::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (!m_dragging) return;
    const SCROLL_BAR bar = get_scroll_bar();
    const float thumb_length = bar.thumb_top.y - bar.thumb_bottom.y;
    const float free = (bar.top.y - bar.bottom.y) - thumb_length;
    // Nothing to drag when the thumb fills the whole bar.
    if (free <= 0) return;
    const CCPoint p = convertToNodeSpace(touch->getLocation());
    // e is how far the thumb top has moved from the bar top, as a share of its free travel: 100
    // down with 400 free gives 0.25. That share is set linearly between the minimum and maximum
    // offsets.
    const float e = std::clamp((bar.top.y - (m_grab_offset + p.y)) / free, 0.0f, 1.0f);
    CCScrollView* view = m_view.get();
    const float lo = view->minContainerOffset().y, hi = view->maxContainerOffset().y;
    view->setContentOffset(CCPoint(view->getContentOffset().x, lo + e * (hi - lo)), false);
}

void UI_SCROLL_VIEW::ccTouchEnded(CCTouch*, CCEvent*) { m_dragging = false; }
