#pragma once
// A touch layer of menu items: finds the item under a touch, follows it while the finger moves
// and activates it when the touch ends on it. Also lays items out in a column, a row or a grid.
#include <cstdarg>

#include "engine/nodes/CCLayer.h"

namespace q2d {

class CCArray;
class CCMenuItem;

enum tCCMenuState {
    kCCMenuStateWaiting = 0,
    kCCMenuStateTrackingTouch = 1,
};

constexpr int kCCMenuHandlerPriority = -128;
constexpr float kDefaultPadding = 5.0f;

class CCMenu : public CCLayerRGBA {
public:
    CCMenu();
    ~CCMenu() override;

    // Autoreleased, or null. The lists end with a null item.
    static CCMenu* create();
    static CCMenu* create(CCMenuItem* item, ...);
    static CCMenu* createWithArray(CCArray* items);
    static CCMenu* createWithItem(CCMenuItem* item);
    static CCMenu* createWithItems(CCMenuItem* firstItem, va_list args);

    bool init();
    bool initWithArray(CCArray* items);

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // Counts of items per row (columns), or per column (rows), ending with 0.
    void alignItemsInColumns(unsigned int columns, ...);
    void alignItemsInColumnsWithArray(CCArray* rows);
    void alignItemsInRows(unsigned int rows, ...);
    void alignItemsInRowsWithArray(CCArray* columns);

    // The dispatcher's priority only; the layer's own touch priority keeps its value.
    void setHandlerPriority(int priority);
    // A width of 0 or more limits touches to the box (GL coordinates); a negative one doesn't.
    void setTouchBoundingBox(CCRect box) { m_touchBoundingBox = box; }
    const CCRect& getTouchBoundingBox() const { return m_touchBoundingBox; }

    void addChild(CCNode* child) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child, int zOrder, int tag) override;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void onExit() override;
    void registerWithTouchDispatcher() override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    virtual bool isEnabled() { return m_bEnabled; }
    virtual void setEnabled(bool enabled) { m_bEnabled = enabled; }

    CCMenuItem* getSelectedItem() const { return m_pSelectedItem; }
    tCCMenuState getState() const { return m_eState; }

protected:
    // The first visible, enabled item in child order under the touch, or null.
    CCMenuItem* itemForTouch(CCTouch* touch);

    bool m_bEnabled;
    tCCMenuState m_eState;
    CCMenuItem* m_pSelectedItem;
    CCRect m_touchBoundingBox;
};

}  // namespace q2d
