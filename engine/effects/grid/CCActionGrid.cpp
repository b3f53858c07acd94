/*
 * Implements the grid action bases, the amplitude wrappers and the stop and reuse instant actions.
 * A grid action's start either installs a fresh grid from getGrid on the target or keeps the
 * target's grid when its reuse count is positive. The vertex and tiled subclasses fetch the
 * target's grid again on each call and quietly do nothing when it is of the other kind. An
 * amplitude wrapper retains an interval action, starts it on the same target, and on each update
 * sets its amplitude rate before forwarding the time. startWithTarget must run before update,
 * since both the grid and the wrapped action are set up there.
 */
#include "engine/effects/grid/CCActionGrid.h"

#include <cmath>

#include "engine/actions/CCActionCopy.h"
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// A successfully initialised action goes to the autorelease pool. A failed one is deleted here and
// the caller gets null, so no create ever returns a half-initialised object.
template <class T>
T* finishCreate(T* action, bool ok) {
    if (ok) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CCGridAction

CCGridAction* CCGridAction::create(float duration, const CCSize& gridSize) {
    auto* action = new CCGridAction();
    return finishCreate(action, action->initWithDuration(duration, gridSize));
}

bool CCGridAction::initWithDuration(float duration, const CCSize& gridSize) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_sGridSize = gridSize;
    return true;
}

// The base interval state is copied first and init runs after it, so the copy ends with this
// action's duration and grid size.
CCObject* CCGridAction::copyWithZone(CCZone* zone) {
    CCCopyInto<CCGridAction> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize);
    return into.get();
}

// If the target's texture grid has a positive reuse count, no new grid is installed. The current
// grid is reused only when it is active and has exactly this action's size, for example 10×10
// against 10×10; any other size leaves it untouched. Otherwise the old grid is deactivated, the
// new one is set, and the new one is activated.
void CCGridAction::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    CCTextureGrid* newGrid = getGrid();
    // A null target still goes through the base start above, but it gets no grid.
    if (target == nullptr) return;
    auto* targetGrid = dynamic_cast<CCTextureGrid*>(target->getGrid());
    if (targetGrid != nullptr && targetGrid->getReuseGrid() > 0) {
        if (targetGrid->isActive() && targetGrid->getGridSize().width == m_sGridSize.width &&
            targetGrid->getGridSize().height == m_sGridSize.height) {
            targetGrid->reuse();
        }
        return;
    }
    if (target->getGrid() != nullptr && target->getGrid()->isActive()) target->getGrid()->setActive(false);
    target->setGrid(newGrid);
    if (newGrid != nullptr) newGrid->setActive(true);
}

// The same effect, driven with time running backward.
CCActionInterval* CCGridAction::reverse() { return CCReverseTime::create(this); }

// Uses dynamic_cast on the target's grid, so a missing target, a missing grid or a grid of the
// other kind all give false. The log text names the action kind chosen by the flag.
bool CCGridAction::targetGridMatches(bool tiled, bool log) {
    CCGridBase* grid = m_pTarget != nullptr ? m_pTarget->getGrid() : nullptr;
    const bool matches = tiled ? dynamic_cast<CCTiledGrid3D*>(grid) != nullptr : dynamic_cast<CCGrid3D*>(grid) != nullptr;
    if (!matches && log) {
        CCLog("q2d: %s: the target's grid is not %s; the effect does nothing", tiled ? "CCTiledGrid3DAction" : "CCGrid3DAction",
              tiled ? "tiled" : "a vertex grid");
    }
    return matches;
}

// ---------------------------------------------------------------------------------------------
// CCGrid3DAction, CCTiledGrid3DAction

CCGrid3DAction* CCGrid3DAction::create(float duration, const CCSize& gridSize) {
    auto* action = new CCGrid3DAction();
    return finishCreate(action, action->initWithDuration(duration, gridSize));
}

CCTextureGrid* CCGrid3DAction::getGrid() { return CCGrid3D::create(m_sGridSize); }

// The mismatch is logged once here; update calls pass no log flag, so the frames stay silent.
void CCGrid3DAction::startWithTarget(CCNode* target) {
    CCGridAction::startWithTarget(target);
    targetGridMatches(false, true);
}

CCGrid3D* CCGrid3DAction::targetGrid() {
    return m_pTarget != nullptr ? dynamic_cast<CCGrid3D*>(m_pTarget->getGrid()) : nullptr;
}

// A zero vertex comes back when there is no matching grid; whatever an effect then computes from
// it is dropped by setVertex.
ccVertex3F CCGrid3DAction::vertex(const CCPoint& position) {
    CCGrid3D* grid = targetGrid();
    return grid != nullptr ? grid->vertex(position) : ccVertex3F{0, 0, 0};
}

ccVertex3F CCGrid3DAction::originalVertex(const CCPoint& position) {
    CCGrid3D* grid = targetGrid();
    return grid != nullptr ? grid->originalVertex(position) : ccVertex3F{0, 0, 0};
}

void CCGrid3DAction::setVertex(const CCPoint& position, const ccVertex3F& vertex) {
    if (CCGrid3D* grid = targetGrid()) grid->setVertex(position, vertex);
}

CCTiledGrid3DAction* CCTiledGrid3DAction::create(float duration, const CCSize& gridSize) {
    auto* action = new CCTiledGrid3DAction();
    return finishCreate(action, action->initWithDuration(duration, gridSize));
}

CCTextureGrid* CCTiledGrid3DAction::getGrid() { return CCTiledGrid3D::create(m_sGridSize); }

void CCTiledGrid3DAction::startWithTarget(CCNode* target) {
    CCGridAction::startWithTarget(target);
    targetGridMatches(true, true);
}

CCTiledGrid3D* CCTiledGrid3DAction::targetGrid() {
    return m_pTarget != nullptr ? dynamic_cast<CCTiledGrid3D*>(m_pTarget->getGrid()) : nullptr;
}

// A value-initialised quad stands in when the target's grid is not tiled.
ccQuad3 CCTiledGrid3DAction::tile(const CCPoint& position) {
    CCTiledGrid3D* grid = targetGrid();
    return grid != nullptr ? grid->tile(position) : ccQuad3{};
}

ccQuad3 CCTiledGrid3DAction::originalTile(const CCPoint& position) {
    CCTiledGrid3D* grid = targetGrid();
    return grid != nullptr ? grid->originalTile(position) : ccQuad3{};
}

void CCTiledGrid3DAction::setTile(const CCPoint& position, const ccQuad3& coords) {
    if (CCTiledGrid3D* grid = targetGrid()) grid->setTile(position, coords);
}

// ---------------------------------------------------------------------------------------------
// Amplitude wrappers

CCAmplitudeAction::~CCAmplitudeAction() {
    // Releases the action retained in initWithAction.
    if (m_pOther != nullptr) m_pOther->release();
}

// The rate goes back to 1 on every init. Only interval actions are accepted; the retain keeps the
// inner action alive for as long as the wrapper holds it.
bool CCAmplitudeAction::initWithAction(CCAction* action, float duration) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_fRate = 1.0f;
    auto* interval = dynamic_cast<CCActionInterval*>(action);
    if (interval == nullptr) {
        CCLog("q2d: an amplitude action needs an interval action to wrap");
        return false;
    }
    interval->retain();
    m_pOther = interval;
    return true;
}

// Both actions start on the same target, so the inner action's own start is what sets up the grid
// it deforms.
void CCAmplitudeAction::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_pOther->startWithTarget(target);
}

// The rate is set before the inner update, so the inner action uses this frame's amplitude. An
// inner action that is not a grid action gets only the time. Example: an accel wrapper with rate 2
// at time 0.5 sets the effect's rate to 0.25.
void CCAmplitudeAction::update(float time) {
    if (auto* effect = dynamic_cast<CCGridAction*>(m_pOther)) effect->setAmplitudeRate(amplitudeAt(time));
    m_pOther->update(time);
}

// Each wrapper's reverse wraps the inner action's reverse in the same wrapper kind with the same
// duration. The new wrapper starts at rate 1, and a null inner reverse gives null.
#define Q2D_AMPLITUDE_FACTORY(Class)                                                   \
    Class* Class::create(CCAction* action, float duration) {                           \
        auto* wrapper = new Class();                                                   \
        return finishCreate(wrapper, wrapper->initWithAction(action, duration));       \
    }                                                                                  \
    CCActionInterval* Class::reverse() {                                               \
        CCActionInterval* inner = m_pOther->reverse();                                 \
        return inner != nullptr ? Class::create(inner, m_fDuration) : nullptr;         \
    }

Q2D_AMPLITUDE_FACTORY(CCAccelAmplitude)
Q2D_AMPLITUDE_FACTORY(CCDeccelAmplitude)
Q2D_AMPLITUDE_FACTORY(CCAccelDeccelAmplitude)
#undef Q2D_AMPLITUDE_FACTORY

float CCAccelAmplitude::amplitudeAt(float time) { return float(std::pow(double(time), double(m_fRate))); }

// Full at time 0 and zero at time 1; with rate 2, time 0.5 gives 0.25.
float CCDeccelAmplitude::amplitudeAt(float time) { return float(std::pow(double(1.0f - time), double(m_fRate))); }

// f rises from 0 to 1 over the first half and falls back to 0 over the second: time 0.25 and time
// 0.75 both give f = 0.5.
float CCAccelDeccelAmplitude::amplitudeAt(float time) {
    float f = time * 2.0f;
    if (f > 1.0f) f = 1.0f - (f - 1.0f);
    return float(std::pow(double(f), double(m_fRate)));
}

// ---------------------------------------------------------------------------------------------
// CCStopGrid, CCReuseGrid

CCStopGrid* CCStopGrid::create() {
    // No init here can fail, so the action is autoreleased directly.
    auto* action = new CCStopGrid();
    action->autorelease();
    return action;
}

// Only deactivates the grid; the grid stays set on the node.
void CCStopGrid::startWithTarget(CCNode* target) {
    CCActionInstant::startWithTarget(target);
    CCGridBase* grid = target != nullptr ? target->getGrid() : nullptr;
    if (grid != nullptr && grid->isActive()) grid->setActive(false);
}

CCReuseGrid* CCReuseGrid::create(int times) {
    auto* action = new CCReuseGrid();
    return finishCreate(action, action->initWithTimes(times));
}

// Any int is accepted and later added to the grid's count as it is.
bool CCReuseGrid::initWithTimes(int times) {
    m_nTimes = times;
    return true;
}

// Adds to the existing count, so reuse actions accumulate: a count of 1 plus 2 gives 3. A positive
// count makes the next grid action's start keep this grid instead of installing its own.
void CCReuseGrid::startWithTarget(CCNode* target) {
    CCActionInstant::startWithTarget(target);
    auto* grid = target != nullptr ? dynamic_cast<CCTextureGrid*>(target->getGrid()) : nullptr;
    if (grid != nullptr && grid->isActive()) grid->setReuseGrid(grid->getReuseGrid() + m_nTimes);
}

}  // namespace q2d
