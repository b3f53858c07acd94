#pragma once
// The bases of the actions that deform a node's grid, the amplitude wrappers that ramp an effect's
// amplitude, and the instant actions that stop a grid or keep its deformation for the next one.
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/effects/grid/CCGrid.h"

namespace q2d {

class CCGridAction : public CCActionInterval {
public:
    static CCGridAction* create(float duration, const CCSize& gridSize);
    virtual bool initWithDuration(float duration, const CCSize& gridSize);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    CCActionInterval* reverse() override;

    // A new grid of the action's kind over a new window-sized texture; null in the base.
    virtual CCTextureGrid* getGrid() { return nullptr; }
    const CCSize& getGridSize() const { return m_sGridSize; }

    // The effects with an amplitude multiply it by this rate (the amplitude wrappers set it).
    virtual float getAmplitudeRate() { return 0.0f; }
    virtual void setAmplitudeRate(float) {}

protected:
    // Whether the target's grid is of the kind the action deforms; when it is not, the action
    // leaves the node alone (the start logs why).
    bool targetGridMatches(bool tiled, bool log = false);

    CCSize m_sGridSize;
};

class CCGrid3DAction : public CCGridAction {
public:
    static CCGrid3DAction* create(float duration, const CCSize& gridSize);
    CCTextureGrid* getGrid() override;
    void startWithTarget(CCNode* target) override;
    ccVertex3F vertex(const CCPoint& position);
    ccVertex3F originalVertex(const CCPoint& position);
    void setVertex(const CCPoint& position, const ccVertex3F& vertex);

protected:
    CCGrid3D* targetGrid();
};

class CCTiledGrid3DAction : public CCGridAction {
public:
    static CCTiledGrid3DAction* create(float duration, const CCSize& gridSize);
    CCTextureGrid* getGrid() override;
    void startWithTarget(CCNode* target) override;
    ccQuad3 tile(const CCPoint& position);
    ccQuad3 originalTile(const CCPoint& position);
    void setTile(const CCPoint& position, const ccQuad3& coords);

protected:
    CCTiledGrid3D* targetGrid();
};

// Wraps an effect and sets its amplitude rate from the time on every update.
class CCAmplitudeAction : public CCActionInterval {
public:
    ~CCAmplitudeAction() override;
    bool initWithAction(CCAction* action, float duration);
    float getRate() const { return m_fRate; }
    void setRate(float rate) { m_fRate = rate; }
    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    virtual float amplitudeAt(float time) = 0;

    float m_fRate = 1.0f;
    CCActionInterval* m_pOther = nullptr;
};

// Rate t^r: the effect grows.
class CCAccelAmplitude : public CCAmplitudeAction {
public:
    static CCAccelAmplitude* create(CCAction* action, float duration);
    CCActionInterval* reverse() override;

protected:
    float amplitudeAt(float time) override;
};

// Rate (1 - t)^r: the effect dies away.
class CCDeccelAmplitude : public CCAmplitudeAction {
public:
    static CCDeccelAmplitude* create(CCAction* action, float duration);
    CCActionInterval* reverse() override;

protected:
    float amplitudeAt(float time) override;
};

// Up to the half, then down again.
class CCAccelDeccelAmplitude : public CCAmplitudeAction {
public:
    static CCAccelDeccelAmplitude* create(CCAction* action, float duration);
    CCActionInterval* reverse() override;

protected:
    float amplitudeAt(float time) override;
};

// Deactivates the target's active grid.
class CCStopGrid : public CCActionInstant {
public:
    static CCStopGrid* create();
    void startWithTarget(CCNode* target) override;
};

// Lets the next grid actions start from the target grid's current deformation.
class CCReuseGrid : public CCActionInstant {
public:
    static CCReuseGrid* create(int times);
    bool initWithTimes(int times);
    void startWithTarget(CCNode* target) override;

protected:
    int m_nTimes = 0;
};

}  // namespace q2d
