#pragma once
// A sprite whose texture is its own text, drawn by the engine's text renderer in a named font and
// size, inside an optional box with a horizontal and a vertical alignment. Every change that
// matters renders a whole new texture.
#include <string>

#include "engine/nodes/labels/CCLabelProtocol.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/rendering/CCTexture2D.h"

namespace q2d {

// A label's text settings, copied by value.
struct _ccFontDefinition {
    std::string m_fontName;
    int m_fontSize = 0;
    CCTextAlignment m_alignment = kCCTextAlignmentCenter;
    CCVerticalTextAlignment m_vertAlignment = kCCVerticalTextAlignmentTop;
    CCSize m_dimensions;
    ccColor3B m_fontFillColor{255, 255, 255};
    bool m_shadowEnabled = false;
    CCSize m_shadowOffset;
    float m_shadowBlur = 0.0f;
    float m_shadowOpacity = 0.0f;
    bool m_strokeEnabled = false;
    ccColor3B m_strokeColor{0, 0, 0};
    float m_strokeSize = 0.0f;
};

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    CCLabelTTF();
    ~CCLabelTTF() override;

    static CCLabelTTF* create();
    // Centred, top.
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize);
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                              CCTextAlignment hAlignment);
    static CCLabelTTF* create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                              CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    static CCLabelTTF* createWithFontDefinition(const char* text, _ccFontDefinition& definition);

    // Empty text in "Helvetica" 12, left, top.
    bool init() override;
    // Left, top, no box.
    bool initWithString(const char* text, const char* fontName, float fontSize);
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment);
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    bool initWithStringAndTextDefinition(const char* text, _ccFontDefinition& definition);

    // Renders only when the (UTF-8-repaired) text differs from the current one.
    void setString(const char* text) override;
    const char* getString() override { return m_string.c_str(); }

    // Each stores a changed value and renders when the string is not empty.
    const char* getFontName() const { return m_pFontName != nullptr ? m_pFontName->c_str() : ""; }
    void setFontName(const char* fontName);
    float getFontSize() const { return m_fFontSize; }
    void setFontSize(float fontSize);
    CCSize getDimensions() const { return m_tDimensions; }
    void setDimensions(const CCSize& dimensions);
    CCTextAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setHorizontalAlignment(CCTextAlignment alignment);
    CCVerticalTextAlignment getVerticalAlignment() const { return m_vAlignment; }
    void setVerticalAlignment(CCVerticalTextAlignment alignment);

    // Applies the definition and renders, even with an empty string; null is ignored.
    void setTextDefinition(_ccFontDefinition* definition);
    // A new definition the caller deletes.
    _ccFontDefinition* getTextDefinition();

    // Shadows, strokes and fill colours are not drawn by this platform's renderer: each only logs.
    void enableShadow(const CCSize& shadowOffset, float shadowOpacity, float shadowBlur, bool mustUpdateTexture = true);
    void disableShadow(bool mustUpdateTexture = true);
    void enableStroke(const ccColor3B& strokeColor, float strokeSize, bool mustUpdateTexture = true);
    void disableStroke(bool mustUpdateTexture = true);
    void setFontFillColor(const ccColor3B& tintColor, bool mustUpdateTexture = true);

    const char* description();

protected:
    _ccFontDefinition _prepareTextDefinition(bool adjustForResolution);
    void _updateWithTextDefinition(_ccFontDefinition& definition, bool mustUpdateTexture = true);

private:
    // False (logged) when the text could not be rendered; the label then shows nothing.
    bool updateTexture();
    void replaceFontName(const char* fontName);

    CCSize m_tDimensions;
    CCTextAlignment m_hAlignment;
    CCVerticalTextAlignment m_vAlignment;
    std::string* m_pFontName;
    float m_fFontSize;
    std::string m_string;
    bool m_shadowEnabled;
    CCSize m_shadowOffset;
    float m_shadowOpacity;
    float m_shadowBlur;
    bool m_strokeEnabled;
    ccColor3B m_strokeColor;
    float m_strokeSize;
    ccColor3B m_textFillColor;
};

}  // namespace q2d
