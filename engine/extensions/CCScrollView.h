#pragma once
// A window of fixed size onto a larger container: one touch drags it (gliding on and springing
// back after release), two touches pinch-zoom it; drawing is clipped to the window.
#include <functional>
#include <map>

#include "engine/actions/CCActionTween.h"
#include "engine/nodes/CCLayer.h"

namespace q2d {
class CCArray;

namespace extension {

enum CCScrollViewDirection {
    kCCScrollViewDirectionNone = -1,
    kCCScrollViewDirectionHorizontal = 0,
    kCCScrollViewDirectionVertical = 1,
    kCCScrollViewDirectionBoth = 2,
};

class CCScrollView;

class CCScrollViewDelegate {
public:
    virtual ~CCScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(CCScrollView* view) = 0;
    virtual void scrollViewDidZoom(CCScrollView* view) = 0;
};

// What the scroll view needs of the window: the scissor (in points) and the scale and density
// that turn a drag into inches. Filled by the window's start-up; the defaults talk to GL directly
// at the director's content scale, with a scale of 1 and 160 dots per inch.
struct CCScrollViewHost {
    std::function<bool()> isScissorEnabled;
    std::function<CCRect()> getScissorRect;
    std::function<void(float x, float y, float w, float h)> setScissorInPoints;
    std::function<float()> viewScaleX;
    std::function<float()> viewScaleY;
    std::function<int()> dotsPerInch;
};
CCScrollViewHost& ccScrollViewHost();
// Back to the defaults.
void ccResetScrollViewHost();

class CCScrollView : public CCLayer, public CCActionTweenDelegate {
public:
    CCScrollView();
    ~CCScrollView() override;

    static CCScrollView* create(CCSize size, CCNode* container = nullptr);
    static CCScrollView* create();
    bool init();
    bool initWithViewSize(CCSize size, CCNode* container = nullptr);

    void setContentSize(const CCSize& size) override;
    const CCSize& getContentSize() const override;
    void addChild(CCNode* child, int zOrder, int tag) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child) override;
    void visit() override;
    void registerWithTouchDispatcher() override;
    void setTouchEnabled(bool enabled) override;
    virtual void setDirection(CCScrollViewDirection direction) { m_eDirection = direction; }
    CCScrollViewDirection getDirection() { return m_eDirection; }

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    void setContentOffset(CCPoint offset, bool animated = false);
    CCPoint getContentOffset();
    void setContentOffsetInDuration(CCPoint offset, float duration);
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    float getZoomScale();
    void setZoomScaleInDuration(float scale, float duration);
    void setMinMaxZoomScale(float minScale, float maxScale) {
        m_fMinScale = minScale;
        m_fMaxScale = maxScale;
    }
    CCPoint minContainerOffset();
    CCPoint maxContainerOffset();
    bool isNodeVisible(CCNode* node);
    void pause(CCObject* sender);
    void resume(CCObject* sender);
    bool isDragging() { return m_bDragging; }
    bool isTouchMoved() { return m_bTouchMoved; }
    bool isBounceable() { return m_bBounceable; }
    void setBounceable(bool bounceable) { m_bBounceable = bounceable; }
    CCSize getViewSize() { return m_tViewSize; }
    void setViewSize(CCSize size);
    CCNode* getContainer() { return m_pContainer; }
    void setContainer(CCNode* container);
    CCScrollViewDelegate* getDelegate() { return m_pDelegate; }
    void setDelegate(CCScrollViewDelegate* delegate) { m_pDelegate = delegate; }
    bool isClippingToBounds() { return m_bClippingToBounds; }
    void setClippingToBounds(bool clipping) { m_bClippingToBounds = clipping; }
    void setForceChildZeroAnchorPoint(bool force) { m_bForceChildZeroAnchorPoint = force; }
    void updateInset();
    CCRect getViewRect();

    void setTweenValue(float value, const char* key) override;

    void registerScriptHandler(int handler, int type);
    void unregisterScriptHandler(int type);
    int getScriptHandler(int type);

    // The touches this view accepted (for the table built on it).
    CCArray* getTouches() { return m_pTouches; }

protected:
    void relocateContainer(bool animated);
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(CCNode* node);
    void beforeDraw();
    void afterDraw();

    CCScrollViewDelegate* m_pDelegate = nullptr;
    CCScrollViewDirection m_eDirection = kCCScrollViewDirectionBoth;
    bool m_bDragging = false;
    CCNode* m_pContainer = nullptr;
    bool m_bTouchMoved = false;
    CCPoint m_fMaxInset;
    CCPoint m_fMinInset;
    bool m_bBounceable = false;
    bool m_bClippingToBounds = false;
    CCPoint m_tScrollDistance;
    CCPoint m_tTouchPoint;
    float m_fTouchLength = 0;
    CCArray* m_pTouches = nullptr;
    CCSize m_tViewSize;
    float m_fMinScale = 0;
    float m_fMaxScale = 0;
    CCRect m_tParentScissorRect;
    bool m_bScissorRestored = false;
    bool m_bForceChildZeroAnchorPoint = true;
    std::map<int, int> m_mapScriptHandler;
};

}  // namespace extension
}  // namespace q2d
