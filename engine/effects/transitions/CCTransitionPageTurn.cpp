/*
 * Builds the page-turn transition. A 3D page-turn grid action curls the out scene away, or, when
 * backwards, the same action reversed in time runs on the in scene over the out scene. Either
 * sequence calls finish and then stops the grid.
 */
#include "engine/effects/transitions/CCTransitionPageTurn.h"

#include "engine/actions/CCActionInstant.h"
#include "engine/effects/grid/CCActionGrid3D.h"
#include "engine/nodes/CCDirector.h"

namespace q2d {

CCTransitionPageTurn* CCTransitionPageTurn::create(float duration, CCScene* scene, bool backwards) {
    auto* transition = new CCTransitionPageTurn();
    transition->initWithDuration(duration, scene, backwards);
    // Without an in scene there would be nothing to turn to.
    if (transition->getInScene() == nullptr) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

bool CCTransitionPageTurn::initWithDuration(float duration, CCScene* scene, bool backwards) {
    // The scene order reads it during the base initialisation.
    m_bBack = backwards;
    return CCTransitionBase::initWithDuration(duration, scene);
}

CCActionInterval* CCTransitionPageTurn::actionWithSize(const CCSize& size) {
    CCActionInterval* turn = CCPageTurn3D::create(m_fDuration, size);
    // Backwards plays the same curl reversed in time, over the full duration.
    return m_bBack ? CCReverseTime::create(turn) : turn;
}

void CCTransitionPageTurn::onEnter() {
    CCTransitionBase::onEnter();
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    // A 480 by 320 window gets 16 by 12 tiles and a 320 by 480 one gets 12 by 16; a square window
    // takes the portrait grid.
    const CCSize grid = s.width > s.height ? CCSize(16, 12) : CCSize(12, 16);
    CCActionInterval* turn = actionWithSize(grid);
    CCCallFunc* finish = CCCallFunc::create(this, callfunc_selector(CCTransitionBase::finish));
    if (!m_bBack) {
        m_pOutScene->runAction(CCSequence::create(turn, finish, CCStopGrid::create(), nullptr));
    } else {
        // The in scene stays hidden until the sequence's first step, CCShow, makes it visible.
        m_pInScene->setVisible(false);
        m_pInScene->runAction(CCSequence::create(CCShow::create(), turn, finish, CCStopGrid::create(), nullptr));
    }
}

}  // namespace q2d
