#pragma once
// The element of the scene graph: a transform, children drawn in z order, and hooks into the
// scheduler and the action manager through which timed work runs on it.
#include <cstdint>

#include "engine/base/CCAffineTransform.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/nodes/CCProtocols.h"
#include "engine/nodes/CCScheduler.h"

namespace q2d {

class CCAction;
class CCActionManager;
class CCArray;
class CCCamera;
class CCComponent;
class CCComponentContainer;
class CCGLProgram;
class CCGridBase;
class CCTouch;

// The tag of a node that was never given one.
constexpr int kCCNodeTagInvalid = -1;

class CCNode : public CCObject {
public:
    CCNode();
    ~CCNode() override;

    // Returns true; `create` does not call it.
    bool init();
    // A new autoreleased node (no `init` call).
    static CCNode* create();

    // The text of an autoreleased string: "<CCNode | Tag = %d>".
    const char* description();

    void update(float delta) override;

    // --- properties ---------------------------------------------------------------------------
    virtual void setZOrder(int zOrder);
    // Stores the z order without reordering.
    virtual void _setZOrder(int z);
    virtual int getZOrder();
    virtual void setVertexZ(float vertexZ);
    virtual float getVertexZ();
    virtual void setScaleX(float scaleX);
    virtual float getScaleX();
    virtual void setScaleY(float scaleY);
    virtual float getScaleY();
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScale(float scale);
    virtual float getScale();
    virtual void setPosition(float x, float y);
    virtual void setPosition(const CCPoint& position);
    virtual void getPosition(float* x, float* y);
    virtual const CCPoint& getPosition();
    virtual void setPositionX(float x);
    virtual float getPositionX();
    virtual void setPositionY(float y);
    virtual float getPositionY();
    virtual void setSkewX(float skewX);
    virtual float getSkewX();
    virtual void setSkewY(float skewY);
    virtual float getSkewY();
    virtual void setAnchorPoint(const CCPoint& anchorPoint);
    virtual const CCPoint& getAnchorPoint();
    virtual const CCPoint& getAnchorPointInPoints();
    virtual void setContentSize(const CCSize& contentSize);
    virtual const CCSize& getContentSize() const;
    virtual void setVisible(bool visible);
    virtual bool isVisible();
    // Sets both rotations.
    virtual void setRotation(float rotation);
    // The rotation about X.
    virtual float getRotation();
    virtual void setRotationX(float rotationX);
    virtual float getRotationX();
    virtual void setRotationY(float rotationY);
    virtual float getRotationY();
    virtual void setOrderOfArrival(unsigned int orderOfArrival);
    virtual unsigned int getOrderOfArrival();
    virtual void setGLServerState(int glServerState);
    virtual int getGLServerState();
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition();

    // --- children -----------------------------------------------------------------------------
    // A null child or one that already has a parent is refused with a log line.
    virtual void addChild(CCNode* child, int zOrder, int tag);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child);
    virtual CCNode* getChildByTag(int tag);
    virtual CCArray* getChildren();
    virtual unsigned int getChildrenCount() const;
    virtual void setParent(CCNode* parent);
    virtual CCNode* getParent();
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeChild(CCNode* child);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves the child behind every sibling of its new z order, even an unchanged one.
    virtual void reorderChild(CCNode* child, int zOrder);
    // Sorts by z order, then order of arrival; nothing unless a child was added or reordered.
    virtual void sortAllChildren();

    virtual CCGridBase* getGrid();
    virtual void setGrid(CCGridBase* grid);
    virtual int getTag() const;
    virtual void setTag(int tag);
    virtual void* getUserData();
    virtual void setUserData(void* userData);
    virtual CCObject* getUserObject();
    virtual void setUserObject(CCObject* userObject);
    virtual CCGLProgram* getShaderProgram();
    virtual void setShaderProgram(CCGLProgram* shaderProgram);
    // Made on the first call.
    virtual CCCamera* getCamera();
    virtual bool isRunning();

    // --- script hooks (silent while no script engine is installed) ---------------------------
    virtual void registerScriptHandler(int handler);
    virtual void unregisterScriptHandler();
    int getScriptHandler() const { return m_nScriptHandler; }

    // --- lifecycle ----------------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops this node's actions and scheduled work and those of its children; detaches nothing.
    virtual void cleanup();

    // --- drawing ------------------------------------------------------------------------------
    virtual void draw();
    virtual void visit();
    virtual CCRect boundingBox();

    // --- scheduler and actions ---------------------------------------------------------------
    virtual void setActionManager(CCActionManager* actionManager);
    virtual CCActionManager* getActionManager();
    virtual void setScheduler(CCScheduler* scheduler);
    virtual CCScheduler* getScheduler();

    // Everything below runs paused while the node is not running.
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void scheduleUpdateWithPriorityLua(int handler, int priority);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void unscheduleUpdate();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    CCAction* runAction(CCAction* action);
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    // --- transforms ---------------------------------------------------------------------------
    virtual void updateTransform();
    virtual CCAffineTransform nodeToParentTransform();
    virtual CCAffineTransform parentToNodeTransform();
    virtual CCAffineTransform nodeToWorldTransform();
    virtual CCAffineTransform worldToNodeTransform();
    // Applied after the node's own transform on every recomputation.
    void setAdditionalTransform(const CCAffineTransform& additionalTransform);
    // Multiplies the node's transform onto the current GL matrix.
    void transform();
    // Applies every ancestor's transform, from the root down.
    void transformAncestors();

    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    CCPoint convertToNodeSpaceAR(const CCPoint& worldPoint);
    CCPoint convertToWorldSpaceAR(const CCPoint& nodePoint);
    CCPoint convertTouchToNodeSpace(CCTouch* touch);
    CCPoint convertTouchToNodeSpaceAR(CCTouch* touch);

    // --- components ---------------------------------------------------------------------------
    virtual bool addComponent(CCComponent* component);
    virtual bool removeComponent(CCComponent* component);
    virtual bool removeComponent(const char* name);
    virtual void removeAllComponents();
    CCComponent* getComponent(const char* name) const;

protected:
    // Appends without entering the child (subclasses that batch their children).
    void insertChild(CCNode* child, int z);
    CCPoint convertToWindowSpace(const CCPoint& nodePoint);

    float m_fRotationX;
    float m_fRotationY;
    float m_fScaleX;
    float m_fScaleY;
    float m_fVertexZ;
    CCPoint m_obPosition;
    float m_fSkewX;
    float m_fSkewY;
    CCPoint m_obAnchorPointInPoints;
    CCPoint m_obAnchorPoint;
    CCSize m_obContentSize;
    CCAffineTransform m_sAdditionalTransform;
    CCAffineTransform m_sTransform;
    CCAffineTransform m_sInverse;
    CCCamera* m_pCamera;
    CCGridBase* m_pGrid;
    int m_nZOrder;
    CCArray* m_pChildren;
    CCNode* m_pParent;
    int m_nTag;
    void* m_pUserData;
    CCObject* m_pUserObject;
    CCGLProgram* m_pShaderProgram;
    int m_eGLServerState;
    unsigned int m_uOrderOfArrival;
    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    bool m_bRunning;
    bool m_bTransformDirty;
    bool m_bInverseDirty;
    bool m_bAdditionalTransformDirty;
    bool m_bVisible;
    bool m_bIgnoreAnchorPointForPosition;
    bool m_bReorderChildDirty;
    int m_nScriptHandler;
    int m_nUpdateScriptHandler;
    int m_eScriptType;
    CCComponentContainer* m_pComponentContainer;

private:
    void childrenAlloc();
    void detachChild(CCNode* child, bool cleanup);
    void sendScriptEvent(int event);

    CCNode(const CCNode&) = delete;
    CCNode& operator=(const CCNode&) = delete;
};

// Shared by the colour nodes and layers: a displayed component is the real one times the parent's
// over 255, truncated.
uint8_t ccCascadeComponent(uint8_t real, uint8_t parent);
// The colour a cascading node takes from its parent: the parent's displayed colour when the
// parent cascades colour, else white.
ccColor3B ccParentCascadeColor(CCNode* parent);
uint8_t ccParentCascadeOpacity(CCNode* parent);
// Passes a node's displayed colour or opacity on to its children that have one.
void ccCascadeColorToChildren(CCNode* node, const ccColor3B& displayed);
void ccCascadeOpacityToChildren(CCNode* node, uint8_t displayed);

// The colour and opacity that cascade down the tree, over a node class (the RGBA node and layer).
template <class Base>
class CCRGBACascade : public Base, public CCRGBAProtocol {
public:
    void setColor(const ccColor3B& color) override {
        _displayedColor = _realColor = color;
        if (_cascadeColorEnabled) {
            updateDisplayedColor(ccParentCascadeColor(this->m_pParent));
        }
    }
    const ccColor3B& getColor() override { return _realColor; }
    const ccColor3B& getDisplayedColor() override { return _displayedColor; }
    uint8_t getDisplayedOpacity() override { return _displayedOpacity; }
    uint8_t getOpacity() override { return _realOpacity; }
    void setOpacity(uint8_t opacity) override {
        _displayedOpacity = _realOpacity = opacity;
        if (_cascadeOpacityEnabled) {
            updateDisplayedOpacity(ccParentCascadeOpacity(this->m_pParent));
        }
    }
    void setOpacityModifyRGB(bool value) override {}
    bool isOpacityModifyRGB() override { return false; }
    bool isCascadeColorEnabled() override { return _cascadeColorEnabled; }
    void setCascadeColorEnabled(bool cascadeColorEnabled) override { _cascadeColorEnabled = cascadeColorEnabled; }
    void updateDisplayedColor(const ccColor3B& parentColor) override {
        _displayedColor.r = ccCascadeComponent(_realColor.r, parentColor.r);
        _displayedColor.g = ccCascadeComponent(_realColor.g, parentColor.g);
        _displayedColor.b = ccCascadeComponent(_realColor.b, parentColor.b);
        if (_cascadeColorEnabled) {
            ccCascadeColorToChildren(this, _displayedColor);
        }
    }
    bool isCascadeOpacityEnabled() override { return _cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override {
        _cascadeOpacityEnabled = cascadeOpacityEnabled;
    }
    void updateDisplayedOpacity(uint8_t parentOpacity) override {
        _displayedOpacity = ccCascadeComponent(_realOpacity, parentOpacity);
        if (_cascadeOpacityEnabled) {
            ccCascadeOpacityToChildren(this, _displayedOpacity);
        }
    }

protected:
    // White, fully opaque, cascading off.
    void resetColorAndOpacity() {
        _displayedOpacity = _realOpacity = 255;
        _displayedColor = _realColor = ccWHITE;
        _cascadeOpacityEnabled = _cascadeColorEnabled = false;
    }

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    ccColor3B _displayedColor = ccWHITE;
    ccColor3B _realColor = ccWHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
};

// A node with a colour and an opacity that can cascade to its children.
class CCNodeRGBA : public CCRGBACascade<CCNode> {
public:
    CCNodeRGBA();
    ~CCNodeRGBA() override;

    // Constructs and runs `init`; null when it fails.
    static CCNodeRGBA* create();
    // Resets the colour and opacity to white and 255.
    virtual bool init();
};

}  // namespace q2d
