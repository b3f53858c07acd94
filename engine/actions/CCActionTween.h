#pragma once
// Animates a named float property of any node that implements CCActionTweenDelegate.
#include <string>

#include "engine/actions/CCActionInterval.h"

namespace q2d {

class CCActionTweenDelegate {
public:
    virtual ~CCActionTweenDelegate() = default;
    virtual void setTweenValue(float value, const char* key) = 0;
};

class CCActionTween : public CCActionInterval {
public:
    CCActionTween() : m_fFrom(0.0f), m_fTo(0.0f), m_fDelta(0.0f) {}

    static CCActionTween* create(float aDuration, const char* key, float from, float to);
    bool initWithDuration(float aDuration, const char* key, float from, float to);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    // Does nothing on a node that is not a tween delegate.
    void update(float dt) override;
    CCActionInterval* reverse() override;

    const std::string& getKey() const { return m_strKey; }

protected:
    std::string m_strKey;
    float m_fFrom;
    float m_fTo;
    float m_fDelta;
};

}  // namespace q2d
