#pragma once
// Menu items: nodes that call a target's selector when activated and show a look per state
// (normal, selected, disabled): a label that zooms while pressed, three images, or one of several
// sub-items in turn. A menu selects, unselects and activates them from touches.
#include <cstdint>
#include <string>

#include "engine/base/CCObject.h"
#include "engine/nodes/CCNode.h"

namespace q2d {

class CCArray;
class CCSpriteFrame;

constexpr int kCCZoomActionTag = static_cast<int>(0xc0c05002u);
constexpr int kCCCurrentItem = static_cast<int>(0xc0c05001u);
constexpr int kCCNormalTag = 0x1;
constexpr int kCCSelectedTag = 0x2;
constexpr int kCCDisabledTag = 0x3;

class CCMenuItem : public CCNodeRGBA {
public:
    CCMenuItem();
    ~CCMenuItem() override;

    static CCMenuItem* create();
    static CCMenuItem* create(CCObject* target, SEL_MenuHandler selector);
    bool initWithTarget(CCObject* target, SEL_MenuHandler selector);

    // The item's box in its parent's space.
    CCRect rect();

    // Calls the selector when enabled, then the script engine's menu-item event.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void registerScriptTapHandler(int handler);
    virtual void unregisterScriptTapHandler();
    int getScriptTapHandler() const { return m_nScriptTapHandler; }
    virtual bool isEnabled();
    virtual void setEnabled(bool enabled);
    virtual bool isSelected();

    void setTarget(CCObject* target, SEL_MenuHandler selector);

protected:
    bool m_bSelected;
    bool m_bEnabled;
    CCObject* m_pListener;
    SEL_MenuHandler m_pfnSelector;
    int m_nScriptTapHandler;
};

// An item showing a label (any node with the label and colour interfaces) that zooms while pressed
// and greys out while disabled.
class CCMenuItemLabel : public CCMenuItem {
public:
    CCMenuItemLabel();
    ~CCMenuItemLabel() override;

    // Null when the label lacks the label or colour interface.
    static CCMenuItemLabel* create(CCNode* label);
    static CCMenuItemLabel* create(CCNode* label, CCObject* target, SEL_MenuHandler selector);
    bool initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector);

    // Sets the label's text and takes its size.
    void setString(const char* text);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    virtual const ccColor3B& getDisabledColor() { return m_tDisabledColor; }
    virtual void setDisabledColor(const ccColor3B& color) { m_tDisabledColor = color; }
    virtual CCNode* getLabel() { return m_pLabel; }
    virtual void setLabel(CCNode* label);

protected:
    ccColor3B m_tDisabledColor;
    CCNode* m_pLabel;
    ccColor3B m_tColorBackup;
    float m_fOriginalScale;
};

// A label item over a system-font label; new items take the shared default font and size.
class CCMenuItemFont : public CCMenuItemLabel {
public:
    CCMenuItemFont();
    ~CCMenuItemFont() override;

    static CCMenuItemFont* create(const char* text);
    static CCMenuItemFont* create(const char* text, CCObject* target, SEL_MenuHandler selector);
    bool initWithString(const char* text, CCObject* target, SEL_MenuHandler selector);

    // Shared defaults, for items made afterwards ("Marker Felt", 32 at start).
    static void setFontSize(unsigned int size);
    static unsigned int fontSize();
    static void setFontName(const char* name);
    static const char* fontName();

    // This item's font: each setter makes the label again.
    void setFontSizeObj(unsigned int size);
    unsigned int fontSizeObj() const { return m_uFontSize; }
    void setFontNameObj(const char* name);
    const char* fontNameObj() const { return m_strFontName.c_str(); }

protected:
    void recreateLabel();

    unsigned int m_uFontSize;
    std::string m_strFontName;
};

// A label item over a character-map label.
class CCMenuItemAtlasFont : public CCMenuItemLabel {
public:
    static CCMenuItemAtlasFont* create(const char* text, const char* charMapFile, int itemWidth, int itemHeight,
                                       char startCharMap);
    static CCMenuItemAtlasFont* create(const char* text, const char* charMapFile, int itemWidth, int itemHeight,
                                       char startCharMap, CCObject* target, SEL_MenuHandler selector);
    bool initWithString(const char* text, const char* charMapFile, int itemWidth, int itemHeight, char startCharMap,
                        CCObject* target, SEL_MenuHandler selector);
};

// An item of three images (children tagged 1, 2, 3): normal, selected and disabled.
class CCMenuItemSprite : public CCMenuItem {
public:
    CCMenuItemSprite();

    static CCMenuItemSprite* create(CCNode* normal, CCNode* selected, CCNode* disabled = nullptr);
    static CCMenuItemSprite* create(CCNode* normal, CCNode* selected, CCObject* target, SEL_MenuHandler selector);
    static CCMenuItemSprite* create(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                                    SEL_MenuHandler selector);
    bool initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, CCObject* target,
                              SEL_MenuHandler selector);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    virtual CCNode* getNormalImage() { return m_pNormalImage; }
    virtual void setNormalImage(CCNode* image);
    virtual CCNode* getSelectedImage() { return m_pSelectedImage; }
    virtual void setSelectedImage(CCNode* image);
    virtual CCNode* getDisabledImage() { return m_pDisabledImage; }
    virtual void setDisabledImage(CCNode* image);
    virtual void updateImagesVisibility();

protected:
    CCNode* m_pNormalImage;
    CCNode* m_pSelectedImage;
    CCNode* m_pDisabledImage;
};

// A sprite item made from image files; a file that can't be loaded gives no image for its state.
class CCMenuItemImage : public CCMenuItemSprite {
public:
    static CCMenuItemImage* create();
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage, const char* disabledImage);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage, CCObject* target,
                                   SEL_MenuHandler selector);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage, const char* disabledImage,
                                   CCObject* target, SEL_MenuHandler selector);
    bool init() override;
    bool initWithNormalImage(const char* normalImage, const char* selectedImage, const char* disabledImage,
                             CCObject* target, SEL_MenuHandler selector);

    void setNormalSpriteFrame(CCSpriteFrame* frame);
    void setSelectedSpriteFrame(CCSpriteFrame* frame);
    void setDisabledSpriteFrame(CCSpriteFrame* frame);
};

// Shows one of its sub-items; each activation moves to the next.
class CCMenuItemToggle : public CCMenuItem {
public:
    CCMenuItemToggle();
    ~CCMenuItemToggle() override;

    static CCMenuItemToggle* create();
    static CCMenuItemToggle* create(CCMenuItem* item);
    // Null-terminated list of further items.
    static CCMenuItemToggle* createWithTarget(CCObject* target, SEL_MenuHandler selector, CCMenuItem* item, ...);
    static CCMenuItemToggle* createWithTarget(CCObject* target, SEL_MenuHandler selector, CCArray* items);
    bool initWithItem(CCMenuItem* item);
    bool initWithTarget(CCObject* target, SEL_MenuHandler selector, CCArray* items);

    void addSubItem(CCMenuItem* item);
    // The sub-item at the selected index, or null without sub-items.
    CCMenuItem* selectedItem();

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    virtual unsigned int getSelectedIndex() { return m_uSelectedIndex; }
    // Ignored for an index past the sub-items.
    virtual void setSelectedIndex(unsigned int index);
    virtual CCArray* getSubItems() { return m_pSubItems; }
    virtual void setSubItems(CCArray* items);

protected:
    using CCMenuItem::initWithTarget;

    unsigned int m_uSelectedIndex;
    CCArray* m_pSubItems;
};

}  // namespace q2d
