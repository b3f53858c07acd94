#pragma once
// A line of text from a character map: one image of equal cells, one per character code from a
// first character on. Each byte of the text is one quad of the atlas; changing the text rewrites
// quads and renders nothing.
#include <string>

#include "engine/nodes/labels/CCLabelProtocol.h"
#include "engine/rendering/CCAtlasNode.h"

namespace q2d {

class CCTexture2D;

class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
public:
    CCLabelAtlas();
    ~CCLabelAtlas() override;

    // Autoreleased, or null when the map can't be used.
    static CCLabelAtlas* create(const char* text, const char* charMapFile, unsigned int itemWidth,
                                unsigned int itemHeight, unsigned int startCharMap);
    static CCLabelAtlas* create(const char* text, const char* propertyListFile);

    bool initWithString(const char* text, const char* charMapFile, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int startCharMap);
    // False (logged) without a texture, for a zero cell, or for a map narrower than one cell.
    bool initWithString(const char* text, CCTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int startCharMap);
    // Keys "textureFilename", "itemWidth", "itemHeight", "firstChar"; the image is found next to
    // the list. False (logged) when a key is missing or the image name leaves the list's folder.
    bool initWithString(const char* text, const char* propertyListFile);

    // One byte is one character.
    void setString(const char* text) override;
    const char* getString() override { return m_sString.c_str(); }
    void updateAtlasValues() override;

protected:
    std::string m_sString;
    unsigned char m_uMapStartChar;
};

}  // namespace q2d
