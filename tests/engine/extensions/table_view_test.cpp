// The table view: only the visible cells exist, cells scrolled out of sight are reused through
// the free list while scrolling a thousand rows, the fill orders, inserting and removing, taps.
#include <set>

#include "engine/extensions/CCTableView.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using namespace q2d::extension;
using q2d::CCPoint;
using q2d::CCSize;

// Serves as both the data source and the delegate: it counts the cells it creates in made, logs
// every index asked for in requested, and records highlight, unhighlight and tap calls as strings
// such as "on 1".
class ROWS : public CCTableViewDataSource, public CCTableViewDelegate {
public:
    ROWS(unsigned int rows, float height) : rows(rows), height(height) {}
    CCSize cellSizeForTable(CCTableView*) override { return CCSize(40, height); }
    // Asks the table for a recycled cell first and creates one only when dequeueCell gives
    // nullptr, so made counts distinct cells; a recycled cell must arrive with its index set to
    // CC_INVALID_INDEX.
    CCTableViewCell* tableCellForIndex(CCTableView* table, unsigned int idx) override {
        requested.push_back(idx);
        CCTableViewCell* cell = table->dequeueCell();
        if (cell == nullptr) {
            cell = CCTableViewCell::create();
            ++made;
        } else {
            EXPECT_EQ(cell->getIdx(), CC_INVALID_INDEX);
        }
        return cell;
    }
    // The count is read from rows on every call, so tests change rows.rows just before inserting
    // or removing to keep the data source and the table in step.
    unsigned int tableCellCount(CCTableView*) override { return rows; }
    void scrollViewDidScroll(CCScrollView*) override {}
    void scrollViewDidZoom(CCScrollView*) override {}
    void tableCellTapped(CCTableView*, CCTableViewCell* cell) override { calls.push_back("tap " + std::to_string(cell->getIdx())); }
    void tableCellHighlight(CCTableView*, CCTableViewCell* cell) override { calls.push_back("on " + std::to_string(cell->getIdx())); }
    void tableCellUnhighlight(CCTableView*, CCTableViewCell* cell) override { calls.push_back("off " + std::to_string(cell->getIdx())); }

    unsigned int rows;
    float height;
    int made = 0;
    std::vector<unsigned int> requested;
    std::vector<std::string> calls;
};

using TableViewTest = ControlTest;

// The cells in use, by index, each placed where its index belongs (bottom-up: index × height).
std::set<unsigned int> shown(CCTableView* table, const ROWS& rows) {
    std::set<unsigned int> out;
    q2d::CCArray* children = table->getContainer()->getChildren();
    // The container's children may be nullptr when no cell was ever added; the loop then returns
    // an empty set.
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        auto* cell = static_cast<CCTableViewCell*>(children->objectAtIndex(i));
        // With 10-point rows, index 4 must sit at y 40, and cellAtIndex must hand back this same
        // cell, so the table's index lookup agrees with the container's children.
        EXPECT_FLOAT_EQ(cell->getPositionY(), float(cell->getIdx()) * rows.height) << cell->getIdx();
        EXPECT_EQ(table->cellAtIndex(cell->getIdx()), cell);
        out.insert(cell->getIdx());
    }
    return out;
}

// Every row inside the window has a cell; a row touching its edge may have one; no other row does.
void expectWindow(CCTableView* table, const ROWS& rows) {
    // The offset is negative once scrolled into the content, so its negation is the content y at
    // the window's bottom: an offset of -20 in a 40-point view covers 20 to 60.
    const float bottom = -table->getContentOffset().y;
    const float top = bottom + table->getViewSize().height;
    const std::set<unsigned int> visible = shown(table, rows);
    // A 40-point window over 10-point rows holds at most four rows inside it plus one touching
    // each edge, hence at most six cells.
    ASSERT_LE(visible.size(), 6u);
    for (unsigned int i = 0; i < rows.rows; ++i) {
        const float start = float(i) * rows.height, end = start + rows.height;
        if (start < top && end > bottom) {
            EXPECT_EQ(visible.count(i), 1u) << i << " at " << bottom;
        } else if (start > top || end < bottom) {
            EXPECT_EQ(visible.count(i), 0u) << i << " at " << bottom;
        }
    }
}

TEST_F(TableViewTest, AThousandRowsScrollThroughAHandfulOfCells) {
    ROWS rows(1000, 10);
    CCTableView* table = running(CCTableView::create(&rows, CCSize(40, 40)));
    table->reloadData();
    // Bottom-up: the start of the list at the container's top shows the last rows.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 40 - 10000);
    expectWindow(table, rows);

    // Steps of 7 points do not divide the 10-point rows, so the offsets land at many different
    // places within a row rather than on row edges.
    for (float y = 40 - 10000; y <= 0; y += 7) {
        table->setContentOffset(CCPoint(0, y));
        expectWindow(table, rows);
    }
    // At offset 0 the window covers 0 to 40: rows 0 to 3 lie inside, and row 4 starts exactly at
    // the top edge and still has its cell.
    table->setContentOffset(CCPoint(0, 0));
    EXPECT_EQ(shown(table, rows), (std::set<unsigned int>{0, 1, 2, 3, 4}));
    EXPECT_LE(rows.made, 7);  // every other row reused a cell
    EXPECT_GT(rows.requested.size(), 1000u);
    // Every cell ever made is either in use or on the free list.
    EXPECT_EQ(table->cellsInUse() + table->cellsWaiting(), unsigned(rows.made));
}

TEST_F(TableViewTest, TheFillOrdersRequestTheRowsAtTheTop) {
    ROWS rows(100, 40);
    CCTableView* table = running(CCTableView::create(&rows, CCSize(40, 200)));
    // 100 rows of 40 make 4000 points; minus the 200-point view gives -3800, so the window covers
    // 3800 to 4000, rows 95 to 99 plus row 94 touching its bottom edge.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -3800);
    EXPECT_EQ(rows.requested, (std::vector<unsigned int>{94, 95, 96, 97, 98, 99}));

    rows.requested.clear();
    table->setVerticalFillOrder(kCCTableViewFillTopDown);
    EXPECT_EQ(rows.requested, (std::vector<unsigned int>{0, 1, 2, 3, 4, 5}));
    // Top-down puts index 0 at the container's top: 4000 - 40 = 3960.
    EXPECT_FLOAT_EQ(table->cellAtIndex(0)->getPositionY(), 4000 - 40);
    rows.requested.clear();
    // The window moves to 3750..3950, so row 0 (3960..4000) leaves it and row 6, at 4000 - 7 × 40
    // = 3720..3760 under top-down, comes into it.
    table->setContentOffset(CCPoint(0, -3800 + 50));
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(rows.requested, (std::vector<unsigned int>{6}));

    rows.requested.clear();
    table->setVerticalFillOrder(kCCTableViewFillTopDown);  // unchanged: no reload
    EXPECT_TRUE(rows.requested.empty());
}

TEST_F(TableViewTest, NoRowsMakeAnEmptyContainer) {
    ROWS rows(0, 10);
    CCTableView* table = running(CCTableView::create(&rows, CCSize(40, 40)));
    table->reloadData();
    EXPECT_TRUE(table->getContainer()->getContentSize().equals(CCSize(0, 0)));
    EXPECT_TRUE(rows.requested.empty());
    // With no rows, updating or removing index 0 asks the data source for nothing.
    table->updateCellAtIndex(0);
    table->removeCellAtIndex(0);
    EXPECT_TRUE(rows.requested.empty());
}

TEST_F(TableViewTest, RemovingACellRenumbersTheOnesAfterIt) {
    ROWS rows(1000, 10);
    CCTableView* table = running(CCTableView::create(&rows, CCSize(40, 40)));
    table->reloadData();
    // The window covers 20 to 60: rows 2 to 5 inside and row 6 touching its top.
    table->setContentOffset(CCPoint(0, -20));  // rows 2 to 6
    ASSERT_EQ(shown(table, rows), (std::set<unsigned int>{2, 3, 4, 5, 6}));
    q2d::CCNode* fourth = table->cellAtIndex(4);
    rows.rows = 999;
    table->removeCellAtIndex(3);
    // The old row 4 is now row 3 and the old row 6 became row 5, so no cell is left at index 6 and
    // four cells remain in use.
    EXPECT_EQ(table->cellAtIndex(3), fourth);
    EXPECT_EQ(table->cellAtIndex(6), nullptr);
    EXPECT_EQ(table->cellsInUse(), 4u);
    // The row that moved into the window gets its cell, and no row gets a second one.
    rows.requested.clear();
    // One point further the window is 21 to 61, so row 6 (60..70) overlaps it and is the only row
    // requested.
    table->setContentOffset(CCPoint(0, -21));
    EXPECT_EQ(rows.requested, (std::vector<unsigned int>{6}));
    EXPECT_EQ(shown(table, rows), (std::set<unsigned int>{2, 3, 4, 5, 6}));
    // Index 999 equals the new row count, so nothing is removed and five cells stay in use.
    table->removeCellAtIndex(999);  // one past the end
    EXPECT_EQ(table->cellsInUse(), 5u);
}

TEST_F(TableViewTest, InsertingACellShiftsTheOnesFromItsIndex) {
    ROWS rows(1000, 10);
    CCTableView* table = running(CCTableView::create(&rows, CCSize(40, 40)));
    table->setContentOffset(CCPoint(0, -20));  // rows 2 to 6
    q2d::CCNode* third = table->cellAtIndex(3);
    rows.rows = 1001;
    rows.requested.clear();
    // Only the new row 3 is requested; the old row 3 moves to index 4 and to y 4 × 10 = 40.
    table->insertCellAtIndex(3);
    EXPECT_EQ(rows.requested, (std::vector<unsigned int>{3}));
    EXPECT_EQ(table->cellAtIndex(4), third);
    EXPECT_FLOAT_EQ(third->getPositionY(), 40);
    // Index 1001 equals the row count, so nothing is inserted and nothing requested.
    table->insertCellAtIndex(1001);  // one past the end
    EXPECT_EQ(rows.requested.size(), 1u);
}

TEST_F(TableViewTest, ATapHighlightsThenTapsAndADragOnlyUnhighlights) {
    ROWS rows(1000, 10);
    CCTableView* table = running(CCTableView::create(&rows, CCSize(40, 40)));
    table->setDelegate(&rows);
    table->reloadData();
    // The window covers 0 to 40, so a press at y 15 lands on row 1.
    table->setContentOffset(CCPoint(0, 0));  // rows 0 to 4, row 1 from y 10 to 20
    press(20, 15);
    release(20, 15);
    EXPECT_EQ(rows.calls, (std::vector<std::string>{"on 1", "off 1", "tap 1"}));

    rows.calls.clear();
    press(20, 15);
    // Moving 10 points passes the drag threshold: the highlight is taken back and no tap follows.
    move(20, 25);  // past the threshold
    move(20, 30);
    release(20, 30);
    EXPECT_EQ(rows.calls, (std::vector<std::string>{"on 1", "off 1"}));
}

}  // namespace
