#pragma once
// One cell of a table view: a node that knows its index.
#include "engine/extensions/CCSorting.h"
#include "engine/nodes/CCNode.h"

namespace q2d {
namespace extension {

class CCTableViewCell : public CCNode, public CCSortableObject {
public:
    CCTableViewCell() = default;
    static CCTableViewCell* create() {
        auto* cell = new CCTableViewCell();
        cell->autorelease();
        return cell;
    }
    unsigned int getIdx() { return m_uIdx; }
    void setIdx(unsigned int idx) { m_uIdx = idx; }
    // Back to the invalid index, ready for reuse.
    void reset() { m_uIdx = CC_INVALID_INDEX; }
    void setObjectID(unsigned int idx) override { m_uIdx = idx; }
    unsigned int getObjectID() override { return m_uIdx; }

private:
    unsigned int m_uIdx = CC_INVALID_INDEX;
};

}  // namespace extension
}  // namespace q2d
