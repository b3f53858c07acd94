/*
 * Implements the stepper: init places the minus and plus images side by side, each with a text
 * label, and starts the value at 0 in a range of 0 to 100 with a step of 1. A press picks and
 * tints the half under the finger and schedules update, which steps the value slowly at first and
 * then on every tick; releasing inside applies one further step. Every value change goes through
 * setValueWithSendingEvent, which clamps or wraps the value and recolours the labels. The minimum,
 * maximum and wraps setters re-apply the current value through setValue, so each of them also
 * sends a value-changed event.
 */
#include "engine/extensions/CCControlStepper.h"

#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"

namespace q2d {
namespace extension {

namespace {
constexpr ccColor3B kLabelEnabled{55, 55, 55};
constexpr ccColor3B kLabelDisabled{147, 147, 147};
constexpr ccColor3B kImagePressed{166, 166, 166};
constexpr float kAutorepeatDelay = 0.45f;
constexpr float kAutorepeatInterval = 0.15f;
constexpr int kAutorepeatIncreaseAfter = 12;
const char* const kLabelFont = "CourierNewPSMT";
constexpr float kLabelSize = 40;

// Retains the new object before releasing the old one and returns early when both are the same, so
// reassigning the held object leaves its count unchanged; passing nullptr just drops the held
// reference.
template <class T>
void retainInto(T*& field, T* value) {
    if (field == value) return;
    if (value != nullptr) value->retain();
    if (field != nullptr) field->release();
    field = value;
}
}  // namespace

CCControlStepper::CCControlStepper() = default;

// Balances the retain each setter took; the same sprites and labels were also added as children.
CCControlStepper::~CCControlStepper() {
    retainInto<CCSprite>(m_pMinusSprite, nullptr);
    retainInto<CCSprite>(m_pPlusSprite, nullptr);
    retainInto<CCLabelTTF>(m_pMinusLabel, nullptr);
    retainInto<CCLabelTTF>(m_pPlusLabel, nullptr);
}

// Two-step construction: a failed init deletes the object outright, while a successful one is
// returned autoreleased, so the caller must retain it to keep it.
CCControlStepper* CCControlStepper::create(CCSprite* minusSprite, CCSprite* plusSprite) {
    auto* stepper = new CCControlStepper();
    if (!stepper->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite)) {
        delete stepper;
        return nullptr;
    }
    stepper->autorelease();
    return stepper;
}

bool CCControlStepper::initWithMinusSpriteAndPlusSprite(CCSprite* minusSprite, CCSprite* plusSprite) {
    // Both images are required before any base setup, because their content sizes decide the
    // layout and the control's size below.
    if (minusSprite == nullptr || plusSprite == nullptr) {
        CCLogError("CCControlStepper: needs a minus and a plus image");
        return false;
    }
    if (!CCControl::init()) return false;
    setTouchEnabled(true);
    m_bAutorepeat = true;
    m_bContinuous = true;
    m_dMinimumValue = 0;
    m_dMaximumValue = 100;
    m_dValue = 0;
    m_dStepValue = 1;
    m_bWraps = false;
    ignoreAnchorPointForPosition(false);

    setMinusSprite(minusSprite);
    // The halves touch with no gap: a 40x30 minus image is centred at (20, 15), and a 50x30 plus
    // image at (40 + 25, 15) = (65, 15).
    const CCSize minusSize = minusSprite->getContentSize();
    m_pMinusSprite->setPosition(CCPoint(minusSize.width / 2, minusSize.height / 2));
    addChild(m_pMinusSprite);
    setMinusLabel(CCLabelTTF::create("-", kLabelFont, kLabelSize));
    if (m_pMinusLabel != nullptr) {
        // The minus label starts in the disabled colour because the value starts at the minimum 0,
        // while the plus label starts enabled.
        m_pMinusLabel->setColor(kLabelDisabled);
        m_pMinusLabel->setPosition(CCPoint(minusSize.width / 2, minusSize.height / 2));
        m_pMinusSprite->addChild(m_pMinusLabel);
    }

    setPlusSprite(plusSprite);
    const CCSize plusSize = plusSprite->getContentSize();
    // The vertical centre comes from the minus image's height, so halves of different heights are
    // both centred on the minus image's middle.
    m_pPlusSprite->setPosition(CCPoint(minusSize.width + plusSize.width / 2, minusSize.height / 2));
    addChild(m_pPlusSprite);
    setPlusLabel(CCLabelTTF::create("+", kLabelFont, kLabelSize));
    if (m_pPlusLabel != nullptr) {
        m_pPlusLabel->setColor(kLabelEnabled);
        m_pPlusLabel->setPosition(CCPoint(plusSize.width / 2, plusSize.height / 2));
        m_pPlusSprite->addChild(m_pPlusLabel);
    }

    // The width is the sum of the two halves and the height is that of the union of both bounding
    // boxes, so the taller half decides it.
    const CCRect maxRect = CCControlUtils::CCRectUnion(m_pMinusSprite->boundingBox(), m_pPlusSprite->boundingBox());
    setContentSize(CCSize(minusSize.width + plusSize.width, maxRect.size.height));
    return true;
}

void CCControlStepper::setMinusSprite(CCSprite* sprite) { retainInto(m_pMinusSprite, sprite); }
void CCControlStepper::setPlusSprite(CCSprite* sprite) { retainInto(m_pPlusSprite, sprite); }
void CCControlStepper::setMinusLabel(CCLabelTTF* label) { retainInto(m_pMinusLabel, label); }
void CCControlStepper::setPlusLabel(CCLabelTTF* label) { retainInto(m_pPlusLabel, label); }

// Turning wrapping on lights both labels, since neither end is a dead end; in both cases the
// current value is re-applied, which recolours the labels when not wrapping and sends an event.
void CCControlStepper::setWraps(bool wraps) {
    m_bWraps = wraps;
    if (m_bWraps) {
        if (m_pMinusLabel != nullptr) m_pMinusLabel->setColor(kLabelEnabled);
        if (m_pPlusLabel != nullptr) m_pPlusLabel->setColor(kLabelEnabled);
    }
    setValue(m_dValue);
}

// Re-applies the current value so it is clamped or wrapped to the new bound at once, firing a
// value-changed event even if nothing moved.
void CCControlStepper::setMinimumValue(double minimumValue) {
    m_dMinimumValue = minimumValue;
    setValue(m_dValue);
}

void CCControlStepper::setMaximumValue(double maximumValue) {
    m_dMaximumValue = maximumValue;
    setValue(m_dValue);
}

void CCControlStepper::setValue(double value) { setValueWithSendingEvent(value, true); }

// Without wrapping the value is clamped; with wrapping, a value below the minimum jumps to the
// maximum and one above the maximum jumps to the minimum. In a range of 0..100 with step 1,
// pressing minus at 0 gives -1, which becomes 100, and the overshoot is not carried over, so 99 +
// 5 wraps to 0, not 4.
void CCControlStepper::setValueWithSendingEvent(double value, bool send) {
    if (value < m_dMinimumValue) {
        value = m_bWraps ? m_dMaximumValue : m_dMinimumValue;
    } else if (value > m_dMaximumValue) {
        value = m_bWraps ? m_dMinimumValue : m_dMaximumValue;
    }
    m_dValue = value;
    // Labels mark an end only when not wrapping, and the comparison is exact, so a value that
    // lands near a bound but not on it keeps its label enabled.
    if (!m_bWraps) {
        if (m_pMinusLabel != nullptr) m_pMinusLabel->setColor(value == m_dMinimumValue ? kLabelDisabled : kLabelEnabled);
        if (m_pPlusLabel != nullptr) m_pPlusLabel->setColor(value == m_dMaximumValue ? kLabelDisabled : kLabelEnabled);
    }
    // Passing false lets autorepeat change the value silently when the control is not continuous.
    if (send) sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlStepper::startAutorepeat() {
    // Starts at -1 so the first tick brings the count to 0, which passes the every-third test and
    // steps as soon as the initial delay ends.
    m_nAutorepeatCount = -1;
    schedule(schedule_selector(CCControlStepper::update), kAutorepeatInterval, kCCRepeatForever, kAutorepeatDelay);
}

void CCControlStepper::stopAutorepeat() { unschedule(schedule_selector(CCControlStepper::update)); }

// Ticks count 0, 1, 2 and so on; below 12 only ticks 0, 3, 6 and 9 step, one step per 0.45 s, and
// from tick 12 on every tick steps, one per 0.15 s. Holding minus from 10 with step 1 gives 9, 8,
// 7 and 6 on ticks 0 to 9, then 5 on tick 12 and 4 on tick 13. When no half is touched, ticks
// change nothing.
void CCControlStepper::update(float) {
    ++m_nAutorepeatCount;
    if (m_nAutorepeatCount < kAutorepeatIncreaseAfter && m_nAutorepeatCount % 3 != 0) return;
    if (m_eTouchedPart == kCCControlStepperPartMinus) {
        setValueWithSendingEvent(m_dValue - m_dStepValue, m_bContinuous);
    } else if (m_eTouchedPart == kCCControlStepperPartPlus) {
        setValueWithSendingEvent(m_dValue + m_dStepValue, m_bContinuous);
    }
}

// Picks the half under the point by comparing x with the minus image's width, and selects it only
// if that half can still move the value, so at the minimum the minus half counts as untouched and
// at the maximum the plus half does, even with wrapping on.
void CCControlStepper::updateLayoutUsingTouchLocation(CCPoint location) {
    const float minusWidth = m_pMinusSprite->getContentSize().width;
    if (location.x < minusWidth && m_dValue > m_dMinimumValue) {
        m_eTouchedPart = kCCControlStepperPartMinus;
        m_pMinusSprite->setColor(kImagePressed);
        m_pPlusSprite->setColor(ccWHITE);
    } else if (location.x >= minusWidth && m_dValue < m_dMaximumValue) {
        m_eTouchedPart = kCCControlStepperPartPlus;
        m_pMinusSprite->setColor(ccWHITE);
        m_pPlusSprite->setColor(kImagePressed);
    } else {
        m_eTouchedPart = kCCControlStepperPartNone;
        m_pMinusSprite->setColor(ccWHITE);
        m_pPlusSprite->setColor(ccWHITE);
    }
}

// Refuses touches that land outside, or on a disabled or hidden control.
bool CCControlStepper::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    m_bTouchInside = true;
    // The first repeat step waits for the delay, so a quick tap changes the value only through the
    // step applied on release.
    if (m_bAutorepeat) startAutorepeat();
    return true;
}

void CCControlStepper::ccTouchMoved(CCTouch* touch, CCEvent*) {
    // Sliding back inside re-arms autorepeat and restarts the slow phase; sliding out clears the
    // selection and stops repeating without changing the value.
    if (isTouchInside(touch)) {
        updateLayoutUsingTouchLocation(getTouchLocation(touch));
        if (!m_bTouchInside) {
            m_bTouchInside = true;
            if (m_bAutorepeat) startAutorepeat();
        }
    } else {
        m_bTouchInside = false;
        m_eTouchedPart = kCCControlStepperPartNone;
        m_pMinusSprite->setColor(ccWHITE);
        m_pPlusSprite->setColor(ccWHITE);
        if (m_bAutorepeat) stopAutorepeat();
    }
}

// A release inside always applies one step by the half it falls on, whatever m_eTouchedPart or
// autorepeat did, so a held press that repeated still gets a final step; setValue sends the event
// whatever m_bContinuous is.
void CCControlStepper::ccTouchEnded(CCTouch* touch, CCEvent*) {
    m_pMinusSprite->setColor(ccWHITE);
    m_pPlusSprite->setColor(ccWHITE);
    if (m_bAutorepeat) stopAutorepeat();
    if (isTouchInside(touch)) {
        const CCPoint location = getTouchLocation(touch);
        setValue(m_dValue + ((location.x < m_pMinusSprite->getContentSize().width) ? -m_dStepValue : m_dStepValue));
    }
}

}  // namespace extension
}  // namespace q2d
