/*
 * Drives a horizontal slider built from three sprites that are retained by their setters and laid
 * out in a content box sized to hold the track and the thumb. A touch's x, clamped to the track,
 * maps linearly onto the value range and then into the allowed range. setValue clamps to the
 * minimum and maximum, calls needsLayout to move the thumb and cut the progress bar to the thumb's
 * x, and fires ValueChanged. Begin and end toggle selection and tint the thumb grey and back.
 */
#include "engine/extensions/CCControlSlider.h"

#include <algorithm>

#include "engine/input/CCTouch.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"

namespace q2d {
namespace extension {

namespace {
// Retains the new sprite before releasing the old one and does nothing when both are the same, so
// a sprite is never freed while it is being stored again.
void retainInto(CCSprite*& field, CCSprite* value) {
    if (field == value) return;
    if (value != nullptr) value->retain();
    if (field != nullptr) field->release();
    field = value;
}
}  // namespace

CCControlSlider::CCControlSlider() = default;

CCControlSlider::~CCControlSlider() {
    retainInto(m_thumbSprite, nullptr);
    retainInto(m_progressSprite, nullptr);
    retainInto(m_backgroundSprite, nullptr);
}

// The CCSprite::create results go straight to the other overload, which returns nullptr if any of
// them is null.
CCControlSlider* CCControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile) {
    return create(CCSprite::create(bgFile), CCSprite::create(progressFile), CCSprite::create(thumbFile));
}

CCControlSlider* CCControlSlider::create(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite) {
    auto* slider = new CCControlSlider();
    if (!slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite)) {
        // Without all three images there is nothing to lay out.
        delete slider;
        return nullptr;
    }
    slider->autorelease();
    return slider;
}

bool CCControlSlider::initWithSprites(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite) {
    if (backgroundSprite == nullptr || progressSprite == nullptr || thumbSprite == nullptr) {
        CCLogError("CCControlSlider: needs a track, a progress bar and a thumb");
        return false;
    }
    if (!CCControl::init()) return false;
    ignoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    setBackgroundSprite(backgroundSprite);
    setProgressSprite(progressSprite);
    setThumbSprite(thumbSprite);

    // The content box is the union of the track's and the thumb's boxes, so a thumb taller than
    // the track still fits.
    const CCRect maxRect = CCControlUtils::CCRectUnion(backgroundSprite->boundingBox(), thumbSprite->boundingBox());
    setContentSize(CCSize(maxRect.size.width, maxRect.size.height));

    // The track is centred in the box, while the progress bar is anchored at its left middle at x
    // 0, so cutting its texture width in needsLayout grows it rightward from the start of the box.
    m_backgroundSprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_backgroundSprite->setPosition(CCPoint(getContentSize().width / 2, getContentSize().height / 2));
    addChild(m_backgroundSprite);

    m_progressSprite->setAnchorPoint(CCPoint(0.0f, 0.5f));
    m_progressSprite->setPosition(CCPoint(0.0f, getContentSize().height / 2));
    addChild(m_progressSprite);

    // The thumb keeps its own anchor; needsLayout only ever changes its x.
    m_thumbSprite->setPosition(CCPoint(0.0f, getContentSize().height / 2));
    addChild(m_thumbSprite);

    m_minimumValue = 0.0f;
    m_maximumValue = 1.0f;
    // Going through setValue lays out the thumb and the bar and fires ValueChanged once.
    setValue(m_minimumValue);
    return true;
}

void CCControlSlider::setThumbSprite(CCSprite* sprite) { retainInto(m_thumbSprite, sprite); }
void CCControlSlider::setProgressSprite(CCSprite* sprite) { retainInto(m_progressSprite, sprite); }
void CCControlSlider::setBackgroundSprite(CCSprite* sprite) { retainInto(m_backgroundSprite, sprite); }

void CCControlSlider::setEnabled(bool enabled) {
    CCControl::setEnabled(enabled);
    if (m_thumbSprite != nullptr) m_thumbSprite->setOpacity(enabled ? 255 : 128);
}

// Clamps first; e.g. with range 0..1 a value of 1.4 becomes 1. The event fires even when the value
// is unchanged.
void CCControlSlider::setValue(float value) {
    value = std::max(m_minimumValue, std::min(value, m_maximumValue));
    m_value = value;
    needsLayout();
    sendActionsForControlEvents(CCControlEventValueChanged);
}

// Also resets the lower bound for touch values; a minimum at or above the maximum moves the
// maximum to minimum + 1, and the current value is clamped again.
void CCControlSlider::setMinimumValue(float value) {
    m_minimumValue = value;
    m_minimumAllowedValue = value;
    if (m_minimumValue >= m_maximumValue) m_maximumValue = m_minimumValue + 1.0f;
    setValue(m_value);
}

// Mirror for the maximum: a maximum at or below the minimum moves the minimum to maximum - 1.
void CCControlSlider::setMaximumValue(float value) {
    m_maximumValue = value;
    m_maximumAllowedValue = value;
    if (m_maximumValue <= m_minimumValue) m_minimumValue = m_maximumValue - 1.0f;
    setValue(m_value);
}

// Tests in world space against the union of the control's box and the thumb's box, so a thumb
// hanging past either end still takes the touch.
bool CCControlSlider::isTouchInside(CCTouch* touch) {
    const CCPoint location = touch->getLocation();
    const CCRect own = CCRectApplyAffineTransform(
        CCRect(0, 0, getContentSize().width, getContentSize().height), nodeToWorldTransform());
    CCRect box = own;
    if (m_thumbSprite != nullptr) {
        const CCSize thumb = m_thumbSprite->getContentSize();
        box = CCControlUtils::CCRectUnion(
            own, CCRectApplyAffineTransform(CCRect(0, 0, thumb.width, thumb.height), m_thumbSprite->nodeToWorldTransform()));
    }
    return box.containsPoint(location);
}

// Converts to node space and clamps each axis to 0..track size, so dragging beyond an end pins the
// value there; with no track both axes clamp to 0.
CCPoint CCControlSlider::locationFromTouch(CCTouch* touch) {
    CCPoint location = convertToNodeSpace(touch->getLocation());
    const CCSize track = m_backgroundSprite != nullptr ? m_backgroundSprite->getContentSize() : CCSize(0, 0);
    location.x = std::max(0.0f, std::min(location.x, track.width));
    location.y = std::max(0.0f, std::min(location.y, track.height));
    return location;
}

bool CCControlSlider::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!isEnabled() || !isVisible() || !isTouchInside(touch)) return false;
    sliderBegan(locationFromTouch(touch));
    return true;
}

void CCControlSlider::ccTouchMoved(CCTouch* touch, CCEvent*) { sliderMoved(locationFromTouch(touch)); }

void CCControlSlider::ccTouchEnded(CCTouch*, CCEvent*) { sliderEnded(CCPointZero); }

void CCControlSlider::sliderBegan(CCPoint location) {
    setSelected(true);
    m_thumbSprite->setColor(ccc3(166, 166, 166));
    setValue(valueForLocation(location));
}

void CCControlSlider::sliderMoved(CCPoint location) { setValue(valueForLocation(location)); }

void CCControlSlider::sliderEnded(CCPoint) {
    // While selected, the value is set again from the thumb's x, which maps back to the current
    // value and fires one more ValueChanged.
    if (isSelected()) setValue(valueForLocation(m_thumbSprite->getPosition()));
    m_thumbSprite->setColor(ccWHITE);
    setSelected(false);
}

// Maps x linearly over the track width, then clamps to the allowed range. Example: width 200, x 50
// and range 0..1 give 0.25. A zero width gives the minimum.
float CCControlSlider::valueForLocation(CCPoint location) {
    const float width = m_backgroundSprite->getContentSize().width;
    const float fraction = width > 0 ? location.x / width : 0.0f;
    const float value = m_minimumValue + fraction * (m_maximumValue - m_minimumValue);
    return std::max(std::min(value, m_maximumAllowedValue), m_minimumAllowedValue);
}

// Example: range 0..1, value 0.25 and track width 200 move the thumb to x 50 and cut the progress
// texture rect to 50 wide. A zero range puts both at 0.
void CCControlSlider::needsLayout() {
    if (m_thumbSprite == nullptr || m_backgroundSprite == nullptr || m_progressSprite == nullptr) return;
    const float range = m_maximumValue - m_minimumValue;
    const float fraction = range != 0 ? (m_value - m_minimumValue) / range : 0.0f;
    CCPoint position = m_thumbSprite->getPosition();
    position.x = fraction * m_backgroundSprite->getContentSize().width;
    m_thumbSprite->setPosition(position);

    // The rect is rebuilt from the sprite's current one, so its origin, height and rotation flag
    // are kept.
    CCRect textureRect = m_progressSprite->getTextureRect();
    textureRect = CCRect(textureRect.origin.x, textureRect.origin.y, position.x, textureRect.size.height);
    m_progressSprite->setTextureRect(textureRect, m_progressSprite->isTextureRectRotated(), textureRect.size);
}

}  // namespace extension
}  // namespace q2d
