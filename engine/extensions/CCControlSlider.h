/*
 * Declares a slider control built on CCControl that keeps a float value with a minimum and
 * maximum, a second pair of allowed bounds, and three sprites, all supplied together by
 * initWithSprites or either create overload. The touch overrides sit beside the protected
 * sliderBegan, sliderMoved and sliderEnded hooks, each taking a point, and valueForLocation, which
 * turns a point into a float value. Only the getters and the two allowed-value setters are defined
 * here; the other setters are only declared.
 */
#pragma once
// A horizontal slider: a track, a progress bar up to the thumb, and the thumb that is dragged.
#include "engine/extensions/CCControl.h"

namespace q2d {
class CCSprite;

namespace extension {

class CCControlSlider : public CCControl {
public:
    CCControlSlider();
    ~CCControlSlider() override;

    static CCControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile);
    static CCControlSlider* create(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite);

    void setEnabled(bool enabled) override;
    void needsLayout() override;
    bool isTouchInside(CCTouch* touch) override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

    virtual float getValue() { return m_value; }
    virtual void setValue(float value);
    virtual float getMinimumValue() { return m_minimumValue; }
    virtual void setMinimumValue(float value);
    virtual float getMaximumValue() { return m_maximumValue; }
    virtual void setMaximumValue(float value);
    virtual float getMinimumAllowedValue() { return m_minimumAllowedValue; }
    // Stores the bound as given, with no check against the minimum and maximum value and no change
    // to the current value; the maximum-allowed setter below works the same way.
    virtual void setMinimumAllowedValue(float value) { m_minimumAllowedValue = value; }
    virtual float getMaximumAllowedValue() { return m_maximumAllowedValue; }
    virtual void setMaximumAllowedValue(float value) { m_maximumAllowedValue = value; }
    virtual CCSprite* getThumbSprite() { return m_thumbSprite; }
    virtual void setThumbSprite(CCSprite* sprite);
    virtual CCSprite* getProgressSprite() { return m_progressSprite; }
    virtual void setProgressSprite(CCSprite* sprite);
    virtual CCSprite* getBackgroundSprite() { return m_backgroundSprite; }
    virtual void setBackgroundSprite(CCSprite* sprite);
    virtual bool initWithSprites(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite);

    // The touch in the slider's space, held within the track.
    CCPoint locationFromTouch(CCTouch* touch);

protected:
    void sliderBegan(CCPoint location);
    void sliderMoved(CCPoint location);
    void sliderEnded(CCPoint location);
    float valueForLocation(CCPoint location);

    float m_value = 0;
    float m_minimumValue = 0;
    float m_maximumValue = 0;
    float m_minimumAllowedValue = 0;
    float m_maximumAllowedValue = 0;
    // The inline getters hand these pointers back as stored, with no null check, so callers must
    // handle a slider whose sprites were never set.
    CCSprite* m_thumbSprite = nullptr;
    CCSprite* m_progressSprite = nullptr;
    CCSprite* m_backgroundSprite = nullptr;
};

}  // namespace extension
}  // namespace q2d
