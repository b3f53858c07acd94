/*
 * Moves children by their own ratio of the node's absolute position. Each child added through the
 * four-argument addChild gets a CCPointObject in m_pParallaxArray, holding its ratio, offset and
 * an unretained pointer to the child. The child is placed at once from the node's local position.
 * After that, visit repositions every recorded child whenever the absolute position has moved
 * since the last repositioning. The remove methods drop the records before CCNode removes the
 * children, so the array and the child list stay paired.
 */
#include "engine/effects/tilemaps/CCParallaxNode.h"

#include <cmath>

#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {
// A move smaller than this on both axes counts as no move, so visit skips repositioning.
constexpr float kPositionEpsilon = 1.1920929e-7f;
}

CCPointObject* CCPointObject::pointWithCCPoint(const CCPoint& ratio, const CCPoint& offset) {
    auto* point = new CCPointObject(ratio, offset);
    point->autorelease();
    return point;
}

// The array starts with room for 5 records. m_tLastPosition starts away from the origin, so a node
// first visited at (0, 0) still gets its children placed.
CCParallaxNode::CCParallaxNode() : m_pParallaxArray(new CCArray(5)), m_tLastPosition(-100, -100) {}

CCParallaxNode::~CCParallaxNode() {
    if (m_pParallaxArray != nullptr) m_pParallaxArray->release();
}

CCParallaxNode* CCParallaxNode::create() {
    auto* node = new CCParallaxNode();
    node->autorelease();
    return node;
}

// Retaining before releasing keeps an array that is set again from being freed in between. A null
// array is allowed: addChild then refuses every child, and visit skips the loop.
void CCParallaxNode::setParallaxArray(CCArray* array) {
    if (array != nullptr) array->retain();
    if (m_pParallaxArray != nullptr) m_pParallaxArray->release();
    m_pParallaxArray = array;
}

// A missing array is reported with the same message as a null child. The first placement uses the
// local m_obPosition, not the absolute one. For example, a node at (100, 0) with ratio (0.5, 1)
// and offset (10, 20) puts the child at (60, 20). zOrder is cast to int, and the child keeps its
// own tag.
void CCParallaxNode::addChild(CCNode* child, unsigned int zOrder, const CCPoint& ratio, const CCPoint& offset) {
    if (child == nullptr || m_pParallaxArray == nullptr) {
        CCLog("q2d: CCParallaxNode::addChild: the child is null");
        return;
    }
    if (child->getParent() != nullptr) {
        CCLog("q2d: CCParallaxNode::addChild: the child already has a parent");
        return;
    }
    CCPointObject* point = CCPointObject::pointWithCCPoint(ratio, offset);
    point->setChild(child);
    m_pParallaxArray->addObject(point);
    const CCPoint& own = m_obPosition;
    child->setPosition(CCPoint(own.x * ratio.x + offset.x, own.y * ratio.y + offset.y));
    CCNode::addChild(child, static_cast<int>(zOrder), child->getTag());
}

// Only the first matching record is removed. The CCNode removal runs even when the child had no
// record.
void CCParallaxNode::removeChild(CCNode* child, bool cleanup) {
    if (m_pParallaxArray != nullptr) {
        for (unsigned int i = 0; i < m_pParallaxArray->count(); ++i) {
            auto* point = static_cast<CCPointObject*>(m_pParallaxArray->objectAtIndex(i));
            if (point->getChild() == child) {
                m_pParallaxArray->removeObjectAtIndex(i);
                break;
            }
        }
    }
    CCNode::removeChild(child, cleanup);
}

void CCParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_pParallaxArray != nullptr) m_pParallaxArray->removeAllObjects();
    CCNode::removeAllChildrenWithCleanup(cleanup);
}

// Only positions are summed up the parent chain; the parents' scale, rotation and anchor are not
// taken into account.
CCPoint CCParallaxNode::absolutePosition() {
    CCPoint position = m_obPosition;
    for (CCNode* node = m_pParent; node != nullptr; node = node->getParent()) {
        const CCPoint& p = node->getPosition();
        position = CCPoint(position.x + p.x, position.y + p.y);
    }
    return position;
}

// Each child is set to p*ratio + offset - p, which cancels the node's own move and leaves the
// child moved by p*ratio. For example, an absolute x of 200 with ratio 0.5 and offset 0 gives the
// child x = -100, so on screen it has moved 100, half the scroll. m_tLastPosition changes only
// when a repositioning happens.
void CCParallaxNode::visit() {
    const CCPoint p = absolutePosition();
    if (std::fabs(p.x - m_tLastPosition.x) >= kPositionEpsilon || std::fabs(p.y - m_tLastPosition.y) >= kPositionEpsilon) {
        for (unsigned int i = 0; m_pParallaxArray != nullptr && i < m_pParallaxArray->count(); ++i) {
            auto* point = static_cast<CCPointObject*>(m_pParallaxArray->objectAtIndex(i));
            const CCPoint& ratio = point->getRatio();
            const CCPoint& offset = point->getOffset();
            point->getChild()->setPosition(
                CCPoint(-p.x + p.x * ratio.x + offset.x, -p.y + p.y * ratio.y + offset.y));
        }
        m_tLastPosition = p;
    }
    CCNode::visit();
}

}  // namespace q2d
