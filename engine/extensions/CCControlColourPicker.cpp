/*
 * Builds a colour picker from sprite-sheet frames: a hue ring, a saturation and brightness field,
 * and a panel that owns both and keeps the chosen colour as HSV. Dragging on the ring or the field
 * moves that part's slider, updates its hue or its saturation and brightness, and fires
 * ValueChanged. The panel listens to both parts, writes the change into m_hsv, turns it into an
 * RGB colour and fires its own ValueChanged. Setting a colour on the panel runs the other way: RGB
 * becomes HSV, then the ring, the field's tint and the field's slider are moved to match. Each
 * part is given the target node passed to its init, which for the panel is its batch node.
 */
#include "engine/extensions/CCControlColourPicker.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/sprites/CCSprite.h"
#include "engine/nodes/sprites/CCSpriteBatchNode.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "engine/nodes/sprites/CCSpriteFrameCache.h"
#include "engine/platform/CCCommon.h"

namespace q2d {
namespace extension {

// The panel loads this frame list into the shared frame cache and batches its sprites over this
// image.
const char* const kColourPickerSheetList = "extensions/CCControlColourPickerSpriteSheet.plist";
const char* const kColourPickerSheetImage = "extensions/CCControlColourPickerSpriteSheet.png";

namespace {
// Shared setter for retained fields: it retains the new object before releasing the old one, and
// returns at once when both are the same, so storing the held object again cannot free it; passing
// nullptr only releases what is held.
template <class T>
void retainInto(T*& field, T* value) {
    if (field == value) return;
    if (value != nullptr) value->retain();
    if (field != nullptr) field->release();
    field = value;
}

float distance(CCPoint a, CCPoint b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

// Logs the missing frame name but still returns null, so every caller checks the result itself.
CCSprite* frameSprite(const char* name, CCNode* target, CCPoint pos, CCPoint anchor) {
    CCSprite* sprite = CCControlUtils::addSpriteToTargetWithPosAndAnchor(name, target, pos, anchor);
    if (sprite == nullptr) CCLogError("CCControlColourPicker: no sprite frame '%s'", name);
    return sprite;
}
}  // namespace

// --- the hue ring -------------------------------------------------------------------------

CCControlHuePicker::~CCControlHuePicker() {
    // The background and slider were retained through the setters, so they are released here after
    // the children go.
    removeAllChildrenWithCleanup(true);
    retainInto<CCSprite>(m_background, nullptr);
    retainInto<CCSprite>(m_slider, nullptr);
}

CCControlHuePicker* CCControlHuePicker::create(CCNode* target, CCPoint pos) {
    auto* picker = new CCControlHuePicker();
    picker->initWithTargetAndPos(target, pos);
    picker->autorelease();
    return picker;
}

bool CCControlHuePicker::initWithTargetAndPos(CCNode* target, CCPoint pos) {
    if (!CCControl::init()) return false;
    setTouchEnabled(true);
    // Both sprites are created on target at pos; the background is anchored at its lower-left
    // corner, so pos is the ring's bottom-left and its centre lies half its size up and to the
    // right.
    setBackground(frameSprite("huePickerBackground.png", target, pos, CCPoint(0, 0)));
    setSlider(frameSprite("colourPicker.png", target, pos, CCPoint(0.5f, 0.5f)));
    // Returns false if either frame is missing; any sprite already stored is released by the
    // destructor.
    if (m_background == nullptr || m_slider == nullptr) return false;
    // Starts the slider on the left side of the ring, the same side where setHuePercentage draws
    // hue 0.
    m_slider->setPosition(CCPoint(pos.x, pos.y + m_background->boundingBox().size.height * 0.5f));
    m_startPos = pos;
    m_hue = 0;
    m_huePercentage = 0;
    return true;
}

void CCControlHuePicker::setBackground(CCSprite* sprite) { retainInto(m_background, sprite); }
void CCControlHuePicker::setSlider(CCSprite* sprite) { retainInto(m_slider, sprite); }

// Hue is in degrees; it is stored as a 0..1 fraction of 360, and setHuePercentage recomputes m_hue
// from that fraction, so both fields stay in step.
void CCControlHuePicker::setHue(float hueValue) {
    m_hue = hueValue;
    setHuePercentage(m_hue / 360.0f);
}

void CCControlHuePicker::setHuePercentage(float hueValueInPercent) {
    m_huePercentage = hueValueInPercent;
    m_hue = m_huePercentage * 360.0f;
    if (m_background == nullptr || m_slider == nullptr) return;
    const CCRect box = m_background->boundingBox();
    const CCPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
    const float limit = box.size.width * 0.5f - 15.0f;
    // This factor turns degrees into radians for cos and sin; updateSliderPosition uses its
    // inverse.
    const float angle = (m_huePercentage * 360.0f - 180.0f) * 0.017453292f;
    m_slider->setPosition(CCPoint(centre.x + limit * std::cos(angle), centre.y + limit * std::sin(angle)));
}

void CCControlHuePicker::setEnabled(bool enabled) {
    CCControl::setEnabled(enabled);
    if (m_slider != nullptr) m_slider->setOpacity(enabled ? 255 : 128);
}

void CCControlHuePicker::updateSliderPosition(CCPoint location) {
    const CCRect box = m_background->boundingBox();
    const CCPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
    const float angle = std::atan2(location.y - centre.y, location.x - centre.x);
    setHue(angle * 57.29578f + 180.0f);
    sendActionsForControlEvents(CCControlEventValueChanged);
}

// Accepts a touch only when its distance from the point (-10, 0), in the coordinates
// getTouchLocation returns, is strictly between 59 and 80; otherwise the hue is unchanged and the
// touch is not claimed.
bool CCControlHuePicker::checkSliderPosition(CCPoint location) {
    const float d = std::sqrt((location.x + 10) * (location.x + 10) + location.y * location.y);
    if (d > 59 && d < 80) {
        updateSliderPosition(location);
        return true;
    }
    return false;
}

bool CCControlHuePicker::ccTouchBegan(CCTouch* touch, CCEvent*) {
    // updateSliderPosition reads the background without a check, so a missing one refuses the
    // touch here.
    if (!isEnabled() || !isVisible() || m_background == nullptr) return false;
    return checkSliderPosition(getTouchLocation(touch));
}

// Moves go through the same band test, so dragging outside it leaves the hue where it was.
void CCControlHuePicker::ccTouchMoved(CCTouch* touch, CCEvent*) { checkSliderPosition(getTouchLocation(touch)); }

// --- the saturation and brightness field ---------------------------------------------------

CCControlSaturationBrightnessPicker::~CCControlSaturationBrightnessPicker() {
    // The four sprites were stored without retain in init, so the destructor only clears the
    // pointers.
    removeAllChildrenWithCleanup(true);
    m_background = m_overlay = m_shadow = m_slider = nullptr;
}

CCControlSaturationBrightnessPicker* CCControlSaturationBrightnessPicker::create(CCNode* target, CCPoint pos) {
    auto* picker = new CCControlSaturationBrightnessPicker();
    picker->initWithTargetAndPos(target, pos);
    picker->autorelease();
    return picker;
}

bool CCControlSaturationBrightnessPicker::initWithTargetAndPos(CCNode* target, CCPoint pos) {
    if (!CCControl::init()) return false;
    setTouchEnabled(true);
    // All four frames share pos; only the slider is centred on its position.
    m_background = frameSprite("colourPickerBackground.png", target, pos, CCPoint(0, 0));
    m_overlay = frameSprite("colourPickerOverlay.png", target, pos, CCPoint(0, 0));
    m_shadow = frameSprite("colourPickerShadow.png", target, pos, CCPoint(0, 0));
    m_slider = frameSprite("colourPicker.png", target, pos, CCPoint(0.5f, 0.5f));
    m_startPos = pos;
    // The square sits 35 units in from pos on both axes and is half the background width on a
    // side; both values drive the saturation and brightness maths below.
    m_boxPos = 35;
    // Zero when the background is missing, which makes updateSliderPosition return early.
    m_boxSize = m_background != nullptr ? int(m_background->getContentSize().width / 2) : 0;
    // Returns false when any frame is missing, though the sprites that were found stay stored.
    return m_background != nullptr && m_overlay != nullptr && m_shadow != nullptr && m_slider != nullptr;
}

void CCControlSaturationBrightnessPicker::setEnabled(bool enabled) {
    CCControl::setEnabled(enabled);
    if (m_slider != nullptr) m_slider->setOpacity(enabled ? 255 : 128);
}

// Tints the background with the hue at full saturation and value, so the field's base shows the
// pure hue.
void CCControlSaturationBrightnessPicker::updateWithHSV(HSV hsv) {
    if (m_background == nullptr) return;
    // The channels are scaled by 255 below, so RGBfromHSV's output is taken as 0..1.
    const RGBA rgb = CCControlUtils::RGBfromHSV(HSV{hsv.h, 1, 1});
    m_background->setColor(ccc3(uint8_t(rgb.r * 255), uint8_t(rgb.g * 255), uint8_t(rgb.b * 255)));
}

// Maps saturation to x, reversed, and value to y inside the square. Example with m_boxPos 35,
// m_boxSize 50, s 0.2 and v 0.5: x = start.x + 35 + 40 and y = start.y + 35 + 25, and
// updateSliderPosition then reads back 0.2 and 0.5.
void CCControlSaturationBrightnessPicker::updateDraggerWithHSV(HSV hsv) {
    const CCPoint pos(m_startPos.x + float(m_boxPos) + float(m_boxSize) * float(1 - hsv.s),
                      m_startPos.y + float(m_boxPos) + float(m_boxSize) * float(hsv.v));
    updateSliderPosition(pos);
}

// The slider is first kept inside a circle of half the background width around the centre, pulled
// back along the same angle when it lies outside. Saturation and brightness are then read from the
// point clamped to the square. Example: with m_boxSize 50, a point 10 right of left and 40 above
// bottom gives saturation 1 - 10/50 = 0.8 and brightness 40/50 = 0.8.
void CCControlSaturationBrightnessPicker::updateSliderPosition(CCPoint location) {
    if (m_background == nullptr || m_slider == nullptr || m_boxSize <= 0) return;
    const CCRect box = m_background->boundingBox();
    const CCPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
    const float limit = box.size.width * 0.5f;
    const float dist = distance(location, centre);
    if (dist > limit) {
        const float angle = std::atan2(location.y - centre.y, location.x - centre.x);
        location = CCPoint(centre.x + limit * std::cos(angle), centre.y + limit * std::sin(angle));
    }
    m_slider->setPosition(location);
    const float left = m_startPos.x + float(m_boxPos);
    const float bottom = m_startPos.y + float(m_boxPos);
    // x stops one unit short of the right edge, so the lowest saturation read is 1 - (m_boxSize -
    // 1)/m_boxSize, e.g. 0.02 for a side of 50; y reaches the top, so brightness can reach 1.
    location.x = std::clamp(location.x, left, left + float(m_boxSize) - 1);
    location.y = std::clamp(location.y, bottom, bottom + float(m_boxSize));
    m_saturation = 1.0f - std::fabs((left - location.x) / float(m_boxSize));
    m_brightness = std::fabs((bottom - location.y) / float(m_boxSize));
}

// Only touches inside the circle move the slider and fire ValueChanged; touches outside are
// ignored and not claimed.
bool CCControlSaturationBrightnessPicker::checkSliderPosition(CCPoint location) {
    if (m_background == nullptr) return false;
    const CCRect box = m_background->boundingBox();
    const CCPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
    if (distance(location, centre) <= box.size.width * 0.5f) {
        updateSliderPosition(location);
        sendActionsForControlEvents(CCControlEventValueChanged);
        return true;
    }
    return false;
}

bool CCControlSaturationBrightnessPicker::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!isEnabled() || !isVisible()) return false;
    return checkSliderPosition(getTouchLocation(touch));
}

void CCControlSaturationBrightnessPicker::ccTouchMoved(CCTouch* touch, CCEvent*) {
    checkSliderPosition(getTouchLocation(touch));
}

// --- the panel -----------------------------------------------------------------------------

CCControlColourPicker::~CCControlColourPicker() {
    // Each part is detached from its parent before the releases below drop this panel's reference.
    if (m_background != nullptr) m_background->removeFromParentAndCleanup(true);
    if (m_huePicker != nullptr) m_huePicker->removeFromParentAndCleanup(true);
    if (m_colourPicker != nullptr) m_colourPicker->removeFromParentAndCleanup(true);
    retainInto<CCSprite>(m_background, nullptr);
    retainInto<CCControlHuePicker>(m_huePicker, nullptr);
    retainInto<CCControlSaturationBrightnessPicker>(m_colourPicker, nullptr);
}

CCControlColourPicker* CCControlColourPicker::create() {
    auto* picker = new CCControlColourPicker();
    picker->init();
    picker->autorelease();
    return picker;
}

void CCControlColourPicker::setcolourPicker(CCControlSaturationBrightnessPicker* picker) {
    retainInto(m_colourPicker, picker);
}
void CCControlColourPicker::setHuePicker(CCControlHuePicker* picker) { retainInto(m_huePicker, picker); }
void CCControlColourPicker::setBackground(CCSprite* sprite) { retainInto(m_background, sprite); }

bool CCControlColourPicker::init() {
    if (!CCControl::init()) return false;
    setTouchEnabled(true);
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // Frames are looked up by name in the shared cache, so the list must be loaded before any
    // frameSprite call.
    cache->addSpriteFramesWithFile(kColourPickerSheetList);
    CCSpriteBatchNode* sheet = CCSpriteBatchNode::create(kColourPickerSheetImage, 29);
    if (sheet == nullptr) {
        // The frames may have come from elsewhere: batch over their own texture.
        CCSpriteFrame* frame = cache->spriteFrameByName("menuColourPanelBackground.png");
        if (frame != nullptr) sheet = CCSpriteBatchNode::createWithTexture(frame->getTexture(), 29);
    }
    if (sheet == nullptr) {
        CCLogError("CCControlColourPicker: no sprite sheet '%s'", kColourPickerSheetImage);
        return false;
    }
    addChild(sheet);
    m_hsv = HSV{0, 0, 0};
    // The background is centred on the sheet's origin, so the ring and field are placed from the
    // lower-left corner computed next.
    setBackground(frameSprite("menuColourPanelBackground.png", sheet, CCPointZero, CCPoint(0.5f, 0.5f)));
    if (m_background == nullptr) return false;
    const CCPoint corner(m_background->getPosition().x - m_background->getContentSize().width * 0.5f,
                         m_background->getPosition().y - m_background->getContentSize().height * 0.5f);
    // Each part is made with new, retained by its setter, and then the creator's reference is
    // released, leaving the panel's reference as the one it keeps. Both are stored even if their
    // init failed, so the destructor still frees them.
    auto* hue = new CCControlHuePicker();
    // The ring sits 8 units and the field 28 units in from the corner, and both get the sheet as
    // their target.
    const bool hueMade = hue->initWithTargetAndPos(sheet, CCPoint(corner.x + 8, corner.y + 8));
    auto* field = new CCControlSaturationBrightnessPicker();
    const bool fieldMade = field->initWithTargetAndPos(sheet, CCPoint(corner.x + 28, corner.y + 28));
    setHuePicker(hue);
    setcolourPicker(field);
    hue->release();
    field->release();
    if (!hueMade || !fieldMade) return false;
    // Registered only once both parts exist; from here the panel learns of every drag on either
    // part through the two callbacks below.
    m_huePicker->addTargetWithActionForControlEvents(
        this, cccontrol_selector(CCControlColourPicker::hueSliderValueChanged), CCControlEventValueChanged);
    m_colourPicker->addTargetWithActionForControlEvents(
        this, cccontrol_selector(CCControlColourPicker::colourSliderValueChanged), CCControlEventValueChanged);
    // Syncs both parts to the starting HSV of zero before they are added.
    updateHueAndControlPicker();
    addChild(m_huePicker);
    addChild(m_colourPicker);
    // The panel takes the background's size, while the background itself stays centred on the
    // origin.
    setContentSize(m_background->getContentSize());
    return true;
}

// Turns 0..255 channels into 0..1, converts them to HSV and moves the ring, the tint and the
// field's slider; the base class keeps the RGB.
void CCControlColourPicker::setColor(const ccColor3B& colour) {
    CCControl::setColor(colour);
    m_hsv = CCControlUtils::HSVfromRGB(RGBA{colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, 1});
    updateHueAndControlPicker();
}

// Passes the state down so each part dims its slider and refuses touches.
void CCControlColourPicker::setEnabled(bool enabled) {
    CCControl::setEnabled(enabled);
    if (m_huePicker != nullptr) m_huePicker->setEnabled(enabled);
    if (m_colourPicker != nullptr) m_colourPicker->setEnabled(enabled);
}

// Calls the base setColor, not the override, so the new RGB is not turned back into HSV and the
// sliders stay where the user left them.
void CCControlColourPicker::setRGBFromHSV() {
    const RGBA rgb = CCControlUtils::RGBfromHSV(m_hsv);
    CCControl::setColor(ccc3(uint8_t(rgb.r * 255), uint8_t(rgb.g * 255), uint8_t(rgb.b * 255)));
}

// Moves the ring's slider to m_hsv.h and retints the field; the field's slider is not moved here.
void CCControlColourPicker::updateControlPicker() {
    if (m_huePicker == nullptr || m_colourPicker == nullptr) return;
    m_huePicker->setHue(float(m_hsv.h));
    m_colourPicker->updateWithHSV(m_hsv);
}

// Also moves the field's slider to the HSV saturation and brightness; used when the colour comes
// from setColor or init.
void CCControlColourPicker::updateHueAndControlPicker() {
    updateControlPicker();
    if (m_colourPicker != nullptr) m_colourPicker->updateDraggerWithHSV(m_hsv);
}

// A ring drag changes only the hue; the ring is then set again from m_hsv and the field is
// retinted, but the field's slider stays put.
void CCControlColourPicker::hueSliderValueChanged(CCObject* sender, CCControlEvent) {
    m_hsv.h = static_cast<CCControlHuePicker*>(sender)->getHue();
    setRGBFromHSV();
    sendActionsForControlEvents(CCControlEventValueChanged);
    updateControlPicker();
}

// A field drag changes only saturation and brightness, so neither the ring nor the field's tint
// needs updating.
void CCControlColourPicker::colourSliderValueChanged(CCObject* sender, CCControlEvent) {
    auto* field = static_cast<CCControlSaturationBrightnessPicker*>(sender);
    m_hsv.s = field->getSaturation();
    m_hsv.v = field->getBrightness();
    setRGBFromHSV();
    sendActionsForControlEvents(CCControlEventValueChanged);
}

}  // namespace extension
}  // namespace q2d
