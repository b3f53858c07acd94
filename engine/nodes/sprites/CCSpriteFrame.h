#pragma once
// One image inside a texture: its rectangle (possibly stored turned by 90 degrees), how it was
// trimmed, and the texture or the texture's file name. Point and pixel fields stay in step
// through the director's content scale factor.
#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace q2d {

class CCTexture2D;

// The director's content scale factor, 1 while there is no director.
float ccSpriteContentScale();

class CCSpriteFrame : public CCObject {
public:
    CCSpriteFrame();
    ~CCSpriteFrame() override;

    // Autoreleased. The two-argument forms take points, the five-argument forms pixels.
    static CCSpriteFrame* create(const char* filename, const CCRect& rect);
    static CCSpriteFrame* create(const char* filename, const CCRect& rect, bool rotated, const CCPoint& offset,
                                 const CCSize& originalSize);
    static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect);
    static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                            const CCPoint& offset, const CCSize& originalSize);

    bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    bool initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, const CCPoint& offset,
                         const CCSize& originalSize);
    bool initWithTextureFilename(const char* filename, const CCRect& rect);
    bool initWithTextureFilename(const char* filename, const CCRect& rect, bool rotated, const CCPoint& offset,
                                 const CCSize& originalSize);

    // The texture, or the one the texture cache gives for the file name (not kept), or null.
    CCTexture2D* getTexture();
    void setTexture(CCTexture2D* texture);
    const std::string& getTextureFilename() const { return m_strTextureFilename; }

    const CCRect& getRect() const { return m_obRect; }
    void setRect(const CCRect& rect);
    const CCRect& getRectInPixels() const { return m_obRectInPixels; }
    void setRectInPixels(const CCRect& rectInPixels);
    bool isRotated() const { return m_bRotated; }
    void setRotated(bool rotated) { m_bRotated = rotated; }
    const CCPoint& getOffset() const { return m_obOffset; }
    void setOffset(const CCPoint& offset);
    const CCPoint& getOffsetInPixels() const { return m_obOffsetInPixels; }
    void setOffsetInPixels(const CCPoint& offsetInPixels);
    const CCSize& getOriginalSize() const { return m_obOriginalSize; }
    void setOriginalSize(const CCSize& size) { m_obOriginalSize = size; }
    const CCSize& getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }
    void setOriginalSizeInPixels(const CCSize& size) { m_obOriginalSizeInPixels = size; }

    CCObject* copyWithZone(CCZone* zone) override;

private:
    CCPoint m_obOffset;
    CCSize m_obOriginalSize;
    CCRect m_obRectInPixels;
    bool m_bRotated;
    CCRect m_obRect;
    CCPoint m_obOffsetInPixels;
    CCSize m_obOriginalSizeInPixels;
    CCTexture2D* m_pobTexture;
    std::string m_strTextureFilename;
};

}  // namespace q2d
