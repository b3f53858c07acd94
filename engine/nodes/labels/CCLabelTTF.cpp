/*
 * Renders the whole label string into a single texture through CCTexture2D::initWithString and
 * shows it as a sprite. Creators allocate a label, run one of the init paths, then autorelease it
 * or release it and return null on failure. The init paths store alignment, dimensions, font and
 * size before calling setString, which renders. The later setters re-render only when the stored
 * text is non-empty. Sizes are multiplied by the content scale for rendering in pixels, and the
 * texture rect is divided back into points. The shadow, stroke and fill-colour calls only log a
 * message.
 */
#include "engine/nodes/labels/CCLabelTTF.h"

#include <new>

#include "engine/base/CCString.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/labels/ccLabelText.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"

namespace q2d {

namespace {

// Logged by every effect setter, and that log is all those setters do.
constexpr const char* kUnsupportedEffect = "Currently only supported on iOS and Android!";

// Falls back to 1 when there is no director or the factor is not positive, so the later
// multiplications never collapse to zero and the division in updateTexture never divides by zero.
float contentScale() {
    CCDirector* director = CCDirector::sharedDirector();
    const float scale = director != nullptr ? director->getContentScaleFactor() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

// Takes the single reference from new. If init failed, that reference is released and null is
// returned; otherwise the label goes to the autorelease pool.
template <class LABEL>
LABEL* autoreleasedOrNull(LABEL* label, bool initialised) {
    if (!initialised) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

}  // namespace

// Alignment starts at centre/top and fill at white. The font name stays null until an init path
// sets it.
CCLabelTTF::CCLabelTTF()
    : m_hAlignment(kCCTextAlignmentCenter),
      m_vAlignment(kCCVerticalTextAlignmentTop),
      m_pFontName(nullptr),
      m_fFontSize(0.0f),
      m_shadowEnabled(false),
      m_shadowOpacity(0.0f),
      m_shadowBlur(0.0f),
      m_strokeEnabled(false),
      m_strokeColor{0, 0, 0},
      m_strokeSize(0.0f),
      m_textFillColor{255, 255, 255} {}

// m_pFontName is an owned heap string that only replaceFontName swaps.
CCLabelTTF::~CCLabelTTF() { delete m_pFontName; }

CCLabelTTF* CCLabelTTF::create() {
    auto* label = new CCLabelTTF();
    return autoreleasedOrNull(label, label->init());
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize) {
    return create(text, fontName, fontSize, CCSize(0, 0), kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                               CCTextAlignment hAlignment) {
    return create(text, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                               CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment) {
    auto* label = new CCLabelTTF();
    return autoreleasedOrNull(label, label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment));
}

CCLabelTTF* CCLabelTTF::createWithFontDefinition(const char* text, _ccFontDefinition& definition) {
    auto* label = new CCLabelTTF();
    return autoreleasedOrNull(label, label->initWithStringAndTextDefinition(text, definition));
}

// Left alignment here, while create(text, font, size) passes centre.
bool CCLabelTTF::init() {
    return initWithString("", "Helvetica", 12.0f, CCSize(0, 0), kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize) {
    return initWithString(text, fontName, fontSize, CCSize(0, 0), kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment) {
    return initWithString(text, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

// Alignment, dimensions, font and size are stored first because setString renders with them. If
// the repaired text equals the stored string, no texture is rendered here.
bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment) {
    if (!CCSprite::init()) return false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    m_tDimensions = CCSize(dimensions.width, dimensions.height);
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    replaceFontName(fontName);
    m_fFontSize = fontSize;
    setString(text);
    return true;
}

// Passes false so the definition only stores fields, and the single render comes from setString.
bool CCLabelTTF::initWithStringAndTextDefinition(const char* text, _ccFontDefinition& definition) {
    if (!CCSprite::init()) return false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    _updateWithTextDefinition(definition, false);
    setString(text);
    return true;
}

// The new copy is made before the old string is deleted, so a fontName pointing into the current
// name is still read intact. A null name becomes empty.
void CCLabelTTF::replaceFontName(const char* fontName) {
    auto* copy = new std::string(fontName != nullptr ? fontName : "");
    delete m_pFontName;
    m_pFontName = copy;
}

// The comparison runs after the UTF-8 repair, so text that repairs to the current string causes no
// re-render.
void CCLabelTTF::setString(const char* text) {
    const std::string repaired = ccValidUTF8(text);
    if (repaired == m_string) return;
    m_string = repaired;
    updateTexture();
}

// Compares by value, with null treated as empty, so setting the same name again does not
// re-render.
void CCLabelTTF::setFontName(const char* fontName) {
    const std::string name = fontName != nullptr ? fontName : "";
    if (m_pFontName != nullptr && *m_pFontName == name) return;
    replaceFontName(name.c_str());
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setFontSize(float fontSize) {
    if (m_fFontSize == fontSize) return;
    m_fFontSize = fontSize;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setDimensions(const CCSize& dimensions) {
    if (dimensions.width == m_tDimensions.width && dimensions.height == m_tDimensions.height) return;
    m_tDimensions = dimensions;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment) {
    if (alignment == m_hAlignment) return;
    m_hAlignment = alignment;
    if (!m_string.empty()) updateTexture();
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment alignment) {
    if (alignment == m_vAlignment) return;
    m_vAlignment = alignment;
    if (!m_string.empty()) updateTexture();
}

// Renders at pixel size. For example, with font size 12 and scale 2 the font is rendered at 24. A
// 100×48 pixel result then gives a 50×24 point rect. A failed nothrow allocation returns false and
// leaves the current texture in place.
bool CCLabelTTF::updateTexture() {
    auto* texture = new (std::nothrow) CCTexture2D();
    if (texture == nullptr) return false;
    const float scale = contentScale();
    const bool rendered =
        texture->initWithString(m_string.c_str(), getFontName(), m_fFontSize * scale,
                                CCSize(m_tDimensions.width * scale, m_tDimensions.height * scale), m_hAlignment,
                                m_vAlignment);
    // An empty string that fails to render is not logged.
    if (!rendered && !m_string.empty()) {
        CCLog("q2d: CCLabelTTF: could not render the text in font '%s' at size %.1f", getFontName(),
              static_cast<double>(m_fFontSize));
    }
    // A failed render still replaces the old text: the label then shows nothing.
    setTexture(texture);
    texture->release();
    // After a failed render the rect is zero-sized, whatever the texture reports.
    const CCSize pixels = rendered ? texture->getContentSizeInPixels() : CCSize(0, 0);
    CCRect rect(0, 0, pixels.width / scale, pixels.height / scale);
    setTextureRect(rect);
    return rendered;
}

void CCLabelTTF::setTextDefinition(_ccFontDefinition* definition) {
    if (definition != nullptr) _updateWithTextDefinition(*definition, true);
}

// The definition is built without resolution scaling and returned with new, so the caller must
// delete it.
_ccFontDefinition* CCLabelTTF::getTextDefinition() { return new _ccFontDefinition(_prepareTextDefinition(false)); }

void CCLabelTTF::enableShadow(const CCSize&, float, float, bool) { CCLog("%s", kUnsupportedEffect); }
void CCLabelTTF::disableShadow(bool) { CCLog("%s", kUnsupportedEffect); }
void CCLabelTTF::enableStroke(const ccColor3B&, float, bool) { CCLog("%s", kUnsupportedEffect); }
void CCLabelTTF::disableStroke(bool) { CCLog("%s", kUnsupportedEffect); }
void CCLabelTTF::setFontFillColor(const ccColor3B&, bool) { CCLog("%s", kUnsupportedEffect); }

const char* CCLabelTTF::description() {
    return CCString::createWithFormat("<CCLabelTTF | FontName = %s, FontSize = %.1f>", getFontName(),
                                      static_cast<double>(m_fFontSize))
        ->getCString();
}

_ccFontDefinition CCLabelTTF::_prepareTextDefinition(bool adjustForResolution) {
    const float scale = adjustForResolution ? contentScale() : 1.0f;
    _ccFontDefinition definition;
    definition.m_fontSize = static_cast<int>(m_fFontSize * scale);
    definition.m_fontName = getFontName();
    definition.m_alignment = m_hAlignment;
    definition.m_vertAlignment = m_vAlignment;
    definition.m_dimensions = CCSize(m_tDimensions.width * scale, m_tDimensions.height * scale);
    definition.m_strokeEnabled = m_strokeEnabled;
    if (m_strokeEnabled) {
        definition.m_strokeColor = m_strokeColor;
        definition.m_strokeSize = m_strokeSize * scale;
    }
    definition.m_shadowEnabled = m_shadowEnabled;
    if (m_shadowEnabled) {
        definition.m_shadowBlur = m_shadowBlur;
        definition.m_shadowOpacity = m_shadowOpacity;
        definition.m_shadowOffset = CCSize(m_shadowOffset.width * scale, m_shadowOffset.height * scale);
    }
    definition.m_fontFillColor = m_textFillColor;
    return definition;
}

// Only layout, font name and size are stored. The shadow and stroke settings are not kept, only
// logged, and the unconditional log at the end covers the fill colour. A fractional size is lost
// because the definition carries an int. Init passes false so setString does the single render.
void CCLabelTTF::_updateWithTextDefinition(_ccFontDefinition& definition, bool mustUpdateTexture) {
    m_tDimensions = definition.m_dimensions;
    m_hAlignment = definition.m_alignment;
    m_vAlignment = definition.m_vertAlignment;
    replaceFontName(definition.m_fontName.c_str());
    m_fFontSize = static_cast<float>(definition.m_fontSize);
    if (definition.m_shadowEnabled) CCLog("%s", kUnsupportedEffect);
    if (definition.m_strokeEnabled) CCLog("%s", kUnsupportedEffect);
    CCLog("%s", kUnsupportedEffect);
    if (mustUpdateTexture) updateTexture();
}

}  // namespace q2d
