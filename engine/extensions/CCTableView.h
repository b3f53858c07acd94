/*
 * Declares a table view that is a scroll view and also its own scroll delegate. A data source
 * supplies the cell count, the cell sizes and the cells, and an optional table delegate receives
 * taps, highlights and recycle notices. Cells on display sit in one sortable collection and
 * recycled cells in a second one. A set of indices and a vector of per-cell positions are kept
 * beside them. The fill order chooses whether cells are laid out top-down or bottom-up.
 */
#pragma once
// A scroll view showing a long column or row of cells, of which only the visible ones exist;
// cells scrolled out of sight wait in a free list for the data source to take them again.
#include <set>
#include <vector>

#include "engine/extensions/CCScrollView.h"
#include "engine/extensions/CCSorting.h"
#include "engine/extensions/CCTableViewCell.h"

namespace q2d {
namespace extension {

class CCTableView;

// The class starts with bottom-up, the member default further down.
enum CCTableViewVerticalFillOrder {
    kCCTableViewFillTopDown = 0,
    kCCTableViewFillBottomUp = 1,
};

class CCTableViewDelegate : public CCScrollViewDelegate {
public:
    // Only the tap callback is required; highlight, unhighlight and will-recycle default to doing
    // nothing.
    virtual void tableCellTapped(CCTableView* table, CCTableViewCell* cell) = 0;
    virtual void tableCellHighlight(CCTableView*, CCTableViewCell*) {}
    virtual void tableCellUnhighlight(CCTableView*, CCTableViewCell*) {}
    virtual void tableCellWillRecycle(CCTableView*, CCTableViewCell*) {}
};

class CCTableViewDataSource {
public:
    virtual ~CCTableViewDataSource() = default;
    // With neither size method overridden this falls through to cellSizeForTable and then to
    // CCSizeZero, so every cell gets a zero size.
    virtual CCSize tableCellSizeForIndex(CCTableView* table, unsigned int) { return cellSizeForTable(table); }
    virtual CCSize cellSizeForTable(CCTableView*) { return CCSizeZero; }
    // Implementations can get a spare cell from dequeueCell before creating a new one.
    virtual CCTableViewCell* tableCellForIndex(CCTableView* table, unsigned int idx) = 0;
    virtual unsigned int tableCellCount(CCTableView* table) = 0;
};

class CCTableView : public CCScrollView, public CCScrollViewDelegate {
public:
    CCTableView();
    ~CCTableView() override;

    static CCTableView* create(CCTableViewDataSource* dataSource, CCSize size);
    static CCTableView* create(CCTableViewDataSource* dataSource, CCSize size, CCNode* container);
    // The container is optional; null is the default.
    bool initWithViewSize(CCSize size, CCNode* container = nullptr);

    CCTableViewDataSource* getDataSource() { return m_pDataSource; }
    // Only stores the pointer; nothing shown here retains the source. The same holds for
    // setDelegate.
    void setDataSource(CCTableViewDataSource* source) { m_pDataSource = source; }
    CCTableViewDelegate* getDelegate() { return m_pTableViewDelegate; }
    void setDelegate(CCTableViewDelegate* delegate) { m_pTableViewDelegate = delegate; }
    void setVerticalFillOrder(CCTableViewVerticalFillOrder order);
    CCTableViewVerticalFillOrder getVerticalFillOrder() { return m_eVordering; }

    void updateCellAtIndex(unsigned int idx);
    void insertCellAtIndex(unsigned int idx);
    void removeCellAtIndex(unsigned int idx);
    void reloadData();
    // A recycled cell (autoreleased), or null.
    CCTableViewCell* dequeueCell();
    // The cell on display for the index, or null.
    CCTableViewCell* cellAtIndex(unsigned int idx);

    void scrollViewDidScroll(CCScrollView* view) override;
    void scrollViewDidZoom(CCScrollView*) override {}

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    // For whoever inspects the recycling.
    unsigned int cellsInUse() { return m_pCellsUsed != nullptr ? m_pCellsUsed->count() : 0; }
    // Like cellsInUse, this reports 0 while the collection has not been created yet.
    unsigned int cellsWaiting() { return m_pCellsFreed != nullptr ? m_pCellsFreed->count() : 0; }

protected:
    long __indexFromOffset(CCPoint offset);
    unsigned int _indexFromOffset(CCPoint offset);
    CCPoint __offsetFromIndex(unsigned int index);
    CCPoint _offsetFromIndex(unsigned int index);
    void _moveCellOutOfSight(CCTableViewCell* cell);
    void _setIndexForCell(unsigned int index, CCTableViewCell* cell);
    void _addCellIfNecessary(CCTableViewCell* cell);
    void _updateCellPositions();
    void _updateContentSize();
    void _rebuildIndices();
    unsigned int cellCount();

    CCTableViewCell* m_pTouchedCell = nullptr;
    CCTableViewVerticalFillOrder m_eVordering = kCCTableViewFillBottomUp;
    // Created on demand, so it stays null until then, like the two cell collections below.
    std::set<unsigned int>* m_pIndices = nullptr;
    std::vector<float> m_vCellsPositions;
    CCArrayForObjectSorting* m_pCellsUsed = nullptr;
    CCArrayForObjectSorting* m_pCellsFreed = nullptr;
    CCTableViewDataSource* m_pDataSource = nullptr;
    CCTableViewDelegate* m_pTableViewDelegate = nullptr;
    int m_eOldDirection = -1;
};

}  // namespace extension
}  // namespace q2d
