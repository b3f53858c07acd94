/*
 * Shows a data source's cells in a scroll view, creating only those in view and recycling the
 * rest. _updateCellPositions stores each cell's start along the scroll axis plus the total; these
 * size the content and let __indexFromOffset binary-search an offset to an index. On each scroll,
 * scrollViewDidScroll maps the visible edges to a first and last index. It moves cells outside
 * that range to m_pCellsFreed, where dequeueCell hands them back, and asks the data source for
 * missing ones. m_pCellsUsed stays sorted and m_pIndices records which indices are shown, so both
 * change together.
 */
#include "engine/extensions/CCTableView.h"

#include "engine/input/CCTouch.h"

namespace q2d {
namespace extension {

CCTableView::CCTableView() = default;

CCTableView::~CCTableView() {
    delete m_pIndices;
    if (m_pCellsUsed != nullptr) m_pCellsUsed->release();
    if (m_pCellsFreed != nullptr) m_pCellsFreed->release();
    for (int type = 0; type <= 8; ++type) unregisterScriptHandler(type);
}

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, CCSize size) {
    return create(dataSource, size, nullptr);
}

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, CCSize size, CCNode* container) {
    auto* table = new CCTableView();
    // A failed init deletes the not yet autoreleased table and yields null.
    if (!table->initWithViewSize(size, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    // Positions come first because _updateContentSize reads their last entry, the total length.
    table->_updateCellPositions();
    table->_updateContentSize();
    return table;
}

bool CCTableView::initWithViewSize(CCSize size, CCNode* container) {
    if (!CCScrollView::initWithViewSize(size, container)) return false;
    m_pCellsUsed = new CCArrayForObjectSorting();
    m_pCellsFreed = new CCArrayForObjectSorting();
    m_pIndices = new std::set<unsigned int>();
    m_eVordering = kCCTableViewFillBottomUp;
    setDirection(kCCScrollViewDirectionVertical);
    // Registering itself as the scroll delegate routes every scroll to scrollViewDidScroll below.
    CCScrollView::setDelegate(this);
    return true;
}

unsigned int CCTableView::cellCount() {
    return m_pDataSource != nullptr ? m_pDataSource->tableCellCount(this) : 0;
}

void CCTableView::setVerticalFillOrder(CCTableViewVerticalFillOrder order) {
    if (m_eVordering == order) return;
    m_eVordering = order;
    // Cell positions depend on the fill order, so cells already shown are rebuilt; with none
    // shown, the next scroll places them.
    if (m_pCellsUsed->count() > 0) reloadData();
}

void CCTableView::reloadData() {
    // -1 differs from every direction except none, so _updateContentSize resets the content
    // offset.
    m_eOldDirection = -1;
    // Every shown cell goes to the free pool for reuse, is reset and leaves the container; the
    // used array is then replaced wholesale.
    for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i) {
        auto* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
        if (m_pTableViewDelegate != nullptr) m_pTableViewDelegate->tableCellWillRecycle(this, cell);
        m_pCellsFreed->addObject(cell);
        cell->reset();
        if (cell->getParent() == getContainer()) getContainer()->removeChild(cell, true);
    }
    m_pIndices->clear();
    m_pCellsUsed->release();
    m_pCellsUsed = new CCArrayForObjectSorting();
    _updateCellPositions();
    _updateContentSize();
    // Refills the visible range at the reset offset.
    if (cellCount() > 0) scrollViewDidScroll(this);
}

CCTableViewCell* CCTableView::cellAtIndex(unsigned int idx) {
    // The index set answers absence without the linear search in objectWithObjectID.
    if (m_pIndices->find(idx) == m_pIndices->end()) return nullptr;
    return dynamic_cast<CCTableViewCell*>(m_pCellsUsed->objectWithObjectID(idx));
}

void CCTableView::updateCellAtIndex(unsigned int idx) {
    if (idx == CC_INVALID_INDEX) return;
    const unsigned int count = cellCount();
    // The zero check comes first, because count - 1 on an unsigned zero would wrap and let any
    // index through.
    if (count == 0 || idx > count - 1) return;
    // A cell already at this index is recycled first, landing in the pool that dequeueCell draws
    // from.
    if (CCTableViewCell* cell = cellAtIndex(idx)) _moveCellOutOfSight(cell);
    CCTableViewCell* cell = m_pDataSource->tableCellForIndex(this, idx);
    if (cell == nullptr) return;  // a data source without a cell for the index: nothing to place
    _setIndexForCell(idx, cell);
    _addCellIfNecessary(cell);
}

void CCTableView::insertCellAtIndex(unsigned int idx) {
    if (idx == CC_INVALID_INDEX) return;
    const unsigned int count = cellCount();
    if (count == 0 || idx > count - 1) return;
    // If the index is occupied, that cell and every later one in the sorted array move up one
    // index; shifting them all alike keeps the array sorted.
    if (auto* cell = dynamic_cast<CCTableViewCell*>(m_pCellsUsed->objectWithObjectID(idx))) {
        const unsigned int first = m_pCellsUsed->indexOfSortedObject(cell);
        for (unsigned int i = first; i < m_pCellsUsed->count(); ++i) {
            auto* moved = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
            _setIndexForCell(moved->getIdx() + 1, moved);
        }
    }
    CCTableViewCell* cell = m_pDataSource->tableCellForIndex(this, idx);
    if (cell != nullptr) {
        _setIndexForCell(idx, cell);
        _addCellIfNecessary(cell);
    }
    // Positions, content size and the index set are rebuilt for the new count after the cells are
    // placed.
    _updateCellPositions();
    _updateContentSize();
    _rebuildIndices();
}

void CCTableView::_rebuildIndices() {
    // The renumbered cells keep their new indices in the set, so no index has two cells and
    // none is left without its cell.
    m_pIndices->clear();
    for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i) {
        m_pIndices->insert(static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(i))->getIdx());
    }
}

void CCTableView::removeCellAtIndex(unsigned int idx) {
    if (idx == CC_INVALID_INDEX) return;
    const unsigned int count = cellCount();
    if (count == 0 || idx > count - 1) return;
    CCTableViewCell* cell = cellAtIndex(idx);
    if (cell == nullptr) return;
    // Taken before removal: afterwards, the cells from this array position to the end are the ones
    // that followed. With shown indices 3, 4, 5, 6 and idx 4, newIdx is 1, and the loop turns 6
    // into 5 and then 5 into 4.
    const unsigned int newIdx = m_pCellsUsed->indexOfSortedObject(cell);
    _moveCellOutOfSight(cell);
    m_pIndices->erase(idx);
    // Positions are rebuilt before renumbering, so the shifted cells are placed by the new layout.
    _updateCellPositions();
    for (unsigned int i = m_pCellsUsed->count(); i-- > newIdx;) {
        auto* moved = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
        _setIndexForCell(moved->getIdx() - 1, moved);
    }
    _rebuildIndices();
}

CCTableViewCell* CCTableView::dequeueCell() {
    // Hands out the oldest freed cell first. The retain keeps it alive through its removal from
    // the pool, and the autorelease leaves the caller a cell that lasts at least until the pool
    // drains.
    if (m_pCellsFreed->count() == 0) return nullptr;
    auto* cell = static_cast<CCTableViewCell*>(m_pCellsFreed->objectAtIndex(0));
    cell->retain();
    m_pCellsFreed->removeObjectAtIndex(0, true);
    cell->autorelease();
    return cell;
}

void CCTableView::_addCellIfNecessary(CCTableViewCell* cell) {
    // A reused cell may still be a child of the container, so it is not added twice.
    if (cell->getParent() != getContainer()) getContainer()->addChild(cell);
    m_pCellsUsed->insertSortedObject(cell);
    m_pIndices->insert(cell->getIdx());
}

void CCTableView::_updateContentSize() {
    CCSize size = CCSizeZero;
    const unsigned int count = cellCount();
    // Content stays zero-sized unless positions exist for the current count. The scroll axis takes
    // the total length and the other axis the view size.
    if (count > 0 && m_vCellsPositions.size() > count) {
        const float total = m_vCellsPositions[count];
        if (getDirection() == kCCScrollViewDirectionHorizontal) {
            size = CCSize(total, m_tViewSize.height);
        } else {
            size = CCSize(m_tViewSize.width, total);
        }
    }
    setContentSize(size);
    // The offset is reset only when the direction changed since the last call or after reloadData,
    // so ordinary updates keep the scroll position.
    if (m_eOldDirection != getDirection()) {
        if (getDirection() == kCCScrollViewDirectionHorizontal) {
            setContentOffset(CCPoint(0, 0));
        } else {
            setContentOffset(CCPoint(0, minContainerOffset().y));
        }
        m_eOldDirection = getDirection();
    }
}

CCPoint CCTableView::__offsetFromIndex(unsigned int index) {
    // The cell's start along the scroll axis, before any flip.
    if (getDirection() == kCCScrollViewDirectionHorizontal) return CCPoint(m_vCellsPositions[index], 0.0f);
    return CCPoint(0.0f, m_vCellsPositions[index]);
}

CCPoint CCTableView::_offsetFromIndex(unsigned int index) {
    CCPoint offset = __offsetFromIndex(index);
    const CCSize cellSize = m_pDataSource->tableCellSizeForIndex(this, index);
    // Top-down filling mirrors y so that index 0 sits at the top. With container height 300 and a
    // first cell of height 50 starting at 0, y becomes 250, its lower-left corner.
    if (m_eVordering == kCCTableViewFillTopDown) {
        offset.y = getContainer()->getContentSize().height - offset.y - cellSize.height;
    }
    return offset;
}

// Binary search for the cell whose start-to-end span contains the offset. With positions 0, 50,
// 100, 150, 120 gives 2, -10 ends with low at 0 and gives 0, and 200 runs past the last cell and
// gives -1.
long CCTableView::__indexFromOffset(CCPoint offset) {
    const float search = getDirection() == kCCScrollViewDirectionHorizontal ? offset.x : offset.y;
    long low = 0;
    long high = long(cellCount()) - 1;
    // With no cells, the answer is 0.
    if (high < 0) return 0;
    if (m_vCellsPositions.size() < size_t(high) + 2) return -1;  // positions not built for this count
    while (high >= low) {
        const long index = low + (high - low) / 2;
        const float cellStart = m_vCellsPositions[size_t(index)];
        const float cellEnd = m_vCellsPositions[size_t(index) + 1];
        if (search >= cellStart && search <= cellEnd) return index;
        if (search < cellStart) {
            high = index - 1;
        } else {
            low = index + 1;
        }
    }
    return low <= 0 ? 0 : -1;
}

unsigned int CCTableView::_indexFromOffset(CCPoint offset) {
    const long maxIdx = long(cellCount()) - 1;
    // Undoes the top-down mirroring so the search runs on unflipped positions.
    if (m_eVordering == kCCTableViewFillTopDown) offset.y = getContainer()->getContentSize().height - offset.y;
    long index = __indexFromOffset(offset);
    if (index == -1) return CC_INVALID_INDEX;
    index = std::max(0L, index);
    // -1 and anything past the last cell become CC_INVALID_INDEX.
    if (index > maxIdx) return CC_INVALID_INDEX;
    return unsigned(index);
}

void CCTableView::_moveCellOutOfSight(CCTableViewCell* cell) {
    // The delegate hears of the recycle while the cell still has its index and parent. The retain
    // holds the cell across its removal from the used array and the container; the free pool keeps
    // it after the release.
    if (m_pTableViewDelegate != nullptr) m_pTableViewDelegate->tableCellWillRecycle(this, cell);
    cell->retain();
    m_pCellsFreed->addObject(cell);
    m_pCellsUsed->removeSortedObject(cell);
    m_pIndices->erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == getContainer()) getContainer()->removeChild(cell, true);
    cell->release();
}

void CCTableView::_setIndexForCell(unsigned int index, CCTableViewCell* cell) {
    // A zero anchor makes the position from _offsetFromIndex the cell's lower-left corner.
    cell->setAnchorPoint(CCPoint(0.0f, 0.0f));
    cell->setPosition(_offsetFromIndex(index));
    cell->setIdx(index);
}

void CCTableView::_updateCellPositions() {
    const unsigned int count = cellCount();
    // Holds count + 1 entries: each cell's start, then the total. Heights 40 and 60 give 0, 40,
    // 100.
    m_vCellsPositions.resize(size_t(count) + 1, 0.0f);
    if (count > 0) {
        float position = 0;
        for (unsigned int i = 0; i < count; ++i) {
            m_vCellsPositions[i] = position;
            const CCSize cellSize = m_pDataSource->tableCellSizeForIndex(this, i);
            position += getDirection() == kCCScrollViewDirectionHorizontal ? cellSize.width : cellSize.height;
        }
        m_vCellsPositions[count] = position;
    }
}

void CCTableView::scrollViewDidScroll(CCScrollView*) {
    const unsigned int count = cellCount();
    if (count == 0) return;
    // Positions built for another count (the data source changed without a reload): rebuild.
    if (m_vCellsPositions.size() != size_t(count) + 1) _updateCellPositions();
    if (m_pTableViewDelegate != nullptr) m_pTableViewDelegate->scrollViewDidScroll(this);

    // The negated content offset is the container point at the view's lower-left corner.
    // Bottom-up, with positions 0, 50, 100, 150, 200, view height 100, scale 1 and offset -60, the
    // edges 60 and 160 give indices 1 and 3.
    CCPoint offset = getContentOffset() * -1.0f;
    const unsigned int maxIdx = count - 1;
    // Top-down, the start is measured from the view's top edge, since _indexFromOffset mirrors y.
    if (m_eVordering == kCCTableViewFillTopDown) offset.y = offset.y + m_tViewSize.height / getContainer()->getScaleY();
    unsigned int startIdx = _indexFromOffset(offset);
    // An edge past the last cell, or positions not built for this count, falls back to the last
    // index.
    if (startIdx == CC_INVALID_INDEX) startIdx = count - 1;

    if (m_eVordering == kCCTableViewFillTopDown) {
        offset.y -= m_tViewSize.height / getContainer()->getScaleY();
    } else {
        offset.y += m_tViewSize.height / getContainer()->getScaleY();
    }
    // x moves to the right edge as well; only the coordinate on the scroll axis is searched.
    offset.x += m_tViewSize.width / getContainer()->getScaleX();
    unsigned int endIdx = _indexFromOffset(offset);
    if (endIdx == CC_INVALID_INDEX) endIdx = count - 1;

    // Cells before the range are dropped from the front of the sorted array and those after it
    // from the back. Each loop stops at the first cell that stays.
    while (m_pCellsUsed->count() > 0) {
        auto* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(0));
        if (cell->getIdx() >= startIdx) break;
        _moveCellOutOfSight(cell);
    }
    while (m_pCellsUsed->count() > 0) {
        auto* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->lastObject());
        const unsigned int idx = cell->getIdx();
        if (!(idx <= maxIdx && idx > endIdx)) break;
        _moveCellOutOfSight(cell);
    }
    // Only indices without a shown cell are requested from the data source.
    for (unsigned int i = startIdx; i <= endIdx && i != CC_INVALID_INDEX; ++i) {
        if (m_pIndices->find(i) == m_pIndices->end()) updateCellAtIndex(i);
    }
}

bool CCTableView::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!isVisible()) return false;
    const bool began = CCScrollView::ccTouchBegan(touch, event);
    // One touch picks the cell under it in container space for highlighting; a second touch starts
    // a pinch, so any highlight is dropped.
    if (m_pTouches->count() == 1) {
        const unsigned int index = _indexFromOffset(getContainer()->convertTouchToNodeSpace(touch));
        m_pTouchedCell = index == CC_INVALID_INDEX ? nullptr : cellAtIndex(index);
        if (m_pTouchedCell != nullptr && m_pTableViewDelegate != nullptr) {
            m_pTableViewDelegate->tableCellHighlight(this, m_pTouchedCell);
        }
    } else if (m_pTouchedCell != nullptr) {
        if (m_pTableViewDelegate != nullptr) m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        m_pTouchedCell = nullptr;
    }
    return began;
}

void CCTableView::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    CCScrollView::ccTouchMoved(touch, event);
    // Once the scroll view counts the touch as moved, it is a drag and not a tap.
    if (m_pTouchedCell != nullptr && isTouchMoved()) {
        if (m_pTableViewDelegate != nullptr) m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        m_pTouchedCell = nullptr;
    }
}

void CCTableView::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    if (!isVisible()) return;
    if (m_pTouchedCell != nullptr) {
        CCRect bb = boundingBox();
        // The bounding box origin is moved into world space to compare with the touch location; a
        // tap counts only when the touch ends inside the table.
        if (m_pParent != nullptr) bb.origin = m_pParent->convertToWorldSpace(bb.origin);
        if (bb.containsPoint(touch->getLocation()) && m_pTableViewDelegate != nullptr) {
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
            m_pTableViewDelegate->tableCellTapped(this, m_pTouchedCell);
        }
        m_pTouchedCell = nullptr;
    }
    CCScrollView::ccTouchEnded(touch, event);
}

void CCTableView::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    CCScrollView::ccTouchCancelled(touch, event);
    if (m_pTouchedCell != nullptr) {
        // A cancelled touch never taps; it only removes the highlight.
        if (m_pTableViewDelegate != nullptr) m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        m_pTouchedCell = nullptr;
    }
}

}  // namespace extension
}  // namespace q2d
