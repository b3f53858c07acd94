#pragma once
// Moves each child by its own ratio of the node's absolute position, for parallax scrolling.
#include "engine/nodes/CCNode.h"

namespace q2d {

class CCArray;

// The parallax node's record per child: ratio, offset and the child (not retained).
class CCPointObject : public CCObject {
public:
    CCPointObject(const CCPoint& ratio, const CCPoint& offset) : m_tRatio(ratio), m_tOffset(offset), m_pChild(nullptr) {}
    static CCPointObject* pointWithCCPoint(const CCPoint& ratio, const CCPoint& offset);

    virtual const CCPoint& getRatio() { return m_tRatio; }
    virtual void setRatio(const CCPoint& ratio) { m_tRatio = ratio; }
    virtual const CCPoint& getOffset() { return m_tOffset; }
    virtual void setOffset(const CCPoint& offset) { m_tOffset = offset; }
    virtual CCNode* getChild() { return m_pChild; }
    virtual void setChild(CCNode* child) { m_pChild = child; }

private:
    CCPoint m_tRatio;
    CCPoint m_tOffset;
    CCNode* m_pChild;
};

class CCParallaxNode : public CCNode {
public:
    CCParallaxNode();
    ~CCParallaxNode() override;
    static CCParallaxNode* create();

    virtual CCArray* getParallaxArray() { return m_pParallaxArray; }
    virtual void setParallaxArray(CCArray* array);
    virtual void addChild(CCNode* child, unsigned int zOrder, const CCPoint& ratio, const CCPoint& offset);
    using CCNode::addChild;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit() override;

private:
    CCPoint absolutePosition();

    CCArray* m_pParallaxArray;
    CCPoint m_tLastPosition;
};

}  // namespace q2d
