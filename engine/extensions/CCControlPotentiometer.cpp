/*
 * Turns circular finger motion into a value. Each move measures the angle swept around the
 * progress sprite's position since the previous touch point, wraps it into -180..180 and adds that
 * fraction of a turn, times the range, to the value. setValue clamps to the range, stores a 0..100
 * percentage, rotates the thumb by the same fraction of 360 degrees and fires ValueChanged. Begin
 * and end tint the thumb grey and back and toggle selection.
 */
#include "engine/extensions/CCControlPotentiometer.h"

#include <cmath>

#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"

namespace q2d {
namespace extension {

namespace {
template <class T>
void retainInto(T*& field, T* value) {
    if (field == value) return;
    if (value != nullptr) value->retain();
    if (field != nullptr) field->release();
    field = value;
}
}  // namespace

CCControlPotentiometer::~CCControlPotentiometer() {
    retainInto<CCSprite>(m_pThumbSprite, nullptr);
    retainInto<CCSprite>(m_pProgressTimer, nullptr);
}

// Any of the three sprites may be null; init rejects that case, and the unused knob is deleted
// rather than autoreleased, so the caller gets nullptr.
CCControlPotentiometer* CCControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                       const char* thumbFile) {
    auto* knob = new CCControlPotentiometer();
    if (!knob->initWithTrackSprite_ProgressTimer_ThumbSprite(CCSprite::create(backgroundFile),
                                                             CCSprite::create(progressFile),
                                                             CCSprite::create(thumbFile))) {
        delete knob;
        return nullptr;
    }
    knob->autorelease();
    return knob;
}

bool CCControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(CCSprite* trackSprite,
                                                                          CCSprite* progressSprite,
                                                                          CCSprite* thumbSprite) {
    // Checked before CCControl::init so nothing is set up for an incomplete set of images.
    if (trackSprite == nullptr || progressSprite == nullptr || thumbSprite == nullptr) {
        CCLogError("CCControlPotentiometer: needs a track, a progress and a thumb image");
        return false;
    }
    if (!CCControl::init()) return false;
    setTouchEnabled(true);
    setProgressTimer(progressSprite);
    setThumbSprite(thumbSprite);
    // The thumb goes where the progress sprite is, the point that touches are measured around;
    // z-orders 2 and 1 draw the thumb over the progress image and that over the track.
    thumbSprite->setPosition(progressSprite->getPosition());
    addChild(thumbSprite, 2);
    addChild(progressSprite, 1);
    addChild(trackSprite);
    setContentSize(trackSprite->getContentSize());
    m_fMinimumValue = 0.0f;
    m_fMaximumValue = 1.0f;
    // The value starts at the minimum, which fires one ValueChanged during init.
    setValue(m_fMinimumValue);
    return true;
}

void CCControlPotentiometer::setThumbSprite(CCSprite* sprite) { retainInto(m_pThumbSprite, sprite); }
void CCControlPotentiometer::setProgressTimer(CCSprite* sprite) { retainInto(m_pProgressTimer, sprite); }

void CCControlPotentiometer::setEnabled(bool enabled) {
    CCControl::setEnabled(enabled);
    if (m_pThumbSprite != nullptr) m_pThumbSprite->setOpacity(enabled ? 255 : 128);
}

// Example with range 0..1: 0.25 stores percentage 25 and rotates the thumb 90 degrees; 1.5 is
// clamped to 1, giving 100 and 360. The event fires even when the value is unchanged.
void CCControlPotentiometer::setValue(float value) {
    if (value < m_fMinimumValue) value = m_fMinimumValue;
    if (value > m_fMaximumValue) value = m_fMaximumValue;
    m_fValue = value;
    const float percent = (value - m_fMinimumValue) / (m_fMaximumValue - m_fMinimumValue);
    m_fPercentage = std::fmax(0.0f, std::fmin(100.0f, percent * 100.0f));
    if (m_pThumbSprite != nullptr) m_pThumbSprite->setRotation(percent * 360.0f);
    sendActionsForControlEvents(CCControlEventValueChanged);
}

// A minimum at or above the maximum pushes the maximum to minimum + 1, e.g. min 5 with max 1 gives
// max 6; the value then jumps to the maximum.
void CCControlPotentiometer::setMinimumValue(float minimumValue) {
    m_fMinimumValue = minimumValue;
    if (m_fMinimumValue >= m_fMaximumValue) m_fMaximumValue = m_fMinimumValue + 1.0f;
    setValue(m_fMaximumValue);
}

// Mirrors setMinimumValue, except that the value is reset to the minimum.
void CCControlPotentiometer::setMaximumValue(float maximumValue) {
    m_fMaximumValue = maximumValue;
    if (m_fMaximumValue <= m_fMinimumValue) m_fMinimumValue = m_fMaximumValue - 1.0f;
    setValue(m_fMinimumValue);
}

// A hit is a touch within half the smaller content side of the progress sprite's position.
bool CCControlPotentiometer::isTouchInside(CCTouch* touch) {
    const CCPoint location = getTouchLocation(touch);
    const float distance = distanceBetweenPointAndPoint(m_pProgressTimer->getPosition(), location);
    return distance < std::fmin(getContentSize().width / 2, getContentSize().height / 2);
}

bool CCControlPotentiometer::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    m_tPreviousLocation = getTouchLocation(touch);
    potentiometerBegan(m_tPreviousLocation);
    return true;
}

void CCControlPotentiometer::ccTouchMoved(CCTouch* touch, CCEvent*) { potentiometerMoved(getTouchLocation(touch)); }

// The end location is ignored, so a zero point is passed.
void CCControlPotentiometer::ccTouchEnded(CCTouch*, CCEvent*) { potentiometerEnded(CCPointZero); }

float CCControlPotentiometer::distanceBetweenPointAndPoint(CCPoint point1, CCPoint point2) {
    const float dx = point1.x - point2.x;
    const float dy = point1.y - point2.y;
    return std::sqrt(dx * dx + dy * dy);
}

// atan2 takes dx before dy, so each angle runs from +y towards +x, and a - b is how far line A is
// turned clockwise from line B. Example: B pointing up and A pointing right give 90 - 0 = 90.
float CCControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
    CCPoint beginLineA, CCPoint endLineA, CCPoint beginLineB, CCPoint endLineB) {
    const double a = std::atan2(double(endLineA.x - beginLineA.x), double(endLineA.y - beginLineA.y));
    const double b = std::atan2(double(endLineB.x - beginLineB.x), double(endLineB.y - beginLineB.y));
    return float((a - b) * 180.0 / M_PI);
}

void CCControlPotentiometer::potentiometerBegan(CCPoint) {
    setSelected(true);
    m_pThumbSprite->setColor(ccc3(166, 166, 166));
}

// Line A runs to the new point and line B to the previous one, so clockwise motion raises the
// value.
void CCControlPotentiometer::potentiometerMoved(CCPoint location) {
    float angle = angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
        m_pProgressTimer->getPosition(), location, m_pProgressTimer->getPosition(), m_tPreviousLocation);
    // Crossing straight down flips atan2 between +180 and -180; wrapping keeps the step small,
    // e.g. 170 to -170 gives -340, which becomes +20.
    if (angle > 180) {
        angle -= 360;
    } else if (angle < -180) {
        angle += 360;
    }
    // A full turn moves the value by the whole range; 90 degrees on 0..10 adds 2.5, and setValue
    // then clamps the result.
    setValue(m_fValue + angle / 360.0f * (m_fMaximumValue - m_fMinimumValue));
    // Stored after the update so the next move measures from this point.
    m_tPreviousLocation = location;
}

void CCControlPotentiometer::potentiometerEnded(CCPoint) {
    m_pThumbSprite->setColor(ccWHITE);
    setSelected(false);
}

}  // namespace extension
}  // namespace q2d
