/*
 * Builds a nine-slice sprite: one texture region is cut into nine CCSprite pieces that live in a
 * single batch node, and the pieces are laid out again whenever the content size changes. The
 * create functions all go through made(), which runs one of the init overloads. Every init path
 * ends in initWithBatchNode, and from there in updateWithBatchNode, which retains the batch node,
 * cuts the pieces, stores the resolved insets and marks the layout dirty. visit() then calls
 * updatePositions once per change. Colour and opacity setters push their values to every piece in
 * the batch node, because the pieces, not this node, are what draws.
 */
#include "engine/extensions/CCScale9Sprite.h"

#include "engine/base/CCAffineTransform.h"
#include "engine/base/CCArray.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/nodes/sprites/CCSpriteBatchNode.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "engine/nodes/sprites/CCSpriteFrameCache.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTexture2D.h"

namespace q2d {
namespace extension {

namespace {
// Room for the nine pieces, passed as the capacity of every batch node created here.
constexpr unsigned int kPieceCapacity = 9;
}

CCScale9Sprite::CCScale9Sprite() = default;

// Pieces and the batch node each hold a reference taken in updateWithBatchNode, so both are
// released here.
CCScale9Sprite::~CCScale9Sprite() {
    releasePieces();
    if (m_scale9Image != nullptr) m_scale9Image->release();
}

// Sets each pointer to null after releasing it, so a rebuild or the destructor never releases the
// same piece twice.
void CCScale9Sprite::releasePieces() {
    for (CCSprite** piece : {&m_topLeft, &m_top, &m_topRight, &m_left, &m_centre, &m_right, &m_bottomLeft, &m_bottom,
                             &m_bottomRight}) {
        if (*piece != nullptr) (*piece)->release();
        *piece = nullptr;
    }
}

// Shared body of the create functions. On a failed init the half-built object is deleted, not
// autoreleased. On success the caller gets an autoreleased object, as with the other create
// functions.
template <class INIT>
CCScale9Sprite* CCScale9Sprite::made(INIT&& initialise) {
    auto* sprite = new CCScale9Sprite();
    if (!initialise(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

CCScale9Sprite* CCScale9Sprite::create() {
    // Gives an empty sprite with no batch node; pieces appear only once setSpriteFrame or a
    // similar call supplies a texture.
    return made([](CCScale9Sprite* s) { return s->init(); });
}
CCScale9Sprite* CCScale9Sprite::create(const char* file) {
    return made([&](CCScale9Sprite* s) { return s->initWithFile(file); });
}
CCScale9Sprite* CCScale9Sprite::create(const char* file, CCRect rect) {
    return made([&](CCScale9Sprite* s) { return s->initWithFile(file, rect); });
}
CCScale9Sprite* CCScale9Sprite::create(const char* file, CCRect rect, CCRect capInsets) {
    return made([&](CCScale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}
// The argument order alone tells this overload apart from create(file, rect).
CCScale9Sprite* CCScale9Sprite::create(CCRect capInsets, const char* file) {
    return made([&](CCScale9Sprite* s) { return s->initWithFile(capInsets, file); });
}
CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame* frame) {
    return made([&](CCScale9Sprite* s) { return s->initWithSpriteFrame(frame); });
}
CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame* frame, CCRect capInsets) {
    return made([&](CCScale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}
CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* name) {
    CCScale9Sprite* sprite = made([&](CCScale9Sprite* s) { return s->initWithSpriteFrameName(name); });
    // Only this overload logs on failure; the others just return null.
    if (sprite == nullptr) CCLog("Could not allocate CCScale9Sprite() with spriteFrame '%s'", name != nullptr ? name : "");
    return sprite;
}
CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* name, CCRect capInsets) {
    return made([&](CCScale9Sprite* s) { return s->initWithSpriteFrameName(name, capInsets); });
}

// A null batch node makes initWithBatchNode skip the piece build, so init() succeeds with nothing
// to draw.
bool CCScale9Sprite::init() { return initWithBatchNode(nullptr, CCRectZero, CCRectZero); }

bool CCScale9Sprite::initWithFile(const char* file) { return initWithFile(file, CCRectZero, CCRectZero); }
// A zero rect here means the whole texture, as resolved in updateWithBatchNode.
bool CCScale9Sprite::initWithFile(CCRect capInsets, const char* file) {
    return initWithFile(file, CCRectZero, capInsets);
}
bool CCScale9Sprite::initWithFile(const char* file, CCRect rect) { return initWithFile(file, rect, CCRectZero); }

bool CCScale9Sprite::initWithFile(const char* file, CCRect rect, CCRect capInsets) {
    // A null file name goes straight to the failure branch, without reaching the batch node
    // factory.
    CCSpriteBatchNode* batch = file != nullptr ? CCSpriteBatchNode::create(file, kPieceCapacity) : nullptr;
    if (batch == nullptr || batch->getTexture() == nullptr) {
        // Nothing to cut the pieces from.
        CCLogError("CCScale9Sprite: can't load the image '%s'", file != nullptr ? file : "(null)");
        return false;
    }
    return initWithBatchNode(batch, rect, capInsets);
}

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame* frame) { return initWithSpriteFrame(frame, CCRectZero); }

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame* frame, CCRect capInsets) {
    if (frame == nullptr || frame->getTexture() == nullptr) {
        CCLogError("CCScale9Sprite: no sprite frame to build from");
        return false;
    }
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(frame->getTexture(), kPieceCapacity);
    // Passes the frame's own rect and rotation, so the pieces are cut from the frame's region of
    // its texture.
    return initWithBatchNode(batch, frame->getRect(), frame->isRotated(), capInsets);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* name) { return initWithSpriteFrameName(name, CCRectZero); }

bool CCScale9Sprite::initWithSpriteFrameName(const char* name, CCRect capInsets) {
    // Both a null name and a name the cache doesn't know give false, without logging.
    if (name == nullptr) return false;
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (frame == nullptr) return false;
    return initWithSpriteFrame(frame, capInsets);
}

bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, CCRect capInsets) {
    return initWithBatchNode(batchnode, rect, false, capInsets);
}

bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets) {
    // The node base is set up first, so a failed piece build still leaves a valid node for the
    // caller to delete.
    if (!CCNodeRGBA::init()) return false;
    if (batchnode != nullptr) {
        if (!updateWithBatchNode(batchnode, rect, rotated, capInsets)) return false;
        // The centre anchor is set only when pieces were built.
        setAnchorPoint(CCPoint(0.5f, 0.5f));
    }
    // The layout is computed lazily in visit(), not here.
    m_positionsAreDirty = true;
    return true;
}

bool CCScale9Sprite::updateWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets) {
    if (batchnode == nullptr || batchnode->getTexture() == nullptr) {
        CCLogError("CCScale9Sprite: no texture to cut the pieces from");
        return false;
    }
    // Colour and opacity are read before the rebuild because the new pieces start with their own
    // defaults; they are applied again at the end.
    const uint8_t opacity = getOpacity();
    const ccColor3B color = getColor();
    m_spriteFrameRotated = rotated;

    // This also takes the old batch node off this node; it is added back, with its new pieces, at
    // the end.
    removeAllChildrenWithCleanup(true);
    releasePieces();
    // The new node is retained before the old one is released, and nothing happens when it is the
    // same node, so a shared node is never freed in between.
    if (batchnode != m_scale9Image) {
        batchnode->retain();
        if (m_scale9Image != nullptr) m_scale9Image->release();
        m_scale9Image = batchnode;
    }
    // Empties the batch node, including whatever pieces another sprite may have added to it.
    m_scale9Image->removeAllChildrenWithCleanup(true);

    m_capInsets = capInsets;
    // A zero rect stands for the whole texture, e.g. a 64x32 texture gives the rect (0, 0, 64,
    // 32).
    if (rect.equals(CCRectZero)) {
        const CCSize textureSize = m_scale9Image->getTexture()->getContentSize();
        rect = CCRect(0.0f, 0.0f, textureSize.width, textureSize.height);
    }
    m_spriteRect = rect;
    m_originalSize = rect.size;
    m_preferredSize = m_originalSize;
    // m_capInsets keeps what the caller passed, zero included; the internal copy gets the resolved
    // value below.
    m_capInsetsInternal = capInsets;

    const float w = rect.size.width;
    const float h = rect.size.height;
    // Zero insets give an even three-way split: a 90x60 rect gets (30, 20, 30, 20), so every
    // column is 30 wide and every row 20 high.
    if (m_capInsetsInternal.equals(CCRectZero)) m_capInsetsInternal = CCRect(w / 3, h / 3, w / 3, h / 3);

    const float left_w = m_capInsetsInternal.origin.x;
    const float center_w = m_capInsetsInternal.size.width;
    // Right width and bottom height are what remains of the rect after the left or top part and
    // the centre. With rect width 100 and insets (10, 5, 70, 30) the right column is 100 - (70 +
    // 10) = 20.
    const float right_w = w - (center_w + left_w);
    const float top_h = m_capInsetsInternal.origin.y;
    const float center_h = m_capInsetsInternal.size.height;
    const float bottom_h = h - (center_h + top_h);

    const float x0 = 0.0f, x1 = left_w, x2 = left_w + center_w;
    // Rows count downward from the top of the texture region, so y0 is the top row and y2 the
    // bottom row.
    const float y0 = 0.0f, y1 = top_h, y2 = top_h + center_h;
    CCRect pieceRects[9] = {
        CCRect(x1, y1, center_w, center_h),  // centre
        CCRect(x1, y0, center_w, top_h),     // top
        CCRect(x1, y2, center_w, bottom_h),  // bottom
        CCRect(x0, y1, left_w, center_h),    // left
        CCRect(x2, y1, right_w, center_h),   // right
        CCRect(x0, y0, left_w, top_h),       // top left
        CCRect(x2, y0, right_w, top_h),      // top right
        CCRect(x0, y2, left_w, bottom_h),    // bottom left
        CCRect(x2, y2, right_w, bottom_h),   // bottom right
    };
    // Pieces, z orders and tags are parallel arrays indexed like pieceRects, so the three entries
    // at each index must describe the same piece.
    CCSprite** pieces[9] = {&m_centre, &m_top, &m_bottom, &m_left, &m_right, &m_topLeft, &m_topRight, &m_bottomLeft,
                            &m_bottomRight};
    // The corners draw above the edges, and the edges draw above the centre.
    const int zOrders[9] = {0, 1, 1, 1, 1, 2, 2, 2, 2};
    const int tags[9] = {kScale9Centre, kScale9Top,     kScale9Bottom,      kScale9Left,      kScale9Right,
                         kScale9TopLeft, kScale9TopRight, kScale9BottomLeft, kScale9BottomRight};

    CCAffineTransform t = CCAffineTransformMakeIdentity();
    // For a rotated frame, the piece rects are given in the unrotated frame. This transform maps
    // them into the texture region, where the frame is stored turned by a quarter turn.
    if (rotated) {
        t = CCAffineTransformTranslate(t, rect.origin.x + h, rect.origin.y);
        t = CCAffineTransformRotate(t, 1.57079633f);
    }
    CCTexture2D* texture = m_scale9Image->getTexture();
    for (int i = 0; i < 9; ++i) {
        CCRect pieceRect = pieceRects[i];
        if (rotated) {
            const CCRect mapped = CCRectApplyAffineTransform(pieceRect, t);
            // Only the mapped origin is used; the size stays in frame terms, and initWithTexture
            // gets the rotated flag to match.
            pieceRect = CCRect(mapped.origin.x, mapped.origin.y, pieceRect.size.width, pieceRect.size.height);
        } else {
            // Unrotated pieces are moved from frame-local to texture coordinates by the rect's
            // origin.
            pieceRect.origin.x += rect.origin.x;
            pieceRect.origin.y += rect.origin.y;
        }
        auto* piece = new CCSprite();
        piece->initWithTexture(texture, pieceRect, rotated);
        *pieces[i] = piece;
        m_scale9Image->addChild(piece, zOrders[i], tags[i]);
    }

    // The content size goes back to the rect size here; setCapInsets saves the content size first
    // and restores it afterwards.
    setContentSize(rect.size);
    addChild(m_scale9Image);

    // Skipped on the first build, so the defaults read at the start aren't pushed onto brand-new
    // pieces.
    if (m_piecesBuilt) {
        setOpacity(opacity);
        setColor(color);
    }
    m_piecesBuilt = true;
    return true;
}

// Looks the piece up by its tag in the batch node. The result is null before any build.
CCSprite* CCScale9Sprite::getPiece(int tag) {
    return m_scale9Image != nullptr ? static_cast<CCSprite*>(m_scale9Image->getChildByTag(tag)) : nullptr;
}

void CCScale9Sprite::setContentSize(const CCSize& size) {
    CCNode::setContentSize(size);
    // Any size change, including the one made during a rebuild, marks the layout for
    // updatePositions at the next visit.
    m_positionsAreDirty = true;
}

void CCScale9Sprite::setPreferredSize(CCSize size) {
    setContentSize(size);
    // The preferred size is stored after setContentSize, so both hold the same value.
    m_preferredSize = size;
}

void CCScale9Sprite::setCapInsets(CCRect capInsets) {
    if (m_scale9Image == nullptr) return;
    // A rebuild resets the content size to the sprite rect, so the current size is kept and put
    // back afterwards.
    const CCSize contentSize = m_obContentSize;
    updateWithBatchNode(m_scale9Image, m_spriteRect, m_spriteFrameRotated, capInsets);
    setContentSize(contentSize);
}

void CCScale9Sprite::setInsetLeft(float value) {
    m_insetLeft = value;
    updateCapInset();
}
void CCScale9Sprite::setInsetTop(float value) {
    m_insetTop = value;
    updateCapInset();
}
void CCScale9Sprite::setInsetRight(float value) {
    m_insetRight = value;
    updateCapInset();
}
void CCScale9Sprite::setInsetBottom(float value) {
    m_insetBottom = value;
    updateCapInset();
}

// Turns the four inset distances into a cap-inset rect. All four zero gives CCRectZero, i.e. the
// three-way split. Unrotated: sprite 100x40 with left 10, top 5, right 20, bottom 5 gives (10, 5,
// 70, 30).
void CCScale9Sprite::updateCapInset() {
    CCRect insets;
    if (m_insetLeft == 0 && m_insetTop == 0 && m_insetRight == 0 && m_insetBottom == 0) {
        insets = CCRectZero;
    } else if (!m_spriteFrameRotated) {
        insets = CCRect(m_insetLeft, m_insetTop, m_spriteRect.size.width - m_insetLeft - m_insetRight,
                        m_spriteRect.size.height - m_insetTop - m_insetBottom);
    } else {
        // For a rotated frame the origin is taken from the bottom and left insets instead of the
        // left and top ones.
        insets = CCRect(m_insetBottom, m_insetLeft, m_spriteRect.size.width - m_insetRight - m_insetLeft,
                        m_spriteRect.size.height - m_insetTop - m_insetBottom);
    }
    setCapInsets(insets);
}

void CCScale9Sprite::setSpriteFrame(CCSpriteFrame* frame) {
    if (frame == nullptr || frame->getTexture() == nullptr) {
        CCLogError("CCScale9Sprite: no sprite frame to show");
        return;
    }
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(frame->getTexture(), kPieceCapacity);
    // Rebuilds with zero insets, so the new frame gets the three-way split. The four inset fields
    // are then zeroed to match, without a second rebuild.
    updateWithBatchNode(batch, frame->getRect(), frame->isRotated(), CCRectZero);
    m_insetLeft = m_insetTop = m_insetRight = m_insetBottom = 0;
    setContentSize(frame->getRect().size);
}

CCScale9Sprite* CCScale9Sprite::resizableSpriteWithCapInsets(CCRect capInsets) {
    if (m_scale9Image == nullptr) return nullptr;
    // A batch node of its own over the same texture: a node has one parent, and rebuilding
    // empties the batch node, which would take this sprite's pieces away.
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(m_scale9Image->getTexture(), kPieceCapacity);
    // Built directly rather than through made(), because the rotated overload of initWithBatchNode
    // has no create function.
    auto* sprite = new CCScale9Sprite();
    if (!sprite->initWithBatchNode(batch, m_spriteRect, m_spriteFrameRotated, capInsets)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// Lays out the pieces from the bottom-left corner. Corners keep their size, the centre is scaled
// to fill what is left, and the edges are scaled along their long axis only. If any corner or the
// centre is missing, nothing moves, which covers a sprite that has no pieces.
void CCScale9Sprite::updatePositions() {
    if (m_topLeft == nullptr || m_topRight == nullptr || m_bottomRight == nullptr || m_bottomLeft == nullptr ||
        m_centre == nullptr) {
        return;
    }
    const CCSize size = m_obContentSize;
    const float sizableWidth = size.width - m_topLeft->getContentSize().width - m_topRight->getContentSize().width;
    const float sizableHeight =
        size.height - m_topLeft->getContentSize().height - m_bottomRight->getContentSize().height;
    float horizontalScale = sizableWidth / m_centre->getContentSize().width;
    float verticalScale = sizableHeight / m_centre->getContentSize().height;
    // A content size smaller than the corners together would give a negative scale, so the scale
    // is held at 0 and the centre and edges vanish.
    if (horizontalScale < 0) horizontalScale = 0;
    if (verticalScale < 0) verticalScale = 0;
    m_centre->setScaleX(horizontalScale);
    m_centre->setScaleY(verticalScale);

    const float rescaledWidth = m_centre->getContentSize().width * horizontalScale;
    const float rescaledHeight = m_centre->getContentSize().height * verticalScale;
    const float leftWidth = m_bottomLeft->getContentSize().width;
    const float bottomHeight = m_bottomLeft->getContentSize().height;

    // With a zero anchor each position below is the piece's bottom-left corner.
    for (CCSprite* piece : {m_bottomLeft, m_bottomRight, m_topLeft, m_topRight, m_left, m_right, m_bottom, m_top,
                            m_centre}) {
        if (piece != nullptr) piece->setAnchorPoint(CCPointZero);
    }
    m_bottomLeft->setPosition(CCPoint(0, 0));
    // Continuing the example, the right column starts at 30 + 90 = 120 and the top row at 20 + 60
    // = 80.
    m_bottomRight->setPosition(CCPoint(leftWidth + rescaledWidth, 0));
    m_topLeft->setPosition(CCPoint(0, bottomHeight + rescaledHeight));
    m_topRight->setPosition(CCPoint(leftWidth + rescaledWidth, bottomHeight + rescaledHeight));
    if (m_left != nullptr) {
        m_left->setPosition(CCPoint(0, bottomHeight));
        m_left->setScaleY(verticalScale);
    }
    if (m_right != nullptr) {
        m_right->setPosition(CCPoint(leftWidth + rescaledWidth, bottomHeight));
        m_right->setScaleY(verticalScale);
    }
    if (m_bottom != nullptr) {
        m_bottom->setPosition(CCPoint(leftWidth, 0));
        m_bottom->setScaleX(horizontalScale);
    }
    if (m_top != nullptr) {
        m_top->setPosition(CCPoint(leftWidth, bottomHeight + rescaledHeight));
        m_top->setScaleX(horizontalScale);
    }
    m_centre->setPosition(CCPoint(leftWidth, bottomHeight));
}

// The dirty flag is cleared only after the layout is done, so several size changes in one frame
// cost one layout.
void CCScale9Sprite::visit() {
    if (m_positionsAreDirty) {
        updatePositions();
        m_positionsAreDirty = false;
    }
    CCNodeRGBA::visit();
}

namespace {
// Calls the function for each child of the batch node that supports colour and opacity; a batch
// node without children does nothing.
template <class CALL>
void eachPiece(CCSpriteBatchNode* batch, CALL&& call) {
    CCArray* children = batch->getChildren();
    if (children == nullptr) return;
    for (unsigned int i = 0; i < children->count(); ++i) {
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(children->objectAtIndex(i))) call(rgba);
    }
}
}  // namespace

void CCScale9Sprite::setColor(const ccColor3B& color) {
    // Without a batch node nothing is stored, so getColor keeps its earlier value.
    if (m_scale9Image == nullptr) return;
    m_color = color;
    eachPiece(m_scale9Image, [&](CCRGBAProtocol* piece) { piece->setColor(color); });
}

void CCScale9Sprite::setOpacity(uint8_t opacity) {
    if (m_scale9Image == nullptr) return;
    m_opacity = opacity;
    eachPiece(m_scale9Image, [&](CCRGBAProtocol* piece) { piece->setOpacity(opacity); });
}

void CCScale9Sprite::setOpacityModifyRGB(bool value) {
    if (m_scale9Image == nullptr) return;
    m_opacityModifyRGB = value;
    eachPiece(m_scale9Image, [&](CCRGBAProtocol* piece) { piece->setOpacityModifyRGB(value); });
}

void CCScale9Sprite::updateDisplayedColor(const ccColor3B& parentColor) {
    // After the base update, the parent's colour is also set on each piece and stored as m_color.
    CCNodeRGBA::updateDisplayedColor(parentColor);
    setColor(parentColor);
}

void CCScale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    setOpacity(parentOpacity);
}

}  // namespace extension
}  // namespace q2d
