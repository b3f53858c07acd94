/*
 * Keeps the quads of several quad particle systems in one shared texture atlas and draws them all
 * at once. addChild checks the system, grows the atlas if needed, places the system by z order and
 * opens a gap for its run through insertChild. updateAllAtlasIndexes recomputes every run start as
 * a running sum in child order, and it runs after each insert, removal or reorder. removeChild
 * closes a run, and reorderChild moves one. visit draws only the atlas and never visits the
 * children, whose quads already sit in it.
 */
#include "engine/effects/particles/CCParticleBatchNode.h"

#include "engine/base/CCArray.h"
#include "engine/effects/particles/CCParticleSystemQuad.h"
#include "engine/nodes/CCGridBase.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

// The default blend suits textures with premultiplied alpha; setTexture switches it for a texture
// without it.
CCParticleBatchNode::CCParticleBatchNode()
    : m_pTextureAtlas(nullptr), m_tBlendFunc{CC_GL_ONE, CC_GL_ONE_MINUS_SRC_ALPHA} {}

CCParticleBatchNode::~CCParticleBatchNode() {
    // The children draw by themselves again should anyone still hold them.
    if (m_pChildren != nullptr) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            static_cast<CCParticleSystem*>(m_pChildren->objectAtIndex(i))->setBatchNode(nullptr);
        }
    }
    // The atlas was created with new in initWithTexture, so this release is its last owned
    // reference.
    if (m_pTextureAtlas != nullptr) m_pTextureAtlas->release();
}

// Autoreleased on success; deleted and null otherwise.
CCParticleBatchNode* CCParticleBatchNode::create(const char* fileImage, unsigned int capacity) {
    auto* batch = new CCParticleBatchNode();
    if (batch->initWithFile(fileImage, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

CCParticleBatchNode* CCParticleBatchNode::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
    auto* batch = new CCParticleBatchNode();
    if (batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

// The texture comes through the shared texture cache; a null name or a failed load is logged and
// refused.
bool CCParticleBatchNode::initWithFile(const char* fileImage, unsigned int capacity) {
    CCTexture2D* texture = fileImage != nullptr ? CCTextureCache::sharedTextureCache()->addImage(fileImage) : nullptr;
    if (texture == nullptr) {
        CCLog("q2d: CCParticleBatchNode: cannot load the texture %s", fileImage != nullptr ? fileImage : "(null)");
        return false;
    }
    return initWithTexture(texture, capacity);
}

// A failed atlas init releases the new atlas and clears the pointer, so the other methods, which
// all test it for null, keep treating the node as not initialised.
bool CCParticleBatchNode::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    if (texture == nullptr) {
        CCLog("q2d: CCParticleBatchNode: no texture");
        return false;
    }
    m_pTextureAtlas = new CCTextureAtlas();
    if (!m_pTextureAtlas->initWithTexture(texture, capacity)) {
        m_pTextureAtlas->release();
        m_pTextureAtlas = nullptr;
        return false;
    }
    // The child array is made with the same capacity as the atlas.
    m_pChildren = new CCArray();
    m_pChildren->initWithCapacity(capacity);
    m_tBlendFunc = ccBlendFunc{CC_GL_ONE, CC_GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

// Keeps the child's own z order and tag.
void CCParticleBatchNode::addChild(CCNode* child) {
    if (child != nullptr) addChild(child, child->getZOrder(), child->getTag());
}

void CCParticleBatchNode::addChild(CCNode* child, int zOrder) {
    if (child != nullptr) addChild(child, zOrder, child->getTag());
}

void CCParticleBatchNode::addChild(CCNode* child, int zOrder, int tag) {
    if (m_pTextureAtlas == nullptr) {
        CCLog("q2d: CCParticleBatchNode: not initialised");
        return;
    }
    auto* system = dynamic_cast<CCParticleSystemQuad*>(child);
    if (system == nullptr) {
        CCLog("q2d: CCParticleBatchNode: only quad particle systems can be added");
        return;
    }
    if (system->getParent() != nullptr) {
        CCLog("q2d: CCParticleBatchNode: the system already has a parent");
        return;
    }
    // Names of the GL textures are compared, so two texture objects for the same GL texture still
    // match.
    CCTexture2D* texture = getTexture();
    if (system->getTexture() == nullptr || texture == nullptr || system->getTexture()->getName() != texture->getName()) {
        CCLog("q2d: CCParticleBatchNode: the system does not use the batch's texture");
        return;
    }
    const ccBlendFunc blend = system->getBlendFunc();
    // The first system sets the batch's blend function; later ones must match it.
    const bool first = m_pChildren == nullptr || m_pChildren->count() == 0;
    if (!first && (blend.src != m_tBlendFunc.src || blend.dst != m_tBlendFunc.dst)) {
        CCLog("q2d: CCParticleBatchNode: the system does not use the batch's blend function");
        return;
    }
    // The atlas grows before anything changes, so a system refused here leaves the batch as it
    // was.
    const unsigned int total = system->getTotalParticles();
    if (m_pTextureAtlas->getTotalQuads() + total > m_pTextureAtlas->getCapacity() &&
        !increaseAtlasCapacityTo(m_pTextureAtlas->getTotalQuads() + total)) {
        return;
    }
    if (first) m_tBlendFunc = blend;

    // Placed after every child of the same or a lower z, as the node's sort orders them.
    CCNode::addChild(system, zOrder, tag);
    // Sorting first gives the system's final position; its run starts where the previous child's
    // run ends. With A at 0 holding 100 particles and B at 100 holding 50, a system placed after B
    // starts at 150.
    sortAllChildren();
    const unsigned int pos = m_pChildren->indexOfObject(system);
    unsigned int atlasIndex = 0;
    if (pos > 0) {
        auto* previous = static_cast<CCParticleSystem*>(m_pChildren->objectAtIndex(pos - 1));
        atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
    }
    insertChild(system, atlasIndex);
    system->setBatchNode(this);
}

// Grows the atlas to exactly the quantity asked for; false when the atlas cannot resize.
bool CCParticleBatchNode::increaseAtlasCapacityTo(unsigned int quantity) {
    CCLog("q2d: CCParticleBatchNode: resizing TextureAtlas capacity from [%lu] to [%lu].",
          static_cast<unsigned long>(m_pTextureAtlas->getCapacity()), static_cast<unsigned long>(quantity));
    const unsigned int old = m_pTextureAtlas->getCapacity();
    if (!m_pTextureAtlas->resizeCapacity(quantity)) {
        CCLog("%s : %s", "q2d::CCParticleBatchNode::increaseAtlasCapacityTo",
              "q2d: WARNING: Not enough memory to resize the atlas");
        return false;
    }
    // The new slots, from the old capacity up to the new one, are filled with empty quads: growing
    // 500 to 650 fills 150 quads from 500.
    m_pTextureAtlas->fillWithEmptyQuadsFromIndex(old, quantity - old);
    return true;
}

// Repeats the capacity check, since it can also be called apart from addChild.
bool CCParticleBatchNode::insertChild(CCParticleSystem* system, unsigned int index) {
    const unsigned int total = system->getTotalParticles();
    if (m_pTextureAtlas->getTotalQuads() + total > m_pTextureAtlas->getCapacity() &&
        !increaseAtlasCapacityTo(m_pTextureAtlas->getTotalQuads() + total)) {
        return false;
    }
    system->setAtlasIndex(index);
    // Shifts the quads from the index on so that they start total slots later, opening the gap for
    // the new run before the quad count grows.
    if (index + total != m_pTextureAtlas->getTotalQuads()) {
        m_pTextureAtlas->moveQuadsFromIndex(index, index + total);
    }
    m_pTextureAtlas->increaseTotalQuadsWith(total);
    // Every later run has moved, so all starts are recomputed rather than just this one.
    updateAllAtlasIndexes();
    return true;
}

// Each start is the sum of the total particles of the children before it: totals 100, 50 and 30
// give starts 0, 100 and 150.
void CCParticleBatchNode::updateAllAtlasIndexes() {
    if (m_pChildren == nullptr) return;
    unsigned int index = 0;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        auto* child = static_cast<CCParticleSystem*>(m_pChildren->objectAtIndex(i));
        child->setAtlasIndex(index);
        index += child->getTotalParticles();
    }
}

// Only children of this batch are handled; anything else is ignored.
void CCParticleBatchNode::removeChild(CCNode* child, bool cleanup) {
    if (child == nullptr || m_pChildren == nullptr || !m_pChildren->containsObject(child)) return;
    auto* system = static_cast<CCParticleSystem*>(child);
    // The retain keeps the system alive through CCNode::removeChild, which may drop the last other
    // reference while the system is still in use here.
    system->retain();
    const unsigned int total = system->getTotalParticles();
    m_pTextureAtlas->removeQuadsAtIndex(system->getAtlasIndex(), total);
    // After the run is closed the atlas holds total fewer quads, so the slots past the new end are
    // blanked.
    m_pTextureAtlas->fillWithEmptyQuadsFromIndex(m_pTextureAtlas->getTotalQuads(), total);
    system->setBatchNode(nullptr);
    CCNode::removeChild(system, cleanup);
    updateAllAtlasIndexes();
    system->release();
}

// Each system is cut loose from the batch before the node drops them, then every quad is removed.
void CCParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_pTextureAtlas == nullptr) return;
    if (m_pChildren != nullptr) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            static_cast<CCParticleSystem*>(m_pChildren->objectAtIndex(i))->setBatchNode(nullptr);
        }
    }
    CCNode::removeAllChildrenWithCleanup(cleanup);
    m_pTextureAtlas->removeAllQuads();
}

// A call with the same z as now changes nothing.
void CCParticleBatchNode::reorderChild(CCNode* child, int zOrder) {
    if (child == nullptr || m_pChildren == nullptr || !m_pChildren->containsObject(child)) return;
    if (zOrder == child->getZOrder()) return;
    auto* system = static_cast<CCParticleSystem*>(child);
    if (m_pChildren->count() > 1) {
        const unsigned int oldIndex = m_pChildren->indexOfObject(system);
        // The new slot is that of the first other child with a higher z, or the end. When the
        // system itself was passed first, removing it moves the later children down one, hence the
        // decrement. With z [self, 1, 2] and a new z of 1 the scan stops at 2, the slot becomes 1,
        // and the result is [1, self, 2].
        unsigned int newIndex = m_pChildren->count();
        bool metSelf = false;
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            CCNode* node = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
            if (node == system) {
                metSelf = true;
                continue;
            }
            if (node->getZOrder() > zOrder) {
                newIndex = i;
                break;
            }
        }
        if (metSelf) --newIndex;
        if (newIndex != oldIndex) {
            system->retain();
            m_pChildren->removeObjectAtIndex(oldIndex);
            m_pChildren->insertObject(system, newIndex);
            system->release();
            // The old start is saved before the recount so the run can be moved from its old place
            // to its new one.
            const unsigned int oldAtlasIndex = system->getAtlasIndex();
            updateAllAtlasIndexes();
            m_pTextureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->getTotalParticles(), system->getAtlasIndex());
            // Rewrites the system's quads at their new place.
            system->updateWithNoTime();
        }
    }
    // Sets the z directly, without the node's own reorder, since the child array is already in
    // order.
    system->_setZOrder(zOrder);
}

// Zeroing all four corners gives the quad no area, so it draws nothing; indexes past the atlas
// capacity are ignored.
void CCParticleBatchNode::disableParticle(unsigned int particleIndex) {
    if (m_pTextureAtlas == nullptr || particleIndex >= m_pTextureAtlas->getCapacity()) return;
    ccV3F_C4B_T2F_Quad& quad = m_pTextureAtlas->getQuads()[particleIndex];
    quad.br.vertices.x = quad.br.vertices.y = 0;
    quad.tr.vertices.x = quad.tr.vertices.y = 0;
    quad.tl.vertices.x = quad.tl.vertices.y = 0;
    quad.bl.vertices.x = quad.bl.vertices.y = 0;
}

CCTexture2D* CCParticleBatchNode::getTexture() {
    return m_pTextureAtlas != nullptr ? m_pTextureAtlas->getTexture() : nullptr;
}

// With ONE as the source factor the colour is not scaled by alpha, which only suits premultiplied
// textures; for others the default blend becomes SRC_ALPHA, ONE_MINUS_SRC_ALPHA. A blend set by
// hand is left alone.
void CCParticleBatchNode::setTexture(CCTexture2D* texture) {
    if (m_pTextureAtlas == nullptr) return;
    m_pTextureAtlas->setTexture(texture);
    if (texture != nullptr && !texture->hasPremultipliedAlpha() && m_tBlendFunc.src == CC_GL_ONE &&
        m_tBlendFunc.dst == CC_GL_ONE_MINUS_SRC_ALPHA) {
        m_tBlendFunc.src = CC_GL_SRC_ALPHA;
    }
}

// One draw call covers every child, which is the point of the batch; an empty atlas draws nothing.
void CCParticleBatchNode::draw() {
    if (m_pTextureAtlas == nullptr || m_pTextureAtlas->getTotalQuads() == 0) return;
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) return;
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    ccGLSetDefaultBlendEquations();
    m_pTextureAtlas->drawQuads();
}

// Unlike a plain node, children are not visited: their quads are drawn with the atlas in draw.
void CCParticleBatchNode::visit() {
    if (!m_bVisible) return;
    kmGLPushMatrix();
    const bool grid = m_pGrid != nullptr && m_pGrid->isActive();
    if (grid) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    transform();
    draw();
    if (grid) m_pGrid->afterDraw(this);
    kmGLPopMatrix();
}

}  // namespace q2d
