/*
 * Implements actions that do all their work in a single step, plus the callback actions. step
 * ignores dt and calls update(1) once, and isDone is always true, so a runner finishes them on
 * their first tick. Each effect acts on m_pTarget and is skipped when there is no target. Every
 * copyWithZone follows the same order: the base copy through into.zone(), then the class's own
 * fields re-initialised on into.get(). The CCCallFunc family keeps its selector target, and for
 * CCCallFuncO the argument object as well, releasing both in the destructors. update forwards to
 * the virtual execute, so each subclass chooses the call signature.
 */
#include "engine/actions/CCActionInstant.h"

#include "engine/actions/CCActionCopy.h"
#include "engine/actions/CCActionTargets.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCScriptSupport.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Returns the same pointer after autorelease(), which lets every create return an object the
// caller did not take ownership of.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// A function-local static, so the hash of T's readable name is computed on the first call for each
// T and reused afterwards.
template <class T>
long typeInfoOf() {
    static const long id =
        static_cast<long>(TypeInfo::getHashCodeByString(TypeInfo::readableTypeName(typeid(T)).c_str()));
    return id;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CCActionInstant

CCObject* CCActionInstant::copyWithZone(CCZone* zone) {
    // Copies only the base part. Subclasses with fields re-set them after calling this.
    CCCopyInto<CCActionInstant> into(zone);
    CCFiniteTimeAction::copyWithZone(into.zone());
    return into.get();
}

bool CCActionInstant::isDone() { return true; }

// One call completes the action, so dt plays no part.
void CCActionInstant::step(float dt) { update(1.0f); }

void CCActionInstant::update(float time) {}

// ToggleVisibility and Place inherit this reverse. A toggle's copy undoes the first toggle, while
// a Place copy moves the node to the same point again.
CCFiniteTimeAction* CCActionInstant::reverse() { return ccAutoreleasedCopy<CCFiniteTimeAction>(this); }

// ---------------------------------------------------------------------------------------------
// Visibility

CCShow* CCShow::create() { return autoreleased(new CCShow()); }

CCObject* CCShow::copyWithZone(CCZone* zone) {
    CCCopyInto<CCShow> into(zone);
    CCActionInstant::copyWithZone(into.zone());
    return into.get();
}

void CCShow::update(float time) {
    if (m_pTarget != nullptr) {
        m_pTarget->setVisible(true);
    }
}

// The opposite effect needs no state, so a fresh action is returned rather than a copy.
CCFiniteTimeAction* CCShow::reverse() { return CCHide::create(); }

CCHide* CCHide::create() { return autoreleased(new CCHide()); }

CCObject* CCHide::copyWithZone(CCZone* zone) {
    CCCopyInto<CCHide> into(zone);
    CCActionInstant::copyWithZone(into.zone());
    return into.get();
}

void CCHide::update(float time) {
    if (m_pTarget != nullptr) {
        m_pTarget->setVisible(false);
    }
}

CCFiniteTimeAction* CCHide::reverse() { return CCShow::create(); }

CCToggleVisibility* CCToggleVisibility::create() { return autoreleased(new CCToggleVisibility()); }

CCObject* CCToggleVisibility::copyWithZone(CCZone* zone) {
    CCCopyInto<CCToggleVisibility> into(zone);
    CCActionInstant::copyWithZone(into.zone());
    return into.get();
}

// Reads the current visibility, so running the action twice restores the original state.
void CCToggleVisibility::update(float time) {
    if (m_pTarget != nullptr) {
        m_pTarget->setVisible(!m_pTarget->isVisible());
    }
}

// ---------------------------------------------------------------------------------------------
// CCRemoveSelf

CCRemoveSelf* CCRemoveSelf::create(bool isNeedCleanUp) {
    // init always returns true, so its result is not checked.
    auto* action = new CCRemoveSelf();
    action->init(isNeedCleanUp);
    return autoreleased(action);
}

bool CCRemoveSelf::init(bool isNeedCleanUp) {
    m_bIsNeedCleanUp = isNeedCleanUp;
    return true;
}

CCObject* CCRemoveSelf::copyWithZone(CCZone* zone) {
    CCCopyInto<CCRemoveSelf> into(zone);
    CCActionInstant::copyWithZone(into.zone());
    // The cleanup flag is the only state of its own and must be carried into the copy.
    into.get()->init(m_bIsNeedCleanUp);
    return into.get();
}

void CCRemoveSelf::update(float time) {
    if (m_pTarget != nullptr) {
        // The flag is passed straight to removal. By default (true) the node is also cleaned up.
        m_pTarget->removeFromParentAndCleanup(m_bIsNeedCleanUp);
    }
}

// Reversing gives another removal with the same flag, not a re-add.
CCFiniteTimeAction* CCRemoveSelf::reverse() { return CCRemoveSelf::create(m_bIsNeedCleanUp); }

// ---------------------------------------------------------------------------------------------
// Flips

CCFlipX* CCFlipX::create(bool x) {
    auto* action = new CCFlipX();
    action->initWithFlipX(x);
    return autoreleased(action);
}

bool CCFlipX::initWithFlipX(bool x) {
    m_bFlipX = x;
    return true;
}

CCObject* CCFlipX::copyWithZone(CCZone* zone) {
    CCCopyInto<CCFlipX> into(zone);
    CCActionInstant::copyWithZone(into.zone());
    into.get()->initWithFlipX(m_bFlipX);
    return into.get();
}

void CCFlipX::update(float time) {
    if (m_pTarget == nullptr) {
        return;
    }
    // Only targets that are CCFlipTarget can flip. Any other node is logged and left unchanged.
    if (auto* sprite = dynamic_cast<CCFlipTarget*>(m_pTarget)) {
        sprite->setFlipX(m_bFlipX);
    } else {
        CCLog("q2d: CCFlipX: the target cannot be flipped");
    }
}

// Flips set an absolute state, so reversing create(true) gives create(false) whatever the node
// held before.
CCFiniteTimeAction* CCFlipX::reverse() { return CCFlipX::create(!m_bFlipX); }

CCFlipY* CCFlipY::create(bool y) {
    auto* action = new CCFlipY();
    action->initWithFlipY(y);
    return autoreleased(action);
}

bool CCFlipY::initWithFlipY(bool y) {
    m_bFlipY = y;
    return true;
}

CCObject* CCFlipY::copyWithZone(CCZone* zone) {
    CCCopyInto<CCFlipY> into(zone);
    CCActionInstant::copyWithZone(into.zone());
    into.get()->initWithFlipY(m_bFlipY);
    return into.get();
}

void CCFlipY::update(float time) {
    if (m_pTarget == nullptr) {
        return;
    }
    if (auto* sprite = dynamic_cast<CCFlipTarget*>(m_pTarget)) {
        sprite->setFlipY(m_bFlipY);
    } else {
        CCLog("q2d: CCFlipY: the target cannot be flipped");
    }
}

CCFiniteTimeAction* CCFlipY::reverse() { return CCFlipY::create(!m_bFlipY); }

// ---------------------------------------------------------------------------------------------
// CCPlace

CCPlace* CCPlace::create(const CCPoint& pos) {
    auto* action = new CCPlace();
    action->initWithPosition(pos);
    return autoreleased(action);
}

bool CCPlace::initWithPosition(const CCPoint& pos) {
    m_tPosition = pos;
    return true;
}

CCObject* CCPlace::copyWithZone(CCZone* zone) {
    CCCopyInto<CCPlace> into(zone);
    CCActionInstant::copyWithZone(into.zone());
    into.get()->initWithPosition(m_tPosition);
    return into.get();
}

void CCPlace::update(float time) {
    if (m_pTarget != nullptr) {
        m_pTarget->setPosition(m_tPosition);
    }
}

// ---------------------------------------------------------------------------------------------
// CCCallFunc

CCCallFunc::CCCallFunc() : m_pSelectorTarget(nullptr), m_nScriptHandler(0), m_pCallFunc(nullptr) {}

// The handler is removed only if one was set and a script engine is installed. The selector target
// released here is the one stored by initWithTarget or setTargetCallback.
CCCallFunc::~CCCallFunc() {
    if (m_nScriptHandler != 0) {
        if (CCScriptEngineProtocol* engine = ccInstalledScriptEngine()) {
            engine->removeScriptHandler(m_nScriptHandler);
        }
    }
    if (m_pSelectorTarget != nullptr) {
        m_pSelectorTarget->release();
    }
}

// The selector is set after initWithTarget, because initWithTarget leaves it untouched.
CCCallFunc* CCCallFunc::create(CCObject* selectorTarget, SEL_CallFunc selector) {
    auto* action = new CCCallFunc();
    action->initWithTarget(selectorTarget);
    action->m_pCallFunc = selector;
    return autoreleased(action);
}

// No selector target is stored, so execute's member call never runs for this action.
CCCallFunc* CCCallFunc::create(int handler) {
    auto* action = new CCCallFunc();
    action->m_nScriptHandler = handler;
    return autoreleased(action);
}

bool CCCallFunc::initWithTarget(CCObject* selectorTarget) {
    // Whatever ends up in m_pSelectorTarget is released by the destructor.
    ccRetainAssign(m_pSelectorTarget, selectorTarget);
    return true;
}

void CCCallFunc::setTargetCallback(CCObject* selectorTarget) {
    // Reassigning the same object is skipped.
    if (selectorTarget != m_pSelectorTarget) {
        ccRetainAssign(m_pSelectorTarget, selectorTarget);
    }
}

CCObject* CCCallFunc::copyWithZone(CCZone* zone) {
    CCCopyInto<CCCallFunc> into(zone);
    CCActionInstant::copyWithZone(into.zone());
    // The copy shares the selector target rather than copying it. The member-function pointer is
    // copied as a value.
    into.get()->initWithTarget(m_pSelectorTarget);
    into.get()->m_pCallFunc = m_pCallFunc;
    // No script engine is ever installed, so a handler has nowhere to be registered again; the
    // copy keeps the id.
    if (m_nScriptHandler > 0) {
        // A handler of 0 or below leaves the copy at the constructor's 0, so its destructor
        // removes nothing.
        into.get()->m_nScriptHandler = m_nScriptHandler;
    }
    return into.get();
}

// time is ignored. The virtual execute lets subclasses call their own selector type.
void CCCallFunc::update(float time) { execute(); }

void CCCallFunc::execute() {
    // Through locals: GCC's vptr sanitizer misreads a member-pointer call on a member.
    CCObject* target = m_pSelectorTarget;
    const SEL_CallFunc selector = m_pCallFunc;
    // A missing target or selector makes the call a no-op.
    if (target != nullptr && selector != nullptr) {
        (target->*selector)();
    }
    // A scripted callback would run here through an installed script engine; the program
    // installs none.
}

// ---------------------------------------------------------------------------------------------
// CCCallFuncN

CCCallFuncN* CCCallFuncN::create(CCObject* selectorTarget, SEL_CallFuncN selector) {
    auto* action = new CCCallFuncN();
    action->initWithTarget(selectorTarget, selector);
    return autoreleased(action);
}

CCCallFuncN* CCCallFuncN::create(int handler) {
    auto* action = new CCCallFuncN();
    action->m_nScriptHandler = handler;
    return autoreleased(action);
}

bool CCCallFuncN::initWithTarget(CCObject* selectorTarget, SEL_CallFuncN selector) {
    // The base init stores only the target, and m_pCallFunc stays null, so the base execute would
    // do nothing for this object.
    CCCallFunc::initWithTarget(selectorTarget);
    m_pCallFuncN = selector;
    return true;
}

long CCCallFuncN::getClassTypeInfo() { return typeInfoOf<CCCallFuncN>(); }

CCObject* CCCallFuncN::copyWithZone(CCZone* zone) {
    CCCopyInto<CCCallFuncN> into(zone);
    // The base copy already sets the target and handler. The re-init then sets the N selector,
    // passing the same target again.
    CCCallFunc::copyWithZone(into.zone());
    into.get()->initWithTarget(m_pSelectorTarget, m_pCallFuncN);
    return into.get();
}

void CCCallFuncN::execute() {
    CCObject* target = m_pSelectorTarget;
    const SEL_CallFuncN selector = m_pCallFuncN;
    // This is the node the action runs on, which is null if the action has not been started.
    CCNode* node = m_pTarget;
    if (target != nullptr && selector != nullptr) {
        (target->*selector)(node);
    }
}

// ---------------------------------------------------------------------------------------------
// CCCallFuncND

CCCallFuncND* CCCallFuncND::create(CCObject* selectorTarget, SEL_CallFuncND selector, void* d) {
    auto* action = new CCCallFuncND();
    // On failure the object is deleted and null is returned, so only a fully initialised action is
    // autoreleased.
    if (!action->initWithTarget(selectorTarget, selector, d)) {
        delete action;
        return nullptr;
    }
    return autoreleased(action);
}

bool CCCallFuncND::initWithTarget(CCObject* selectorTarget, SEL_CallFuncND selector, void* d) {
    CCCallFunc::initWithTarget(selectorTarget);
    // The data pointer is stored as given and is neither retained nor freed.
    m_pData = d;
    m_pCallFuncND = selector;
    return true;
}

long CCCallFuncND::getClassTypeInfo() { return typeInfoOf<CCCallFuncND>(); }

CCObject* CCCallFuncND::copyWithZone(CCZone* zone) {
    CCCopyInto<CCCallFuncND> into(zone);
    CCCallFunc::copyWithZone(into.zone());
    // The copy holds the same data pointer as the original.
    into.get()->initWithTarget(m_pSelectorTarget, m_pCallFuncND, m_pData);
    return into.get();
}

void CCCallFuncND::execute() {
    CCObject* target = m_pSelectorTarget;
    const SEL_CallFuncND selector = m_pCallFuncND;
    CCNode* node = m_pTarget;
    void* data = m_pData;
    if (target != nullptr && selector != nullptr) {
        (target->*selector)(node, data);
    }
}

// ---------------------------------------------------------------------------------------------
// CCCallFuncO

CCCallFuncO::CCCallFuncO() : m_pObject(nullptr), m_pCallFuncO(nullptr) {}

// Releases the argument object kept by initWithTarget or setObject.
CCCallFuncO::~CCCallFuncO() {
    if (m_pObject != nullptr) {
        m_pObject->release();
    }
}

CCCallFuncO* CCCallFuncO::create(CCObject* selectorTarget, SEL_CallFuncO selector, CCObject* object) {
    auto* action = new CCCallFuncO();
    if (!action->initWithTarget(selectorTarget, selector, object)) {
        delete action;
        return nullptr;
    }
    return autoreleased(action);
}

bool CCCallFuncO::initWithTarget(CCObject* selectorTarget, SEL_CallFuncO selector, CCObject* object) {
    CCCallFunc::initWithTarget(selectorTarget);
    // The destructor releases whatever object is assigned here.
    ccRetainAssign(m_pObject, object);
    m_pCallFuncO = selector;
    return true;
}

void CCCallFuncO::setObject(CCObject* obj) {
    // Reassigning the same object is skipped.
    if (obj != m_pObject) {
        ccRetainAssign(m_pObject, obj);
    }
}

long CCCallFuncO::getClassTypeInfo() { return typeInfoOf<CCCallFuncO>(); }

CCObject* CCCallFuncO::copyWithZone(CCZone* zone) {
    CCCopyInto<CCCallFuncO> into(zone);
    CCCallFunc::copyWithZone(into.zone());
    into.get()->initWithTarget(m_pSelectorTarget, m_pCallFuncO, m_pObject);
    return into.get();
}

void CCCallFuncO::execute() {
    CCObject* target = m_pSelectorTarget;
    const SEL_CallFuncO selector = m_pCallFuncO;
    // A null object is still passed through to the selector.
    CCObject* object = m_pObject;
    if (target != nullptr && selector != nullptr) {
        (target->*selector)(object);
    }
}

}  // namespace q2d
