/*
 * Lays out CCLabelBMFont text as one child sprite per character from a cached bitmap-font
 * configuration, batched on the font's page texture. Text comes in as UTF-8, is repaired, and is
 * kept in UTF-16 as the initial string. updateLabel lays it out on one line through
 * createFontChars, then breakLines reads the sprites' positions to insert line feeds and lays the
 * result out again, and alignLines shifts each line. Sprites are tagged with their character index
 * and reused across layouts: each change hides them all, and createFontChars shows again those it
 * places. Width, alignment, scale and anchor setters rerun updateLabel, while a font change only
 * reruns createFontChars.
 */
#include "engine/nodes/labels/CCLabelBMFont.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/base/CCArray.h"
#include "engine/base/CCString.h"
#include "engine/base/ccUTF8.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/labels/CCBMFontConfiguration.h"
#include "engine/nodes/labels/ccLabelText.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTextureCache.h"

namespace q2d {

namespace {

// The UTF-16 unit of '\n', which splits lines in layout and breaking.
constexpr unsigned short kLineFeed = 10;

// The director's scale factor, or 1 when there is no director or its factor is not positive.
float contentScale() {
    CCDirector* director = CCDirector::sharedDirector();
    const float scale = director != nullptr ? director->getContentScaleFactor() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

// Multiplies two channels as fractions of 255, truncating: 200 under a parent of 128 gives 100.
uint8_t cascaded(uint8_t real, uint8_t parent) { return static_cast<uint8_t>(real * parent / 255); }

// Whitespace other than a line feed, so that trimming never joins two lines.
bool isBlank(unsigned short c) { return c != kLineFeed && isspace_unicode(c); }

// Drops trailing blanks only; a line feed at the end stops it.
void trimBlanks(std::vector<unsigned short>& text) {
    while (!text.empty() && isBlank(text.back())) text.pop_back();
}

}  // namespace

// A width of -1 means no wrapping, since updateLabel breaks lines only for a positive width.
CCLabelBMFont::CCLabelBMFont()
    : m_pAlignment(kCCTextAlignmentCenter),
      m_fWidth(-1.0f),
      m_pConfiguration(nullptr),
      m_bLineBreakWithoutSpaces(false),
      m_pReusedChar(nullptr),
      m_cDisplayedOpacity(255),
      m_cRealOpacity(255),
      m_tDisplayedColor(ccWHITE),
      m_tRealColor(ccWHITE),
      m_bCascadeColorEnabled(true),
      m_bCascadeOpacityEnabled(true),
      m_bIsOpacityModifyRGB(false) {}

// Drops the holds taken in initWithString and setFntFile.
CCLabelBMFont::~CCLabelBMFont() {
    if (m_pReusedChar != nullptr) m_pReusedChar->release();
    if (m_pConfiguration != nullptr) m_pConfiguration->release();
}

CCLabelBMFont* CCLabelBMFont::create() {
    auto* label = new CCLabelBMFont();
    if (!label->init()) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

// Defaults to no wrap width and left alignment.
CCLabelBMFont* CCLabelBMFont::create(const char* text, const char* fntFile) {
    return create(text, fntFile, -1.0f, kCCTextAlignmentLeft, CCPoint(0, 0));
}

CCLabelBMFont* CCLabelBMFont::create(const char* text, const char* fntFile, float width) {
    return create(text, fntFile, width, kCCTextAlignmentLeft, CCPoint(0, 0));
}

CCLabelBMFont* CCLabelBMFont::create(const char* text, const char* fntFile, float width, CCTextAlignment alignment) {
    return create(text, fntFile, width, alignment, CCPoint(0, 0));
}

CCLabelBMFont* CCLabelBMFont::create(const char* text, const char* fntFile, float width, CCTextAlignment alignment,
                                     CCPoint imageOffset) {
    auto* label = new CCLabelBMFont();
    if (!label->initWithString(text, fntFile, width, alignment, imageOffset)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

// Empties the shared font cache; labels keep the configurations they retained.
void CCLabelBMFont::purgeCachedData() { FNTConfigRemoveCache(); }

// With no file the label gets an empty texture and no configuration, so createFontChars shows
// nothing.
bool CCLabelBMFont::init() { return initWithString(nullptr, nullptr, -1.0f, kCCTextAlignmentLeft, CCPoint(0, 0)); }

bool CCLabelBMFont::initWithString(const char* text, const char* fntFile, float width, CCTextAlignment alignment,
                                   CCPoint imageOffset) {
    CCTexture2D* texture = nullptr;
    if (fntFile != nullptr) {
        // The cached configuration is retained by the label, so purging the cache does not free
        // it.
        CCBMFontConfiguration* configuration = FNTConfigLoadFile(fntFile);
        if (configuration == nullptr) {
            CCLog("q2d: WARNING. CCLabelBMFont: Impossible to create font. Please check file: '%s'", fntFile);
            return false;
        }
        configuration->retain();
        if (m_pConfiguration != nullptr) m_pConfiguration->release();
        m_pConfiguration = configuration;
        m_sFntFile = fntFile;
        // The atlas name was already resolved against the .fnt path when the font was parsed.
        texture = CCTextureCache::sharedTextureCache()->addImage(m_pConfiguration->getAtlasName());
        if (texture == nullptr) {
            CCLog("q2d: CCLabelBMFont: the page image '%s' of '%s' can't be loaded", m_pConfiguration->getAtlasName(),
                  fntFile);
            return false;
        }
    } else {
        // Without a font file the batch node gets an empty texture of its own.
        texture = new CCTexture2D();
        texture->autorelease();
    }
    if (text == nullptr) text = "";
    // The batch starts with a capacity of the text's byte length.
    if (!CCSpriteBatchNode::initWithTexture(texture, static_cast<unsigned int>(std::strlen(text)))) return false;

    m_fWidth = width;
    m_pAlignment = alignment;
    m_cDisplayedOpacity = m_cRealOpacity = 255;
    m_tDisplayedColor = m_tRealColor = ccWHITE;
    m_bCascadeOpacityEnabled = m_bCascadeColorEnabled = true;
    setContentSize(CCSize(0, 0));
    // Glyph sprites follow the texture's premultiplied alpha in whether opacity modifies RGB.
    m_bIsOpacityModifyRGB = texture->hasPremultipliedAlpha();
    // CCNode's version is called directly so that no layout runs here; setString below does it.
    CCNode::setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_tImageOffset = imageOffset;

    if (m_pReusedChar != nullptr) m_pReusedChar->release();
    // Released in the destructor or on the next init.
    m_pReusedChar = new CCSprite();
    m_pReusedChar->initWithTexture(texture, CCRect(0, 0, 0, 0), false);
    m_pReusedChar->setBatchNode(this);

    setString(text, true);
    return true;
}

void CCLabelBMFont::setString(const char* text) { setString(text, true); }

void CCLabelBMFont::setCString(const char* text) { setString(text); }

void CCLabelBMFont::setString(const char* text, bool needUpdateLabel) {
    // Invalid UTF-8 is repaired before conversion; only a full update records it as the initial
    // string.
    const std::string repaired = ccValidUTF8(text);
    if (needUpdateLabel) m_sInitialStringUTF8 = repaired;
    setString(ccUTF8ToUTF16Replacing(repaired.c_str()), needUpdateLabel);
}

void CCLabelBMFont::setString(const std::vector<unsigned short>& text, bool needUpdateLabel) {
    // A full update replaces the initial text and lays it out from scratch; a pass from inside
    // layout only replaces the working text.
    if (needUpdateLabel) {
        m_sInitialString = text;
    } else {
        m_sString = text;
    }
    // Every sprite is hidden first; createFontChars shows again those the new text uses, so
    // sprites left from longer text stay hidden.
    if (CCArray* children = getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            static_cast<CCNode*>(children->objectAtIndex(i))->setVisible(false);
        }
    }
    if (needUpdateLabel) {
        updateLabel();
    } else {
        createFontChars();
    }
}

CCSprite* CCLabelBMFont::glyphAt(size_t index) {
    // Indices beyond int range have no tag to look up.
    if (index > static_cast<size_t>(INT32_MAX)) return nullptr;
    auto* sprite = static_cast<CCSprite*>(getChildByTag(static_cast<int>(index)));
    // A hidden sprite belongs to a character the current layout did not place, so it counts as
    // absent.
    return sprite != nullptr && sprite->isVisible() ? sprite : nullptr;
}

void CCLabelBMFont::createFontChars() {
    const size_t length = m_sString.size();
    if (length == 0 || m_pConfiguration == nullptr || m_pConfiguration->getCharacterSet() == nullptr) {
        // Without a font nothing can be shown.
        setContentSize(CCSize(0, 0));
        return;
    }
    const float scale = contentScale();
    const int lineHeight = m_pConfiguration->m_nCommonHeight;
    int lines = 1;
    // Line feeds are counted except a final one, so "ab\n" is one line and "a\nb" two.
    for (size_t i = 0; i + 1 < length; ++i) {
        if (m_sString[i] == kLineFeed) ++lines;
    }
    const int totalHeight = lineHeight * lines;
    // The pen starts on the top line: with a line height of 20 and three lines, y starts at 40 and
    // drops by 20 at each line feed.
    int penY = lineHeight * (lines - 1);
    int penX = 0;
    // The first glyph is kerned against 0xFFFF, so it gets kerning only if the font lists a pair
    // starting with that id.
    unsigned int previous = 0xFFFF;
    int longestLine = 0;
    const _BMFontDef* lastGlyph = nullptr;
    const std::set<unsigned int>& characters = *m_pConfiguration->getCharacterSet();
    CCTexture2D* texture = getTexture();

    for (size_t i = 0; i < length; ++i) {
        const unsigned short c = m_sString[i];
        if (c == kLineFeed) {
            penX = 0;
            penY -= lineHeight;
            continue;
        }
        // A character the font lacks is logged and skipped: no sprite and no advance, and the
        // sprite at its index stays hidden.
        if (characters.find(c) == characters.end()) {
            CCLog("%s : %s", "q2d::CCLabelBMFont::createFontChars",
                  CCString::createWithFormat("q2d::CCLabelBMFont: Attempted to use character not defined in this bitmap: %d", c)
                      ->getCString());
            continue;
        }
        const int kerning = m_pConfiguration->kerningAmount(previous, c);
        const _BMFontDef* glyph = m_pConfiguration->glyph(c);
        if (glyph == nullptr) {
            CCLog("%s : %s", "q2d::CCLabelBMFont::createFontChars",
                  CCString::createWithFormat("q2d::CCLabelBMFont: characer not found %d", c)->getCString());
            continue;
        }
        // The cell goes from texture pixels to points; the image offset shifts where in the
        // texture the glyph is read from.
        CCRect cell(glyph->rect.origin.x / scale + m_tImageOffset.x, glyph->rect.origin.y / scale + m_tImageOffset.y,
                    glyph->rect.size.width / scale, glyph->rect.size.height / scale);

        // Tags are character indices; a label never holds more glyphs than an int counts.
        auto* sprite = static_cast<CCSprite*>(getChildByTag(static_cast<int>(i)));
        // A sprite left at this index by an earlier layout is reused; only new ones take the
        // label's colour, opacity and RGB mode here.
        if (sprite != nullptr) {
            sprite->setVisible(true);
        } else {
            sprite = new CCSprite();
            sprite->initWithTexture(texture, cell);
            addChild(sprite, static_cast<int>(i), static_cast<int>(i));
            // The child list now holds the sprite, so the creation reference is dropped.
            sprite->release();
            sprite->setOpacityModifyRGB(m_bIsOpacityModifyRGB);
            sprite->updateDisplayedColor(m_tDisplayedColor);
            sprite->updateDisplayedOpacity(m_cDisplayedOpacity);
        }
        // The rect is set on reuse too, because the same index may show a different character now.
        sprite->setTextureRect(cell, false, cell.size);

        // x is the glyph's centre in pixels: pen 10, xoffset 2, width 12 and kerning -1 give 10 +
        // 2 + 6 - 1 = 17.
        const float x = static_cast<float>(penX + glyph->xOffset) + glyph->rect.size.width * 0.5f + static_cast<float>(kerning);
        // y measures up from the label's bottom: the line's top is lineHeight + penY, lowered by
        // yOffset and by half the cell height, turned back into pixels with the scale.
        const float y = static_cast<float>(lineHeight - glyph->yOffset + penY) - cell.size.height * 0.5f * scale;
        // Pixel positions are divided by the content scale to give points.
        sprite->setPosition(CCPoint(x / scale, y / scale));

        // Kerning moves both this glyph and the pen.
        penX += glyph->xAdvance + kerning;
        previous = c;
        // The furthest pen position over all lines becomes the content width.
        longestLine = std::max(longestLine, penX);
        lastGlyph = glyph;
    }

    float width = static_cast<float>(longestLine);
    // When the last placed glyph is wider than its advance, the overhang is added so it is not
    // cut: longest 100, width 14, advance 10 give 104.
    if (lastGlyph != nullptr && lastGlyph->rect.size.width > static_cast<float>(lastGlyph->xAdvance)) {
        width = static_cast<float>(longestLine) + lastGlyph->rect.size.width - static_cast<float>(lastGlyph->xAdvance);
    }
    // Content size is in points.
    setContentSize(CCSize(width / scale, static_cast<float>(totalHeight) / scale));
}

void CCLabelBMFont::updateLabel() {
    // Always starts again from the initial text on one line, so an earlier break result is
    // discarded.
    setString(m_sInitialString, false);
    if (m_fWidth > 0.0f) {
        breakLines();
    }
    // Left alignment needs no shift, as createFontChars starts each line at x 0.
    if (m_pAlignment != kCCTextAlignmentLeft) {
        alignLines();
    }
}

// Walks the single-line layout character by character (a character's sprite has its index as
// tag) and inserts line feeds where a glyph would pass the width; then lays the text out again.
void CCLabelBMFont::breakLines() {
    // A copy, since setString at the end replaces m_sString.
    const std::vector<unsigned short> text = m_sString;
    const float scaleX = getScaleX();
    // Edges use the node's x scale, so the width is compared in scaled units: at scale 2 a width
    // of 100 holds about 50 points of glyphs.
    auto left = [scaleX](CCSprite* g) {
        return g->getPosition().x * scaleX - g->getContentSize().width * scaleX * g->getAnchorPoint().x;
    };
    auto right = [scaleX](CCSprite* g) {
        return g->getPosition().x * scaleX + g->getContentSize().width * scaleX * g->getAnchorPoint().x;
    };

    std::vector<unsigned short> result;
    std::vector<unsigned short> word;
    bool wordStarted = false;
    bool lineStarted = false;
    float wordStart = -1.0f;
    // The left edge of the line's first placed glyph; widths on a line are measured from it.
    float lineStart = -1.0f;
    // Whether anything of the current line went to the result already.
    bool lineHasContent = false;

    size_t i = 0;
    while (i < text.size()) {
        const unsigned short c = text[i];
        if (c == kLineFeed) {
            // Blanks just before a line feed are dropped, and all state resets for the new line.
            trimBlanks(word);
            word.push_back(kLineFeed);
            result.insert(result.end(), word.begin(), word.end());
            word.clear();
            wordStarted = lineStarted = lineHasContent = false;
            wordStart = lineStart = -1.0f;
            ++i;
            continue;
        }
        CCSprite* sprite = glyphAt(i);
        if (sprite == nullptr) {
            // A character the font lacks: kept, it takes no room.
            word.push_back(c);
            ++i;
            continue;
        }
        if (!wordStarted) {
            // A word's start is the left edge of its first glyph.
            wordStart = left(sprite);
            wordStarted = true;
        }
        if (!lineStarted) {
            lineStart = wordStart;
            lineStarted = true;
        }
        // A blank ends the word: the word and the blank go to the result, and the line now has
        // content a later break can move away from.
        if (isspace_unicode(c)) {
            word.push_back(c);
            result.insert(result.end(), word.begin(), word.end());
            word.clear();
            wordStarted = false;
            wordStart = -1.0f;
            lineHasContent = true;
            ++i;
            continue;
        }
        // Only a non-blank glyph whose right edge passes the width starts a break, so blanks may
        // hang past the edge.
        if (right(sprite) - lineStart > m_fWidth) {
            if (!m_bLineBreakWithoutSpaces) {
                // The word moves whole to a new line; a word alone on its line stays there.
                if (lineHasContent) {
                    // Trailing blanks before the break are dropped, then the pending word carries
                    // on as the start of the new line.
                    trimBlanks(result);
                    result.push_back(kLineFeed);
                    lineHasContent = false;
                }
                // Widths on the new line now count from where the moved word began.
                lineStart = wordStart;
                word.push_back(c);
                ++i;
                continue;
            }
            // Breaking inside a word: what is gathered goes out with a line feed, and i is not
            // advanced, so this glyph is measured again as the first of the next line.
            if (lineHasContent || !word.empty()) {
                trimBlanks(word);
                // When the word held only blanks, the blanks already in the result end the line
                // and are trimmed there.
                if (word.empty()) trimBlanks(result);
                word.push_back(kLineFeed);
                result.insert(result.end(), word.begin(), word.end());
                word.clear();
                wordStarted = lineStarted = lineHasContent = false;
                wordStart = lineStart = -1.0f;
                continue;  // the same character starts the new line
            }
            // A glyph wider than the width alone on its line: it stays there.
        }
        word.push_back(c);
        ++i;
    }
    result.insert(result.end(), word.begin(), word.end());
    // Lays out the broken text without touching the initial string.
    setString(result, false);
}

// Shifts each line within the label's content width (the longest line's width).
void CCLabelBMFont::alignLines() {
    // The content width is the widest line from createFontChars, so that line never moves.
    const float contentWidth = getContentSize().width;
    size_t lineBegin = 0;
    // at runs one past the end so the last line, which has no line feed, is aligned too.
    for (size_t at = 0; at <= m_sString.size(); ++at) {
        if (at < m_sString.size() && m_sString[at] != kLineFeed) continue;
        CCSprite* last = nullptr;
        // Searches back from the line's end for its last visible glyph, skipping characters the
        // font lacks; a line with none is left as is.
        for (size_t k = at; k > lineBegin && last == nullptr; --k) last = glyphAt(k - 1);
        if (last != nullptr) {
            // The line ends at its last glyph's right edge: x 90 with width 12 gives 96.
            const float lineWidth = last->getPosition().x + last->getContentSize().width / 2.0f;
            float shift = 0.0f;
            // With content width 120 and a line of 96, centring shifts by 12 and right alignment
            // by 24.
            if (m_pAlignment == kCCTextAlignmentCenter) shift = contentWidth / 2.0f - lineWidth / 2.0f;
            if (m_pAlignment == kCCTextAlignmentRight) shift = contentWidth - lineWidth;
            if (shift != 0.0f) {
                for (size_t k = lineBegin; k < at; ++k) {
                    if (CCSprite* sprite = glyphAt(k)) {
                        sprite->setPosition(CCPoint(sprite->getPosition().x + shift, sprite->getPosition().y));
                    }
                }
            }
        }
        lineBegin = at + 1;
    }
}

// Each of these setters stores its value and lays the label out again from the initial text.
void CCLabelBMFont::setAlignment(CCTextAlignment alignment) {
    m_pAlignment = alignment;
    updateLabel();
}

void CCLabelBMFont::setWidth(float width) {
    m_fWidth = width;
    updateLabel();
}

void CCLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    m_bLineBreakWithoutSpaces = breakWithoutSpace;
    updateLabel();
}

// Scale changes relayout because breakLines measures in scaled units.
void CCLabelBMFont::setScale(float scale) {
    CCNode::setScale(scale);
    updateLabel();
}

void CCLabelBMFont::setScale(float scaleX, float scaleY) {
    CCNode::setScale(scaleX, scaleY);
    updateLabel();
}

void CCLabelBMFont::setScaleX(float scaleX) {
    CCNode::setScaleX(scaleX);
    updateLabel();
}

void CCLabelBMFont::setScaleY(float scaleY) {
    CCNode::setScaleY(scaleY);
    updateLabel();
}

void CCLabelBMFont::setAnchorPoint(const CCPoint& point) {
    // An unchanged anchor skips the relayout.
    if (point.equals(getAnchorPoint())) return;
    CCNode::setAnchorPoint(point);
    updateLabel();
}

void CCLabelBMFont::setFntFile(const char* fntFile) {
    // The same file name as now changes nothing.
    if (fntFile == nullptr || m_sFntFile == fntFile) return;
    CCBMFontConfiguration* configuration = FNTConfigLoadFile(fntFile);
    if (configuration == nullptr) {
        CCLog("q2d: WARNING. CCLabelBMFont: Impossible to create font. Please check file: '%s'", fntFile);
        return;
    }
    // The texture is checked before anything is changed, so a failure leaves the label on its old
    // font.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(configuration->getAtlasName());
    if (texture == nullptr) {
        CCLog("q2d: CCLabelBMFont: the page image '%s' of '%s' can't be loaded", configuration->getAtlasName(), fntFile);
        return;
    }
    m_sFntFile = fntFile;
    // Retaining first keeps the configuration alive even when it is also the old one.
    configuration->retain();
    if (m_pConfiguration != nullptr) m_pConfiguration->release();
    m_pConfiguration = configuration;
    setTexture(texture);
    // Only the glyphs are rebuilt from the current working text; wrapping and alignment are not
    // redone.
    createFontChars();
}

void CCLabelBMFont::setColor(const ccColor3B& color) {
    m_tDisplayedColor = m_tRealColor = color;
    // With cascading on, the displayed colour is the own colour times the parent's displayed
    // colour when the parent is an RGBA node that cascades too, and times white otherwise.
    if (m_bCascadeColorEnabled) {
        ccColor3B parentColor = ccWHITE;
        auto* parent = dynamic_cast<CCRGBAProtocol*>(m_pParent);
        if (parent != nullptr && parent->isCascadeColorEnabled()) parentColor = parent->getDisplayedColor();
        updateDisplayedColor(parentColor);
    }
}

void CCLabelBMFont::setOpacity(uint8_t opacity) {
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    // Same rule as the colour: real 200 under a cascading parent at 128 shows as 100.
    if (m_bCascadeOpacityEnabled) {
        uint8_t parentOpacity = 255;
        auto* parent = dynamic_cast<CCRGBAProtocol*>(m_pParent);
        if (parent != nullptr && parent->isCascadeOpacityEnabled()) parentOpacity = parent->getDisplayedOpacity();
        updateDisplayedOpacity(parentOpacity);
    }
}

// Passed on to each child that has the RGBA protocol.
void CCLabelBMFont::setOpacityModifyRGB(bool value) {
    m_bIsOpacityModifyRGB = value;
    if (CCArray* children = getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            if (auto* child = dynamic_cast<CCRGBAProtocol*>(static_cast<CCObject*>(children->objectAtIndex(i)))) {
                child->setOpacityModifyRGB(value);
            }
        }
    }
}

// Each channel is scaled by the parent's, then the result is passed to every glyph sprite as its
// parent colour.
void CCLabelBMFont::updateDisplayedColor(const ccColor3B& parentColor) {
    m_tDisplayedColor.r = cascaded(m_tRealColor.r, parentColor.r);
    m_tDisplayedColor.g = cascaded(m_tRealColor.g, parentColor.g);
    m_tDisplayedColor.b = cascaded(m_tRealColor.b, parentColor.b);
    if (CCArray* children = getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            static_cast<CCSprite*>(children->objectAtIndex(i))->updateDisplayedColor(m_tDisplayedColor);
        }
    }
}

// The cascaded opacity is passed to every glyph sprite as its parent opacity.
void CCLabelBMFont::updateDisplayedOpacity(uint8_t parentOpacity) {
    m_cDisplayedOpacity = cascaded(m_cRealOpacity, parentOpacity);
    if (CCArray* children = getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            static_cast<CCSprite*>(children->objectAtIndex(i))->updateDisplayedOpacity(m_cDisplayedOpacity);
        }
    }
}

}  // namespace q2d
