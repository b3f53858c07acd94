/*
 * Batches sprites that share one texture into a single texture atlas so that they are drawn
 * together. Every sprite below the node, at any depth, is listed in the descendants array, and the
 * sprite at position i owns atlas quad i. addChild checks the sprite's subtree, grows the atlas,
 * then hands the sprite to CCNode and to appendChild, which appends quads and marks the order
 * dirty. On visit, sortAllChildren walks the tree depth first and swaps quads and descendants so
 * both follow drawing order. draw then refreshes transforms and hands every quad to the atlas in
 * one go.
 */
#include "engine/nodes/sprites/CCSpriteBatchNode.h"

#include <GL/glew.h>

#include "engine/base/CCArray.h"
#include "engine/nodes/CCGridBase.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

// Sprites in the subtree of the sprite, itself included.
unsigned int subtreeSprites(CCSprite* sprite) {
    // Counts the sprite itself plus every sprite below it; a non-sprite child and its whole
    // subtree add nothing. Example: a sprite with two sprite children, one of which has one sprite
    // child, gives 4.
    unsigned int count = 1;
    if (CCArray* children = sprite->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            if (auto* child = dynamic_cast<CCSprite*>(children->objectAtIndex(i))) {
                count += subtreeSprites(child);
            }
        }
    }
    return count;
}

// The cast is unchecked, so only arrays that hold sprites alone, such as the descendants array,
// may be passed.
CCSprite* spriteAt(CCArray* array, unsigned int index) { return static_cast<CCSprite*>(array->objectAtIndex(index)); }

}  // namespace

// The default blend function assumes premultiplied alpha; initWithTexture re-derives it from the
// texture.
CCSpriteBatchNode::CCSpriteBatchNode()
    : m_pobTextureAtlas(nullptr), m_blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, m_pobDescendants(nullptr) {}

CCSpriteBatchNode::~CCSpriteBatchNode() {
    if (m_pobDescendants != nullptr) {
        // The descendants go back to drawing themselves: nothing may keep pointing at this batch.
        for (unsigned int i = 0; i < m_pobDescendants->count(); ++i) {
            spriteAt(m_pobDescendants, i)->setBatchNode(nullptr);
        }
        // The array is released only after every descendant has been detached, since spriteAt
        // reads from it.
        m_pobDescendants->release();
    }
    if (m_pobTextureAtlas != nullptr) {
        m_pobTextureAtlas->release();
    }
}

CCSpriteBatchNode* CCSpriteBatchNode::create(const char* fileImage, unsigned int capacity) {
    // A null file name skips the cache and falls into the same logged null return as a failed
    // load.
    CCTexture2D* texture = fileImage != nullptr ? CCTextureCache::sharedTextureCache()->addImage(fileImage) : nullptr;
    if (texture == nullptr) {
        CCLog("q2d: CCSpriteBatchNode: couldn't load the texture %s", fileImage != nullptr ? fileImage : "(null)");
        return nullptr;
    }
    return createWithTexture(texture, capacity);
}

CCSpriteBatchNode* CCSpriteBatchNode::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
    if (texture == nullptr) {
        CCLog("q2d: CCSpriteBatchNode: a batch node needs a texture");
        return nullptr;
    }
    auto* batch = new CCSpriteBatchNode();
    if (!batch->initWithTexture(texture, capacity)) {
        // A failed batch is deleted, not released, because it has not been autoreleased yet.
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

bool CCSpriteBatchNode::init() {
    auto* texture = new CCTexture2D();
    texture->autorelease();
    // An empty texture object with capacity 0, which initWithTexture turns into the default
    // capacity.
    return initWithTexture(texture, 0);
}

bool CCSpriteBatchNode::initWithFile(const char* fileImage, unsigned int capacity) {
    CCTexture2D* texture = fileImage != nullptr ? CCTextureCache::sharedTextureCache()->addImage(fileImage) : nullptr;
    // A null file name passes a null texture on; whether that fails is up to
    // CCTextureAtlas::initWithTexture.
    return initWithTexture(texture, capacity);
}

bool CCSpriteBatchNode::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    // The blend function is reset here first because updateBlendFunc can only switch it to
    // straight alpha, never back.
    m_blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    if (capacity == 0) {
        // Capacity 0 means the default, 29 quads.
        capacity = kDefaultSpriteBatchCapacity;
    }
    auto* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        CCLog("q2d: CCSpriteBatchNode: couldn't make an atlas of %u quads", capacity);
        atlas->release();
        return false;
    }
    setTextureAtlas(atlas);
    // setTextureAtlas has retained the atlas, so dropping the creation reference leaves the batch
    // holding it.
    atlas->release();
    updateBlendFunc();

    // Both arrays are made only when absent, so calling init again keeps existing children and
    // descendants.
    if (m_pChildren == nullptr) {
        m_pChildren = new CCArray();
        m_pChildren->initWithCapacity(capacity);
    }
    if (m_pobDescendants == nullptr) {
        m_pobDescendants = new CCArray();
        m_pobDescendants->initWithCapacity(capacity);
    }
    CCShaderCache* shaders = CCShaderCache::sharedShaderCache();
    // Without a shader cache the program stays null and draw returns before drawing anything.
    setShaderProgram(shaders != nullptr ? shaders->programForKey(kCCShader_PositionTextureColor) : nullptr);
    return true;
}

void CCSpriteBatchNode::setTextureAtlas(CCTextureAtlas* textureAtlas) {
    if (textureAtlas == m_pobTextureAtlas) {
        return;
    }
    // The new atlas is retained before the old one is released.
    if (textureAtlas != nullptr) textureAtlas->retain();
    if (m_pobTextureAtlas != nullptr) m_pobTextureAtlas->release();
    m_pobTextureAtlas = textureAtlas;
}

void CCSpriteBatchNode::updateBlendFunc() {
    CCTexture2D* texture = getTexture();
    // A missing texture is treated like a non-premultiplied one and gets straight-alpha blending.
    if (texture == nullptr || !texture->hasPremultipliedAlpha()) {
        m_blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

CCTexture2D* CCSpriteBatchNode::getTexture() {
    return m_pobTextureAtlas != nullptr ? m_pobTextureAtlas->getTexture() : nullptr;
}

void CCSpriteBatchNode::setTexture(CCTexture2D* texture) {
    if (m_pobTextureAtlas == nullptr) {
        return;
    }
    m_pobTextureAtlas->setTexture(texture);
    // A premultiplied texture leaves the current blend function as it is; only the straight-alpha
    // case is forced.
    if (texture == nullptr || !texture->hasPremultipliedAlpha()) {
        m_blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

// --- scene graph ------------------------------------------------------------------------------

bool CCSpriteBatchNode::acceptsSprite(CCSprite* sprite, const char* operation) {
    CCTexture2D* texture = getTexture();
    // Textures are compared by GL name, so two texture objects sharing one name count as the same
    // texture.
    if (texture == nullptr || sprite->getTexture() == nullptr ||
        sprite->getTexture()->getName() != texture->getName()) {
        CCLog("q2d: CCSpriteBatchNode::%s: the sprite's texture is not the batch node's texture", operation);
        return false;
    }
    // The check recurses, so one non-sprite node or one wrong texture anywhere below rejects the
    // whole subtree.
    if (CCArray* children = sprite->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            auto* child = dynamic_cast<CCSprite*>(children->objectAtIndex(i));
            if (child == nullptr) {
                CCLog("q2d: CCSpriteBatchNode::%s: a batched sprite can only have sprites as children", operation);
                return false;
            }
            if (!acceptsSprite(child, operation)) {
                return false;
            }
        }
    }
    return true;
}

CCSprite* CCSpriteBatchNode::acceptableChild(CCNode* child, const char* operation) {
    if (child == nullptr) {
        CCLog("q2d: CCSpriteBatchNode::%s: the child is null", operation);
        return nullptr;
    }
    auto* sprite = dynamic_cast<CCSprite*>(child);
    if (sprite == nullptr) {
        CCLog("q2d: CCSpriteBatchNode::%s: only sprites can be children of a batch node", operation);
        return nullptr;
    }
    return acceptsSprite(sprite, operation) ? sprite : nullptr;
}

void CCSpriteBatchNode::addChild(CCNode* child) {
    if (child == nullptr) {
        CCLog("q2d: CCSpriteBatchNode::addChild: the child is null");
        return;
    }
    // The node's own z order and tag are used, then the full overload does the checks.
    addChild(child, child->getZOrder(), child->getTag());
}

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder) {
    if (child == nullptr) {
        CCLog("q2d: CCSpriteBatchNode::addChild: the child is null");
        return;
    }
    addChild(child, zOrder, child->getTag());
}

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder, int tag) {
    CCSprite* sprite = acceptableChild(child, "addChild");
    if (sprite == nullptr) {
        return;
    }
    // A sprite that already has a parent is refused rather than moved.
    if (sprite->getParent() != nullptr) {
        CCLog("q2d: CCSpriteBatchNode::addChild: the sprite already has a parent");
        return;
    }
    // Room first, so that a refused child leaves the scene graph and the atlas as they were.
    const unsigned int needed = subtreeSprites(sprite);
    // Growth repeats until the whole subtree fits. Example: capacity 29 with 27 quads and a
    // subtree of 4 needs 31, so one growth to 40 is enough.
    while (m_pobTextureAtlas->getTotalQuads() + needed > m_pobTextureAtlas->getCapacity()) {
        if (!increaseAtlasCapacity()) {
            CCLog("q2d: CCSpriteBatchNode::addChild: no room for the sprite; it is not added");
            return;
        }
    }
    CCNode::addChild(child, zOrder, tag);
    // CCNode::addChild comes first so the sprite has its parent; appendChild's own room check then
    // always passes because room was made above.
    appendChild(sprite);
}

void CCSpriteBatchNode::removeChild(CCNode* child, bool cleanup) {
    if (child == nullptr) {
        return;
    }
    if (auto* sprite = dynamic_cast<CCSprite*>(child)) {
        // Quads come out while the sprite still names this batch, since removeSpriteFromAtlas
        // ignores sprites of any other batch; non-sprite children only leave the node tree.
        removeSpriteFromAtlas(sprite);
    }
    CCNode::removeChild(child, cleanup);
}

void CCSpriteBatchNode::removeChildAtIndex(unsigned int index, bool cleanup) {
    if (m_pChildren == nullptr || index >= m_pChildren->count()) {
        CCLog("q2d: CCSpriteBatchNode::removeChildAtIndex: no child at %u", index);
        return;
    }
    // Goes through removeChild so the sprite's quads are removed as well.
    removeChild(static_cast<CCNode*>(m_pChildren->objectAtIndex(index)), cleanup);
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_pobDescendants != nullptr) {
        for (unsigned int i = 0; i < m_pobDescendants->count(); ++i) {
            // Every descendant is detached, not only direct children, before the node tree and
            // then the atlas and descendants array are emptied.
            spriteAt(m_pobDescendants, i)->setBatchNode(nullptr);
        }
    }
    CCNode::removeAllChildrenWithCleanup(cleanup);
    if (m_pobDescendants != nullptr) {
        m_pobDescendants->removeAllObjects();
    }
    if (m_pobTextureAtlas != nullptr) {
        m_pobTextureAtlas->removeAllQuads();
    }
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int zOrder) {
    // An unchanged z order does nothing, so the reorder flag is not raised.
    if (child == nullptr || zOrder == child->getZOrder()) {
        return;
    }
    CCNode::reorderChild(child, zOrder);
}

// --- ordering ---------------------------------------------------------------------------------

void CCSpriteBatchNode::sortAllChildren() {
    // Nothing happens unless something marked the order dirty, such as appendChild.
    if (!m_bReorderChildDirty) {
        return;
    }
    CCNode::sortAllChildren();
    if (m_pChildren != nullptr && m_pChildren->count() > 0) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            // Each child's subtree is sorted before any index is given out, since updateAtlasIndex
            // reads child order to decide placement.
            static_cast<CCNode*>(m_pChildren->objectAtIndex(i))->sortAllChildren();
        }
        // A single running index is shared by the whole depth-first walk; it ends equal to the
        // number of sprites placed.
        int index = 0;
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            if (auto* sprite = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i))) {
                updateAtlasIndex(sprite, &index);
            }
        }
    }
    m_bReorderChildDirty = false;
}

void CCSpriteBatchNode::updateAtlasIndex(CCSprite* sprite, int* curIndex) {
    // Gives a sprite the next free slot and, when its quad sits elsewhere, swaps that quad and its
    // descendants entry into the slot.
    auto takePlace = [&](CCSprite* placed) {
        const unsigned int oldIndex = placed->getAtlasIndex();
        placed->setAtlasIndex(static_cast<unsigned int>(*curIndex));
        placed->setOrderOfArrival(0);
        if (oldIndex != static_cast<unsigned int>(*curIndex)) {
            swap(static_cast<int>(oldIndex), *curIndex);
        }
        (*curIndex)++;
    };
    CCArray* children = sprite->getChildren();
    const unsigned int count = children != nullptr ? children->count() : 0;
    if (count == 0) {
        takePlace(sprite);
        return;
    }
    bool placed = false;
    // Children are already sorted by z, so a first child with z at least 0 means the parent goes
    // before all its children.
    if (static_cast<CCNode*>(children->objectAtIndex(0))->getZOrder() >= 0) {
        takePlace(sprite);
        placed = true;
    }
    for (unsigned int i = 0; i < count; ++i) {
        auto* child = dynamic_cast<CCSprite*>(children->objectAtIndex(i));
        // Non-sprite children get no slot and their subtrees are skipped.
        if (child == nullptr) {
            continue;
        }
        // The parent takes its slot just before its first child with z at least 0. Example:
        // children with z -1 and 0 from slot 5 give the -1 child slot 5, the parent 6 and the 0
        // child 7.
        if (!placed && child->getZOrder() >= 0) {
            takePlace(sprite);
            placed = true;
        }
        updateAtlasIndex(child, curIndex);
    }
    // All children have negative z, so the parent is drawn after all of them.
    if (!placed) {
        takePlace(sprite);
    }
}

void CCSpriteBatchNode::swap(int oldIndex, int newIndex) {
    const auto count = static_cast<int>(m_pobDescendants->count());
    // Bounds come from the descendants count, which is assumed to match the atlas quad count.
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count) {
        CCLog("q2d: CCSpriteBatchNode: can't swap quads %d and %d of %d", oldIndex, newIndex, count);
        return;
    }
    ccV3F_C4B_T2F_Quad* quads = m_pobTextureAtlas->getQuads();
    const ccV3F_C4B_T2F_Quad quad = quads[oldIndex];
    // The sprite now at newIndex moves to oldIndex; the placed sprite's own index was already set
    // by the caller.
    CCSprite* displaced = spriteAt(m_pobDescendants, static_cast<unsigned int>(newIndex));
    displaced->setAtlasIndex(static_cast<unsigned int>(oldIndex));
    m_pobDescendants->exchangeObjectAtIndex(static_cast<unsigned int>(oldIndex), static_cast<unsigned int>(newIndex));
    quads[oldIndex] = quads[newIndex];
    quads[newIndex] = quad;
}

// Assigns indices in drawing order: negative-z children, then the sprite, then the others, and
// returns the next free index. The batch itself gets no index when passed as parent. Example: from
// 0, a sprite with children at z -2 and 3 gives 0, 1 and 2 and returns 3.
unsigned int CCSpriteBatchNode::rebuildIndexInOrder(CCSprite* parent, unsigned int index) {
    CCArray* children = parent->getChildren();
    if (children != nullptr) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            auto* child = dynamic_cast<CCSprite*>(children->objectAtIndex(i));
            if (child != nullptr && child->getZOrder() < 0) {
                index = rebuildIndexInOrder(child, index);
            }
        }
    }
    if (!parent->isEqual(this)) {
        parent->setAtlasIndex(index);
        index++;
    }
    if (children != nullptr) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            auto* child = dynamic_cast<CCSprite*>(children->objectAtIndex(i));
            if (child != nullptr && child->getZOrder() >= 0) {
                index = rebuildIndexInOrder(child, index);
            }
        }
    }
    return index;
}

unsigned int CCSpriteBatchNode::highestAtlasIndexInChild(CCSprite* sprite) {
    // Follows the last child down until a sprite has no children; the deepest last sprite holds
    // the highest index of the subtree when indices are in drawing order. A non-sprite last child
    // stops the walk early.
    while (sprite->getChildren() != nullptr && sprite->getChildren()->count() > 0) {
        auto* last = dynamic_cast<CCSprite*>(sprite->getChildren()->lastObject());
        if (last == nullptr) {
            break;
        }
        sprite = last;
    }
    return sprite->getAtlasIndex();
}

unsigned int CCSpriteBatchNode::lowestAtlasIndexInChild(CCSprite* sprite) {
    // Same walk along first children, reaching the subtree's lowest index.
    while (sprite->getChildren() != nullptr && sprite->getChildren()->count() > 0) {
        auto* first = dynamic_cast<CCSprite*>(sprite->getChildren()->objectAtIndex(0));
        if (first == nullptr) {
            break;
        }
        sprite = first;
    }
    return sprite->getAtlasIndex();
}

unsigned int CCSpriteBatchNode::atlasIndexForChild(CCSprite* sprite, int z) {
    CCNode* parent = sprite->getParent();
    CCArray* siblings = parent != nullptr ? parent->getChildren() : nullptr;
    // The all-ones value is what this code treats as indexOfObject's not-found result.
    const unsigned int position = siblings != nullptr ? siblings->indexOfObject(sprite) : 0;
    const bool found = siblings != nullptr && position != 0xffffffffu;
    CCSprite* previous = nullptr;
    if (found && position > 0) {
        previous = dynamic_cast<CCSprite*>(siblings->objectAtIndex(position - 1));
    }
    // A direct child of the batch goes right after the previous sibling's whole subtree, or at 0
    // when it comes first.
    if (parent == this) {
        if (!found || position == 0 || previous == nullptr) {
            return 0;
        }
        return highestAtlasIndexInChild(previous) + 1;
    }
    auto* parentSprite = dynamic_cast<CCSprite*>(parent);
    if (parentSprite == nullptr) {
        return 0;
    }
    if (!found || position == 0 || previous == nullptr) {
        // A first child with negative z takes the parent's own slot, pushing the parent behind it;
        // otherwise it goes right after the parent.
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    }
    // Previous sibling on the same side of the parent: go after that sibling's subtree.
    if ((previous->getZOrder() < 0 && z < 0) || (previous->getZOrder() >= 0 && z >= 0)) {
        return highestAtlasIndexInChild(previous) + 1;
    }
    // Previous sibling has negative z and this one not, so the parent sits between them and this
    // child goes right after it.
    return parentSprite->getAtlasIndex() + 1;
}

// --- descendants ------------------------------------------------------------------------------

bool CCSpriteBatchNode::increaseAtlasCapacity() {
    const unsigned int oldCapacity = m_pobTextureAtlas->getCapacity();
    // Integer growth by about a third, always above the old capacity. Example: 29 gives 30*4/3 =
    // 40, and 0 gives 1.
    const unsigned int newCapacity = (oldCapacity + 1) * 4 / 3;
    CCLog("q2d: CCSpriteBatchNode: resizing TextureAtlas capacity from [%lu] to [%lu].",
          static_cast<unsigned long>(oldCapacity), static_cast<unsigned long>(newCapacity));
    if (!m_pobTextureAtlas->resizeCapacity(newCapacity)) {
        CCLog("%s : %s", "q2d::CCSpriteBatchNode::increaseAtlasCapacity",
              "q2d: WARNING: Not enough memory to resize the atlas");
        return false;
    }
    return true;
}

bool CCSpriteBatchNode::ensureRoomFor(unsigned int index) {
    // Stops only when index fits below the capacity and at least one quad is free.
    while (index >= m_pobTextureAtlas->getCapacity() ||
           m_pobTextureAtlas->getCapacity() == m_pobTextureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity()) {
            return false;
        }
    }
    return true;
}

bool CCSpriteBatchNode::appendChild(CCSprite* sprite) {
    if (sprite == nullptr || m_pobTextureAtlas == nullptr) {
        return false;
    }
    const unsigned int needed = subtreeSprites(sprite);
    // Room for the whole subtree is made before anything changes, so the recursive calls below
    // never need to grow.
    while (m_pobTextureAtlas->getTotalQuads() + needed > m_pobTextureAtlas->getCapacity()) {
        if (!increaseAtlasCapacity()) {
            CCLog("q2d: CCSpriteBatchNode::appendChild: no room for the sprite; it is not placed");
            return false;
        }
    }
    // The new quads are appended in visiting order, not drawing order, so a sort is requested.
    m_bReorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    m_pobDescendants->addObject(sprite);
    // The last position in descendants; it matches the atlas slot only while both hold the same
    // count.
    const unsigned int index = m_pobDescendants->count() - 1;
    sprite->setAtlasIndex(index);
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);

    // Children are appended right after their parent regardless of z; the requested sort fixes the
    // order.
    if (CCArray* children = sprite->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            if (auto* child = dynamic_cast<CCSprite*>(children->objectAtIndex(i))) {
                appendChild(child);
            }
        }
    }
    return true;
}

bool CCSpriteBatchNode::insertChild(CCSprite* sprite, unsigned int index) {
    if (sprite == nullptr || m_pobTextureAtlas == nullptr) {
        return false;
    }
    // The index may equal the current count, which appends.
    if (index > m_pobTextureAtlas->getTotalQuads() || index > m_pobDescendants->count()) {
        CCLog("q2d: CCSpriteBatchNode::insertChild: index %u is past the end", index);
        return false;
    }
    const unsigned int needed = subtreeSprites(sprite);
    while (m_pobTextureAtlas->getTotalQuads() + needed > m_pobTextureAtlas->getCapacity()) {
        if (!increaseAtlasCapacity()) {
            CCLog("q2d: CCSpriteBatchNode::insertChild: no room for the sprite; it is not placed");
            return false;
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);
    m_pobDescendants->insertObject(sprite, index);
    // Every sprite behind the insertion point now sits one slot later.
    for (unsigned int i = index + 1; i < m_pobDescendants->count(); ++i) {
        CCSprite* behind = spriteAt(m_pobDescendants, i);
        behind->setAtlasIndex(behind->getAtlasIndex() + 1);
    }
    if (CCArray* children = sprite->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            if (auto* child = dynamic_cast<CCSprite*>(children->objectAtIndex(i))) {
                // Each child's slot is computed from its siblings and parent instead of following
                // the parent directly; no sort is requested here.
                insertChild(child, atlasIndexForChild(child, child->getZOrder()));
            }
        }
    }
    return true;
}

void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite* sprite) {
    // Another batch's sprite (or a self-rendered one) owns no quad here.
    if (sprite == nullptr || sprite->getBatchNode() != this) {
        return;
    }
    // An index past the quad count removes no quad, but the sprite is still detached and unlisted.
    if (sprite->getAtlasIndex() < m_pobTextureAtlas->getTotalQuads()) {
        m_pobTextureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    }
    sprite->setBatchNode(nullptr);
    const unsigned int index = m_pobDescendants->indexOfObject(sprite);
    if (index != 0xffffffffu) {
        m_pobDescendants->removeObjectAtIndex(index);
        // Sprites behind the removed entry move one slot earlier to stay in step with the atlas.
        for (unsigned int i = index; i < m_pobDescendants->count(); ++i) {
            CCSprite* behind = spriteAt(m_pobDescendants, i);
            behind->setAtlasIndex(behind->getAtlasIndex() - 1);
        }
    }
    // Children still name this batch, so each of them loses its quad and entry too.
    if (CCArray* children = sprite->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            if (auto* child = dynamic_cast<CCSprite*>(children->objectAtIndex(i))) {
                removeSpriteFromAtlas(child);
            }
        }
    }
}

// --- direct quad placement --------------------------------------------------------------------

void CCSpriteBatchNode::insertQuadFromSprite(CCSprite* sprite, unsigned int index) {
    // Room is made for the index before the bounds check, so a refused index may still grow the
    // atlas.
    if (sprite == nullptr || !ensureRoomFor(index)) {
        CCLog("q2d: CCSpriteBatchNode::insertQuadFromSprite: no room for quad %u", index);
        return;
    }
    if (index > m_pobTextureAtlas->getTotalQuads()) {
        CCLog("q2d: CCSpriteBatchNode::insertQuadFromSprite: index %u is past the end", index);
        return;
    }
    // The sprite gets a quad but no descendants entry.
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// Inserts nothing: only points the sprite at slot index, growing the atlas first if that slot lies
// beyond capacity.
void CCSpriteBatchNode::updateQuadFromSprite(CCSprite* sprite, unsigned int index) {
    if (sprite == nullptr || !ensureRoomFor(index)) {
        CCLog("q2d: CCSpriteBatchNode::updateQuadFromSprite: no room for quad %u", index);
        return;
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

CCSpriteBatchNode* CCSpriteBatchNode::addSpriteWithoutQuad(CCSprite* child, unsigned int z, int tag) {
    if (acceptableChild(child, "addSpriteWithoutQuad") == nullptr) {
        return this;
    }
    // z doubles as the atlas index and, below, as the z order.
    child->setAtlasIndex(z);
    unsigned int i = 0;
    for (; i < m_pobDescendants->count(); ++i) {
        // Keeps descendants sorted by atlas index. Example: indices 0, 1 and 3 with z 2 insert the
        // child at position 2.
        if (spriteAt(m_pobDescendants, i)->getAtlasIndex() >= z) {
            break;
        }
    }
    m_pobDescendants->insertObject(child, i);
    CCNode::addChild(child, static_cast<int>(z), tag);
    // The flag is cleared after the add so that sortAllChildren skips this batch and keeps the
    // given indices.
    m_bReorderChildDirty = false;
    return this;
}

// --- drawing ----------------------------------------------------------------------------------

void CCSpriteBatchNode::visit() {
    if (!m_bVisible) {
        return;
    }
    kmGLPushMatrix();
    const bool grid = m_pGrid != nullptr && m_pGrid->isActive();
    if (grid) {
        m_pGrid->beforeDraw();
        // With an active grid the ancestors' transforms are applied here as well.
        transformAncestors();
    }
    // Sorting comes before draw so quads are in drawing order when the atlas draws them.
    sortAllChildren();
    transform();
    draw();
    if (grid) {
        m_pGrid->afterDraw(this);
    }
    kmGLPopMatrix();
    setOrderOfArrival(0);
}

void CCSpriteBatchNode::draw() {
    // An empty atlas or missing shader draws nothing and leaves GL state untouched.
    if (m_pobTextureAtlas == nullptr || m_pobTextureAtlas->getTotalQuads() == 0) {
        return;
    }
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins();
    // Only direct children are called here, ahead of drawQuads.
    if (m_pChildren != nullptr) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            static_cast<CCNode*>(m_pChildren->objectAtIndex(i))->updateTransform();
        }
    }
    ccGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    ccGLBlendResetToCache();
    m_pobTextureAtlas->drawQuads();
}

}  // namespace q2d
