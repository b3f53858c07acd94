/*
 * Scrolls and zooms a container node inside a clipped viewport, driven by touches. Children added
 * to the view are put into the container, so moving the container's position is scrolling and
 * scaling it is zooming. A single touch drags the container, and a pinch of two touches zooms it.
 * When a drag ends, a scheduled callback keeps moving the container with a shrinking step, then
 * eases it back inside its bounds. Drawing is clipped with the GL scissor box, through a
 * replaceable host table for scissor state, view scale and screen density. The delegate is told
 * after every offset change and zoom.
 */
#include "engine/extensions/CCScrollView.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionProperties.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCPointExtension.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCGridBase.h"
#include "engine/platform/kazmath/kazmath.h"

namespace q2d {
namespace extension {

namespace {
// Each deceleration tick keeps 95% of the previous step; a step of 20 points shrinks below 1 after
// about 59 ticks.
constexpr float kScrollDeaccelerateRate = 0.95f;
constexpr float kScrollDeaccelerateDistance = 1.0f;
constexpr float kBounceDuration = 0.15f;
// Bouncing may carry the container up to a fifth of the view size past each bound.
constexpr float kInsetRatio = 0.2f;
// The drag threshold in inches; at 160 dots per inch it is 7 points.
constexpr float kMoveInch = 7.0f / 160.0f;

CCScrollViewHost defaultHost() {
    CCScrollViewHost host;
    host.isScissorEnabled = [] { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; };
    host.getScissorRect = [] {
        GLint box[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
        // GL reports the box in pixels, so dividing by the content scale factor gives points. With
        // a factor of 2, a box 400 pixels wide is 200 points.
        return CCRect(float(box[0]) / scale, float(box[1]) / scale, float(box[2]) / scale, float(box[3]) / scale);
    };
    host.setScissorInPoints = [](float x, float y, float w, float h) {
        const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
        // The reverse of getScissorRect: points are multiplied by the content scale factor and
        // truncated to whole pixels.
        glScissor(GLint(x * scale), GLint(y * scale), GLsizei(w * scale), GLsizei(h * scale));
    };
    host.viewScaleX = [] { return 1.0f; };
    host.viewScaleY = [] { return 1.0f; };
    host.dotsPerInch = [] { return 160; };
    return host;
}
}  // namespace

// One host table, built on first use and shared by every scroll view. Its entries can be replaced,
// and ccResetScrollViewHost puts the defaults back.
CCScrollViewHost& ccScrollViewHost() {
    static CCScrollViewHost host = defaultHost();
    return host;
}

void ccResetScrollViewHost() { ccScrollViewHost() = defaultHost(); }

CCScrollView::CCScrollView() = default;

CCScrollView::~CCScrollView() {
    if (m_pTouches != nullptr) m_pTouches->release();
    unregisterScriptHandler(0);
    unregisterScriptHandler(1);
}

CCScrollView* CCScrollView::create(CCSize size, CCNode* container) {
    auto* view = new CCScrollView();
    if (!view->initWithViewSize(size, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

CCScrollView* CCScrollView::create() { return create(CCSize(200, 200), nullptr); }

bool CCScrollView::init() { return initWithViewSize(CCSize(200, 200), nullptr); }

bool CCScrollView::initWithViewSize(CCSize size, CCNode* container) {
    if (!CCLayer::init()) return false;
    m_pContainer = container;
    if (m_pContainer == nullptr) {
        m_pContainer = CCLayer::create();
        m_pContainer->ignoreAnchorPointForPosition(false);
        m_pContainer->setAnchorPoint(CCPoint(0, 0));
    }
    setViewSize(size);
    setTouchEnabled(true);
    // Drops any touches array from an earlier init before making a new one.
    if (m_pTouches != nullptr) m_pTouches->release();
    m_pTouches = new CCArray();
    m_pDelegate = nullptr;
    m_bBounceable = true;
    m_bClippingToBounds = true;
    m_eDirection = kCCScrollViewDirectionBoth;
    m_pContainer->setPosition(CCPoint(0, 0));
    m_fTouchLength = 0;
    addChild(m_pContainer);
    // Min and max both 1 hold the zoom at 1 until the caller widens the range.
    m_fMinScale = m_fMaxScale = 1.0f;
    m_mapScriptHandler.clear();
    // Set last, so the default container added above keeps the anchor it was given and only
    // children added later are forced to a zero anchor.
    m_bForceChildZeroAnchorPoint = true;
    return true;
}

void CCScrollView::setViewSize(CCSize size) {
    m_tViewSize = size;
    // Calls the base setter directly, because this class's setContentSize sizes the container
    // instead.
    CCNode::setContentSize(size);
}

// The content size here is the container's size. The bounds are recomputed after it changes, and
// the container is pulled back inside them without animation.
void CCScrollView::setContentSize(const CCSize& size) {
    if (m_pContainer == nullptr) return;
    m_pContainer->setContentSize(size);
    updateInset();
    relocateContainer(false);
}

const CCSize& CCScrollView::getContentSize() const {
    return m_pContainer != nullptr ? m_pContainer->getContentSize() : m_obContentSize;
}

void CCScrollView::setContainer(CCNode* container) {
    if (container == nullptr) return;
    // Removes every child, including the old container.
    removeAllChildrenWithCleanup(true);
    m_pContainer = container;
    m_pContainer->ignoreAnchorPointForPosition(false);
    m_pContainer->setAnchorPoint(CCPoint(0, 0));
    addChild(m_pContainer);
    setViewSize(m_tViewSize);
}

CCPoint CCScrollView::maxContainerOffset() { return CCPoint(0, 0); }

// The most negative offset that still fills the view. A 200x200 view over a 500x300 container at
// scale 1 gives (-300, -100).
CCPoint CCScrollView::minContainerOffset() {
    return CCPoint(m_tViewSize.width - m_pContainer->getContentSize().width * m_pContainer->getScaleX(),
                   m_tViewSize.height - m_pContainer->getContentSize().height * m_pContainer->getScaleY());
}

void CCScrollView::updateInset() {
    if (m_pContainer == nullptr) return;
    const CCPoint max = maxContainerOffset();
    const CCPoint min = minContainerOffset();
    // With that 200x200 view, the bounce insets are (40, 40) above the maximum and (-340, -140)
    // below the minimum.
    m_fMaxInset = CCPoint(max.x + m_tViewSize.width * kInsetRatio, max.y + m_tViewSize.height * kInsetRatio);
    m_fMinInset = CCPoint(min.x - m_tViewSize.width * kInsetRatio, min.y - m_tViewSize.height * kInsetRatio);
}

bool CCScrollView::isNodeVisible(CCNode* node) {
    const CCPoint offset = getContentOffset();
    const float scale = getZoomScale();
    // The visible area in container coordinates. An offset of (-100, -50) at scale 2 in a 200x200
    // view gives the rect (50, 25, 100, 100).
    const CCRect viewRect(-offset.x / scale, -offset.y / scale, m_tViewSize.width / scale, m_tViewSize.height / scale);
    return viewRect.intersectsRect(node->boundingBox());
}

void CCScrollView::pause(CCObject*) {
    m_pContainer->pauseSchedulerAndActions();
    CCArray* children = m_pContainer->getChildren();
    if (children == nullptr) return;
    for (unsigned int i = 0; i < children->count(); ++i) {
        auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
        // A null entry ends the loop early; the children after it aren't paused.
        if (child == nullptr) break;
        child->pauseSchedulerAndActions();
    }
}

void CCScrollView::resume(CCObject*) {
    if (CCArray* children = m_pContainer->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
            if (child == nullptr) break;
            child->resumeSchedulerAndActions();
        }
    }
    m_pContainer->resumeSchedulerAndActions();
}

void CCScrollView::setTouchEnabled(bool enabled) {
    CCLayer::setTouchEnabled(enabled);
    // Disabling touch drops any touch in progress, so the next touch starts cleanly.
    if (!enabled) {
        m_bDragging = false;
        m_bTouchMoved = false;
        if (m_pTouches != nullptr) m_pTouches->removeAllObjects();
    }
}

void CCScrollView::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        // Registered without swallowing, so a touch the view claims still reaches other targeted
        // delegates.
        dispatcher->addTargetedDelegate(this, getTouchPriority(), false);
    }
}

void CCScrollView::setContentOffset(CCPoint offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    // Clamping happens only when bouncing is off. With a minimum of (-300, -100) and a maximum of
    // (0, 0), the offset (-350, 20) becomes (-300, 0).
    if (!m_bBounceable) {
        const CCPoint min = minContainerOffset();
        const CCPoint max = maxContainerOffset();
        offset.x = std::max(min.x, std::min(max.x, offset.x));
        offset.y = std::max(min.y, std::min(max.y, offset.y));
    }
    m_pContainer->setPosition(offset);
    if (m_pDelegate != nullptr) m_pDelegate->scrollViewDidScroll(this);
}

void CCScrollView::setContentOffsetInDuration(CCPoint offset, float duration) {
    // The move runs on the container, and the callback at its end stops the per-frame
    // notifications that the schedule below starts.
    CCFiniteTimeAction* scroll = CCMoveTo::create(duration, offset);
    CCFiniteTimeAction* expire =
        CCCallFuncN::create(this, callfuncN_selector(CCScrollView::stoppedAnimatedScroll));
    m_pContainer->runAction(CCSequence::create(scroll, expire, nullptr));
    schedule(schedule_selector(CCScrollView::performedAnimatedScroll));
}

CCPoint CCScrollView::getContentOffset() { return m_pContainer->getPosition(); }

void CCScrollView::setZoomScale(float scale) {
    // Compares the requested scale before clamping, so a scale outside the range that clamps to
    // the current one still goes on to notify the delegate.
    if (m_pContainer->getScale() == scale) return;
    CCPoint centre;
    // With no pinch in progress the zoom pivots on the view's centre; during a pinch it pivots on
    // the touch midpoint.
    if (m_fTouchLength == 0.0f) {
        centre = convertToWorldSpace(CCPoint(m_tViewSize.width * 0.5f, m_tViewSize.height * 0.5f));
    } else {
        centre = convertToWorldSpace(m_tTouchPoint);
    }
    const CCPoint oldCentre = m_pContainer->convertToNodeSpace(centre);
    m_pContainer->setScale(std::max(m_fMinScale, std::min(m_fMaxScale, scale)));
    const CCPoint newCentre = m_pContainer->convertToWorldSpace(oldCentre);
    // The container is moved by the distance the pivot drifted, so the content under the pivot
    // stays in place on screen.
    const CCPoint offset = centre - newCentre;
    if (m_pDelegate != nullptr) m_pDelegate->scrollViewDidZoom(this);
    setContentOffset(m_pContainer->getPosition() + offset, false);
}

float CCScrollView::getZoomScale() { return m_pContainer->getScale(); }

void CCScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        if (getZoomScale() != scale) {
            // The tween calls setTweenValue with the key "zoomScale" each frame, which leads back
            // to the immediate setter.
            runAction(CCActionTween::create(kBounceDuration, "zoomScale", getZoomScale(), scale));
        }
    } else {
        setZoomScale(scale);
    }
}

void CCScrollView::setZoomScaleInDuration(float scale, float duration) {
    // A duration of zero or less zooms at once.
    if (duration > 0) {
        if (m_pContainer->getScale() != scale) {
            runAction(CCActionTween::create(duration, "zoomScale", m_pContainer->getScale(), scale));
        }
    } else {
        setZoomScale(scale);
    }
}

void CCScrollView::setTweenValue(float value, const char* key) {
    if (key != nullptr && std::string(key) == "zoomScale") setZoomScale(value);
}

void CCScrollView::relocateContainer(bool animated) {
    const CCPoint min = minContainerOffset();
    const CCPoint max = maxContainerOffset();
    const CCPoint old = m_pContainer->getPosition();
    float newX = old.x, newY = old.y;
    // Clamps only along the axes the direction allows, and calls setContentOffset only when a
    // clamp changed the position.
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionHorizontal) {
        newX = std::max(newX, min.x);
        newX = std::min(newX, max.x);
    }
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionVertical) {
        newY = std::min(newY, max.y);
        newY = std::max(newY, min.y);
    }
    if (newY != old.y || newX != old.x) setContentOffset(CCPoint(newX, newY), animated);
}

void CCScrollView::deaccelerateScrolling(float) {
    // A new drag stops the deceleration at once.
    if (m_bDragging) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        return;
    }
    m_pContainer->setPosition(m_pContainer->getPosition() + m_tScrollDistance);
    CCPoint max, min;
    if (m_bBounceable) {
        max = m_fMaxInset;
        min = m_fMinInset;
    } else {
        max = maxContainerOffset();
        min = minContainerOffset();
    }
    const float newX = m_pContainer->getPosition().x;
    const float newY = m_pContainer->getPosition().y;
    // The step shrinks before the offset is applied, so the next tick moves by 95% of this one.
    m_tScrollDistance = m_tScrollDistance * kScrollDeaccelerateRate;
    setContentOffset(CCPoint(newX, newY), false);
    // Stops once both step components are 1 point or less, or the container reaches or passes a
    // bound. relocateContainer then animates it back inside the bounds.
    if ((std::fabs(m_tScrollDistance.x) <= kScrollDeaccelerateDistance &&
         std::fabs(m_tScrollDistance.y) <= kScrollDeaccelerateDistance) ||
        newY > max.y || newY < min.y || newX > max.x || newX < min.x || newX == max.x || newX == min.x ||
        newY == max.y || newY == min.y) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

void CCScrollView::performedAnimatedScroll(float) {
    // Dragging during an animated scroll stops the per-frame delegate calls.
    if (m_bDragging) {
        unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
        return;
    }
    if (m_pDelegate != nullptr) m_pDelegate->scrollViewDidScroll(this);
}

void CCScrollView::stoppedAnimatedScroll(CCNode*) {
    unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    if (m_pDelegate != nullptr) m_pDelegate->scrollViewDidScroll(this);
}

void CCScrollView::addChild(CCNode* child, int zOrder, int tag) {
    if (child == nullptr) {
        // A null child goes to the base class, which rejects it.
        CCNode::addChild(child, zOrder, tag);  // refused with its log line
        return;
    }
    if (m_bForceChildZeroAnchorPoint) {
        child->ignoreAnchorPointForPosition(false);
        child->setAnchorPoint(CCPoint(0, 0));
    }
    // Only the container itself becomes a direct child; every other node is added to the container
    // so that it scrolls.
    if (child == m_pContainer) {
        CCNode::addChild(child, zOrder, tag);
    } else {
        m_pContainer->addChild(child, zOrder, tag);
    }
}

void CCScrollView::addChild(CCNode* child, int zOrder) {
    addChild(child, zOrder, child != nullptr ? child->getTag() : kCCNodeTagInvalid);
}

void CCScrollView::addChild(CCNode* child) {
    addChild(child, child != nullptr ? child->getZOrder() : 0, child != nullptr ? child->getTag() : kCCNodeTagInvalid);
}

// The view's rect in world space. The scale is multiplied through every ancestor. A negative total
// flips the origin to the other edge: x 300, width 200 and total scale -1 give the rect from x 100
// with width 200.
CCRect CCScrollView::getViewRect() {
    CCPoint screenPos = convertToWorldSpace(CCPointZero);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (CCNode* p = m_pParent; p != nullptr; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    if (scaleX < 0.0f) {
        screenPos.x += m_tViewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        screenPos.y += m_tViewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return CCRect(screenPos.x, screenPos.y, m_tViewSize.width * scaleX, m_tViewSize.height * scaleY);
}

void CCScrollView::beforeDraw() {
    if (!m_bClippingToBounds) return;
    CCScrollViewHost& host = ccScrollViewHost();
    m_bScissorRestored = false;
    const CCRect frame = getViewRect();
    // When an outer scissor is active, the box becomes the overlap of it and this view, and the
    // outer box is saved for afterDraw. If the two don't meet, the outer box is left as it is.
    if (host.isScissorEnabled && host.isScissorEnabled()) {
        m_bScissorRestored = true;
        m_tParentScissorRect = host.getScissorRect();
        if (frame.intersectsRect(m_tParentScissorRect)) {
            const float x = std::max(frame.getMinX(), m_tParentScissorRect.getMinX());
            const float y = std::max(frame.getMinY(), m_tParentScissorRect.getMinY());
            const float xx = std::min(frame.getMaxX(), m_tParentScissorRect.getMaxX());
            const float yy = std::min(frame.getMaxY(), m_tParentScissorRect.getMaxY());
            host.setScissorInPoints(x, y, xx - x, yy - y);
        }
    } else {
        // With no outer scissor, the test is switched on here and switched off again in afterDraw.
        glEnable(GL_SCISSOR_TEST);
        host.setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void CCScrollView::afterDraw() {
    if (!m_bClippingToBounds) return;
    // Puts back the outer box saved in beforeDraw, so nested clipping views restore their parents.
    if (m_bScissorRestored) {
        ccScrollViewHost().setScissorInPoints(m_tParentScissorRect.origin.x, m_tParentScissorRect.origin.y,
                                              m_tParentScissorRect.size.width, m_tParentScissorRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void CCScrollView::visit() {
    if (!isVisible()) return;
    kmGLPushMatrix();
    if (m_pGrid != nullptr && m_pGrid->isActive()) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    transform();
    beforeDraw();
    // Visits children before draw() until the first child with a z order of zero or more, then
    // visits the rest after it, all inside the scissor set by beforeDraw.
    if (m_pChildren != nullptr && m_pChildren->count() > 0) {
        unsigned int i = 0;
        for (; i < m_pChildren->count(); ++i) {
            auto* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
            if (child->getZOrder() >= 0) break;
            child->visit();
        }
        draw();
        for (; i < m_pChildren->count(); ++i) {
            static_cast<CCNode*>(m_pChildren->objectAtIndex(i))->visit();
        }
    } else {
        draw();
    }
    afterDraw();
    if (m_pGrid != nullptr && m_pGrid->isActive()) m_pGrid->afterDraw(this);
    kmGLPopMatrix();
}

bool CCScrollView::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!isVisible()) return false;
    const CCRect frame = getViewRect();
    // Claims a touch only while the view is visible, no drag has moved, the touch lies inside the
    // view rect and no more than two touches are held.
    if (m_pTouches->count() > 2 || m_bTouchMoved ||
        !frame.containsPoint(m_pContainer->convertToWorldSpace(m_pContainer->convertTouchToNodeSpace(touch)))) {
        return false;
    }
    if (!m_pTouches->containsObject(touch)) m_pTouches->addObject(touch);
    // The first touch starts a drag from its position in view coordinates and clears the step that
    // deceleration would use.
    if (m_pTouches->count() == 1) {
        m_tTouchPoint = convertTouchToNodeSpace(touch);
        m_bTouchMoved = false;
        m_bDragging = true;
        m_tScrollDistance = CCPoint(0, 0);
        m_fTouchLength = 0.0f;
    } else if (m_pTouches->count() == 2) {
        auto* first = static_cast<CCTouch*>(m_pTouches->objectAtIndex(0));
        auto* second = static_cast<CCTouch*>(m_pTouches->objectAtIndex(1));
        m_tTouchPoint = (convertTouchToNodeSpace(first) + convertTouchToNodeSpace(second)) / 2.0f;
        m_fTouchLength = ccpDistance(m_pContainer->convertTouchToNodeSpace(first),
                                     m_pContainer->convertTouchToNodeSpace(second));
        m_bDragging = false;
    }
    return true;
}

void CCScrollView::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (!isVisible() || !m_pTouches->containsObject(touch)) return;
    if (m_pTouches->count() == 1 && m_bDragging) {
        const CCRect frame = getViewRect();
        const CCPoint newPoint = convertTouchToNodeSpace(static_cast<CCTouch*>(m_pTouches->objectAtIndex(0)));
        CCPoint moveDistance = newPoint - m_tTouchPoint;
        float distance = 0.0f;
        if (m_eDirection == kCCScrollViewDirectionHorizontal) {
            distance = moveDistance.x;
        } else if (m_eDirection == kCCScrollViewDirectionVertical) {
            distance = moveDistance.y;
        } else {
            distance = std::sqrt(moveDistance.x * moveDistance.x + moveDistance.y * moveDistance.y);
        }
        // Until a drag has moved, movement below the threshold is ignored. The distance is
        // averaged over the two view scales and divided by the density; with both scales 1 at 160
        // dots per inch the threshold is 7 points.
        if (!m_bTouchMoved) {
            CCScrollViewHost& host = ccScrollViewHost();
            const int dpi = host.dotsPerInch ? host.dotsPerInch() : 160;
            const float scale = (host.viewScaleX ? host.viewScaleX() : 1.0f) + (host.viewScaleY ? host.viewScaleY() : 1.0f);
            const float inches = distance * scale * 0.5f / float(dpi > 0 ? dpi : 160);
            if (std::fabs(inches) < kMoveInch) return;
            // The first step past the threshold moves nothing, so the content doesn't jump.
            moveDistance = CCPoint(0, 0);
        }
        m_tTouchPoint = newPoint;
        m_bTouchMoved = true;
        // Content scrolls only while the finger stays inside the view rect, though the touch point
        // still follows the finger outside it.
        if (frame.containsPoint(convertToWorldSpace(newPoint))) {
            if (m_eDirection == kCCScrollViewDirectionVertical) {
                moveDistance = CCPoint(0.0f, moveDistance.y);
            } else if (m_eDirection == kCCScrollViewDirectionHorizontal) {
                moveDistance = CCPoint(moveDistance.x, 0.0f);
            }
            // The last step is kept, and deceleration continues with it after the finger lifts.
            m_tScrollDistance = moveDistance;
            setContentOffset(m_pContainer->getPosition() + moveDistance, false);
        }
    } else if (m_pTouches->count() == 2 && !m_bDragging) {
        // Two touches that began on one point have no length to scale by.
        if (m_fTouchLength == 0.0f) return;
        const float length =
            ccpDistance(m_pContainer->convertTouchToNodeSpace(static_cast<CCTouch*>(m_pTouches->objectAtIndex(0))),
                        m_pContainer->convertTouchToNodeSpace(static_cast<CCTouch*>(m_pTouches->objectAtIndex(1))));
        // Multiplies the current zoom by the ratio of the present spread to the spread saved when
        // the second touch began.
        setZoomScale(getZoomScale() * length / m_fTouchLength);
    }
}

void CCScrollView::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (!isVisible()) return;
    if (m_pTouches->containsObject(touch)) {
        // Only lifting the single touch of a drag that moved starts deceleration; lifting one
        // finger of a pinch doesn't.
        if (m_pTouches->count() == 1 && m_bTouchMoved) {
            schedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        }
        m_pTouches->removeObject(touch);
    }
    // Drag state is cleared once the last touch is gone; during a pinch it stays until both
    // fingers lift.
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

void CCScrollView::ccTouchCancelled(CCTouch* touch, CCEvent*) {
    if (!isVisible()) return;
    // A cancelled touch never starts deceleration.
    m_pTouches->removeObject(touch);
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

void CCScrollView::registerScriptHandler(int handler, int type) {
    // At most one handler per type: a new registration replaces the old one.
    unregisterScriptHandler(type);
    m_mapScriptHandler[type] = handler;
}

void CCScrollView::unregisterScriptHandler(int type) { m_mapScriptHandler.erase(type); }

int CCScrollView::getScriptHandler(int type) {
    auto found = m_mapScriptHandler.find(type);
    // Returns 0 when no handler is registered for the type.
    return found == m_mapScriptHandler.end() ? 0 : found->second;
}

}  // namespace extension
}  // namespace q2d
