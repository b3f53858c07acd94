#pragma once
// A rotary knob: turning a finger around its centre changes the value by the same fraction of
// the range as the angle is of a full turn; the thumb turns with the value.
#include "engine/extensions/CCControl.h"

namespace q2d {
class CCSprite;

namespace extension {

class CCControlPotentiometer : public CCControl {
public:
    CCControlPotentiometer() = default;
    ~CCControlPotentiometer() override;

    static CCControlPotentiometer* create(const char* backgroundFile, const char* progressFile,
                                          const char* thumbFile);
    // The progress image is drawn whole: the radial cut needs the engine's progress timer, which
    // this engine does not have yet; the percentage it would show is kept (getProgressPercentage).
    bool initWithTrackSprite_ProgressTimer_ThumbSprite(CCSprite* trackSprite, CCSprite* progressSprite,
                                                       CCSprite* thumbSprite);

    void setEnabled(bool enabled) override;
    bool isTouchInside(CCTouch* touch) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

    virtual CCSprite* getThumbSprite() { return m_pThumbSprite; }
    virtual void setThumbSprite(CCSprite* sprite);
    virtual CCSprite* getProgressTimer() { return m_pProgressTimer; }
    virtual void setProgressTimer(CCSprite* sprite);
    virtual CCPoint getPreviousLocation() { return m_tPreviousLocation; }
    virtual void setPreviousLocation(CCPoint location) { m_tPreviousLocation = location; }

    void setValue(float value);
    float getValue() { return m_fValue; }
    void setMinimumValue(float minimumValue);
    float getMinimumValue() { return m_fMinimumValue; }
    void setMaximumValue(float maximumValue);
    float getMaximumValue() { return m_fMaximumValue; }
    float getProgressPercentage() { return m_fPercentage; }

    static float distanceBetweenPointAndPoint(CCPoint point1, CCPoint point2);
    // Degrees from the first line to the second, each measured from +y towards +x: clockwise is
    // positive.
    static float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(CCPoint beginLineA,
                                                                                    CCPoint endLineA,
                                                                                    CCPoint beginLineB,
                                                                                    CCPoint endLineB);

protected:
    void potentiometerBegan(CCPoint location);
    void potentiometerMoved(CCPoint location);
    void potentiometerEnded(CCPoint location);

    CCSprite* m_pThumbSprite = nullptr;
    CCSprite* m_pProgressTimer = nullptr;
    CCPoint m_tPreviousLocation;
    float m_fValue = 0;
    float m_fMinimumValue = 0;
    float m_fMaximumValue = 0;
    float m_fPercentage = 0;
};

}  // namespace extension
}  // namespace q2d
