#pragma once
// Actions that animate the percentage of a progress timer (any node with CCProgressTarget); other
// nodes are left alone.
#include "engine/actions/CCActionInterval.h"

namespace q2d {

class CCProgressTo : public CCActionInterval {
public:
    CCProgressTo() : m_fTo(0.0f), m_fFrom(0.0f) {}

    static CCProgressTo* create(float duration, float fPercent);
    bool initWithDuration(float duration, float fPercent);

    CCObject* copyWithZone(CCZone* zone) override;
    // Starts from the timer's percentage, or from 0 when it is already at 100.
    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    float m_fTo;
    float m_fFrom;
};

class CCProgressFromTo : public CCActionInterval {
public:
    CCProgressFromTo() : m_fTo(0.0f), m_fFrom(0.0f) {}

    static CCProgressFromTo* create(float duration, float fFromPercentage, float fToPercentage);
    bool initWithDuration(float duration, float fFromPercentage, float fToPercentage);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    float m_fTo;
    float m_fFrom;
};

}  // namespace q2d
