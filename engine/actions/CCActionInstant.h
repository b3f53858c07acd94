#pragma once
// Actions that do their whole work in one step: show, hide, flip, place or remove their node, or
// call back into an object.
#include "engine/actions/CCAction.h"
#include "engine/files/CCTypeInfo.h"

namespace q2d {

class CCActionInstant : public CCFiniteTimeAction {
public:
    CCObject* copyWithZone(CCZone* zone) override;
    bool isDone() override;
    // Updates with 1.
    void step(float dt) override;
    void update(float time) override;
    // An autoreleased copy.
    CCFiniteTimeAction* reverse() override;
};

class CCShow : public CCActionInstant {
public:
    static CCShow* create();
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    CCFiniteTimeAction* reverse() override;
};

class CCHide : public CCActionInstant {
public:
    static CCHide* create();
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    CCFiniteTimeAction* reverse() override;
};

class CCToggleVisibility : public CCActionInstant {
public:
    static CCToggleVisibility* create();
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
};

class CCRemoveSelf : public CCActionInstant {
public:
    CCRemoveSelf() : m_bIsNeedCleanUp(true) {}
    static CCRemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    CCFiniteTimeAction* reverse() override;

protected:
    bool m_bIsNeedCleanUp;
};

// Mirrors a sprite horizontally; any other kind of node is left alone.
class CCFlipX : public CCActionInstant {
public:
    CCFlipX() : m_bFlipX(false) {}
    static CCFlipX* create(bool x);
    bool initWithFlipX(bool x);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    CCFiniteTimeAction* reverse() override;

protected:
    bool m_bFlipX;
};

// Mirrors a sprite vertically; any other kind of node is left alone.
class CCFlipY : public CCActionInstant {
public:
    CCFlipY() : m_bFlipY(false) {}
    static CCFlipY* create(bool y);
    bool initWithFlipY(bool y);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    CCFiniteTimeAction* reverse() override;

protected:
    bool m_bFlipY;
};

class CCPlace : public CCActionInstant {
public:
    static CCPlace* create(const CCPoint& pos);
    bool initWithPosition(const CCPoint& pos);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;

protected:
    CCPoint m_tPosition;
};

// Calls a member function of an object, which it keeps alive.
class CCCallFunc : public CCActionInstant {
public:
    CCCallFunc();
    ~CCCallFunc() override;

    // A null selector makes an action that does nothing.
    static CCCallFunc* create(CCObject* selectorTarget, SEL_CallFunc selector);
    // Runs only through an installed script engine.
    static CCCallFunc* create(int handler);
    // Keeps the target; the selector is not touched.
    virtual bool initWithTarget(CCObject* selectorTarget);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    virtual void execute();

    CCObject* getTargetCallback() { return m_pSelectorTarget; }
    void setTargetCallback(CCObject* selectorTarget);
    int getScriptHandler() { return m_nScriptHandler; }

protected:
    CCObject* m_pSelectorTarget;
    int m_nScriptHandler;
    SEL_CallFunc m_pCallFunc;
};

// Calls a member function with the action's node.
class CCCallFuncN : public CCCallFunc, public TypeInfo {
public:
    CCCallFuncN() : m_pCallFuncN(nullptr) {}

    static CCCallFuncN* create(CCObject* selectorTarget, SEL_CallFuncN selector);
    static CCCallFuncN* create(int handler);
    bool initWithTarget(CCObject* selectorTarget, SEL_CallFuncN selector);
    using CCCallFunc::initWithTarget;

    long getClassTypeInfo() override;
    CCObject* copyWithZone(CCZone* zone) override;
    void execute() override;

protected:
    SEL_CallFuncN m_pCallFuncN;
};

// Calls a member function with the action's node and a pointer it does not own.
class CCCallFuncND : public CCCallFuncN {
public:
    CCCallFuncND() : m_pData(nullptr), m_pCallFuncND(nullptr) {}

    static CCCallFuncND* create(CCObject* selectorTarget, SEL_CallFuncND selector, void* d);
    virtual bool initWithTarget(CCObject* selectorTarget, SEL_CallFuncND selector, void* d);
    using CCCallFunc::initWithTarget;

    long getClassTypeInfo() override;
    CCObject* copyWithZone(CCZone* zone) override;
    void execute() override;

protected:
    void* m_pData;
    SEL_CallFuncND m_pCallFuncND;
};

// Calls a member function with an object that it keeps alive.
class CCCallFuncO : public CCCallFunc, public TypeInfo {
public:
    CCCallFuncO();
    ~CCCallFuncO() override;

    static CCCallFuncO* create(CCObject* selectorTarget, SEL_CallFuncO selector, CCObject* object);
    virtual bool initWithTarget(CCObject* selectorTarget, SEL_CallFuncO selector, CCObject* object);
    using CCCallFunc::initWithTarget;

    long getClassTypeInfo() override;
    CCObject* copyWithZone(CCZone* zone) override;
    void execute() override;

    CCObject* getObject() { return m_pObject; }
    void setObject(CCObject* obj);

protected:
    CCObject* m_pObject;
    SEL_CallFuncO m_pCallFuncO;
};

}  // namespace q2d
