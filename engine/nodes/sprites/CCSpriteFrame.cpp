/*
 * Describes one region of a texture, keeping rect, offset and original size in both points and
 * pixels and converting between them by the director's content scale factor. The texture is either
 * held and retained directly, or named by a file and fetched from the texture cache whenever asked
 * for. The create functions autorelease frames whose init succeeded and delete the rest.
 */
#include "engine/nodes/sprites/CCSpriteFrame.h"

#include "engine/nodes/CCDirector.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureCache.h"

namespace q2d {

float ccSpriteContentScale() {
    // Without a director the scale is 1, so points and pixels are equal.
    return CCDirector::sharedDirectorExists() ? CCDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
}

namespace {

CCRect scaled(const CCRect& rect, float factor) {
    return CCRect(rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor, rect.size.height * factor);
}

// Frames whose init failed are deleted, since nothing else holds them yet.
template <class Frame>
Frame* autoreleasedOrNull(Frame* frame, bool ok) {
    if (ok) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

}  // namespace

CCSpriteFrame::CCSpriteFrame() : m_bRotated(false), m_pobTexture(nullptr) {}

CCSpriteFrame::~CCSpriteFrame() {
    if (m_pobTexture != nullptr) {
        m_pobTexture->release();
    }
}

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect) {
    auto* frame = new CCSpriteFrame();
    return autoreleasedOrNull(frame, frame->initWithTextureFilename(filename, rect));
}

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect, bool rotated, const CCPoint& offset,
                                     const CCSize& originalSize) {
    auto* frame = new CCSpriteFrame();
    return autoreleasedOrNull(frame, frame->initWithTextureFilename(filename, rect, rotated, offset, originalSize));
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
    auto* frame = new CCSpriteFrame();
    return autoreleasedOrNull(frame, frame->initWithTexture(texture, rect));
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                                const CCPoint& offset, const CCSize& originalSize) {
    auto* frame = new CCSpriteFrame();
    return autoreleasedOrNull(frame, frame->initWithTexture(texture, rect, rotated, offset, originalSize));
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    // Converts a rect in points to pixels. Example: at scale 2, (10, 10, 20, 20) becomes (20, 20,
    // 40, 40), which is also the original size, with a zero offset.
    const CCRect rectInPixels = scaled(rect, ccSpriteContentScale());
    return initWithTexture(texture, rectInPixels, false, CCPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, const CCPoint& offset,
                                    const CCSize& originalSize) {
    setTexture(texture);
    const float scale = ccSpriteContentScale();
    m_obRectInPixels = rect;
    m_obRect = scaled(rect, 1.0f / scale);
    m_obOffsetInPixels = offset;
    m_obOffset = offset / scale;
    m_obOriginalSizeInPixels = originalSize;
    m_obOriginalSize = CCSize(originalSize.width / scale, originalSize.height / scale);
    m_bRotated = rotated;
    return true;
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rect) {
    const CCRect rectInPixels = scaled(rect, ccSpriteContentScale());
    return initWithTextureFilename(filename, rectInPixels, false, CCPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rect, bool rotated,
                                            const CCPoint& offset, const CCSize& originalSize) {
    // The texture stays null so getTexture falls back to the file name; a null name becomes empty,
    // and getTexture then returns null.
    initWithTexture(nullptr, rect, rotated, offset, originalSize);
    m_strTextureFilename = filename != nullptr ? filename : "";
    return true;
}

CCTexture2D* CCSpriteFrame::getTexture() {
    if (m_pobTexture != nullptr) {
        return m_pobTexture;
    }
    if (!m_strTextureFilename.empty()) {
        // The loaded texture is not stored in the frame, so each call goes through the texture
        // cache.
        return CCTextureCache::sharedTextureCache()->addImage(m_strTextureFilename.c_str());
    }
    return nullptr;
}

void CCSpriteFrame::setTexture(CCTexture2D* texture) {
    if (texture == m_pobTexture) {
        return;
    }
    // The new texture is retained before the old one is released.
    if (texture != nullptr) {
        texture->retain();
    }
    if (m_pobTexture != nullptr) {
        m_pobTexture->release();
    }
    m_pobTexture = texture;
}

void CCSpriteFrame::setRect(const CCRect& rect) {
    // Each setter writes one unit and derives the other, keeping the point and pixel values in
    // step.
    m_obRect = rect;
    m_obRectInPixels = scaled(rect, ccSpriteContentScale());
}

void CCSpriteFrame::setRectInPixels(const CCRect& rectInPixels) {
    m_obRectInPixels = rectInPixels;
    m_obRect = scaled(rectInPixels, 1.0f / ccSpriteContentScale());
}

void CCSpriteFrame::setOffset(const CCPoint& offset) {
    m_obOffset = offset;
    m_obOffsetInPixels = offset * ccSpriteContentScale();
}

void CCSpriteFrame::setOffsetInPixels(const CCPoint& offsetInPixels) {
    m_obOffsetInPixels = offsetInPixels;
    m_obOffset = offsetInPixels / ccSpriteContentScale();
}

// The zone is ignored. The copy shares and retains the same texture and file name and is returned
// without autorelease.
CCObject* CCSpriteFrame::copyWithZone(CCZone* /*zone*/) {
    auto* copy = new CCSpriteFrame();
    copy->initWithTextureFilename(m_strTextureFilename.c_str(), m_obRectInPixels, m_bRotated, m_obOffsetInPixels,
                                  m_obOriginalSizeInPixels);
    copy->setTexture(m_pobTexture);
    return copy;
}

}  // namespace q2d
