/*
 * Builds, textures and draws a sprite, and keeps its single quad of positions, texture coordinates
 * and colours in step with every change. When the sprite is not in a batch, rectangle and flip
 * changes rewrite the quad's positions at once and draw() sends it to GL itself. When it is in a
 * batch, the same changes only set the dirty flag, and updateTransform() later multiplies the
 * corners by the transform to the batch and copies the quad into the batch's atlas at
 * m_uAtlasIndex. Colour changes write the quad's colours straight away. Child, reorder and removal
 * calls keep the batch's atlas in line with the node tree before the base node acts.
 */
#include "engine/nodes/sprites/CCSprite.h"

#include <GL/glew.h>

#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/base/CCArray.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/sprites/CCAnimation.h"
#include "engine/nodes/sprites/CCSpriteBatchNode.h"
#include "engine/nodes/sprites/CCSpriteFrameCache.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCImage.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

const char* const kWhiteTextureKey = "cc_2x2_white_image";

// Builds the white texture once and stores it in the texture cache under kWhiteTextureKey, so
// later calls get the cached texture back. Returns null if the image cannot be built.
CCTexture2D* sharedWhiteTexture() {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    if (CCTexture2D* texture = cache->textureForKey(kWhiteTextureKey)) {
        return texture;
    }
    // 16 bytes hold a 2 x 2 image at four bytes per pixel, and every byte is 0xff.
    unsigned char pixels[16];
    std::memset(pixels, 0xff, sizeof(pixels));
    auto* image = new CCImage();
    CCTexture2D* texture = nullptr;
    if (image->initWithImageData(pixels, sizeof(pixels), CCImage::kFmtRawData, 2, 2, 8)) {
        texture = cache->addUIImage(image, kWhiteTextureKey);
    }
    // The image is released whether or not the cache took it. The returned texture is not retained
    // here.
    image->release();
    return texture;
}

// Shared tail of the create functions. A sprite whose init succeeded is autoreleased and returned;
// one whose init failed is deleted at once and null is returned.
CCSprite* finish(CCSprite* sprite, bool ok) {
    if (ok) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

}  // namespace

CCSprite::CCSprite()
    : m_pobTextureAtlas(nullptr),
      m_uAtlasIndex(kCCSpriteIndexNotInitialized),
      m_pobBatchNode(nullptr),
      m_bDirty(false),
      m_bRecursiveDirty(false),
      m_bHasChildren(false),
      m_bShouldBeHidden(false),
      m_transformToBatch(CCAffineTransformMakeIdentity()),
      m_sBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      m_pobTexture(nullptr),
      m_uBlendEquationRGB(GL_FUNC_ADD),
      m_uBlendEquationAlpha(GL_FUNC_ADD),
      m_bRectRotated(false),
      m_sQuad{},
      m_bOpacityModifyRGB(true),
      m_bFlipX(false),
      m_bFlipY(false) {}

CCSprite::~CCSprite() {
    if (m_pobTexture != nullptr) {
        m_pobTexture->release();
    }
}

// --- creation ---------------------------------------------------------------------------------

CCSprite* CCSprite::create() {
    auto* sprite = new CCSprite();
    return finish(sprite, sprite->init());
}

CCSprite* CCSprite::create(const char* fileName) {
    auto* sprite = new CCSprite();
    return finish(sprite, sprite->initWithFile(fileName));
}

CCSprite* CCSprite::create(const char* fileName, const CCRect& rect) {
    auto* sprite = new CCSprite();
    return finish(sprite, sprite->initWithFile(fileName, rect));
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* texture) {
    auto* sprite = new CCSprite();
    return finish(sprite, sprite->initWithTexture(texture));
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
    auto* sprite = new CCSprite();
    return finish(sprite, sprite->initWithTexture(texture, rect));
}

// A null frame returns null before anything is allocated.
CCSprite* CCSprite::createWithSpriteFrame(CCSpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) {
        return nullptr;
    }
    auto* sprite = new CCSprite();
    return finish(sprite, sprite->initWithSpriteFrame(spriteFrame));
}

CCSprite* CCSprite::createWithSpriteFrameName(const char* spriteFrameName) {
    return createWithSpriteFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName));
}

// Null texture with a zero rect, so the sprite shows the shared white texture with a zero size.
bool CCSprite::init() { return initWithTexture(nullptr, CCRectZero); }

bool CCSprite::initWithTexture(CCTexture2D* texture) {
    // A null texture leaves the rect at zero size.
    CCRect rect;
    if (texture != nullptr) {
        rect.size = texture->getContentSize();
    }
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    return initWithTexture(texture, rect, false);
}

bool CCSprite::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated) {
    if (!CCNodeRGBA::init()) {
        return false;
    }
    // Resets the batch, flip, blend and colour state, so a re-init leaves nothing from an earlier
    // setup.
    m_pobBatchNode = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);

    m_bOpacityModifyRGB = true;
    m_bFlipX = false;
    m_sBlendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_uBlendEquationRGB = m_uBlendEquationAlpha = GL_FUNC_ADD;
    m_bFlipY = false;

    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_obOffsetPosition = CCPointZero;
    m_bHasChildren = false;

    // The quad is zeroed and then every corner gets opaque white. Colours change later only
    // through updateColor().
    std::memset(&m_sQuad, 0, sizeof(m_sQuad));
    const ccColor4B white{255, 255, 255, 255};
    m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = white;

    CCShaderCache* shaders = CCShaderCache::sharedShaderCache();
    // A missing shader cache leaves the sprite with no program, and draw() then does nothing.
    setShaderProgram(shaders != nullptr ? shaders->programForKey(kCCShader_PositionTextureColor) : nullptr);

    // The texture must be set before setTextureRect, because setTextureCoords reads m_pobTexture.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    setBatchNode(nullptr);
    return true;
}

// The texture comes from the shared texture cache, and the rect covers the texture's whole content
// size.
bool CCSprite::initWithFile(const char* fileName) {
    if (fileName == nullptr) {
        CCLog("q2d: CCSprite: no image file named");
        return false;
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(fileName);
    if (texture == nullptr) {
        return false;
    }
    CCRect rect;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithFile(const char* fileName, const CCRect& rect) {
    if (fileName == nullptr) {
        CCLog("q2d: CCSprite: no image file named");
        return false;
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(fileName);
    // A file that cannot be loaded fails the init without touching the node.
    return texture != nullptr && initWithTexture(texture, rect);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) {
        return false;
    }
    // The frame's offset, rotation and original size are applied after init by setDisplayFrame.
    // The result is still the result of initWithTexture.
    const bool ok = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    setDisplayFrame(spriteFrame);
    return ok;
}

bool CCSprite::initWithSpriteFrameName(const char* spriteFrameName) {
    return initWithSpriteFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName));
}

// --- texture and rectangle --------------------------------------------------------------------

void CCSprite::setTexture(CCTexture2D* texture) {
    if (texture == nullptr) {
        // Null means the shared white texture. This happens before the batch check, so a batched
        // sprite ignores a null as well.
        texture = sharedWhiteTexture();
    }
    if (m_pobBatchNode != nullptr) {
        return;
    }
    // Retain before release, so setting the same object twice cannot free it. Only a real change
    // updates the blend function.
    if (texture != m_pobTexture) {
        if (texture != nullptr) texture->retain();
        if (m_pobTexture != nullptr) m_pobTexture->release();
        m_pobTexture = texture;
        updateBlendFunc();
    }
}

// Premultiplied textures blend with GL_ONE and let opacity scale RGB. Any other texture, or none,
// uses GL_SRC_ALPHA and turns that scaling off.
void CCSprite::updateBlendFunc() {
    if (m_pobTexture == nullptr || !m_pobTexture->hasPremultipliedAlpha()) {
        m_sBlendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    } else {
        m_sBlendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    }
}

void CCSprite::setTextureRect(const CCRect& rect) { setTextureRect(rect, false, rect.size); }

// Order matters here: the content size and m_obRect must be set before the offset below is
// computed from them. Example: content 100 x 80, rect 60 x 40, unflipped offset (5, -3), flipX on:
// x = -5 + 20 = 15 and y = -3 + 20 = 17.
void CCSprite::setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize) {
    m_bRectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    CCPoint relativeOffset = m_obUnflippedOffsetPositionFromCenter;
    if (m_bFlipX) relativeOffset.x = -relativeOffset.x;
    if (m_bFlipY) relativeOffset.y = -relativeOffset.y;
    m_obOffsetPosition.x = relativeOffset.x + (m_obContentSize.width - m_obRect.size.width) / 2;
    m_obOffsetPosition.y = relativeOffset.y + (m_obContentSize.height - m_obRect.size.height) / 2;

    // A batched sprite only marks itself, and updateTransform later writes the atlas quad. A lone
    // sprite rewrites its positions now.
    if (m_pobBatchNode != nullptr) {
        setDirty(true);
    } else {
        setSelfRenderedPositions();
    }
}

// Positions are in the sprite's own space with z 0. Drawing places them with the node transform.
void CCSprite::setSelfRenderedPositions() {
    const float x1 = m_obOffsetPosition.x;
    const float y1 = m_obOffsetPosition.y;
    const float x2 = x1 + m_obRect.size.width;
    const float y2 = y1 + m_obRect.size.height;
    m_sQuad.bl.vertices = ccVertex3F{x1, y1, 0};
    m_sQuad.br.vertices = ccVertex3F{x2, y1, 0};
    m_sQuad.tl.vertices = ccVertex3F{x1, y2, 0};
    m_sQuad.tr.vertices = ccVertex3F{x2, y2, 0};
}

// The rect is given in points. Multiplying by the content scale gives pixels, and dividing by the
// texture's pixel size gives 0..1 coordinates.
void CCSprite::setTextureCoords(const CCRect& rectInPoints) {
    const float scale = ccSpriteContentScale();
    const CCRect rect(rectInPoints.origin.x * scale, rectInPoints.origin.y * scale, rectInPoints.size.width * scale,
                      rectInPoints.size.height * scale);
    // A batched sprite takes its coordinates against the atlas texture, not its own.
    CCTexture2D* texture = m_pobBatchNode != nullptr ? m_pobTextureAtlas->getTexture() : m_pobTexture;
    if (texture == nullptr) {
        return;
    }
    const auto atlasWidth = static_cast<float>(texture->getPixelsWide());
    const auto atlasHeight = static_cast<float>(texture->getPixelsHigh());
    // A zero-sized or missing texture leaves the coordinates as they were, which avoids dividing
    // by zero.
    if (atlasWidth <= 0.0f || atlasHeight <= 0.0f) {
        return;
    }
    float left;
    float right;
    float top;
    float bottom;
    // A rotated frame lies sideways in the sheet, so its width runs along the texture's y axis.
    // Example: origin (64, 128) and size 32 x 16 in a 256 x 256 texture give right = (64 + 16) /
    // 256 and bottom = (128 + 32) / 256.
    if (m_bRectRotated) {
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.height) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        // On a rotated frame, flipping X swaps top and bottom and flipping Y swaps left and right,
        // because the axes are exchanged.
        if (m_bFlipX) std::swap(top, bottom);
        if (m_bFlipY) std::swap(left, right);
        m_sQuad.bl.texCoords = ccTex2F{left, top};
        m_sQuad.br.texCoords = ccTex2F{left, bottom};
        m_sQuad.tl.texCoords = ccTex2F{right, top};
        m_sQuad.tr.texCoords = ccTex2F{right, bottom};
    } else {
        // Example: rect (64, 128, 32, 16) in pixels on a 256 x 256 texture gives left 0.25, right
        // 0.375, top 0.5 and bottom 0.5625.
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.width) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        if (m_bFlipX) std::swap(left, right);
        if (m_bFlipY) std::swap(top, bottom);
        m_sQuad.bl.texCoords = ccTex2F{left, bottom};
        m_sQuad.br.texCoords = ccTex2F{right, bottom};
        m_sQuad.tl.texCoords = ccTex2F{left, top};
        m_sQuad.tr.texCoords = ccTex2F{right, top};
    }
}

// Flipping reruns setTextureRect with the current rect and size, which mirrors the texture
// coordinates and the offset.
void CCSprite::setFlipX(bool flipX) {
    if (m_bFlipX != flipX) {
        m_bFlipX = flipX;
        setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
    }
}

void CCSprite::setFlipY(bool flipY) {
    if (m_bFlipY != flipY) {
        m_bFlipY = flipY;
        setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
    }
}

// --- batch membership -------------------------------------------------------------------------

void CCSprite::setBatchNode(CCSpriteBatchNode* batchNode) {
    // Joining a batch starts the batch transform at identity and takes the batch's atlas.
    m_pobBatchNode = batchNode;
    if (batchNode != nullptr) {
        m_transformToBatch = CCAffineTransformMakeIdentity();
        m_pobTextureAtlas = batchNode->getTextureAtlas();
    } else {
        // Leaving a batch clears the atlas index and dirty flags. It also rewrites the local
        // positions, because the quad may still hold batch-space corners.
        m_pobTextureAtlas = nullptr;
        m_bRecursiveDirty = false;
        m_uAtlasIndex = kCCSpriteIndexNotInitialized;
        setDirty(false);
        setSelfRenderedPositions();
    }
}

// Acts only for batched sprites. The recursive-dirty guard stops repeated setters from walking the
// children again before the next updateTransform.
void CCSprite::markTransformDirty() {
    if (m_pobBatchNode != nullptr && !m_bRecursiveDirty) {
        m_bRecursiveDirty = true;
        setDirty(true);
        if (m_bHasChildren) {
            setDirtyRecursively(true);
        }
    }
}

void CCSprite::setDirtyRecursively(bool value) {
    m_bRecursiveDirty = value;
    setDirty(value);
    // Children that are not sprites are skipped. Sprite children are always marked dirty, whatever
    // value is passed in.
    if (m_bHasChildren && m_pChildren != nullptr) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            if (auto* child = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i))) {
                child->setDirtyRecursively(true);
            }
        }
    }
}

void CCSprite::setVertexZ(float vertexZ) {
    CCNode::setVertexZ(vertexZ);
    markTransformDirty();
}
void CCSprite::setScaleX(float scaleX) {
    CCNode::setScaleX(scaleX);
    markTransformDirty();
}
void CCSprite::setScaleY(float scaleY) {
    CCNode::setScaleY(scaleY);
    markTransformDirty();
}
void CCSprite::setScale(float scale) {
    CCNode::setScale(scale);
    markTransformDirty();
}
void CCSprite::setScale(float scaleX, float scaleY) {
    CCNode::setScale(scaleX, scaleY);
    markTransformDirty();
}
void CCSprite::setPosition(const CCPoint& position) {
    CCNode::setPosition(position);
    markTransformDirty();
}
void CCSprite::setSkewX(float skewX) {
    CCNode::setSkewX(skewX);
    markTransformDirty();
}
void CCSprite::setSkewY(float skewY) {
    CCNode::setSkewY(skewY);
    markTransformDirty();
}
void CCSprite::setAnchorPoint(const CCPoint& anchorPoint) {
    CCNode::setAnchorPoint(anchorPoint);
    markTransformDirty();
}
void CCSprite::setVisible(bool visible) {
    CCNode::setVisible(visible);
    markTransformDirty();
}
void CCSprite::setRotation(float rotation) {
    CCNode::setRotation(rotation);
    markTransformDirty();
}
void CCSprite::setRotationX(float rotationX) {
    CCNode::setRotationX(rotationX);
    markTransformDirty();
}
void CCSprite::setRotationY(float rotationY) {
    CCNode::setRotationY(rotationY);
    markTransformDirty();
}
// Unlike the other transform setters, this one does not mark the quad dirty.
void CCSprite::ignoreAnchorPointForPosition(bool ignore) { CCNode::ignoreAnchorPointForPosition(ignore); }

// Does its work only when dirty. It uses the parent sprite's m_transformToBatch as it stands, so
// the parent must already be up to date for the result to be current.
void CCSprite::updateTransform() {
    if (isDirty()) {
        auto* parentSprite = dynamic_cast<CCSprite*>(m_pParent);
        // A null parent or the batch itself counts as the top level, so the node-to-parent
        // transform alone places the sprite.
        const bool parentIsBatch = m_pParent == nullptr || m_pParent == static_cast<CCNode*>(m_pobBatchNode);
        // An invisible sprite, or the child of a sprite that was hidden in the batch, gets all
        // four corners collapsed to the origin. Its quad stays in the atlas but covers no area.
        if (!m_bVisible || (!parentIsBatch && parentSprite != nullptr && parentSprite->m_bShouldBeHidden)) {
            m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = m_sQuad.bl.vertices =
                ccVertex3F{0, 0, 0};
            m_bShouldBeHidden = true;
        } else {
            m_bShouldBeHidden = false;
            if (!parentIsBatch && parentSprite != nullptr) {
                m_transformToBatch =
                    CCAffineTransformConcat(nodeToParentTransform(), parentSprite->m_transformToBatch);
            } else {
                m_transformToBatch = nodeToParentTransform();
            }
            const float x1 = m_obOffsetPosition.x;
            const float y1 = m_obOffsetPosition.y;
            const float x2 = x1 + m_obRect.size.width;
            const float y2 = y1 + m_obRect.size.height;
            const CCAffineTransform& t = m_transformToBatch;
            // Applies the affine transform to a corner and gives every corner the node's vertex z.
            auto corner = [&](float x, float y) {
                return ccVertex3F{t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty, m_fVertexZ};
            };
            m_sQuad.bl.vertices = corner(x1, y1);
            m_sQuad.br.vertices = corner(x2, y1);
            m_sQuad.tr.vertices = corner(x2, y2);
            m_sQuad.tl.vertices = corner(x1, y2);
        }
        // The quad goes back to the atlas at the sprite's index whether it was hidden or placed.
        if (m_pobTextureAtlas != nullptr) {
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        }
        m_bRecursiveDirty = false;
        setDirty(false);
    }
    CCNode::updateTransform();
}

// --- children ---------------------------------------------------------------------------------

void CCSprite::addChild(CCNode* child) {
    // Null children are logged and ignored. Otherwise the child keeps its own z-order and tag.
    if (child == nullptr) {
        CCLog("q2d: CCSprite::addChild: the child is null");
        return;
    }
    addChild(child, child->getZOrder(), child->getTag());
}

void CCSprite::addChild(CCNode* child, int zOrder) {
    if (child == nullptr) {
        CCLog("q2d: CCSprite::addChild: the child is null");
        return;
    }
    addChild(child, zOrder, child->getTag());
}

void CCSprite::addChild(CCNode* child, int zOrder, int tag) {
    if (child == nullptr) {
        CCLog("q2d: CCSprite::addChild: the child is null");
        return;
    }
    if (m_pobBatchNode != nullptr) {
        // The atlas takes the child before the node does: refuse here what the node would refuse.
        if (child->getParent() != nullptr || child == this) {
            CCLog("q2d: CCSprite::addChild: the child already has a parent");
            return;
        }
        auto* childSprite = dynamic_cast<CCSprite*>(child);
        if (childSprite == nullptr) {
            CCLog("q2d: CCSprite::addChild: a batched sprite takes only sprites as children");
            return;
        }
        if (!m_pobBatchNode->acceptsSprite(childSprite, "addChild")) {
            return;
        }
        // If the batch cannot take the child, the node does not take it either, so the atlas and
        // the child list never disagree.
        if (!m_pobBatchNode->appendChild(childSprite)) {
            return;
        }
        // New children need sorting before the next draw. The mark is set on this sprite and its
        // sprite ancestors.
        if (!m_bReorderChildDirty) {
            setReorderChildDirtyRecursively();
        }
    }
    CCNode::addChild(child, zOrder, tag);
    m_bHasChildren = true;
}

void CCSprite::removeChild(CCNode* child, bool cleanup) {
    if (m_pobBatchNode != nullptr) {
        if (auto* childSprite = dynamic_cast<CCSprite*>(child)) {
            // The quad leaves the atlas before the node drops the child, while the child is still
            // attached.
            m_pobBatchNode->removeSpriteFromAtlas(childSprite);
        }
    }
    CCNode::removeChild(child, cleanup);
}

void CCSprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_pobBatchNode != nullptr && m_pChildren != nullptr) {
        // Each sprite child's quad is removed from the atlas before the base class removes the
        // children.
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            if (auto* childSprite = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i))) {
                m_pobBatchNode->removeSpriteFromAtlas(childSprite);
            }
        }
    }
    CCNode::removeAllChildrenWithCleanup(cleanup);
    m_bHasChildren = false;
}

void CCSprite::reorderChild(CCNode* child, int zOrder) {
    // Null children and unchanged z-orders return before any state is touched.
    if (child == nullptr || zOrder == child->getZOrder()) {
        return;
    }
    // While batched, the batch is told to reorder as well as this node. The reorder-dirty guard
    // keeps this to once per pending sort.
    if (m_pobBatchNode != nullptr && !m_bReorderChildDirty) {
        setReorderChildDirtyRecursively();
        m_pobBatchNode->reorderBatch(true);
    }
    CCNode::reorderChild(child, zOrder);
}

void CCSprite::setReorderChildDirtyRecursively() {
    // The early return ends the climb at the first sprite that is already marked.
    if (m_bReorderChildDirty) {
        return;
    }
    m_bReorderChildDirty = true;
    CCNode* node = m_pParent;
    // The walk stops at the batch node. Ancestors that are not sprites are passed over without
    // being marked.
    while (node != nullptr && node != static_cast<CCNode*>(m_pobBatchNode)) {
        if (auto* sprite = dynamic_cast<CCSprite*>(node)) {
            sprite->setReorderChildDirtyRecursively();
        }
        node = node->getParent();
    }
}

void CCSprite::sortAllChildren() {
    if (!m_bReorderChildDirty) {
        return;
    }
    // Batched sprites also sort their children's children here, as long as those are nodes.
    CCNode::sortAllChildren();
    if (m_pobBatchNode != nullptr && m_pChildren != nullptr) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            static_cast<CCNode*>(m_pChildren->objectAtIndex(i))->sortAllChildren();
        }
    }
    m_bReorderChildDirty = false;
}

// --- colour -----------------------------------------------------------------------------------

void CCSprite::updateColor() {
    // Example with opacity modifying RGB: red 200 and opacity 128 give a factor of 0.50196, and
    // 200 times that truncates to 100.
    ccColor4B color{_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity};
    if (m_bOpacityModifyRGB) {
        const double factor = color.a / 255.0;
        color.r = static_cast<uint8_t>(color.r * factor);
        color.g = static_cast<uint8_t>(color.g * factor);
        color.b = static_cast<uint8_t>(color.b * factor);
    }
    m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = color;
    // A batched sprite that already has an atlas slot is written to the atlas at once. One without
    // a slot is marked dirty, so updateTransform writes it later.
    if (m_pobBatchNode != nullptr) {
        if (m_uAtlasIndex != kCCSpriteIndexNotInitialized) {
            if (m_pobTextureAtlas != nullptr) {
                m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
            }
        } else {
            setDirty(true);
        }
    }
}

void CCSprite::setColor(const ccColor3B& color) {
    CCNodeRGBA::setColor(color);
    updateColor();
}

void CCSprite::setOpacity(uint8_t opacity) {
    CCNodeRGBA::setOpacity(opacity);
    updateColor();
}

void CCSprite::setOpacityModifyRGB(bool modify) {
    // Only a real change recomputes the quad colours.
    if (m_bOpacityModifyRGB != modify) {
        m_bOpacityModifyRGB = modify;
        updateColor();
    }
}

void CCSprite::updateDisplayedColor(const ccColor3B& parentColor) {
    CCNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void CCSprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

// --- frames -----------------------------------------------------------------------------------

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
    // A null frame is logged and leaves the sprite as it was.
    if (frame == nullptr) {
        CCLog("q2d: CCSprite::setDisplayFrame: the frame is null");
        return;
    }
    // The offset must be set before setTextureRect, which reads it. The texture is set only when
    // it changes.
    m_obUnflippedOffsetPositionFromCenter = frame->getOffset();
    CCTexture2D* texture = frame->getTexture();
    if (texture != m_pobTexture) {
        setTexture(texture);
    }
    m_bRectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), m_bRectRotated, frame->getOriginalSize());
}

// The comparison is by rect, GL texture name and unflipped offset. Rotation and original size are
// not compared.
bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) {
    if (frame == nullptr) {
        return false;
    }
    CCTexture2D* texture = frame->getTexture();
    return frame->getRect().equals(m_obRect) && texture != nullptr && m_pobTexture != nullptr &&
           texture->getName() == m_pobTexture->getName() &&
           frame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

// The rect and offset are kept in points, so they are scaled back to pixels for the new frame.
CCSpriteFrame* CCSprite::displayFrame() {
    const float scale = ccSpriteContentScale();
    const CCRect rect(m_obRect.origin.x * scale, m_obRect.origin.y * scale, m_obRect.size.width * scale,
                      m_obRect.size.height * scale);
    return CCSpriteFrame::createWithTexture(m_pobTexture, rect, m_bRectRotated,
                                            m_obUnflippedOffsetPositionFromCenter * scale, m_obContentSize * scale);
}

void CCSprite::setDisplayFrameObject(CCObject* spriteFrame) {
    // Objects that are not sprite frames are ignored.
    if (auto* frame = dynamic_cast<CCSpriteFrame*>(spriteFrame)) {
        setDisplayFrame(frame);
    }
}

void CCSprite::setDisplayFrameWithAnimationName(const char* animationName, int frameIndex) {
    CCAnimation* animation = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    if (animation == nullptr) {
        CCLog("q2d: CCSprite: no animation named %s", animationName != nullptr ? animationName : "(null)");
        return;
    }
    CCArray* frames = animation->getFrames();
    // Negative indexes and indexes at or past the frame count are logged and change nothing.
    if (frames == nullptr || frameIndex < 0 || static_cast<unsigned int>(frameIndex) >= frames->count()) {
        CCLog("q2d: CCSprite: animation %s has no frame %d", animationName, frameIndex);
        return;
    }
    // Entries that are not animation frames, or that hold no sprite frame, are treated like a
    // missing index.
    auto* frame = dynamic_cast<CCAnimationFrame*>(frames->objectAtIndex(static_cast<unsigned int>(frameIndex)));
    if (frame == nullptr || frame->getSpriteFrame() == nullptr) {
        CCLog("q2d: CCSprite: animation %s has no frame %d", animationName, frameIndex);
        return;
    }
    setDisplayFrame(frame->getSpriteFrame());
}

// --- drawing ----------------------------------------------------------------------------------

void CCSprite::draw() {
    CCGLProgram* program = getShaderProgram();
    // With no program or no texture, nothing is drawn and the draw counter is not increased.
    if (program == nullptr || m_pobTexture == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    ccGLBlendEquationSeparate(m_uBlendEquationRGB, m_uBlendEquationAlpha);
    ccGLBindTexture2D(m_pobTexture->getName());
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

    // The quad's four vertices are interleaved structs. Each attribute reads from its own field
    // offset, with the struct size as the stride.
    constexpr int stride = sizeof(ccV3F_C4B_T2F);
    const auto* base = reinterpret_cast<const unsigned char*>(&m_sQuad);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(ccV3F_C4B_T2F, vertices));
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(ccV3F_C4B_T2F, texCoords));
    // Colours are unsigned bytes normalised to 0..1 by GL_TRUE.
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                               base + offsetof(ccV3F_C4B_T2F, colors));
    // The four quad vertices are drawn as one triangle strip, and the global draw counter goes up
    // by one.
    ccGL().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++g_uNumberOfDraws;
}

}  // namespace q2d
