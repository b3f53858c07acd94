/*
 * Declares the button's four per-state tables, its current picks of title, colour, label and
 * background, and the layout and touch overrides that use them. needsLayout refreshes the current
 * picks from the tables for the state held in m_eState.
 */
#pragma once
// A push button: a title label over a nine-slice background, each kept per control state with
// the normal state's entry as the fallback; pressing highlights and zooms it.
#include "engine/extensions/CCControl.h"

namespace q2d {
class CCDictionary;
class CCSpriteFrame;
class CCString;

namespace extension {
class CCScale9Sprite;

// The tag of the zoom action that a press runs.
constexpr int kZoomActionTag = int(0xCCCB0001u);

class CCControlButton : public CCControl {
public:
    CCControlButton();
    ~CCControlButton() override;

    // This form returns null when init fails.
    static CCControlButton* create();
    static CCControlButton* create(CCNode* label, CCScale9Sprite* backgroundSprite);
    static CCControlButton* create(const char* title, const char* fontName, float fontSize);
    static CCControlButton* create(CCScale9Sprite* sprite);

    bool init() override;
    // Returns false unless the label implements both the label and colour protocols and the
    // background is non-null.
    virtual bool initWithLabelAndBackgroundSprite(CCNode* label, CCScale9Sprite* backgroundSprite);
    virtual bool initWithTitleAndFontNameAndFontSize(const char* title, const char* fontName, float fontSize);
    virtual bool initWithBackgroundSprite(CCScale9Sprite* sprite);

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    // Also sets the state to highlighted or normal and starts the zoom action.
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    void setColor(const ccColor3B& color) override;
    void setOpacity(uint8_t opacity) override;

    // Refreshed by each layout from the current state; null when neither that state nor normal has
    // a title.
    virtual CCString* getCurrentTitle() { return m_currentTitle; }
    virtual const ccColor3B& getCurrentTitleColor() { return m_currentTitleColor; }
    virtual CCNode* getTitleLabel() { return m_titleLabel; }
    virtual void setTitleLabel(CCNode* label);
    virtual CCScale9Sprite* getBackgroundSprite() { return m_backgroundSprite; }
    virtual void setBackgroundSprite(CCScale9Sprite* sprite);
    virtual CCSize getPreferredSize() { return m_preferredSize; }
    // (0, 0) fits the background to the title plus margins; any other size is pushed to every
    // stored background and stops fitting.
    virtual void setPreferredSize(CCSize size);
    virtual bool getZoomOnTouchDown() { return m_zoomOnTouchDown; }
    // The flag is read on the next highlight change; a zoom already running is left alone.
    virtual void setZoomOnTouchDown(bool zoom) { m_zoomOnTouchDown = zoom; }
    virtual CCPoint getLabelAnchorPoint() { return m_labelAnchorPoint; }
    virtual void setLabelAnchorPoint(CCPoint point);
    virtual CCDictionary* getTitleDispatchTable() { return m_titleDispatchTable; }
    virtual void setTitleDispatchTable(CCDictionary* table);
    virtual CCDictionary* getTitleColorDispatchTable() { return m_titleColorDispatchTable; }
    virtual void setTitleColorDispatchTable(CCDictionary* table);
    virtual CCDictionary* getTitleLabelDispatchTable() { return m_titleLabelDispatchTable; }
    virtual void setTitleLabelDispatchTable(CCDictionary* table);
    virtual CCDictionary* getBackgroundSpriteDispatchTable() { return m_backgroundSpriteDispatchTable; }
    virtual void setBackgroundSpriteDispatchTable(CCDictionary* table);
    virtual int getVerticalMargin() { return m_marginV; }
    // Returns the horizontal margin.
    virtual int getHorizontalOrigin() { return m_marginH; }
    // When the background is fitted, the width gains twice the horizontal margin and the height
    // twice the vertical one.
    virtual void setMargins(int marginH, int marginV);

    // For a state without its own entry, these getters return the normal state's entry.
    virtual CCString* getTitleForState(CCControlState state);
    virtual void setTitleForState(CCString* title, CCControlState state);
    virtual ccColor3B getTitleColorForState(CCControlState state);
    virtual void setTitleColorForState(ccColor3B color, CCControlState state);
    virtual CCNode* getTitleLabelForState(CCControlState state);
    virtual void setTitleLabelForState(CCNode* label, CCControlState state);
    virtual void setTitleTTFForState(const char* fntFile, CCControlState state);
    virtual const char* getTitleTTFForState(CCControlState state);
    virtual void setTitleTTFSizeForState(float size, CCControlState state);
    virtual float getTitleTTFSizeForState(CCControlState state);
    virtual void setTitleBMFontForState(const char* fntFile, CCControlState state);
    virtual const char* getTitleBMFontForState(CCControlState state);
    virtual CCScale9Sprite* getBackgroundSpriteForState(CCControlState state);
    virtual void setBackgroundSpriteForState(CCScale9Sprite* sprite, CCControlState state);
    virtual void setBackgroundSpriteFrameForState(CCSpriteFrame* spriteFrame, CCControlState state);

    bool doesAdjustBackgroundImage() { return m_doesAdjustBackgroundImage; }
    void setAdjustBackgroundImage(bool adjust);
    // True from an accepted touch began until that touch ends or is cancelled.
    bool isPushed() { return m_isPushed; }

protected:
    // Retained, and reassigned from the title table on each layout.
    CCString* m_currentTitle = nullptr;
    ccColor3B m_currentTitleColor = ccWHITE;
    // When true, layout sizes the background to the title plus margins instead of to the preferred
    // size.
    bool m_doesAdjustBackgroundImage = false;
    CCNode* m_titleLabel = nullptr;
    CCScale9Sprite* m_backgroundSprite = nullptr;
    // Zero on both sides means fit to the title.
    CCSize m_preferredSize;
    bool m_zoomOnTouchDown = false;
    CCPoint m_labelAnchorPoint;
    bool m_isPushed = false;
    // False until init accepts a label and a background; needsLayout returns at once while it is
    // false.
    bool m_parentInited = false;
    // These four tables are keyed by int(control state) and held through retainInto.
    CCDictionary* m_titleDispatchTable = nullptr;
    CCDictionary* m_titleColorDispatchTable = nullptr;
    CCDictionary* m_titleLabelDispatchTable = nullptr;
    CCDictionary* m_backgroundSpriteDispatchTable = nullptr;
    // Defaults put 2 above and below the title and 8 to its left and right.
    int m_marginV = 2;
    int m_marginH = 8;
};

}  // namespace extension
}  // namespace q2d
