/*
 * Implements the base scene-graph node, whose setters change position, scale, rotation, skew and
 * anchor and mark a cached affine transform stale so it is rebuilt only when read. Children live
 * in a lazily created, retained array that is sorted just before drawing, by z order and then by a
 * shared arrival counter, so equal-z siblings keep the order in which they were added or
 * reordered. Lifecycle calls run down the tree in a fixed order: onEnter then
 * onEnterTransitionDidFinish on the way in, and onExitTransitionDidStart then onExit (then cleanup
 * when asked) on the way out. Scheduling and actions go to the director's shared scheduler and
 * action manager and start paused until the node is running. Helpers at the end pass colour and
 * opacity down to RGBA children.
 */
#include "engine/nodes/CCNode.h"

#include <cmath>

#include "engine/actions/CCActionManager.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCComponentContainer.h"
#include "engine/base/CCString.h"
#include "engine/input/CCTouch.h"
#include "engine/nodes/CCCamera.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/nodes/CCGridBase.h"
#include "engine/nodes/CCScriptSupport.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"

namespace q2d {

namespace {

// Numbers children as they are added or reordered.
unsigned int s_globalOrderOfArrival = 1;

// Multiplies an angle in degrees to give the radians that std::cos, std::sin and std::tan take in
// nodeToParentTransform.
constexpr float kDegreesToRadians = 0.017453292f;

// Turns a shader program into a reference-counted object through the graphics seam. It gives null
// when the program is null or the seam has no converter, so programs are retained and released
// only in builds that provide one.
CCObject* programObject(CCGLProgram* program) {
    const CCGraphicsSeam& seam = ccEngineSeams().graphics;
    return program != nullptr && seam.programAsObject ? seam.programAsObject(program) : nullptr;
}

}  // namespace

CCNode::CCNode()
    : m_fRotationX(0.0f),
      m_fRotationY(0.0f),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_fVertexZ(0.0f),
      m_obPosition(CCPointZero),
      m_fSkewX(0.0f),
      m_fSkewY(0.0f),
      m_obAnchorPointInPoints(CCPointZero),
      m_obAnchorPoint(CCPointZero),
      m_obContentSize(CCSizeZero),
      m_sAdditionalTransform(CCAffineTransformIdentity),
      m_sTransform(CCAffineTransformIdentity),
      m_sInverse(CCAffineTransformIdentity),
      m_pCamera(nullptr),
      m_pGrid(nullptr),
      m_nZOrder(0),
      m_pChildren(nullptr),
      m_pParent(nullptr),
      m_nTag(kCCNodeTagInvalid),
      m_pUserData(nullptr),
      m_pUserObject(nullptr),
      m_pShaderProgram(nullptr),
      m_eGLServerState(0),
      m_uOrderOfArrival(0),
      m_pScheduler(nullptr),
      m_pActionManager(nullptr),
      m_bRunning(false),
      m_bTransformDirty(true),
      m_bInverseDirty(true),
      m_bAdditionalTransformDirty(false),
      m_bVisible(true),
      m_bIgnoreAnchorPointForPosition(false),
      m_bReorderChildDirty(false),
      m_nScriptHandler(0),
      m_nUpdateScriptHandler(0),
      m_eScriptType(kScriptTypeNone),
      m_pComponentContainer(nullptr) {
    // The node shares the director's action manager and scheduler. It retains each one, and the
    // destructor or setActionManager/setScheduler releases it.
    CCDirector* director = CCDirector::sharedDirector();
    m_pActionManager = director->getActionManager();
    if (m_pActionManager != nullptr) {
        m_pActionManager->retain();
    }
    m_pScheduler = director->getScheduler();
    if (m_pScheduler != nullptr) {
        m_pScheduler->retain();
    }
    // The script type is read once, here. A node built before an engine is installed keeps
    // kScriptTypeNone, and sendScriptEvent then sends it nothing.
    if (CCScriptEngineProtocol* engine = ccInstalledScriptEngine()) {
        m_eScriptType = engine->getScriptType();
    }
    // The node owns this container outright: the destructor empties it and deletes it.
    m_pComponentContainer = new CCComponentContainer(this);
}

// Undoes every retain the node holds, and hands its script handlers back to the engine if one is
// installed.
CCNode::~CCNode() {
    unregisterScriptHandler();
    if (m_nUpdateScriptHandler != 0) {
        if (CCScriptEngineProtocol* engine = ccInstalledScriptEngine()) {
            engine->removeScriptHandler(m_nUpdateScriptHandler);
        }
        m_nUpdateScriptHandler = 0;
    }
    if (m_pActionManager != nullptr) {
        m_pActionManager->release();
    }
    if (m_pScheduler != nullptr) {
        m_pScheduler->release();
    }
    if (m_pCamera != nullptr) {
        m_pCamera->release();
    }
    if (m_pGrid != nullptr) {
        m_pGrid->release();
    }
    if (CCObject* program = programObject(m_pShaderProgram)) {
        program->release();
    }
    if (m_pUserObject != nullptr) {
        m_pUserObject->release();
    }
    m_pComponentContainer->removeAll();
    delete m_pComponentContainer;
    m_pComponentContainer = nullptr;

    // Children are only detached here, with no onExit or cleanup. Their parent pointers are
    // cleared before the array is released, so a child kept alive elsewhere does not point back at
    // this node.
    if (m_pChildren != nullptr && m_pChildren->count() > 0) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object) {
            static_cast<CCNode*>(object)->setParent(nullptr);
        }
    }
    if (m_pChildren != nullptr) {
        m_pChildren->release();
    }
}

bool CCNode::init() { return true; }

// Does not call init; the node comes back autoreleased rather than holding the reference from new.
CCNode* CCNode::create() {
    auto* node = new CCNode();
    node->autorelease();
    return node;
}

const char* CCNode::description() { return CCString::createWithFormat("<CCNode | Tag = %d>", m_nTag)->getCString(); }

// --- properties ------------------------------------------------------------------------------

void CCNode::setZOrder(int zOrder) {
    // The value is stored first. The parent then gives the child a fresh arrival number and marks
    // its order dirty. _setZOrder stores the value alone, and insertChild and reorderChild use it
    // so they do not call back into the parent.
    _setZOrder(zOrder);
    if (m_pParent != nullptr) {
        m_pParent->reorderChild(this, zOrder);
    }
}

void CCNode::_setZOrder(int z) { m_nZOrder = z; }
int CCNode::getZOrder() { return m_nZOrder; }
void CCNode::setVertexZ(float vertexZ) { m_fVertexZ = vertexZ; }
float CCNode::getVertexZ() { return m_fVertexZ; }

void CCNode::setScaleX(float scaleX) {
    m_fScaleX = scaleX;
    // Each setter that affects the transform marks both the forward and the inverse caches stale.
    // nodeToParentTransform and parentToNodeTransform then rebuild them on the next read.
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getScaleX() { return m_fScaleX; }

void CCNode::setScaleY(float scaleY) {
    m_fScaleY = scaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getScaleY() { return m_fScaleY; }

void CCNode::setScale(float scaleX, float scaleY) {
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}

void CCNode::setScale(float scale) {
    m_fScaleX = m_fScaleY = scale;
    m_bTransformDirty = m_bInverseDirty = true;
}

// Reports only the X scale, so after setScale(2, 3) this returns 2.
float CCNode::getScale() { return m_fScaleX; }

void CCNode::setPosition(float x, float y) { setPosition(CCPoint(x, y)); }

void CCNode::setPosition(const CCPoint& position) {
    m_obPosition = position;
    m_bTransformDirty = m_bInverseDirty = true;
}

void CCNode::getPosition(float* x, float* y) {
    *x = m_obPosition.x;
    *y = m_obPosition.y;
}

const CCPoint& CCNode::getPosition() { return m_obPosition; }
// Goes through setPosition, so the dirty flags are set the same way.
void CCNode::setPositionX(float x) { setPosition(CCPoint(x, m_obPosition.y)); }
float CCNode::getPositionX() { return m_obPosition.x; }
void CCNode::setPositionY(float y) { setPosition(CCPoint(m_obPosition.x, y)); }
float CCNode::getPositionY() { return m_obPosition.y; }

void CCNode::setSkewX(float skewX) {
    m_fSkewX = skewX;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getSkewX() { return m_fSkewX; }

void CCNode::setSkewY(float skewY) {
    m_fSkewY = skewY;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getSkewY() { return m_fSkewY; }

void CCNode::setAnchorPoint(const CCPoint& anchorPoint) {
    // Setting an equal value returns early and leaves the cached transform valid.
    if (anchorPoint.equals(m_obAnchorPoint)) {
        return;
    }
    m_obAnchorPoint = anchorPoint;
    // The anchor in points is the content size times the normalised anchor. For example, size
    // 100×50 with anchor (0.5, 0.5) gives (50, 25).
    m_obAnchorPointInPoints =
        CCPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
    m_bTransformDirty = m_bInverseDirty = true;
}

const CCPoint& CCNode::getAnchorPoint() { return m_obAnchorPoint; }
const CCPoint& CCNode::getAnchorPointInPoints() { return m_obAnchorPointInPoints; }

void CCNode::setContentSize(const CCSize& contentSize) {
    // Same early return as setAnchorPoint.
    if (contentSize.equals(m_obContentSize)) {
        return;
    }
    m_obContentSize = contentSize;
    // The normalised anchor is kept while its point form follows the size. With anchor (0.5, 0.5),
    // resizing to 200×80 moves it to (100, 40).
    m_obAnchorPointInPoints =
        CCPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
    m_bTransformDirty = m_bInverseDirty = true;
}

const CCSize& CCNode::getContentSize() const { return m_obContentSize; }
void CCNode::setVisible(bool visible) { m_bVisible = visible; }
bool CCNode::isVisible() { return m_bVisible; }

void CCNode::setRotation(float rotation) {
    // Sets both axes, so getRotation (which reads X) returns this value.
    m_fRotationX = m_fRotationY = rotation;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getRotation() { return m_fRotationX; }

void CCNode::setRotationX(float rotationX) {
    m_fRotationX = rotationX;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getRotationX() { return m_fRotationX; }

void CCNode::setRotationY(float rotationY) {
    m_fRotationY = rotationY;
    m_bTransformDirty = m_bInverseDirty = true;
}
float CCNode::getRotationY() { return m_fRotationY; }

void CCNode::setOrderOfArrival(unsigned int orderOfArrival) { m_uOrderOfArrival = orderOfArrival; }
unsigned int CCNode::getOrderOfArrival() { return m_uOrderOfArrival; }
void CCNode::setGLServerState(int glServerState) { m_eGLServerState = glServerState; }
int CCNode::getGLServerState() { return m_eGLServerState; }

void CCNode::ignoreAnchorPointForPosition(bool ignore) {
    // When on, nodeToParentTransform adds the anchor in points back onto the position. Position
    // then names the lower-left corner rather than the anchor.
    if (ignore != m_bIgnoreAnchorPointForPosition) {
        m_bIgnoreAnchorPointForPosition = ignore;
        m_bTransformDirty = m_bInverseDirty = true;
    }
}
bool CCNode::isIgnoreAnchorPointForPosition() { return m_bIgnoreAnchorPointForPosition; }

// --- children --------------------------------------------------------------------------------

void CCNode::childrenAlloc() {
    // Called on the first add. The array is retained here and released in the destructor; before
    // this, getChildren returns null.
    m_pChildren = CCArray::createWithCapacity(4);
    m_pChildren->retain();
}

void CCNode::addChild(CCNode* child, int zOrder, int tag) {
    if (child == nullptr) {
        CCLog("q2d: CCNode::addChild: the child is null");
        return;
    }
    // A child attached elsewhere must be removed first. Adding a node to itself is refused too.
    if (child->m_pParent != nullptr || child == this) {
        CCLog("q2d: CCNode::addChild: the child already has a parent");
        return;
    }
    if (m_pChildren == nullptr) {
        childrenAlloc();
    }
    // The child is appended to the end of the array; its real place is set by the next
    // sortAllChildren.
    insertChild(child, zOrder);
    // The given tag overwrites whatever tag the child had.
    child->m_nTag = tag;
    child->setParent(this);
    // The counter rises with every add and reorder, so equal-z siblings sort by it. Three children
    // added at z 0 get consecutive numbers and draw in that order.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    // A child added to a running parent is brought to the running state at once. Otherwise it
    // enters later, when the parent's onEnter walks its children.
    if (m_bRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void CCNode::addChild(CCNode* child, int zOrder) {
    if (child == nullptr) {
        CCLog("q2d: CCNode::addChild: the child is null");
        return;
    }
    // Keeps the child's own tag.
    addChild(child, zOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child) {
    if (child == nullptr) {
        CCLog("q2d: CCNode::addChild: the child is null");
        return;
    }
    // Keeps the child's own z order and tag.
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void CCNode::insertChild(CCNode* child, int z) {
    if (m_pChildren == nullptr) {
        childrenAlloc();
    }
    // Marking the array dirty is what makes visit re-sort it. Between an add and the next visit,
    // getChildren can be out of order.
    m_bReorderChildDirty = true;
    m_pChildren->addObject(child);
    child->_setZOrder(z);
}

// Scans in array order and returns the first match. With duplicate tags, later children with the
// same tag are never found. Untagged children all share kCCNodeTagInvalid.
CCNode* CCNode::getChildByTag(int tag) {
    if (m_pChildren == nullptr) {
        return nullptr;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pChildren, object) {
        auto* child = static_cast<CCNode*>(object);
        if (child->m_nTag == tag) {
            return child;
        }
    }
    return nullptr;
}

CCArray* CCNode::getChildren() { return m_pChildren; }
unsigned int CCNode::getChildrenCount() const { return m_pChildren != nullptr ? m_pChildren->count() : 0; }
void CCNode::setParent(CCNode* parent) { m_pParent = parent; }
CCNode* CCNode::getParent() { return m_pParent; }

void CCNode::removeFromParent() { removeFromParentAndCleanup(true); }

void CCNode::removeFromParentAndCleanup(bool cleanup) {
    // A node with no parent is left as it is.
    if (m_pParent != nullptr) {
        m_pParent->removeChild(this, cleanup);
    }
}

void CCNode::removeChild(CCNode* child, bool cleanup) {
    if (m_pChildren == nullptr || child == nullptr) {
        return;
    }
    // A node that is not one of this node's children is ignored silently.
    if (m_pChildren->containsObject(child)) {
        detachChild(child, cleanup);
    }
}

void CCNode::removeChild(CCNode* child) { removeChild(child, true); }

void CCNode::removeChildByTag(int tag, bool cleanup) {
    // Only the first child with the tag is removed.
    CCNode* child = getChildByTag(tag);
    if (child == nullptr) {
        CCLog("q2d: removeChildByTag(tag = %d): child not found!", tag);
    } else {
        removeChild(child, cleanup);
    }
}

void CCNode::removeChildByTag(int tag) { removeChildByTag(tag, true); }

void CCNode::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_pChildren == nullptr || m_pChildren->count() == 0) {
        return;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pChildren, object) {
        auto* child = static_cast<CCNode*>(object);
        // Each child gets the exit pair only if this node is running. That matches what it was
        // given on the way in.
        if (m_bRunning) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->setParent(nullptr);
    }
    // The array is emptied in one step after the loop, so it is never changed while it is being
    // walked.
    m_pChildren->removeAllObjects();
}

void CCNode::detachChild(CCNode* child, bool doCleanup) {
    // The exit callbacks run before cleanup, the same order used in removeAllChildrenWithCleanup.
    if (m_bRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    // Removed last, so the child is still held by the array while its callbacks and cleanup run.
    m_pChildren->removeObject(child);
}

// The caller passes one of this node's children; membership is not looked up. Nothing is moved
// here: the new arrival number makes the child draw after its equal-z siblings at the next sort.
// For example, siblings at z 1 with arrivals 5 and 6: reordering the first to z 1 gives it, say,
// 9, so it now draws after the other.
void CCNode::reorderChild(CCNode* child, int zOrder) {
    if (child == nullptr) {
        CCLog("q2d: CCNode::reorderChild: the child is null");
        return;
    }
    m_bReorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_setZOrder(zOrder);
}

void CCNode::sortAllChildren() {
    if (!m_bReorderChildDirty || m_pChildren == nullptr) {
        return;
    }
    // Insertion sort: the array is nearly sorted after each frame.
    const int length = static_cast<int>(m_pChildren->m_pData->count);
    CCObject** items = m_pChildren->m_pData->items;
    for (int i = 1; i < length; ++i) {
        CCObject* moving = items[i];
        auto* tempItem = static_cast<CCNode*>(moving);
        int j = i - 1;
        while (j >= 0) {
            auto* earlier = static_cast<CCNode*>(items[j]);
            // Orders by z, then by arrival. The strict comparisons leave equal keys where they
            // are, so the sort is stable. Tracing z [0, -1, 2]: -1 moves ahead of 0, and 2 stays
            // last.
            const bool before = tempItem->m_nZOrder < earlier->m_nZOrder ||
                                (tempItem->m_nZOrder == earlier->m_nZOrder &&
                                 tempItem->m_uOrderOfArrival < earlier->m_uOrderOfArrival);
            if (!before) {
                break;
            }
            items[j + 1] = items[j];
            --j;
        }
        items[j + 1] = moving;
    }
    m_bReorderChildDirty = false;
}

CCGridBase* CCNode::getGrid() { return m_pGrid; }

void CCNode::setGrid(CCGridBase* grid) {
    if (grid != nullptr) {
        // Retaining the new grid before releasing the old one keeps a grid alive when it is set
        // again to itself. setUserObject does the same.
        grid->retain();
    }
    if (m_pGrid != nullptr) {
        m_pGrid->release();
    }
    m_pGrid = grid;
}

int CCNode::getTag() const { return m_nTag; }
void CCNode::setTag(int tag) { m_nTag = tag; }
void* CCNode::getUserData() { return m_pUserData; }
void CCNode::setUserData(void* userData) { m_pUserData = userData; }
CCObject* CCNode::getUserObject() { return m_pUserObject; }

void CCNode::setUserObject(CCObject* userObject) {
    if (userObject != nullptr) {
        userObject->retain();
    }
    if (m_pUserObject != nullptr) {
        m_pUserObject->release();
    }
    m_pUserObject = userObject;
}

CCGLProgram* CCNode::getShaderProgram() { return m_pShaderProgram; }

void CCNode::setShaderProgram(CCGLProgram* shaderProgram) {
    CCObject* incoming = programObject(shaderProgram);
    // A non-null program the seam cannot turn into an object is refused, and the current program
    // is kept.
    if (shaderProgram != nullptr && incoming == nullptr) {
        CCLog("q2d: CCNode::setShaderProgram: no shader programs in this build");
        return;
    }
    if (incoming != nullptr) {
        incoming->retain();
    }
    if (CCObject* old = programObject(m_pShaderProgram)) {
        old->release();
    }
    m_pShaderProgram = shaderProgram;
}

CCCamera* CCNode::getCamera() {
    // Created on the first call and released by the destructor. transform applies a camera only
    // once this has been called.
    if (m_pCamera == nullptr) {
        m_pCamera = new CCCamera();
    }
    return m_pCamera;
}

bool CCNode::isRunning() { return m_bRunning; }

// --- script hooks ----------------------------------------------------------------------------

void CCNode::registerScriptHandler(int handler) {
    // The old handler is first removed from the engine, so the engine does not keep a handler that
    // was replaced.
    unregisterScriptHandler();
    m_nScriptHandler = handler;
}

void CCNode::unregisterScriptHandler() {
    if (m_nScriptHandler != 0) {
        if (CCScriptEngineProtocol* engine = ccInstalledScriptEngine()) {
            engine->removeScriptHandler(m_nScriptHandler);
        }
        m_nScriptHandler = 0;
    }
}

void CCNode::sendScriptEvent(int event) {
    // Nodes built without a script engine never call into one, even if one is installed later.
    if (m_eScriptType == kScriptTypeNone) {
        return;
    }
    if (CCScriptEngineProtocol* engine = ccInstalledScriptEngine()) {
        engine->executeNodeEvent(this, event);
    }
}

// --- lifecycle -------------------------------------------------------------------------------

void CCNode::onEnter() {
    // The running flag is set before the children enter. addChild called from here on enters new
    // children at once.
    m_bRunning = true;
    sendScriptEvent(kCCNodeOnEnter);
    if (m_pChildren != nullptr) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object) {
            auto* child = static_cast<CCNode*>(object);
            // Children already running are skipped, so none is entered twice.
            if (!child->isRunning()) {
                child->onEnter();
            }
        }
    }
    // Selectors and actions added while the node was stopped were queued paused (see schedule and
    // runAction), and they start here.
    resumeSchedulerAndActions();
}

void CCNode::onEnterTransitionDidFinish() {
    // Top-down: the node's own event comes before its children's. onExitTransitionDidStart runs
    // the other way, children first.
    sendScriptEvent(kCCNodeOnEnterTransitionDidFinish);
    if (m_pChildren != nullptr) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object) { static_cast<CCNode*>(object)->onEnterTransitionDidFinish(); }
    }
}

void CCNode::onExitTransitionDidStart() {
    if (m_pChildren != nullptr) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object) { static_cast<CCNode*>(object)->onExitTransitionDidStart(); }
    }
    sendScriptEvent(kCCNodeOnExitTransitionDidStart);
}

void CCNode::onExit() {
    // Paused before the flag is cleared and before the children exit. Nothing of this node runs
    // while its subtree is being taken down.
    pauseSchedulerAndActions();
    m_bRunning = false;
    if (m_pChildren != nullptr) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object) { static_cast<CCNode*>(object)->onExit(); }
    }
    sendScriptEvent(kCCNodeOnExit);
}

void CCNode::cleanup() {
    // Stops the node's actions and selectors and does the same for each child. It leaves the
    // running flag and the parent pointer alone.
    stopAllActions();
    unscheduleAllSelectors();
    sendScriptEvent(kCCNodeOnCleanup);
    if (m_pChildren != nullptr) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object) { static_cast<CCNode*>(object)->cleanup(); }
    }
}

// --- drawing ---------------------------------------------------------------------------------

void CCNode::draw() {}

void CCNode::visit() {
    // An invisible node skips drawing itself and its whole subtree.
    if (!m_bVisible) {
        return;
    }
    // The matrix pushed here is popped at the end. Each sibling therefore starts from the parent's
    // matrix.
    kmGLPushMatrix();
    if (m_pGrid != nullptr && m_pGrid->isActive()) {
        m_pGrid->beforeDraw();
    }
    transform();

    // Children with negative z draw before the node and the rest after it. For z -1, 0, 3 the
    // order is -1, the node itself, 0, 3.
    if (m_pChildren != nullptr && m_pChildren->count() > 0) {
        sortAllChildren();
        ccArray* array = m_pChildren->m_pData;
        unsigned int i = 0;
        for (; i < array->count; ++i) {
            auto* child = static_cast<CCNode*>(array->items[i]);
            // The array is sorted, so the first child with z ≥ 0 ends the back layer. The second
            // loop resumes from that index.
            if (child == nullptr || child->m_nZOrder >= 0) {
                break;
            }
            child->visit();
        }
        draw();
        for (; i < array->count; ++i) {
            auto* child = static_cast<CCNode*>(array->items[i]);
            if (child != nullptr) {
                child->visit();
            }
        }
    } else {
        draw();
    }

    // Siblings drawn this frame keep their order; later arrivals sort after them.
    m_uOrderOfArrival = 0;

    // The grid wraps the node and its children: beforeDraw comes before the transform and
    // afterDraw after every child is drawn.
    if (m_pGrid != nullptr && m_pGrid->isActive()) {
        m_pGrid->afterDraw(this);
    }
    kmGLPopMatrix();
}

CCRect CCNode::boundingBox() {
    // The content rectangle is taken into parent coordinates through the full node-to-parent
    // transform.
    CCRect rect(0.0f, 0.0f, m_obContentSize.width, m_obContentSize.height);
    return CCRectApplyAffineTransform(rect, nodeToParentTransform());
}

// --- scheduler and actions -------------------------------------------------------------------

void CCNode::setActionManager(CCActionManager* actionManager) {
    // Actions are stopped on the old manager before the switch, since they are registered there.
    // setScheduler does the same with selectors.
    if (actionManager == m_pActionManager) {
        return;
    }
    stopAllActions();
    if (actionManager != nullptr) {
        actionManager->retain();
    }
    if (m_pActionManager != nullptr) {
        m_pActionManager->release();
    }
    m_pActionManager = actionManager;
}

CCActionManager* CCNode::getActionManager() { return m_pActionManager; }

void CCNode::setScheduler(CCScheduler* scheduler) {
    if (scheduler == m_pScheduler) {
        return;
    }
    unscheduleAllSelectors();
    if (scheduler != nullptr) {
        scheduler->retain();
    }
    if (m_pScheduler != nullptr) {
        m_pScheduler->release();
    }
    m_pScheduler = scheduler;
}

CCScheduler* CCNode::getScheduler() { return m_pScheduler; }

void CCNode::schedule(SEL_SCHEDULE selector) { schedule(selector, 0.0f, kCCRepeatForever, 0.0f); }

void CCNode::schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, kCCRepeatForever, 0.0f); }

void CCNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    if (m_pScheduler != nullptr) {
        // The last argument pauses the selector when the node is not running. It then waits for
        // onEnter to resume it. With no scheduler the call does nothing.
        m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
    }
}

// Interval 0 and repeat count 0, so the selector is set to fire once after delay.
void CCNode::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.0f, 0, delay); }

void CCNode::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void CCNode::scheduleUpdateWithPriority(int priority) {
    if (m_pScheduler != nullptr) {
        m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
    }
}

void CCNode::scheduleUpdateWithPriorityLua(int handler, int priority) {
    // Drops any earlier update registration and script handler first. The scheduler then calls
    // update, which passes the new handler to the engine.
    unscheduleUpdate();
    m_nUpdateScriptHandler = handler;
    if (m_pScheduler != nullptr) {
        m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
    }
}

void CCNode::unschedule(SEL_SCHEDULE selector) {
    if (selector != nullptr && m_pScheduler != nullptr) {
        m_pScheduler->unscheduleSelector(selector, this);
    }
}

void CCNode::unscheduleAllSelectors() {
    if (m_pScheduler != nullptr) {
        m_pScheduler->unscheduleAllForTarget(this);
    }
}

void CCNode::unscheduleUpdate() {
    if (m_pScheduler != nullptr) {
        m_pScheduler->unscheduleUpdateForTarget(this);
    }
    // The script update handler goes together with the native registration, so update stops
    // calling the engine.
    if (m_nUpdateScriptHandler != 0) {
        if (CCScriptEngineProtocol* engine = ccInstalledScriptEngine()) {
            engine->removeScriptHandler(m_nUpdateScriptHandler);
        }
        m_nUpdateScriptHandler = 0;
    }
}

void CCNode::pauseSchedulerAndActions() {
    if (m_pScheduler != nullptr) {
        m_pScheduler->pauseTarget(this);
    }
    if (m_pActionManager != nullptr) {
        m_pActionManager->pauseTarget(this);
    }
}

void CCNode::resumeSchedulerAndActions() {
    if (m_pScheduler != nullptr) {
        m_pScheduler->resumeTarget(this);
    }
    if (m_pActionManager != nullptr) {
        m_pActionManager->resumeTarget(this);
    }
}

CCAction* CCNode::runAction(CCAction* action) {
    // A null action gives null. With no manager the action is returned unstarted, so a non-null
    // return does not mean it runs.
    if (action == nullptr) {
        CCLog("q2d: CCNode::runAction: the action is null");
        return nullptr;
    }
    if (m_pActionManager == nullptr) {
        CCLog("q2d: CCNode::runAction: no action manager");
        return action;
    }
    // Added paused when the node is not running; onEnter resumes it.
    m_pActionManager->addAction(action, this, !m_bRunning);
    return action;
}

void CCNode::stopAction(CCAction* action) {
    if (m_pActionManager != nullptr) {
        m_pActionManager->removeAction(action);
    }
}

void CCNode::stopActionByTag(int tag) {
    if (m_pActionManager != nullptr) {
        m_pActionManager->removeActionByTag(tag, this);
    }
}

void CCNode::stopAllActions() {
    if (m_pActionManager != nullptr) {
        m_pActionManager->removeAllActionsFromTarget(this);
    }
}

CCAction* CCNode::getActionByTag(int tag) {
    return m_pActionManager != nullptr ? m_pActionManager->getActionByTag(tag, this) : nullptr;
}

unsigned int CCNode::numberOfRunningActions() {
    return m_pActionManager != nullptr ? m_pActionManager->numberOfRunningActionsInTarget(this) : 0;
}

void CCNode::update(float delta) {
    // Runs the script handler first, then any components.
    if (m_nUpdateScriptHandler != 0) {
        if (CCScriptEngineProtocol* engine = ccInstalledScriptEngine()) {
            engine->executeSchedule(m_nUpdateScriptHandler, delta, this);
        }
    }
    if (m_pComponentContainer != nullptr && !m_pComponentContainer->isEmpty()) {
        m_pComponentContainer->visit(delta);
    }
}

// --- transforms ------------------------------------------------------------------------------

void CCNode::updateTransform() {
    // Only passes the call down the tree; subclasses that keep their own geometry override it.
    if (m_pChildren != nullptr) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object) { static_cast<CCNode*>(object)->updateTransform(); }
    }
}

CCAffineTransform CCNode::nodeToParentTransform() {
    // Rebuilt only when a setter has marked it dirty. For example, position (100, 50), anchor in
    // points (10, 10), scale 2, no rotation or skew: x = 100 − 10·2 = 80 and y = 50 − 20 = 30. The
    // matrix is (2, 0, 0, 2, 80, 30), which maps the anchor (10, 10) to the position (100, 50).
    if (m_bTransformDirty) {
        float x = m_obPosition.x;
        float y = m_obPosition.y;
        if (m_bIgnoreAnchorPointForPosition) {
            x += m_obAnchorPointInPoints.x;
            y += m_obAnchorPointInPoints.y;
        }

        float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f;
        // The angles are negated, so a positive rotation turns clockwise. X rotation feeds cx/sx
        // and Y rotation feeds cy/sy. Equal angles give a plain rotation; unequal ones shear as
        // well.
        if (m_fRotationX != 0.0f || m_fRotationY != 0.0f) {
            const float radiansX = -(m_fRotationX * kDegreesToRadians);
            const float radiansY = -(m_fRotationY * kDegreesToRadians);
            cx = std::cos(radiansX);
            sx = std::sin(radiansX);
            cy = std::cos(radiansY);
            sy = std::sin(radiansY);
        }

        const bool needsSkewMatrix = m_fSkewX != 0.0f || m_fSkewY != 0.0f;
        const bool hasAnchor = !m_obAnchorPointInPoints.equals(CCPointZero);
        // Without skew the anchor offset folds into the translation.
        if (!needsSkewMatrix && hasAnchor) {
            // The anchor is scaled and rotated like any point and subtracted. The node then turns
            // and scales about its anchor, and the anchor lands on the position.
            x += cy * -m_obAnchorPointInPoints.x * m_fScaleX + -sx * -m_obAnchorPointInPoints.y * m_fScaleY;
            y += sy * -m_obAnchorPointInPoints.x * m_fScaleX + cx * -m_obAnchorPointInPoints.y * m_fScaleY;
        }

        m_sTransform = CCAffineTransformMake(cy * m_fScaleX, sy * m_fScaleX, -sx * m_fScaleY, cx * m_fScaleY, x, y);

        if (needsSkewMatrix) {
            const CCAffineTransform skewMatrix =
                CCAffineTransformMake(1.0f, std::tan(m_fSkewY * kDegreesToRadians),
                                      std::tan(m_fSkewX * kDegreesToRadians), 1.0f, 0.0f, 0.0f);
            // The skew acts in node space, before scale and rotation.
            m_sTransform = CCAffineTransformConcat(skewMatrix, m_sTransform);
            // With skew, the anchor cannot go into the translation above. A translate by minus the
            // anchor moves it to the origin before the skew and the rest apply.
            if (hasAnchor) {
                m_sTransform =
                    CCAffineTransformTranslate(m_sTransform, -m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y);
            }
        }

        // Kept for every recomputation, not only the first after it was set: otherwise moving
        // the node would silently drop it.
        if (m_bAdditionalTransformDirty) {
            // Applied after the node's own transform, in parent coordinates.
            m_sTransform = CCAffineTransformConcat(m_sTransform, m_sAdditionalTransform);
        }
        m_bTransformDirty = false;
    }
    return m_sTransform;
}

void CCNode::setAdditionalTransform(const CCAffineTransform& additionalTransform) {
    m_sAdditionalTransform = additionalTransform;
    m_bTransformDirty = true;
    m_bInverseDirty = true;
    m_bAdditionalTransformDirty = true;
}

CCAffineTransform CCNode::parentToNodeTransform() {
    if (m_bInverseDirty) {
        // Goes through nodeToParentTransform, so a stale forward transform is rebuilt first as
        // well.
        m_sInverse = CCAffineTransformInvert(nodeToParentTransform());
        m_bInverseDirty = false;
    }
    return m_sInverse;
}

CCAffineTransform CCNode::nodeToWorldTransform() {
    CCAffineTransform t = nodeToParentTransform();
    // Multiplies the transforms up the parent chain on every call, with nothing cached. The cost
    // grows with the node's depth.
    for (CCNode* p = m_pParent; p != nullptr; p = p->getParent()) {
        t = CCAffineTransformConcat(t, p->nodeToParentTransform());
    }
    return t;
}

CCAffineTransform CCNode::worldToNodeTransform() { return CCAffineTransformInvert(nodeToWorldTransform()); }

void CCNode::transform() {
    kmMat4 transform4x4;
    const CCAffineTransform tmp = nodeToParentTransform();
    ccAffineTransformToGL(tmp, transform4x4.mat);
    // The vertex Z becomes the z translation of the 4×4 matrix; the affine part keeps its x and y.
    transform4x4.mat[14] = m_fVertexZ;
    kmGLMultMatrix(&transform4x4);

    // The camera is applied about the anchor, and only when no active grid is drawing the node.
    if (m_pCamera != nullptr && !(m_pGrid != nullptr && m_pGrid->isActive())) {
        const bool translate = m_obAnchorPointInPoints.x != 0.0f || m_obAnchorPointInPoints.y != 0.0f;
        if (translate) {
            kmGLTranslatef(m_obAnchorPointInPoints.x, m_obAnchorPointInPoints.y, 0.0f);
        }
        m_pCamera->locate();
        if (translate) {
            kmGLTranslatef(-m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y, 0.0f);
        }
    }
}

// Goes root first, so each ancestor's transform is multiplied onto the GL matrix in order. The
// caller is left with the parent's world matrix.
void CCNode::transformAncestors() {
    if (m_pParent != nullptr) {
        m_pParent->transformAncestors();
        m_pParent->transform();
    }
}

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint) {
    return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint) {
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpaceAR(const CCPoint& worldPoint) {
    // The result is measured from the anchor. With the anchor at (50, 25), a world point that maps
    // to (60, 30) in the node gives (10, 5).
    return convertToNodeSpace(worldPoint) - m_obAnchorPointInPoints;
}

CCPoint CCNode::convertToWorldSpaceAR(const CCPoint& nodePoint) {
    return convertToWorldSpace(nodePoint + m_obAnchorPointInPoints);
}

CCPoint CCNode::convertToWindowSpace(const CCPoint& nodePoint) {
    // Goes through world space, then the director's conversion to UI coordinates.
    return CCDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

CCPoint CCNode::convertTouchToNodeSpace(CCTouch* touch) { return convertToNodeSpace(touch->getLocation()); }

CCPoint CCNode::convertTouchToNodeSpaceAR(CCTouch* touch) { return convertToNodeSpaceAR(touch->getLocation()); }

// --- components ------------------------------------------------------------------------------

bool CCNode::addComponent(CCComponent* component) { return m_pComponentContainer->add(component); }
// These forward to the owned container, which exists from construction until the destructor.
bool CCNode::removeComponent(CCComponent* component) { return m_pComponentContainer->remove(component); }
bool CCNode::removeComponent(const char* name) { return m_pComponentContainer->remove(name); }
void CCNode::removeAllComponents() { m_pComponentContainer->removeAll(); }
CCComponent* CCNode::getComponent(const char* name) const { return m_pComponentContainer->get(name); }

// --- CCNodeRGBA ------------------------------------------------------------------------------

uint8_t ccCascadeComponent(uint8_t real, uint8_t parent) {
    // Multiplies the two as fractions of 255 and truncates. For example, real 200 and parent 128
    // give 25600 / 255 ≈ 100.4, stored as 100.
    return static_cast<uint8_t>(static_cast<float>(real) * static_cast<float>(parent) / 255.0f);
}

ccColor3B ccParentCascadeColor(CCNode* parent) {
    // A parent that is not RGBA, or that has cascading off, counts as white, so the child keeps
    // its own colour. The opacity version uses 255 the same way.
    auto* rgba = dynamic_cast<CCRGBAProtocol*>(parent);
    if (rgba != nullptr && rgba->isCascadeColorEnabled()) {
        return rgba->getDisplayedColor();
    }
    return ccWHITE;
}

uint8_t ccParentCascadeOpacity(CCNode* parent) {
    auto* rgba = dynamic_cast<CCRGBAProtocol*>(parent);
    if (rgba != nullptr && rgba->isCascadeOpacityEnabled()) {
        return rgba->getDisplayedOpacity();
    }
    return 255;
}

// Visits only direct children and skips any that are not CCRGBAProtocol. The opacity version below
// works the same way.
void ccCascadeColorToChildren(CCNode* node, const ccColor3B& displayed) {
    CCArray* children = node->getChildren();
    if (children == nullptr) {
        return;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(children, object) {
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(object)) {
            rgba->updateDisplayedColor(displayed);
        }
    }
}

void ccCascadeOpacityToChildren(CCNode* node, uint8_t displayed) {
    CCArray* children = node->getChildren();
    if (children == nullptr) {
        return;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(children, object) {
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(object)) {
            rgba->updateDisplayedOpacity(displayed);
        }
    }
}

CCNodeRGBA::CCNodeRGBA() = default;

CCNodeRGBA::~CCNodeRGBA() = default;

// Unlike CCNode::create, this runs init, and on failure it deletes the node and returns null.
CCNodeRGBA* CCNodeRGBA::create() {
    auto* node = new CCNodeRGBA();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool CCNodeRGBA::init() {
    resetColorAndOpacity();
    return true;
}

}  // namespace q2d
