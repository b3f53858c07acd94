/*
 * Builds CCLabelAtlas labels from a character map given either directly or by a property list that
 * sits next to the image. Every init path ends in the texture overload, which sets up the atlas
 * node and then calls setString. setString grows the quad atlas to the text length, lets
 * updateAtlasValues write one quad per byte, and sets the content size to length times the cell
 * width. updateAtlasValues maps each byte, minus the first character, to a cell counted row by row
 * across the image.
 */
#include "engine/nodes/labels/CCLabelAtlas.h"

#include <cstring>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/labels/ccFontFileNames.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTextureCache.h"

namespace q2d {

namespace {

// The director's scale factor, or 1 when there is no director or its factor is not positive, so
// divisions by it stay finite.
float contentScale() {
    CCDirector* director = CCDirector::sharedDirector();
    const float scale = director != nullptr ? director->getContentScaleFactor() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

}  // namespace

CCLabelAtlas::CCLabelAtlas() : m_uMapStartChar(0) {}

CCLabelAtlas::~CCLabelAtlas() = default;

CCLabelAtlas* CCLabelAtlas::create(const char* text, const char* charMapFile, unsigned int itemWidth,
                                   unsigned int itemHeight, unsigned int startCharMap) {
    auto* label = new CCLabelAtlas();
    if (!label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

CCLabelAtlas* CCLabelAtlas::create(const char* text, const char* propertyListFile) {
    auto* label = new CCLabelAtlas();
    if (!label->initWithString(text, propertyListFile)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool CCLabelAtlas::initWithString(const char* text, const char* charMapFile, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
    // A null file name goes on as a null texture, which the next overload logs and refuses.
    CCTexture2D* texture = charMapFile != nullptr ? CCTextureCache::sharedTextureCache()->addImage(charMapFile) : nullptr;
    return initWithString(text, texture, itemWidth, itemHeight, startCharMap);
}

bool CCLabelAtlas::initWithString(const char* text, CCTexture2D* texture, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
    // A null text counts as empty.
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (texture == nullptr) {
        CCLog("q2d: CCLabelAtlas: no character map texture");
        return false;
    }
    // An atlas needs room for at least one quad.
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<unsigned int>(length > 0 ? length : 1))) {
        return false;
    }
    // A zero count means the image holds no whole cell in that direction, and the label is
    // refused.
    if (m_uItemsPerRow == 0 || m_uItemsPerColumn == 0) {
        CCLog("q2d: CCLabelAtlas: the character map is smaller than one %ux%u cell", itemWidth, itemHeight);
        return false;
    }
    // Kept as one byte, so a first character above 255 wraps: 288 becomes 32.
    m_uMapStartChar = static_cast<unsigned char>(startCharMap);
    setString(text);
    return true;
}

bool CCLabelAtlas::initWithString(const char* text, const char* propertyListFile) {
    if (propertyListFile == nullptr) return false;
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(propertyListFile);
    // The folder keeps its trailing slash so the image name can be appended as is; a path without
    // '/' gives an empty folder.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

    CCDictionary* dictionary = CCDictionary::createWithContentsOfFile(path.c_str());
    if (dictionary == nullptr) {
        CCLog("q2d: CCLabelAtlas: can't read the character map list '%s'", propertyListFile);
        return false;
    }
    // All four keys are checked before any is read.
    for (const char* key : {"textureFilename", "itemWidth", "itemHeight", "firstChar"}) {
        if (dictionary->objectForKey(key) == nullptr) {
            CCLog("q2d: CCLabelAtlas: '%s' lacks the key %s", propertyListFile, key);
            return false;
        }
    }
    const std::string imageName = dictionary->valueForKey("textureFilename")->getCString();
    // Only a plain relative name is accepted, so the list cannot point at an image outside its own
    // folder.
    if (!ccIsPlainRelativeName(imageName.c_str())) {
        CCLog("q2d: CCLabelAtlas: '%s' names the image '%s' outside its folder", propertyListFile,
              imageName.c_str());
        return false;
    }
    const float scale = contentScale();
    // Cell sizes in the list are pixels and become points: itemWidth 64 at scale 2 gives 32, which
    // updateAtlasValues scales back to 64 pixels.
    const auto width = static_cast<unsigned int>(static_cast<float>(dictionary->valueForKey("itemWidth")->intValue()) / scale);
    const auto height =
        static_cast<unsigned int>(static_cast<float>(dictionary->valueForKey("itemHeight")->intValue()) / scale);
    const unsigned int first = static_cast<unsigned int>(dictionary->valueForKey("firstChar")->intValue());
    const std::string texturePath = folder + imageName;
    // When the cache gives no texture, the overload below logs and refuses.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
    return initWithString(text, texture, width, height, first);
}

void CCLabelAtlas::setString(const char* text) {
    // Null text is stored as empty.
    m_sString = text != nullptr ? text : "";
    const auto length = static_cast<unsigned int>(m_sString.size());
    // The atlas only grows here; a shorter text keeps the larger capacity.
    if (m_pTextureAtlas != nullptr && length > m_pTextureAtlas->getCapacity()) {
        m_pTextureAtlas->resizeCapacity(length);
    }
    updateAtlasValues();
    // The width counts bytes, so a character of three UTF-8 bytes takes three cells.
    setContentSize(CCSize(static_cast<float>(length * m_uItemWidth), static_cast<float>(m_uItemHeight)));
    // When the resize fell short, nothing is drawn, matching the early return in
    // updateAtlasValues.
    m_uQuadsToDraw = m_pTextureAtlas != nullptr && m_pTextureAtlas->getCapacity() >= length ? length : 0;
}

void CCLabelAtlas::updateAtlasValues() {
    CCTextureAtlas* atlas = m_pTextureAtlas;
    CCTexture2D* texture = atlas != nullptr ? atlas->getTexture() : nullptr;
    const auto length = static_cast<unsigned int>(m_sString.size());
    // A failed resize leaves the atlas too small: draw nothing rather than write past it.
    if (texture == nullptr || m_uItemsPerRow == 0 || length > atlas->getCapacity()) return;

    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Texture coordinates are in pixels: at scale 2 a 32-point cell spans 64 pixels of the image,
    // unless the node ignores the scale factor.
    const float scale = m_bIgnoreContentScaleFactor ? 1.0f : contentScale();
    const float cellWide = static_cast<float>(m_uItemWidth) * scale;
    const float cellHigh = static_cast<float>(m_uItemHeight) * scale;
    // Positions stay in points, one cell width per byte.
    const float itemWide = static_cast<float>(m_uItemWidth);
    const float itemHigh = static_cast<float>(m_uItemHeight);
    const ccColor3B& color = getDisplayedColor();
    // The displayed colour and opacity are baked into every vertex, so a colour change shows only
    // once the quads are written again.
    const ccColor4B vertexColor{color.r, color.g, color.b, getDisplayedOpacity()};

    ccV3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (unsigned int i = 0; i < length; ++i) {
        // The subtraction wraps within a byte: with first character 48, byte 53 is code 5, while a
        // byte below 48 wraps to a code above 200.
        const unsigned int code = static_cast<unsigned char>(static_cast<unsigned char>(m_sString[i]) - m_uMapStartChar);
        const unsigned int column = code % m_uItemsPerRow;
        // Cells are counted row by row: with 10 per row, code 13 is column 3 of row 1.
        const unsigned int row = code / m_uItemsPerRow;
        const float left = static_cast<float>(column) * cellWide / textureWide;
        const float right = left + cellWide / textureWide;
        // Rows count down from the image's top, so v grows downward.
        const float top = static_cast<float>(row) * cellHigh / textureHigh;
        const float bottom = top + cellHigh / textureHigh;
        const float x = static_cast<float>(i) * itemWide;
        // Top vertices sit at the cell height and take the cell's top texture row.
        quads[i].tl = ccV3F_C4B_T2F{{x, itemHigh, 0.0f}, vertexColor, {left, top}};
        quads[i].bl = ccV3F_C4B_T2F{{x, 0.0f, 0.0f}, vertexColor, {left, bottom}};
        quads[i].tr = ccV3F_C4B_T2F{{x + itemWide, itemHigh, 0.0f}, vertexColor, {right, top}};
        quads[i].br = ccV3F_C4B_T2F{{x + itemWide, 0.0f, 0.0f}, vertexColor, {right, bottom}};
    }
    // The quad total only grows; for a shorter text it stays as is and setString limits drawing
    // through m_uQuadsToDraw.
    if (length > 0) {
        atlas->setDirty(true);
        const unsigned int total = atlas->getTotalQuads();
        if (length > total) atlas->increaseTotalQuadsWith(length - total);
    }
}

}  // namespace q2d
