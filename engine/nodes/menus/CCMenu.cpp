/*
 * Runs a menu as a layer that fills the window, is centred on screen and holds menu items as
 * children. A touch starts only on a visible, enabled item while the menu is waiting. The menu
 * then tracks that touch, moves the highlight as the finger slides and activates the item under
 * the finger on release. It goes back to waiting when the touch ends, is cancelled or the menu
 * exits. The layout methods place children around the menu's origin, which initWithArray puts at
 * the window centre.
 */
#include "engine/nodes/menus/CCMenu.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCInteger.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/menus/CCMenuItem.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Copies the children that are nodes into a vector, so each layout can walk them twice in child
// order; a menu with no children array gives an empty list.
std::vector<CCNode*> childNodes(CCNode* parent) {
    std::vector<CCNode*> nodes;
    CCArray* children = parent->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (auto* node = dynamic_cast<CCNode*>(children->objectAtIndex(i))) nodes.push_back(node);
    }
    return nodes;
}

// The counts of a grid, each read from a CCInteger; a count that is not one, or 0, ends them.
std::vector<unsigned int> gridCounts(CCArray* counts) {
    std::vector<unsigned int> out;
    for (unsigned int i = 0; counts != nullptr && i < counts->count(); ++i) {
        auto* number = dynamic_cast<CCInteger*>(counts->objectAtIndex(i));
        // Counts 3, 0, 2 give only {3}.
        if (number == nullptr || number->getValue() <= 0) break;
        out.push_back(static_cast<unsigned int>(number->getValue()));
    }
    return out;
}

// Takes the first count and then unsigned ints from the list until a 0; a first count of 0 gives
// an empty array.
CCArray* countsArray(unsigned int first, va_list args) {
    CCArray* counts = CCArray::create();
    for (unsigned int count = first; count != 0; count = va_arg(args, unsigned int)) {
        counts->addObject(CCInteger::create(static_cast<int>(count)));
    }
    return counts;
}

}  // namespace

CCMenu::CCMenu()
    : m_bEnabled(false), m_eState(kCCMenuStateWaiting), m_pSelectedItem(nullptr), m_touchBoundingBox(0, 0, -1, -1) {}

CCMenu::~CCMenu() = default;

CCMenu* CCMenu::create() { return createWithArray(nullptr); }

// The variadic list must end with a null item, and it is passed on as a va_list.
CCMenu* CCMenu::create(CCMenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    CCMenu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

// The null here ends the one-item list.
CCMenu* CCMenu::createWithItem(CCMenuItem* item) { return create(item, nullptr); }

// A null first item reads no arguments and builds an empty menu.
CCMenu* CCMenu::createWithItems(CCMenuItem* firstItem, va_list args) {
    CCArray* items = nullptr;
    if (firstItem != nullptr) {
        items = CCArray::create();
        for (CCMenuItem* item = firstItem; item != nullptr; item = va_arg(args, CCMenuItem*)) items->addObject(item);
    }
    return createWithArray(items);
}

CCMenu* CCMenu::createWithArray(CCArray* items) {
    auto* menu = new CCMenu();
    // On a failed init, release balances the new; on success the menu goes to the autorelease
    // pool.
    if (!menu->initWithArray(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool CCMenu::init() { return initWithArray(nullptr); }

bool CCMenu::initWithArray(CCArray* items) {
    if (!CCLayerRGBA::init()) return false;
    setTouchPriority(kCCMenuHandlerPriority);
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    m_bEnabled = true;

    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    // Because the anchor is ignored for positioning, the layer's origin sits at the window centre,
    // so a child at (0, 0) is drawn mid-screen; the align methods rely on this.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(window);
    setPosition(CCPoint(window.width / 2, window.height / 2));

    for (unsigned int i = 0; items != nullptr && i < items->count(); ++i) {
        // Each item's z-order is its index, which keeps array order among the children; entries
        // that are not nodes are skipped.
        if (auto* node = dynamic_cast<CCNode*>(items->objectAtIndex(i))) addChild(node, static_cast<int>(i));
    }
    m_pSelectedItem = nullptr;
    m_eState = kCCMenuStateWaiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenu::addChild(CCNode* child) { CCLayer::addChild(child); }
void CCMenu::addChild(CCNode* child, int zOrder) { CCLayer::addChild(child, zOrder); }
void CCMenu::addChild(CCNode* child, int zOrder, int tag) { CCLayer::addChild(child, zOrder, tag); }

void CCMenu::removeChild(CCNode* child, bool cleanup) {
    // Clears the selection first, so a later touch event does not reach an item that has left the
    // menu.
    if (child != nullptr && child == m_pSelectedItem) m_pSelectedItem = nullptr;
    CCLayer::removeChild(child, cleanup);
}

void CCMenu::onExit() {
    // A menu that leaves the scene mid-touch unhighlights its item and goes back to waiting;
    // otherwise ccTouchBegan would refuse every later touch.
    if (m_eState == kCCMenuStateTrackingTouch) {
        if (m_pSelectedItem != nullptr) {
            m_pSelectedItem->unselected();
            m_pSelectedItem = nullptr;
        }
        m_eState = kCCMenuStateWaiting;
    }
    CCLayer::onExit();
}

void CCMenu::registerWithTouchDispatcher() {
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

void CCMenu::setHandlerPriority(int priority) {
    CCDirector::sharedDirector()->getTouchDispatcher()->setPriority(priority, this);
}

CCMenuItem* CCMenu::itemForTouch(CCTouch* touch) {
    const CCPoint location = touch->getLocation();
    if (m_touchBoundingBox.size.width >= 0 && !m_touchBoundingBox.containsPoint(location)) return nullptr;
    for (CCNode* node : childNodes(this)) {
        auto* item = dynamic_cast<CCMenuItem*>(node);
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) continue;
        // The test runs in each item's own space against (0, 0, width, height), so the item's
        // transform is taken into account.
        const CCPoint local = item->convertToNodeSpace(location);
        CCRect box(0, 0, item->getContentSize().width, item->getContentSize().height);
        if (box.containsPoint(local)) return item;
    }
    return nullptr;
}

bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent*) {
    // Refuses while another touch is being tracked, when the menu is disabled, or when the menu or
    // any ancestor is hidden.
    if (m_eState != kCCMenuStateWaiting || !m_bVisible || !m_bEnabled) return false;
    for (CCNode* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    // Only a touch that lands on an item starts tracking: the item is highlighted, and the state
    // stays away from waiting until the touch ends or is cancelled.
    m_pSelectedItem = itemForTouch(touch);
    if (m_pSelectedItem == nullptr) return false;
    m_eState = kCCMenuStateTrackingTouch;
    m_pSelectedItem->selected();
    return true;
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent*) {
    // Sliding off every item leaves no selection, so releasing there activates nothing; sliding
    // onto another item moves the highlight to it.
    CCMenuItem* current = itemForTouch(touch);
    if (current == m_pSelectedItem) return;
    if (m_pSelectedItem != nullptr) m_pSelectedItem->unselected();
    m_pSelectedItem = current;
    if (m_pSelectedItem != nullptr) m_pSelectedItem->selected();
}

void CCMenu::ccTouchEnded(CCTouch*, CCEvent*) {
    // Activates whichever item the last move left selected.
    if (m_pSelectedItem != nullptr) {
        // The item may be removed by its own selector: keep it alive through the call.
        CCMenuItem* item = m_pSelectedItem;
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::ccTouchCancelled(CCTouch*, CCEvent*) {
    // A cancelled touch unhighlights the item without activating it.
    if (m_pSelectedItem != nullptr) m_pSelectedItem->unselected();
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }

void CCMenu::alignItemsVerticallyWithPadding(float padding) {
    const std::vector<CCNode*> nodes = childNodes(this);
    // Starting at minus the padding leaves n - 1 gaps for n items. For three items 40 high with
    // padding 5, height = -5 + 3 x 45 = 130, y starts at 65, and the centres fall at 45, 0 and
    // -45.
    float height = -padding;
    for (CCNode* node : nodes) height += node->getContentSize().height * node->getScaleY() + padding;
    float y = height / 2.0f;
    for (CCNode* node : nodes) {
        const float h = node->getContentSize().height * node->getScaleY();
        node->setPosition(CCPoint(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void CCMenu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }

void CCMenu::alignItemsHorizontallyWithPadding(float padding) {
    const std::vector<CCNode*> nodes = childNodes(this);
    // For widths 100 and 60 with padding 5, width = 165 and x starts at -82.5. The centres fall at
    // -32.5 and 52.5, so the row spans -82.5 to 82.5.
    float width = -padding;
    for (CCNode* node : nodes) width += node->getContentSize().width * node->getScaleX() + padding;
    float x = -width / 2.0f;
    for (CCNode* node : nodes) {
        const float w = node->getContentSize().width * node->getScaleX();
        node->setPosition(CCPoint(x + w / 2.0f, 0));
        x += w + padding;
    }
}

// The counts end with 0, and each one is the number of items in one row, from top to bottom.
void CCMenu::alignItemsInColumns(unsigned int columns, ...) {
    va_list args;
    va_start(args, columns);
    CCArray* rows = countsArray(columns, args);
    va_end(args);
    alignItemsInColumnsWithArray(rows);
}

// Items past the counts (or all of them, without counts) are left where they are.
void CCMenu::alignItemsInColumnsWithArray(CCArray* rowsArray) {
    const std::vector<unsigned int> rows = gridCounts(rowsArray);
    const std::vector<CCNode*> nodes = childNodes(this);
    if (rows.empty()) return;

    // The first pass adds up the heights of the completed rows. Each row is as tall as its tallest
    // item, truncated to whole units, plus a gap of 5; the -5 start removes one gap.
    int height = -5;
    unsigned int row = 0;
    unsigned int rowHeight = 0;
    unsigned int columnsOccupied = 0;
    for (CCNode* node : nodes) {
        if (row >= rows.size()) break;
        const float h = node->getContentSize().height;
        // NaN heights are skipped so they cannot spoil the maximum.
        if (!std::isnan(h)) rowHeight = static_cast<unsigned int>(std::max(static_cast<float>(rowHeight), h));
        if (++columnsOccupied >= rows[row]) {
            height += static_cast<int>(rowHeight) + 5;
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    }

    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    row = 0;
    rowHeight = 0;
    unsigned int rowColumns = 0;
    float w = 0.0f;
    float x = 0.0f;
    // This is integer halving: a height of 131 starts at y = 65.
    float y = static_cast<float>(height / 2);
    columnsOccupied = 0;
    for (CCNode* node : nodes) {
        if (row >= rows.size()) break;
        if (rowColumns == 0) {
            rowColumns = rows[row];
            // Each row splits the window width into one more slice than it has items and puts the
            // items on the inner slice lines. A width of 480 with 3 items gives w = 120 and x =
            // 120, 240 and 360, which shift to -120, 0 and 120.
            w = window.width / static_cast<float>(rowColumns + 1);
            x = w;
        }
        const float h = node->getContentSize().height;
        if (!std::isnan(h)) rowHeight = static_cast<unsigned int>(std::max(static_cast<float>(rowHeight), h));
        // Each item's centre goes half its height below y, the top of its row.
        node->setPosition(CCPoint(x - window.width / 2, y - h / 2));
        x += w;
        if (++columnsOccupied >= rowColumns) {
            // The next row starts below this row's tallest item plus the gap of 5.
            y -= static_cast<float>(rowHeight + 5);
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

void CCMenu::alignItemsInRows(unsigned int rows, ...) {
    va_list args;
    va_start(args, rows);
    CCArray* columns = countsArray(rows, args);
    va_end(args);
    alignItemsInRowsWithArray(columns);
}

// Uses the same two passes as alignItemsInColumnsWithArray, turned sideways. The first pass
// records each completed column's widest item and stacked height, and the overall width with 10
// between columns. The second pass places the columns left to right from -width / 2.
void CCMenu::alignItemsInRowsWithArray(CCArray* columnsArray) {
    const std::vector<unsigned int> columns = gridCounts(columnsArray);
    const std::vector<CCNode*> nodes = childNodes(this);
    if (columns.empty()) return;

    std::vector<unsigned int> columnWidths;
    std::vector<int> columnHeights;
    int width = -10;
    int columnHeight = -5;
    unsigned int column = 0;
    unsigned int columnWidth = 0;
    unsigned int rowsOccupied = 0;
    for (CCNode* node : nodes) {
        if (column >= columns.size()) break;
        const CCSize size = node->getContentSize();
        if (!std::isnan(size.width)) columnWidth = static_cast<unsigned int>(std::max(static_cast<float>(columnWidth), size.width));
        columnHeight += static_cast<int>(size.height + 5);
        if (++rowsOccupied >= columns[column]) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += static_cast<int>(columnWidth) + 10;
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }

    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    column = 0;
    columnWidth = 0;
    unsigned int columnRows = 0;
    float x = static_cast<float>(-width / 2);
    float y = 0.0f;
    rowsOccupied = 0;
    for (CCNode* node : nodes) {
        // Only columns that were completed in the first pass have a recorded size.
        if (column >= columnWidths.size()) break;
        if (columnRows == 0) {
            columnRows = columns[column];
            y = static_cast<float>(columnHeights[column]);
        }
        const CCSize size = node->getContentSize();
        if (!std::isnan(size.width)) columnWidth = static_cast<unsigned int>(std::max(static_cast<float>(columnWidth), size.width));
        // The half column width is an integer division, so a width of 75 gives 37.
        node->setPosition(CCPoint(x + static_cast<float>(columnWidths[column] / 2), y - window.height / 2));
        y -= size.height + 10;
        if (++rowsOccupied >= columnRows) {
            x += static_cast<float>(columnWidth + 5);
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

}  // namespace q2d
