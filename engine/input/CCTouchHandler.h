#pragma once
// A touch delegate's registration with the touch dispatcher: the delegate (retained) and its
// priority.
#include "engine/base/CCObject.h"
#include "engine/input/CCTouchDelegateProtocol.h"

namespace q2d {

class CCSet;

class CCTouchHandler : public CCObject {
public:
    ~CCTouchHandler() override;

    // Autoreleased; null for a null delegate or one that is not a CCObject.
    static CCTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority);
    virtual bool initWithDelegate(CCTouchDelegate* delegate, int priority);

    CCTouchDelegate* getDelegate() const { return m_pDelegate; }
    // Retains the new delegate and releases the old one.
    void setDelegate(CCTouchDelegate* delegate);
    int getPriority() const { return m_nPriority; }
    void setPriority(int priority) { m_nPriority = priority; }
    int getEnabledSelectors() const { return m_nEnabledSelectors; }
    void setEnalbedSelectors(int value) { m_nEnabledSelectors = value; }

protected:
    CCTouchHandler() = default;

    CCTouchDelegate* m_pDelegate = nullptr;
    int m_nPriority = 0;
    int m_nEnabledSelectors = 0;
};

class CCStandardTouchHandler : public CCTouchHandler {
public:
    static CCStandardTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority);
    bool initWithDelegate(CCTouchDelegate* delegate, int priority) override;
};

class CCTargetedTouchHandler : public CCTouchHandler {
public:
    ~CCTargetedTouchHandler() override;

    static CCTargetedTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority, bool swallow);
    bool initWithDelegate(CCTouchDelegate* delegate, int priority, bool swallow);

    bool isSwallowsTouches() const { return m_bSwallowsTouches; }
    void setSwallowsTouches(bool swallowsTouches) { m_bSwallowsTouches = swallowsTouches; }
    // The touches this handler's delegate claimed in ccTouchBegan and that have not ended.
    CCSet* getClaimedTouches() const { return m_pClaimedTouches; }

private:
    bool m_bSwallowsTouches = false;
    CCSet* m_pClaimedTouches = nullptr;
};

}  // namespace q2d
