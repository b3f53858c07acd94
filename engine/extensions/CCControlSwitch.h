#pragma once
// An on/off switch: an "on" and an "off" image side by side slide under a thumb, cut to the shape
// of a mask image by a two-texture shader. A tap toggles it; a drag moves the slider and snaps
// it to the side where the finger was let go.
#include "engine/actions/CCActionTween.h"
#include "engine/extensions/CCControl.h"
#include "engine/nodes/sprites/CCSprite.h"

namespace q2d {
class CCLabelTTF;
class CCTexture2D;

namespace extension {

// The mask shader's fragment stage: the texture's colour, with its alpha times the mask's.
extern const char* const ccExSwitchMask_frag;

class CCControlSwitchSprite : public CCSprite, public CCActionTweenDelegate {
public:
    CCControlSwitchSprite() = default;
    ~CCControlSwitchSprite() override;

    bool initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite, CCSprite* thumbSprite,
                            CCLabelTTF* onLabel, CCLabelTTF* offLabel);
    void draw() override;
    // Draws the sliding strip into a new render texture that this sprite then shows.
    void needsLayout();
    void setSliderXPosition(float sliderXPosition);
    float getSliderXPosition() { return m_fSliderXPosition; }
    float onSideWidth();
    float offSideWidth();
    void setTweenValue(float value, const char* key) override;

    float getOnPosition() { return m_fOnPosition; }
    void setOnPosition(float value) { m_fOnPosition = value; }
    float getOffPosition() { return m_fOffPosition; }
    void setOffPosition(float value) { m_fOffPosition = value; }
    CCTexture2D* getMaskTexture() { return m_pMaskTexture; }
    void setMaskTexture(CCTexture2D* texture);
    int getTextureLocation() { return m_uTextureLocation; }
    void setTextureLocation(int location) { m_uTextureLocation = location; }
    int getMaskLocation() { return m_uMaskLocation; }
    void setMaskLocation(int location) { m_uMaskLocation = location; }
    CCSprite* getOnSprite() { return m_pOnSprite; }
    void setOnSprite(CCSprite* sprite);
    CCSprite* getOffSprite() { return m_pOffSprite; }
    void setOffSprite(CCSprite* sprite);
    CCSprite* getThumbSprite() { return m_ThumbSprite; }
    void setThumbSprite(CCSprite* sprite);
    CCLabelTTF* getOnLabel() { return m_pOnLabel; }
    void setOnLabel(CCLabelTTF* label);
    CCLabelTTF* getOffLabel() { return m_pOffLabel; }
    void setOffLabel(CCLabelTTF* label);

private:
    float m_fSliderXPosition = 0;
    float m_fOnPosition = 0;
    float m_fOffPosition = 0;
    CCTexture2D* m_pMaskTexture = nullptr;
    int m_uTextureLocation = 0;
    int m_uMaskLocation = 0;
    CCSprite* m_pOnSprite = nullptr;
    CCSprite* m_pOffSprite = nullptr;
    CCSprite* m_ThumbSprite = nullptr;
    CCLabelTTF* m_pOnLabel = nullptr;
    CCLabelTTF* m_pOffLabel = nullptr;
};

class CCControlSwitch : public CCControl {
public:
    CCControlSwitch() = default;
    ~CCControlSwitch() override;

    static CCControlSwitch* create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                   CCSprite* thumbSprite);
    static CCControlSwitch* create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                   CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel);
    bool initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite, CCSprite* thumbSprite);
    bool initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite, CCSprite* thumbSprite,
                            CCLabelTTF* onLabel, CCLabelTTF* offLabel);

    void setOn(bool isOn);
    void setOn(bool isOn, bool animated);
    bool isOn() { return m_bOn; }
    bool hasMoved() { return m_bMoved; }
    void setEnabled(bool enabled) override;
    CCPoint locationFromTouch(CCTouch* touch);
    CCControlSwitchSprite* getSwitchSprite() { return m_pSwitchSprite; }

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

protected:
    void touchFinished(CCTouch* touch);

    CCControlSwitchSprite* m_pSwitchSprite = nullptr;
    float m_fInitialTouchXPosition = 0;
    bool m_bMoved = false;
    bool m_bOn = false;
};

}  // namespace extension
}  // namespace q2d
