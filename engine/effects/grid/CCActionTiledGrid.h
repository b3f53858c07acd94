/*
 * Declares the tiled grid effects, all derived from CCTiledGrid3DAction and built through a static
 * create. State that must survive between calls lives in fields. The shuffle and turn-off effects
 * hold a random tile order filled by startWithTarget, the split effects cache the window size
 * there, and the shattered effect keeps a one-shot flag. The fade effects form a hierarchy in
 * which subclasses override only the virtual testFunc and transformTile. The wave and jump effects
 * share their count, amplitude and rate through CCWaveEffectParams.
 */
#pragma once
// Effects that move, hide or shuffle the tiles of a tiled grid.
#include <vector>

#include "engine/effects/grid/CCActionGrid3D.h"

namespace q2d {

class CCShakyTiles3D : public CCTiledGrid3DAction {
public:
    static CCShakyTiles3D* create(float duration, const CCSize& gridSize, int range, bool shakeZ);
    virtual bool initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;

protected:
    // This is the per-corner range handed to shake(); a value of 0 or less leaves tiles in place.
    int m_nRandrange = 0;
    bool m_bShakeZ = false;
};

class CCShatteredTiles3D : public CCTiledGrid3DAction {
public:
    static CCShatteredTiles3D* create(float duration, const CCSize& gridSize, int range, bool shatterZ);
    virtual bool initWithDuration(float duration, const CCSize& gridSize, int range, bool shatterZ);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;

protected:
    int m_nRandrange = 0;
    // This is set once the first random layout has been drawn, and later updates return at once.
    bool m_bOnce = false;
    bool m_bShatterZ = false;
};

// Holds per-tile bookkeeping for CCShuffleTiles, stored in the same column-by-column order as the
// grid walk.
struct Tile {
    // The offset reached so far, in cells, which is delta times time.
    CCPoint position;
    // Set to the tile's own cell at start; update leaves it unchanged.
    CCPoint startPosition;
    // The number of cells from the tile's own cell to its shuffled destination.
    CCSize delta;
};

class CCShuffleTiles : public CCTiledGrid3DAction {
public:
    static CCShuffleTiles* create(float duration, const CCSize& gridSize, unsigned seed);
    virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned seed);
    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    unsigned m_nSeed = 0;
    // Holds width * height from the last start; update compares m_pTiles against it.
    unsigned m_nTilesCount = 0;
    // A permutation of 0 to count-1, indexed as column * height + row.
    std::vector<unsigned> m_pTilesOrder;
    std::vector<Tile> m_pTiles;
};

class CCFadeOutTRTiles : public CCTiledGrid3DAction {
public:
    static CCFadeOutTRTiles* create(float duration, const CCSize& gridSize);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    // Returns how much of a tile to show: 0 hides it, below 1 shrinks it through transformTile,
    // and 1 or more shows it whole.
    virtual float testFunc(const CCSize& pos, float time);
    virtual void transformTile(const CCPoint& pos, float distance);
    // This is non-virtual, so every subclass shows and hides tiles the same way.
    void turnOnTile(const CCPoint& pos);
    void turnOffTile(const CCPoint& pos);
};

class CCFadeOutBLTiles : public CCFadeOutTRTiles {
public:
    static CCFadeOutBLTiles* create(float duration, const CCSize& gridSize);
    CCObject* copyWithZone(CCZone* zone) override;
    float testFunc(const CCSize& pos, float time) override;
};

class CCFadeOutUpTiles : public CCFadeOutTRTiles {
public:
    static CCFadeOutUpTiles* create(float duration, const CCSize& gridSize);
    CCObject* copyWithZone(CCZone* zone) override;
    float testFunc(const CCSize& pos, float time) override;
    void transformTile(const CCPoint& pos, float distance) override;
};

// It derives from the Up variant to reuse its vertical-only transformTile.
class CCFadeOutDownTiles : public CCFadeOutUpTiles {
public:
    static CCFadeOutDownTiles* create(float duration, const CCSize& gridSize);
    CCObject* copyWithZone(CCZone* zone) override;
    float testFunc(const CCSize& pos, float time) override;
};

class CCTurnOffTiles : public CCTiledGrid3DAction {
public:
    // This overload forwards to the seeded one with seed 0.
    static CCTurnOffTiles* create(float duration, const CCSize& gridSize);
    static CCTurnOffTiles* create(float duration, const CCSize& gridSize, unsigned seed);
    virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned seed);
    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;
    void turnOnTile(const CCPoint& pos);
    void turnOffTile(const CCPoint& pos);

protected:
    unsigned m_nSeed = 0;
    unsigned m_nTilesCount = 0;
    // Entries nearer the front are turned off earlier as time grows.
    std::vector<unsigned> m_pTilesOrder;
};

class CCWavesTiles3D : public CCTiledGrid3DAction, public CCWaveEffectParams {
public:
    static CCWavesTiles3D* create(float duration, const CCSize& gridSize, unsigned waves, float amplitude);
    virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned waves, float amplitude);
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
};

class CCJumpTiles3D : public CCTiledGrid3DAction, public CCWaveEffectParams {
public:
    static CCJumpTiles3D* create(float duration, const CCSize& gridSize, unsigned jumps, float amplitude);
    // The jumps count is stored as the inherited wave count.
    virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned jumps, float amplitude);
    float getAmplitudeRate() override { return m_fAmplitudeRate; }
    void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
};

class CCSplitRows : public CCTiledGrid3DAction {
public:
    static CCSplitRows* create(float duration, unsigned rows);
    virtual bool initWithDuration(float duration, unsigned rows);
    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    // Kept so copyWithZone can rebuild the same 1 x rows grid.
    unsigned m_nRows = 0;
    // The window size in pixels, captured by startWithTarget; update uses it as the travel
    // distance.
    CCSize m_winSize;
};

class CCSplitCols : public CCTiledGrid3DAction {
public:
    static CCSplitCols* create(float duration, unsigned cols);
    virtual bool initWithDuration(float duration, unsigned cols);
    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;

protected:
    unsigned m_nCols = 0;
    CCSize m_winSize;
};

}  // namespace q2d
