/*
 * Declares the stepper control and the enum naming the half a touch is on. The value, bounds and
 * step are doubles; the touch handlers, update and the autorepeat start and stop methods are
 * public, while the layout step that picks the touched half is protected.
 */
#pragma once
// Two halves, minus and plus: a release steps the value, holding repeats the step, slowly at
// first and then faster; the value stops at its ends or wraps round.
#include "engine/extensions/CCControl.h"

namespace q2d {
class CCLabelTTF;
class CCSprite;

namespace extension {

// The None value is the resting state and also marks a press on a half that cannot move the value
// any further, so repeat ticks do nothing for it.
enum CCControlStepperPart {
    kCCControlStepperPartMinus = 0,
    kCCControlStepperPartPlus = 1,
    kCCControlStepperPartNone = 2,
};

class CCControlStepper : public CCControl {
public:
    CCControlStepper();
    ~CCControlStepper() override;

    static CCControlStepper* create(CCSprite* minusSprite, CCSprite* plusSprite);
    bool initWithMinusSpriteAndPlusSprite(CCSprite* minusSprite, CCSprite* plusSprite);

    void update(float dt) override;
    virtual void setWraps(bool wraps);
    virtual void setMinimumValue(double minimumValue);
    virtual void setMaximumValue(double maximumValue);
    virtual void setValue(double value);
    virtual double getValue() { return m_dValue; }
    // Stored as given, with no check and no effect on the current value.
    virtual void setStepValue(double stepValue) { m_dStepValue = stepValue; }
    virtual void setValueWithSendingEvent(double value, bool send);
    virtual bool isContinuous() { return m_bContinuous; }
    virtual CCSprite* getMinusSprite() { return m_pMinusSprite; }
    virtual void setMinusSprite(CCSprite* sprite);
    virtual CCSprite* getPlusSprite() { return m_pPlusSprite; }
    virtual void setPlusSprite(CCSprite* sprite);
    virtual CCLabelTTF* getMinusLabel() { return m_pMinusLabel; }
    virtual void setMinusLabel(CCLabelTTF* label);
    virtual CCLabelTTF* getPlusLabel() { return m_pPlusLabel; }
    virtual void setPlusLabel(CCLabelTTF* label);

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

    // Public, so callers can drive repeating outside a touch; update acts on m_eTouchedPart, so
    // when no half is selected the ticks change nothing.
    void startAutorepeat();
    void stopAutorepeat();

protected:
    void updateLayoutUsingTouchLocation(CCPoint location);

    CCSprite* m_pMinusSprite = nullptr;
    CCSprite* m_pPlusSprite = nullptr;
    CCLabelTTF* m_pMinusLabel = nullptr;
    CCLabelTTF* m_pPlusLabel = nullptr;
    double m_dValue = 0;
    // When false, repeat steps change the value without sending events; release steps always send
    // one.
    bool m_bContinuous = false;
    bool m_bAutorepeat = false;
    bool m_bWraps = false;
    double m_dMinimumValue = 0;
    double m_dMaximumValue = 0;
    double m_dStepValue = 0;
    // Records whether the touch was inside at its last report, so re-entry re-arms autorepeat only
    // once.
    bool m_bTouchInside = false;
    CCControlStepperPart m_eTouchedPart = kCCControlStepperPartNone;
    // Counts repeat ticks from -1 at each start and decides between slow and fast stepping.
    int m_nAutorepeatCount = 0;
};

}  // namespace extension
}  // namespace q2d
