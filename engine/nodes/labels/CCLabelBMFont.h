#pragma once
// Text in a bitmap font: every character is a sprite cut from the font's page image, all drawn in
// one batch. Lays glyphs out with the font's offsets, advances and kerning, breaks lines at a
// width (at spaces, or anywhere) and aligns lines left, centred or right.
#include <string>
#include <vector>

#include "engine/nodes/CCProtocols.h"
#include "engine/nodes/labels/CCLabelProtocol.h"
#include "engine/nodes/sprites/CCSpriteBatchNode.h"
#include "engine/rendering/CCTexture2D.h"

namespace q2d {

class CCBMFontConfiguration;
class CCSprite;

class CCLabelBMFont : public CCSpriteBatchNode, public CCLabelProtocol, public CCRGBAProtocol {
public:
    CCLabelBMFont();
    ~CCLabelBMFont() override;

    // Autoreleased, or null when the font can't be loaded. The creators align left.
    static CCLabelBMFont* create();
    static CCLabelBMFont* create(const char* text, const char* fntFile);
    static CCLabelBMFont* create(const char* text, const char* fntFile, float width);
    static CCLabelBMFont* create(const char* text, const char* fntFile, float width, CCTextAlignment alignment);
    static CCLabelBMFont* create(const char* text, const char* fntFile, float width, CCTextAlignment alignment,
                                 CCPoint imageOffset);
    // Empties the configuration cache.
    static void purgeCachedData();

    bool init();
    bool initWithString(const char* text, const char* fntFile, float width = -1.0f,
                        CCTextAlignment alignment = kCCTextAlignmentLeft, CCPoint imageOffset = CCPoint(0, 0));

    // UTF-8; ill-formed sequences show as U+FFFD.
    void setString(const char* text) override;
    const char* getString() override { return m_sInitialStringUTF8.c_str(); }
    virtual void setString(const char* text, bool needUpdateLabel);
    virtual void setCString(const char* text);
    virtual void updateLabel();
    virtual void setAlignment(CCTextAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);

    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setAnchorPoint(const CCPoint& point) override;

    void setFntFile(const char* fntFile);
    const char* getFntFile() const { return m_sFntFile.c_str(); }
    CCBMFontConfiguration* getConfiguration() const { return m_pConfiguration; }
    // Lays the current (laid-out) string out as glyph sprites.
    void createFontChars();

    // Colour interface.
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override { return m_tRealColor; }
    const ccColor3B& getDisplayedColor() override { return m_tDisplayedColor; }
    uint8_t getDisplayedOpacity() override { return m_cDisplayedOpacity; }
    uint8_t getOpacity() override { return m_cRealOpacity; }
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override { return m_bIsOpacityModifyRGB; }
    // The label keeps the flags but always answers false, so parents don't see it as cascading.
    bool isCascadeColorEnabled() override { return false; }
    void setCascadeColorEnabled(bool enabled) override { m_bCascadeColorEnabled = enabled; }
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    bool isCascadeOpacityEnabled() override { return false; }
    void setCascadeOpacityEnabled(bool enabled) override { m_bCascadeOpacityEnabled = enabled; }
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    float getWidth() const { return m_fWidth; }
    CCTextAlignment getAlignment() const { return m_pAlignment; }
    bool isLineBreakWithoutSpace() const { return m_bLineBreakWithoutSpaces; }
    // The text as laid out, line feeds inserted by breaking included.
    const std::vector<unsigned short>& getLaidOutString() const { return m_sString; }

protected:
    virtual void setString(const std::vector<unsigned short>& text, bool needUpdateLabel);

private:
    // The visible glyph sprite of a character index, or null.
    CCSprite* glyphAt(size_t index);
    void breakLines();
    void alignLines();

    std::vector<unsigned short> m_sString;
    std::string m_sFntFile;
    std::vector<unsigned short> m_sInitialString;
    std::string m_sInitialStringUTF8;
    CCTextAlignment m_pAlignment;
    float m_fWidth;
    CCBMFontConfiguration* m_pConfiguration;
    bool m_bLineBreakWithoutSpaces;
    CCPoint m_tImageOffset;
    CCSprite* m_pReusedChar;
    uint8_t m_cDisplayedOpacity;
    uint8_t m_cRealOpacity;
    ccColor3B m_tDisplayedColor;
    ccColor3B m_tRealColor;
    bool m_bCascadeColorEnabled;
    bool m_bCascadeOpacityEnabled;
    bool m_bIsOpacityModifyRGB;
};

}  // namespace q2d
