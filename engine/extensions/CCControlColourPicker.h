/*
 * Declares the hue ring, the saturation and brightness field, and the panel. The panel creates one
 * of each in init, retains them and keeps the combined colour as HSV, while each part reports
 * drags only through ValueChanged.
 */
#pragma once
// A colour picker: a ring to choose the hue, a square field inside it for saturation and
// brightness, and the panel that holds both over a background; all images are frames of one
// sprite sheet.
#include "engine/extensions/CCControl.h"

namespace q2d {
class CCSprite;
class CCSpriteBatchNode;

namespace extension {

// The sheet's frame list and image.
extern const char* const kColourPickerSheetList;
extern const char* const kColourPickerSheetImage;

// Ring control: touches on a band around its centre set a hue in degrees and fire ValueChanged.
class CCControlHuePicker : public CCControl {
public:
    CCControlHuePicker() = default;
    ~CCControlHuePicker() override;
    static CCControlHuePicker* create(CCNode* target, CCPoint pos);
    virtual bool initWithTargetAndPos(CCNode* target, CCPoint pos);

    void setEnabled(bool enabled) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;

    // Degrees in 0..360; getHuePercentage gives the same hue as a 0..1 fraction.
    virtual float getHue() { return m_hue; }
    virtual void setHue(float hueValue);
    virtual float getHuePercentage() { return m_huePercentage; }
    virtual void setHuePercentage(float hueValueInPercent);
    virtual CCSprite* getBackground() { return m_background; }
    virtual void setBackground(CCSprite* sprite);
    virtual CCSprite* getSlider() { return m_slider; }
    virtual void setSlider(CCSprite* sprite);
    virtual CCPoint getStartPos() { return m_startPos; }

protected:
    void updateSliderPosition(CCPoint location);
    bool checkSliderPosition(CCPoint location);

    float m_hue = 0;
    float m_huePercentage = 0;
    // Retained by the setters and released in the destructor.
    CCSprite* m_background = nullptr;
    CCSprite* m_slider = nullptr;
    // Lower-left corner of the background, given at init; the ring's centre is derived from it.
    CCPoint m_startPos;
};

// Square field control: the slider position sets saturation, highest on the left, and brightness,
// highest at the top, both in 0..1.
class CCControlSaturationBrightnessPicker : public CCControl {
public:
    CCControlSaturationBrightnessPicker() = default;
    ~CCControlSaturationBrightnessPicker() override;
    static CCControlSaturationBrightnessPicker* create(CCNode* target, CCPoint pos);
    virtual bool initWithTargetAndPos(CCNode* target, CCPoint pos);

    void setEnabled(bool enabled) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;

    virtual float getSaturation() { return m_saturation; }
    virtual float getBrightness() { return m_brightness; }
    virtual CCSprite* getBackground() { return m_background; }
    virtual CCSprite* getOverlay() { return m_overlay; }
    virtual CCSprite* getShadow() { return m_shadow; }
    virtual CCSprite* getSlider() { return m_slider; }
    virtual CCPoint getStartPos() { return m_startPos; }
    virtual void updateWithHSV(HSV hsv);
    virtual void updateDraggerWithHSV(HSV hsv);
    // Inset of the square from m_startPos and its side length, in the same units as positions.
    int getBoxPos() { return m_boxPos; }
    int getBoxSize() { return m_boxSize; }

protected:
    void updateSliderPosition(CCPoint location);
    bool checkSliderPosition(CCPoint location);

    float m_saturation = 0;
    float m_brightness = 0;
    // Not retained: only the pointers are held, and the destructor just clears them.
    CCSprite* m_background = nullptr;
    CCSprite* m_overlay = nullptr;
    CCSprite* m_shadow = nullptr;
    CCSprite* m_slider = nullptr;
    CCPoint m_startPos;
    int m_boxPos = 0;
    int m_boxSize = 0;
};

// Holds the two parts and the chosen colour; it claims no touches itself, and the parts handle
// them.
class CCControlColourPicker : public CCControl {
public:
    CCControlColourPicker() = default;
    ~CCControlColourPicker() override;
    static CCControlColourPicker* create();
    bool init() override;

    void setEnabled(bool enabled) override;
    bool ccTouchBegan(CCTouch*, CCEvent*) override { return false; }
    void setColor(const ccColor3B& colour) override;

    virtual CCControlSaturationBrightnessPicker* getcolourPicker() { return m_colourPicker; }
    virtual void setcolourPicker(CCControlSaturationBrightnessPicker* picker);
    virtual CCControlHuePicker* getHuePicker() { return m_huePicker; }
    virtual void setHuePicker(CCControlHuePicker* picker);
    virtual CCSprite* getBackground() { return m_background; }
    virtual void setBackground(CCSprite* sprite);
    // The colour as last set by setColor or a drag: h in degrees, s and v in 0..1.
    HSV getHSV() { return m_hsv; }

    // Registered in init as the ValueChanged targets of the ring and the field; sender is cast to
    // that part's type without a check.
    void hueSliderValueChanged(CCObject* sender, CCControlEvent controlEvent);
    void colourSliderValueChanged(CCObject* sender, CCControlEvent controlEvent);

protected:
    void updateControlPicker();
    void updateHueAndControlPicker();
    void setRGBFromHSV();

    // Source of the panel's colour; the RGB given to CCControl::setColor is derived from it.
    HSV m_hsv{0, 0, 0};
    CCControlSaturationBrightnessPicker* m_colourPicker = nullptr;
    CCControlHuePicker* m_huePicker = nullptr;
    CCSprite* m_background = nullptr;
};

}  // namespace extension
}  // namespace q2d
