#pragma once
// Curls the out scene away like a page, or (back) curls the in scene in over it.
#include "engine/effects/transitions/CCTransition.h"

namespace q2d {

class CCTransitionPageTurn : public CCTransitionBase {
public:
    static CCTransitionPageTurn* create(float duration, CCScene* scene, bool backwards);
    virtual bool initWithDuration(float duration, CCScene* scene, bool backwards);
    using CCTransitionBase::initWithDuration;
    void onEnter() override;
    CCActionInterval* actionWithSize(const CCSize& size);

protected:
    void sceneOrder() override { m_bIsInSceneOnTop = m_bBack; }

    bool m_bBack = false;
};

}  // namespace q2d
