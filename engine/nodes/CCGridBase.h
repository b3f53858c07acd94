#pragma once
// The part of a node's grid that the node itself drives. The grid effects derive their grids
// from it and do the off-screen drawing in beforeDraw and afterDraw.
#include "engine/base/CCObject.h"

namespace q2d {

class CCNode;

class CCGridBase : public CCObject {
public:
    CCGridBase() = default;
    ~CCGridBase() override = default;

    // A node draws through its grid only while the grid is active.
    bool isActive() const { return m_bActive; }
    virtual void setActive(bool active) { m_bActive = active; }

    // Before the node and its children draw: starts rendering into the grid's texture.
    virtual void beforeDraw() {}
    // After them: draws the grid's mesh for the target node.
    virtual void afterDraw(CCNode* target) {}

    virtual void blit() {}
    virtual void reuse() {}
    virtual void calculateVertexPoints() {}

protected:
    bool m_bActive = false;
};

}  // namespace q2d
