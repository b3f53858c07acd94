/*
 * Builds modal popups. UI_POPUP stacks buttons, labels, images, spaces and sliders on a nine-slice
 * panel from the bottom up, moving m_cursor up by each item's height. show then sizes the panel to
 * that cursor, fits it to the window and pops it in on a dimming UI_POPUP_LAYER that the
 * constructor has already put on the host. The popup and its layer point at each other: create
 * gives the layer a shared_ptr to the popup, and the layer's destructor clears the popup's layer
 * and shown panel. Buttons report through callback nodes that are children of the layer. A closing
 * button runs the layer's close animation once, and DONE_CALLBACK then removes the layer before
 * calling the handler.
 */
#include "game/frontend/ui_popup.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionProperties.h"
#include "engine/base/CCArray.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCDirector.h"
#include "game/app/settings/display_object.h"
#include "game/frontend/ui_scene.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/frontend/ui_widgets.h"

using namespace q2d;
using namespace q2d::extension;

namespace {

// Title colours for the button states; set_buttons_enabled later swaps the disabled colour between
// black and white.
const ccColor3B kWhite{255, 255, 255};
const ccColor3B kHighlighted{128, 128, 128};
const ccColor3B kBlack{0, 0, 0};
// Light on the popups' dark panels: the grey of a scale printed on a light plate is lost on them.
const ccColor3B kTick{214, 204, 236};

// Buttons and sliders sit one step ahead of the layer's own delegate, so the dispatcher offers
// them a touch before the swallowing layer claims it.
constexpr int kButtonPriority = -130;
constexpr int kLayerPriority = -129;
// Labels at this font size or larger are treated as titles and put in capitals.
constexpr float kTitleFontSize = 120.0f;

// Smallest rect covering both; for example (0,0,10,10) and (5,5,10,10) give (0,0,15,15).
CCRect rect_union(const CCRect& a, const CCRect& b) {
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return CCRect(x0, y0, x1 - x0, y1 - y0);
}

// Runs the close animation on a popup's layer: the panel shrinks away, the dim fades out, then the
// layer leaves its parent and the handler is called.
void close_animation(UI_POPUP_LAYER* layer, CCObject* target, SEL_CallFunc handler) {
    if (layer == nullptr) return;
    // The panel is found by the tag that show sets, so a panel that was never shown is not shrunk.
    if (CCNode* panel = layer->getChildByTag(UI_POPUP::PANEL_TAG)) panel->runAction(CCScaleTo::create(0.2f, 0.0f));
    // The callback becomes a child of the layer. If it cannot be made, no fade runs and the layer
    // stays on screen.
    DONE_CALLBACK* done = DONE_CALLBACK::create(layer, target, handler);
    if (done == nullptr) return;
    // The 0.2 s fade matches the panel's shrink; the layer is removed and the handler called only
    // after it ends.
    layer->runAction(CCSequence::createWithTwoActions(CCFadeTo::create(0.2f, 0),
                                                      CCCallFunc::create(done, callfunc_selector(DONE_CALLBACK::run))));
}

}  // namespace

// Each child's box is in the node's own space and is moved by the node's box origin before the
// union, so children that overhang the node widen the result.
CCRect ui_full_bounding_box(CCNode* node) {
    CCRect box = node->boundingBox();
    CCArray* children = node->getChildren();
    if (children == nullptr) return box;
    const CCPoint origin = box.origin;
    for (unsigned i = 0; i < children->count(); ++i) {
        auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
        // Only nine-slice sprites, sprites and buttons count; labels and any other children are
        // left out of the box.
        if (dynamic_cast<CCScale9Sprite*>(child) == nullptr && dynamic_cast<CCSprite*>(child) == nullptr &&
            dynamic_cast<CCControlButton*>(child) == nullptr) {
            continue;
        }
        CCRect child_box = child->boundingBox();
        child_box.origin = CCPoint(child_box.origin.x + origin.x, child_box.origin.y + origin.y);
        box = rect_union(box, child_box);
    }
    return box;
}

// Depth-first over the whole tree; every node that supports colour gets the flag, and the other
// nodes still pass it to their children.
void ui_set_cascade_opacity_recursive(CCNode* node, bool on) {
    if (node == nullptr) return;
    if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(node)) rgba->setCascadeOpacityEnabled(on);
    CCArray* children = node->getChildren();
    if (children == nullptr) return;
    for (unsigned i = 0; i < children->count(); ++i) {
        ui_set_cascade_opacity_recursive(static_cast<CCNode*>(children->objectAtIndex(i)), on);
    }
}

// --- UI_POPUP -------------------------------------------------------------------------------

std::shared_ptr<UI_POPUP> UI_POPUP::create(PARENT& parent) {
    // The popup must already be in a shared_ptr before the layer can share ownership of it, so
    // construction goes through create.
    std::shared_ptr<UI_POPUP> popup(new UI_POPUP(parent));
    // From here the layer keeps the popup alive for as long as the layer itself lives.
    if (popup->m_layer.get() != nullptr) popup->m_layer.get()->set_popup(popup);
    return popup;
}

UI_POPUP::UI_POPUP(PARENT& parent) {
    m_parent.set(&parent);
    // parent() checks this token before each use, so a popup that outlives its host stops calling
    // into it.
    m_parent_alive = parent.popup_host_token();
    UI_POPUP_LAYER* layer = UI_POPUP_LAYER::create();
    m_layer.set(layer);
    // The panel is retained and kept in m_panel_before_show, so it stays alive with no parent
    // until show puts it on the layer.
    CCScale9Sprite* panel = CCScale9Sprite::create("pop_img.png");
    if (panel != nullptr) {
        panel->retain();
        m_panel_before_show.replace(panel);
    }
    m_panel.set(panel);
    // Default panel width: 1212 design units at the host's UI scale.
    m_width = parent.get_ui_scale() * 1212.0f;
    // The layer goes on the host at once but stays fully transparent until show fades in the dim.
    if (layer != nullptr) parent.add_popup_layer(layer, LAYER_Z_ORDER);
    scale_9_set_insets(panel, 12);
}

UI_POPUP::~UI_POPUP() {
    // Text boxes come back only if the host is still alive.
    if (PARENT* host = parent()) host->set_text_boxes_visible(true);
    m_parent.reset();
    m_layer.reset();
    m_panel.reset();
}

CCControlButton* UI_POPUP::add_button(const char* normal, const char* highlighted, float width, float height,
                                      const char* text, float font_size, SEL_CallFunc handler, CCObject* target,
                                      int closes) {
    CCScale9Sprite* panel = m_panel.get();
    UI_POPUP_LAYER* layer = m_layer.get();
    if (panel == nullptr || layer == nullptr) return nullptr;
    const float fs = ui_scale() * font_size;
    CCControlButton* button = nullptr;
    // With a normal image, the title is laid over a nine-slice background of width × height design
    // units. Without one, the engine's own text-only button is used.
    if (normal != nullptr) {
        CCLabelTTF* title = CCLabelTTF::create(text != nullptr ? text : "", UI_FONT_NAME, fs);
        CCScale9Sprite* background = make_panel_sprite(normal, width, height);
        // If either the label or the background fails, no button is made and nullptr is returned.
        if (title != nullptr && background != nullptr) button = CCControlButton::create(title, background);
    } else {
        button = CCControlButton::create(text != nullptr ? text : "", UI_FONT_NAME, fs);
    }
    if (button == nullptr) return nullptr;
    // Keeps the background at its preferred size instead of fitting it round the title.
    button->setAdjustBackgroundImage(false);
    button->setZoomOnTouchDown(false);
    button->setTitleColorForState(kWhite, CCControlStateNormal);
    button->setTitleColorForState(kHighlighted, CCControlStateHighlighted);
    button->setTitleColorForState(kBlack, CCControlStateDisabled);
    button->setTouchPriority(kButtonPriority);
    if (highlighted != nullptr) {
        if (CCScale9Sprite* pressed = make_panel_sprite(highlighted, width, height)) {
            button->setBackgroundSpriteForState(pressed, CCControlStateHighlighted);
        }
    }
    // Only closes == 1 gives a closing button; any other value calls the handler and leaves the
    // popup open. Either callback node lives in the layer, not in the button.
    if (closes == 1) {
        if (CLOSE_CALLBACK* callback = CLOSE_CALLBACK::create(layer, target, handler)) {
            button->addTargetWithActionForControlEvents(callback, cccontrol_selector(CLOSE_CALLBACK::close),
                                                        CCControlEventTouchUpInside);
        }
    } else if (PRESSED_CALLBACK* callback = PRESSED_CALLBACK::create(layer, target, handler)) {
        button->addTargetWithActionForControlEvents(callback, cccontrol_selector(PRESSED_CALLBACK::press),
                                                    CCControlEventTouchUpInside);
    }
    // Centred across the panel, with its bottom at the cursor. The cursor then rises by the
    // button's height plus a 20 gap; for example, a cursor of 10 with a 216-tall button gives a
    // centre at 118 and a new cursor of 246.
    button->setPosition(CCPoint(m_width / 2, m_cursor + button->getContentSize().height / 2));
    panel->addChild(button);
    m_cursor += button->boundingBox().size.height + 20;
    return button;
}

CCControlButton* UI_POPUP::add_text_button(const char* text, float font_size, SEL_CallFunc handler, CCObject* target,
                                           int closes) {
    // The standard rectangle button, 926 × 216 design units, with its pressed image.
    return add_button("btn_rect_02.png", "btn_rect_02_pressed.png", 926, 216, text, font_size, handler, target,
                      closes);
}

CCLabelTTF* UI_POPUP::add_label(const char* text, float font_size) {
    if (m_panel.get() == nullptr) return nullptr;
    // A popup's title (its largest text) shows in capitals, as every title of the menus does.
    const std::string shown = font_size >= kTitleFontSize ? ui_upper(text) : std::string(text != nullptr ? text : "");
    // Wraps at 90% of the panel width; a height of 0 lets the label grow to fit every line.
    CCLabelTTF* label = CCLabelTTF::create(shown.c_str(), UI_FONT_NAME,
                                           ui_scale() * font_size, CCSize(0.9f * m_width, 0),
                                           kCCTextAlignmentCenter);
    if (label == nullptr) return nullptr;
    const float h = label->getContentSize().height;
    // The cursor moves up first and the label is centred below it; for example, cursor 246 and a
    // 100-tall label give cursor 346 and centre 296.
    m_cursor += h;
    label->setPosition(CCPoint(m_width / 2, m_cursor - h / 2));
    m_panel.get()->addChild(label);
    return label;
}

CCScale9Sprite* UI_POPUP::add_image(const char* image, float width, float height, float gap) {
    if (m_panel.get() == nullptr) return nullptr;
    const float u = ui_scale();
    CCScale9Sprite* sprite = make_panel_sprite(image, width, height);
    if (sprite != nullptr) {
        sprite->setPosition(CCPoint(m_width / 2, m_cursor + u * height / 2));
        m_panel.get()->addChild(sprite);
    }
    // The cursor moves even when the picture failed to load, so the layout keeps its place; gap is
    // added without scaling.
    m_cursor += u * height + gap;
    return sprite;
}

// A height of 0 means a fixed unscaled 20; any other height is in design units.
void UI_POPUP::add_space(float height) { m_cursor += height == 0 ? 20.0f : ui_scale() * height; }

CCControlSlider* UI_POPUP::add_slider(float value, float minimum, float maximum, CCObject* target,
                                      SEL_CCControlHandler handler, const std::vector<std::string>& given_ticks) {
    if (m_panel.get() == nullptr) return nullptr;
    const float u = ui_scale();
    CCSprite* background = CCSprite::create("sa_img_slider_width.png");
    CCSprite* progress = CCSprite::create("sa_img_slider_bar.png");
    CCSprite* thumb = CCSprite::create("btn_circle_02.png");
    CCSprite* frame = CCSprite::create("sa_img_slider.png");
    // The frame is optional; without the track, bar or thumb there is no slider.
    if (background == nullptr || progress == nullptr || thumb == nullptr) {
        CCLog("UI_POPUP::add_slider: the slider's pictures could not be loaded");
        return nullptr;
    }
    // Scale so the track spans 900/1106 of 80% of the panel width; for example, a panel 1212 wide
    // and a track 900 wide give k ≈ 0.877.
    const float k = m_width * 0.8f * 900.0f / 1106.0f / background->boundingBox().size.width;
    CCControlSlider* slider = CCControlSlider::create(background, progress, thumb);
    if (slider == nullptr) return nullptr;
    m_panel.get()->addChild(slider, 1);

    std::vector<std::string> ticks = given_ticks;
    if (ticks.empty()) {
        for (int i = 0; i <= 10; ++i) {
            char text[8];
            std::snprintf(text, sizeof(text), "%d", i);
            ticks.emplace_back(text);
        }
    }
    // Tick spacing and font size are in the slider's unscaled space, divided by the content scale.
    // With the 11 default ticks and c = 1, the step is 90, giving ticks at 0, 90 … 900.
    const float c = get_display()->get_content_scale();
    const size_t n = ticks.size();
    // One tick alone has no step: it marks the start of the track.
    const float step = n > 1 ? (900.0f / c) / float(n - 1) : 0.0f;
    // The texts hang under the frame round the track, clear of its rim: the frame reaches below
    // the slider's own box where the thumb is shorter than the frame.
    float frame_bottom = 0.0f;
    if (frame != nullptr) {
        // Negative by half of what the frame stands above the slider's height, and 0 when the
        // slider is the taller; for example, slider 60 and frame 100 give -20.
        frame_bottom = std::min(0.0f, (slider->getContentSize().height - frame->getContentSize().height) / 2.0f);
    }
    float lowest_tick = 0.0f;  // the bottom of the lowest tick text, in the slider's space
    for (size_t i = 0; i < n; ++i) {
        CCLabelTTF* label = CCLabelTTF::create(ticks[i].c_str(), UI_FONT_NAME, 62.0f / c);
        if (label == nullptr) continue;
        // Each text is centred half its height under the frame's bottom, raised by 8/c. Without a
        // frame it is placed at a fixed -50/c.
        const float y = frame != nullptr ? frame_bottom - 0.5f * label->getContentSize().height + 8.0f / c : -50.0f / c;
        label->setPosition(CCPoint(float(i) * step, y));
        label->setColor(kTick);
        slider->addChild(label, 1);
        lowest_tick = std::min(lowest_tick, label->boundingBox().getMinY());
    }
    slider->setScale(k);
    // The position is the slider's anchor, placed 0.9 of its scaled height above the cursor.
    slider->setPosition(CCPoint(m_width / 2, m_cursor + 0.9f * slider->boundingBox().size.height));
    // The tick texts hang below the track: they must stay clear of what lies under the slider
    // (a toggle's status text), so the slider rises by whatever they would reach below the cursor.
    const float overlap = m_cursor + 20.0f * u - (slider->boundingBox().getMinY() + lowest_tick * k);
    float lift = 0.0f;
    if (overlap > 0.0f) {
        lift = overlap;
        slider->setPositionY(slider->getPositionY() + lift);
    }
    // The range is set before the value, so the value is held within the new range.
    slider->setMinimumValue(minimum);
    slider->setMaximumValue(maximum);
    slider->setValue(value);
    slider->setTouchPriority(kButtonPriority);
    if (target != nullptr && handler != nullptr) {
        slider->addTargetWithActionForControlEvents(target, handler, CCControlEventValueChanged);
    }
    // The lift is added so that later items also start above the raised ticks.
    m_cursor += slider->boundingBox().size.height + 90 * u + lift;
    if (frame != nullptr) {
        const CCSize content = slider->getContentSize();
        // Centred on the slider's content at z -1, so the frame draws behind the track.
        frame->setPosition(CCPoint(content.width / 2, content.height / 2));
        slider->addChild(frame, -1);
        // The frame stands taller than the track's own box: what comes next starts above it.
        const CCRect frame_box = CCRectApplyAffineTransform(frame->boundingBox(), slider->nodeToParentTransform());
        m_cursor = std::max(m_cursor, frame_box.getMaxY());
    }
    return slider;
}

CCScale9Sprite* UI_POPUP::make_panel_sprite(const char* image, float width, float height) {
    CCScale9Sprite* sprite = CCScale9Sprite::create(image);
    if (sprite == nullptr) return nullptr;
    const float u = ui_scale();
    const CCSize content = sprite->getContentSize();
    // Cap insets covering the whole image leave no fixed border, so the picture stretches as one
    // piece to the preferred size.
    sprite->setCapInsets(CCRect(0, 0, content.width, content.height));
    sprite->setPreferredSize(CCSize(u * width, u * height));
    return sprite;
}

// Only items added afterwards use the new width; earlier ones keep their x positions.
void UI_POPUP::set_width(float width) { m_width = ui_scale() * width; }

void UI_POPUP::set_swallow_touches(bool on) {
    if (m_layer.get() != nullptr) m_layer.get()->set_swallow(on);
}

void UI_POPUP::set_outside_handler(CCObject* target, SEL_CallFunc handler) {
    if (m_layer.get() != nullptr) m_layer.get()->set_outside_handler(target, handler);
}

void UI_POPUP::clear_outside_handler() {
    if (m_layer.get() != nullptr) m_layer.get()->set_outside_handler(nullptr, nullptr);
}

void UI_POPUP::show(float anchor_x, float anchor_y) {
    UI_POPUP_LAYER* layer = m_layer.get();
    CCScale9Sprite* panel = m_panel.get();
    if (layer == nullptr || panel == nullptr) return;
    // Text boxes draw above the popup and are hidden while it is open.
    if (PARENT* host = parent()) host->set_text_boxes_visible(false);
    layer->runAction(CCFadeTo::create(0.2f, m_dim_opacity));

    // The panel is added only once. Now that the layer holds it, the popup's own reference is
    // dropped.
    if (panel->getParent() == nullptr) layer->addChild(panel);
    m_panel_before_show.reset();
    m_anchor_x = anchor_x;
    m_anchor_y = anchor_y;
    const CCSize size = layer->getContentSize();
    CCPoint p(anchor_x * size.width, anchor_y * size.height);

    m_ui_scale_at_show = ui_scale();
    m_cursor += 10;
    // The panel's height is the cursor plus a 10 top margin; the cursor starts at 10 for the
    // bottom margin.
    panel->setContentSize(CCSize(m_width, m_cursor));
    panel->setPosition(p);

    const CCRect b = ui_full_bounding_box(panel);
    // The panel shrinks only when its full box would leave less than 40 of margin. For example,
    // window 1080 and box 1300 give a scale of 1040/1300 = 0.8, which is kept as the base for
    // later resizes.
    if (b.size.height * m_panel_scale > size.height - 40) {
        m_panel_scale = m_panel_base_scale = (size.height - 40) / b.size.height;
    }
    panel->setScale(m_panel_scale);

    // Moves the panel down by half of what its children stand beyond its content height.
    p.y -= (b.size.height - panel->getContentSize().height) / 2;
    panel->setPosition(p);
    const CCRect b2 = ui_full_bounding_box(panel);
    if (b2.origin.y < 0) {
        // If the panel still reaches below the window, it is raised by that overhang times the
        // scale.
        p.y += -b2.origin.y * m_panel_scale;
        panel->setPosition(p);
    }
    // The layer finds the panel by this tag for outside touches, resizes and the close shrink.
    panel->setTag(PANEL_TAG);
    panel->setScale(0);
    // The panel grows from 0 to its scale with an overshoot.
    panel->runAction(CCEaseBackOut::create(CCScaleTo::create(0.2f, m_panel_scale)));
}

void UI_POPUP::close() {
    // Buttons and the outside handler are turned off first, so nothing fires again during the
    // close animation.
    set_buttons_enabled(false);
    clear_outside_handler();
    if (m_layer.get() != nullptr) m_layer.get()->run_close(nullptr, nullptr);
}

void UI_POPUP::hide_and_close() {
    // Hidden at once; the layer is still removed only when the animation ends.
    if (m_layer.get() != nullptr) m_layer.get()->setVisible(false);
    close();
}

// Only direct button children of the panel are changed. Disabling makes their titles white, and
// enabling gives the disabled state black again.
void UI_POPUP::set_buttons_enabled(bool on) {
    CCScale9Sprite* panel = m_panel.get();
    if (panel == nullptr || panel->getChildren() == nullptr) return;
    CCArray* children = panel->getChildren();
    for (unsigned i = 0; i < children->count(); ++i) {
        if (auto* button = dynamic_cast<CCControlButton*>(children->objectAtIndex(i))) {
            button->setEnabled(on);
            button->setTitleColorForState(on ? kBlack : kWhite, CCControlStateDisabled);
        }
    }
}

void UI_POPUP::set_opacity(uint8_t opacity) {
    if (m_layer.get() != nullptr) m_layer.get()->setOpacity(opacity);
}

void UI_POPUP::set_cascade_opacity(bool on) { ui_set_cascade_opacity_recursive(m_layer.get(), on); }

// --- UI_POPUP_LAYER -------------------------------------------------------------------------

UI_POPUP_LAYER* UI_POPUP_LAYER::create() { return ui_create_layer<UI_POPUP_LAYER>(); }

UI_POPUP_LAYER::~UI_POPUP_LAYER() {
    // Moved into a local so m_popup is cleared and the popup stays alive while its fields are
    // reset. It may be freed when this scope ends.
    std::shared_ptr<UI_POPUP> popup = std::move(m_popup);
    if (!popup) return;
    popup->m_layer.reset();
    // A shown panel is this layer's child and goes with it: whoever still holds the popup (a
    // scene, the view manager) must find no panel rather than a freed one.
    if (popup->m_panel_before_show.get() == nullptr) popup->m_panel.reset();
}

// A transparent black colour layer; show fades it to the dim opacity. update is scheduled to
// follow window resizes.
bool UI_POPUP_LAYER::init() {
    if (!CCLayerColor::initWithColor(ccColor4B{0, 0, 0, 0})) return false;
    setOpacity(0);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

void UI_POPUP_LAYER::registerWithTouchDispatcher() {
    // Registered as a targeted delegate that swallows what ccTouchBegan claims.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kLayerPriority, true);
}

bool UI_POPUP_LAYER::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (CCNode* panel = getChildByTag(UI_POPUP::PANEL_TAG)) {
        // The touch is tested in the layer's space against the panel with its children. A touch
        // outside calls the handler but is still claimed whenever swallowing is on.
        const CCPoint point = panel->getParent()->convertToNodeSpace(touch->getLocation());
        if (!ui_full_bounding_box(panel).containsPoint(point) && m_outside_target != nullptr &&
            m_outside_handler != nullptr) {
            (m_outside_target->*m_outside_handler)();
        }
    }
    // Whether the touch was claimed: nothing below a popup sees it.
    return m_swallow != 0;
}

void UI_POPUP_LAYER::update(float dt) {
    CCLayerColor::update(dt);
    const CCSize display{static_cast<float>(get_display_width()), static_cast<float>(get_display_height())};
    const CCSize size = getContentSize();
    // Nothing happens while the layer already matches the display.
    if (size.width == display.width && size.height == display.height) return;
    setContentSize(display);
    UI_POPUP* popup = m_popup.get();
    if (popup == nullptr || popup->parent() == nullptr) return;
    CCScale9Sprite* panel = popup->m_panel.get();
    if (panel == nullptr || panel->getParent() != this) return;
    // Keeps the fitted scale in proportion to the UI scale. For example, base 0.8 at scale 1.0
    // becomes 1.0 at 1.25.
    popup->m_panel_scale =
        popup->m_panel_base_scale * popup->ui_scale() / popup->m_ui_scale_at_show;
    panel->setScale(popup->m_panel_scale);
    // The panel is re-anchored to the new size; this is done only while the host lives and the
    // panel is shown in this layer.
    panel->setPosition(CCPoint(popup->m_anchor_x * display.width, popup->m_anchor_y * display.height));
}

void UI_POPUP_LAYER::run_close(CCObject* target, SEL_CallFunc handler) {
    // A second press during the animation would remove the layer and call the handler twice.
    if (m_closing) return;
    m_closing = true;
    close_animation(this, target, handler);
}

// --- callback nodes -------------------------------------------------------------------------

bool POPUP_CALLBACK_BASE::init_with_parent(CCNode* parent, CCObject* target, SEL_CallFunc handler) {
    // Adding the node to the parent gives it an owner once the autorelease pool drains.
    if (!CCNode::init()) return false;
    if (parent != nullptr) parent->addChild(this);
    m_target = target;
    m_handler = handler;
    return true;
}

namespace {
template <class CALLBACK>
CALLBACK* make_callback(CCNode* parent, CCObject* target, SEL_CallFunc handler) {
    // Autoreleased before init, so a node whose init fails is freed by the pool.
    auto* node = new CALLBACK();
    node->autorelease();
    if (!node->init_with_parent(parent, target, handler)) return nullptr;
    return node;
}
}  // namespace

CLOSE_CALLBACK* CLOSE_CALLBACK::create(CCNode* parent, CCObject* target, SEL_CallFunc handler) {
    return make_callback<CLOSE_CALLBACK>(parent, target, handler);
}

PRESSED_CALLBACK* PRESSED_CALLBACK::create(CCNode* parent, CCObject* target, SEL_CallFunc handler) {
    return make_callback<PRESSED_CALLBACK>(parent, target, handler);
}

DONE_CALLBACK* DONE_CALLBACK::create(CCNode* parent, CCObject* target, SEL_CallFunc handler) {
    return make_callback<DONE_CALLBACK>(parent, target, handler);
}

void CLOSE_CALLBACK::close(CCObject*, CCControlEvent) {
    // Only a node sitting in a popup layer can close it; the target and handler run after the
    // layer has gone.
    if (auto* layer = dynamic_cast<UI_POPUP_LAYER*>(getParent())) layer->run_close(m_target, m_handler);
}

void PRESSED_CALLBACK::press(CCObject*, CCControlEvent) { call_handler(); }

void DONE_CALLBACK::run() {
    CCNode* layer = getParent();
    // This node lives in the layer: both are kept until the handler has run.
    retain();
    if (layer != nullptr) {
        // removeFromParentAndCleanup would drop the last references to the layer and to this node
        // before the handler runs.
        layer->retain();
        layer->removeFromParentAndCleanup(true);
    }
    call_handler();
    if (layer != nullptr) layer->release();
    release();
}
