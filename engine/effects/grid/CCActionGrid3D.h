/*
 * Declares the vertex-moving grid effects built on CCGrid3DAction. Every class pairs a static
 * create with its own copyWithZone and an update override. The wave-style effects (CCWaves3D,
 * CCRipple3D, CCLiquid, CCWaves, CCTwirl) also inherit CCWaveEffectParams, which holds the count,
 * amplitude and rate in one place. Each of them overrides getAmplitudeRate and setAmplitudeRate to
 * read and write that shared rate. CCFlipY3D inherits both of CCFlipX3D's init methods and
 * replaces only copyWithZone and update.
 */
#pragma once
// Effects that move the vertices of a grid.
#include "engine/effects/grid/CCActionGrid.h"

namespace q2d {

// An effect with waves and an amplitude that the amplitude wrappers can ramp.
class CCWaveEffectParams {
public:
    // These are plain, non-virtual accessors. Only the rate accessors are overridden by the effect
    // classes.
    float getAmplitude() const { return m_fAmplitude; }
    void setAmplitude(float amplitude) { m_fAmplitude = amplitude; }

protected:
    // This is the wave count. CCJumpTiles3D stores its jump count here too.
    unsigned m_nWaves = 0;
    float m_fAmplitude = 0.0f;
    // This multiplies m_fAmplitude in the tiled wave and jump updates. It starts at 1, so an
    // effect has its full amplitude until something changes the rate.
    float m_fAmplitudeRate = 1.0f;
};

class CCWaves3D : public CCGrid3DAction, public CCWaveEffectParams {
public:
    static CCWaves3D* create(float duration, const CCSize& gridSize, unsigned waves, float amplitude);
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned waves, float amplitude);
    // This overrides a base-class virtual, so code that holds only the base type can change this
    // effect's rate. The value itself lives in CCWaveEffectParams.
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
};

class CCFlipX3D : public CCGrid3DAction {
public:
    static CCFlipX3D* create(float duration);
    virtual bool initWithDuration(float duration);
    // Only a 1 x 1 grid.
    virtual bool initWithSize(const CCSize& gridSize, float duration);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
};

// It inherits initWithDuration and initWithSize from CCFlipX3D, so it is set up the same way and
// differs only in copyWithZone and update.
class CCFlipY3D : public CCFlipX3D {
public:
    static CCFlipY3D* create(float duration);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
};

class CCLens3D : public CCGrid3DAction {
public:
    static CCLens3D* create(float duration, const CCSize& gridSize, const CCPoint& position, float radius);
    bool initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius);
    float getLensEffect() const { return m_fLensEffect; }
    void setLensEffect(float effect) { m_fLensEffect = effect; }
    void setConcave(bool concave) { m_bConcave = concave; }
    const CCPoint& getPosition() const { return m_position; }
    // This setter is declared out of line, unlike the ones in CCRipple3D and CCTwirl, which only
    // assign the point.
    void setPosition(const CCPoint& position);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;

protected:
    CCPoint m_position;
    float m_fRadius = 0.0f;
    // This default of 0.7 applies until setLensEffect is called.
    float m_fLensEffect = 0.7f;
    bool m_bConcave = false;
    // Every new instance starts with this flag set to true.
    bool m_bDirty = true;
};

class CCRipple3D : public CCGrid3DAction, public CCWaveEffectParams {
public:
    static CCRipple3D* create(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                              unsigned waves, float amplitude);
    bool initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                          unsigned waves, float amplitude);
    const CCPoint& getPosition() const { return m_position; }
    void setPosition(const CCPoint& position) { m_position = position; }
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;

protected:
    CCPoint m_position;
    float m_fRadius = 0.0f;
};

class CCShaky3D : public CCGrid3DAction {
public:
    static CCShaky3D* create(float duration, const CCSize& gridSize, int range, bool shakeZ);
    bool initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;

protected:
    int m_nRandrange = 0;
    bool m_bShakeZ = false;
};

class CCLiquid : public CCGrid3DAction, public CCWaveEffectParams {
public:
    static CCLiquid* create(float duration, const CCSize& gridSize, unsigned waves, float amplitude);
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned waves, float amplitude);
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
};

class CCWaves : public CCGrid3DAction, public CCWaveEffectParams {
public:
    static CCWaves* create(float duration, const CCSize& gridSize, unsigned waves, float amplitude, bool horizontal,
                           bool vertical);
    bool initWithDuration(float duration, const CCSize& gridSize, unsigned waves, float amplitude, bool horizontal,
                          bool vertical);
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;

protected:
    bool m_bVertical = false;
    bool m_bHorizontal = false;
};

class CCTwirl : public CCGrid3DAction, public CCWaveEffectParams {
public:
    // The twirls count is passed in the slot where the other wave effects take waves. The class
    // declares no field of its own for it.
    static CCTwirl* create(float duration, const CCSize& gridSize, const CCPoint& position, unsigned twirls,
                           float amplitude);
    bool initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, unsigned twirls,
                          float amplitude);
    const CCPoint& getPosition() const { return m_position; }
    void setPosition(const CCPoint& position) { m_position = position; }
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;

protected:
    CCPoint m_position;
};

// The class declares no initWithDuration of its own, so create has to rely on an inherited one.
class CCPageTurn3D : public CCGrid3DAction {
public:
    static CCPageTurn3D* create(float duration, const CCSize& gridSize);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
};

}  // namespace q2d
