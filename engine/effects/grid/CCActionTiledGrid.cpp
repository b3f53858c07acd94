/*
 * Implements the tiled grid effects. Each update rebuilds tiles from originalTile, or from an
 * empty ccQuad3{} for hidden tiles, and writes them back with setTile, so a frame builds on
 * earlier frames only through state the action keeps itself. Construction goes create, then
 * initWithDuration, then finishCreate. copyWithZone rebuilds the copy by running initWithDuration
 * with this action's settings. The shuffle and turn-off effects need startWithTarget to run before
 * update, because it fills the per-tile vectors that update checks against the tile count. The
 * fade effects share one update loop and differ only through the virtual testFunc and
 * transformTile.
 */
#include "engine/effects/grid/CCActionTiledGrid.h"

#include <climits>
#include <cmath>
#include <utility>

#include "engine/actions/CCActionCopy.h"
#include "engine/base/ccRandom.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCNode.h"

namespace q2d {

namespace {

constexpr float kPi = 3.1415927f;

// This finishes the two-step construction. A successful init hands the caller an autoreleased
// action. A failed one is deleted here and reported as nullptr, so callers never receive a
// half-built action.
template <class T>
T* finishCreate(T* action, bool ok) {
    if (ok) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

// This returns ccRandom() % (2 * range) - range; for range 3 that is ccRandom() % 6 - 3. A range
// of zero or less yields 0, which also keeps the modulo away from a zero divisor.
int shake(int range) { return range > 0 ? ccRandom() % (range * 2) - range : 0; }

// The pointer to member picks the axis. The same offset goes to all four corners, so the tile
// moves without changing shape.
void moveCorners(ccQuad3& q, float ccVertex3F::*axis, float by) {
    q.bl.*axis += by;
    q.br.*axis += by;
    q.tl.*axis += by;
    q.tr.*axis += by;
}

// Unlike moveCorners, this draws a separate random offset for each corner, so the tile is
// distorted as well as displaced.
void shakeCorners(ccQuad3& q, float ccVertex3F::*axis, int range) {
    q.bl.*axis += float(shake(range));
    q.br.*axis += float(shake(range));
    q.tl.*axis += float(shake(range));
    q.tr.*axis += float(shake(range));
}

// Seeds the engine's generator unless the seed is all ones, then shuffles 0 .. count-1.
std::vector<unsigned> shuffledOrder(unsigned seed, unsigned count) {
    if (seed != UINT_MAX) ccRandomSeed(seed);
    std::vector<unsigned> order(count);
    for (unsigned i = 0; i < count; ++i) order[i] = i;
    // This is a Fisher-Yates shuffle from the last slot down. i is a signed int so the loop can
    // stop at -1, and a count of 0 leaves the vector empty. For count 3, slot 2 swaps with a draw
    // from 0..2, slot 1 with a draw from 0..1, and slot 0 with itself.
    for (int i = int(count) - 1; i >= 0; --i) {
        const int j = ccRandom() % (i + 1);
        std::swap(order[size_t(i)], order[size_t(j)]);
    }
    return order;
}

}  // namespace

// The macro visits tiles column by column, i across the width and j up the height. That matches
// the index k = i * h + j used for shuffled orders, and CCShuffleTiles::update relies on it to
// pair each tile with its m_pTiles entry through a running counter. The body sees i, j and at, the
// tile's cell as a point.
#define Q2D_EACH_TILE(body)                                                 \
    for (int i = 0; i < int(m_sGridSize.width); ++i) {                     \
        for (int j = 0; j < int(m_sGridSize.height); ++j) {                \
            const CCPoint at(static_cast<float>(i), static_cast<float>(j));                           \
            body;                                                           \
        }                                                                   \
    }

// ---------------------------------------------------------------------------------------------
// CCShakyTiles3D, CCShatteredTiles3D

CCShakyTiles3D* CCShakyTiles3D::create(float duration, const CCSize& gridSize, int range, bool shakeZ) {
    auto* action = new CCShakyTiles3D();
    return finishCreate(action, action->initWithDuration(duration, gridSize, range, shakeZ));
}

bool CCShakyTiles3D::initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ) {
    // CCGridAction's init is named explicitly here. A false result makes create delete the action.
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nRandrange = range;
    m_bShakeZ = shakeZ;
    return true;
}

CCObject* CCShakyTiles3D::copyWithZone(CCZone* zone) {
    // The interval state is copied first. Then initWithDuration runs again with this action's
    // duration, grid size and settings, so the copy has the same effect settings.
    CCCopyInto<CCShakyTiles3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
    return into.get();
}

// The time argument is ignored. Each call draws fresh offsets around the original tile, so the
// shaking never accumulates and lasts as long as the action runs.
void CCShakyTiles3D::update(float) {
    if (!targetGridMatches(true)) return;
    Q2D_EACH_TILE({
        ccQuad3 q = originalTile(at);
        shakeCorners(q, &ccVertex3F::x, m_nRandrange);
        shakeCorners(q, &ccVertex3F::y, m_nRandrange);
        if (m_bShakeZ) shakeCorners(q, &ccVertex3F::z, m_nRandrange);
        setTile(at, q);
    })
}

CCShatteredTiles3D* CCShatteredTiles3D::create(float duration, const CCSize& gridSize, int range, bool shatterZ) {
    auto* action = new CCShatteredTiles3D();
    return finishCreate(action, action->initWithDuration(duration, gridSize, range, shatterZ));
}

bool CCShatteredTiles3D::initWithDuration(float duration, const CCSize& gridSize, int range, bool shatterZ) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    // The flag is reset here, so a copy, which goes through this init, shatters anew on its own
    // first update.
    m_bOnce = false;
    m_nRandrange = range;
    m_bShatterZ = shatterZ;
    return true;
}

CCObject* CCShatteredTiles3D::copyWithZone(CCZone* zone) {
    CCCopyInto<CCShatteredTiles3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShatterZ);
    return into.get();
}

void CCShatteredTiles3D::update(float) {
    // After the first full pass m_bOnce stays true and every later call returns here, which leaves
    // the tiles in that first random layout. If the grid check fails, the flag stays false and the
    // next call tries again.
    if (m_bOnce || !targetGridMatches(true)) return;
    Q2D_EACH_TILE({
        ccQuad3 q = originalTile(at);
        shakeCorners(q, &ccVertex3F::x, m_nRandrange);
        shakeCorners(q, &ccVertex3F::y, m_nRandrange);
        if (m_bShatterZ) shakeCorners(q, &ccVertex3F::z, m_nRandrange);
        setTile(at, q);
    })
    m_bOnce = true;
}

// ---------------------------------------------------------------------------------------------
// CCShuffleTiles

CCShuffleTiles* CCShuffleTiles::create(float duration, const CCSize& gridSize, unsigned seed) {
    auto* action = new CCShuffleTiles();
    return finishCreate(action, action->initWithDuration(duration, gridSize, seed));
}

bool CCShuffleTiles::initWithDuration(float duration, const CCSize& gridSize, unsigned seed) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nSeed = seed;
    // Both vectors are emptied, so update does nothing until startWithTarget rebuilds them.
    m_pTilesOrder.clear();
    m_pTiles.clear();
    return true;
}

CCObject* CCShuffleTiles::copyWithZone(CCZone* zone) {
    CCCopyInto<CCShuffleTiles> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_nSeed);
    return into.get();
}

void CCShuffleTiles::startWithTarget(CCNode* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    // The float product is truncated to a count, and the order holds each index from 0 to count-1
    // once.
    m_nTilesCount = unsigned(m_sGridSize.width * m_sGridSize.height);
    m_pTilesOrder = shuffledOrder(m_nSeed, m_nTilesCount);
    m_pTiles.clear();
    const unsigned h = unsigned(m_sGridSize.height);
    // k = i * h + j names the tile's own cell, and the shuffled value to names its destination,
    // decoded as column to / h and row to % h. For h = 2 and tile (1, 0), k = 2; if order[2] = 5,
    // the destination is (2, 1) and delta is (1, 1).
    Q2D_EACH_TILE({
        const unsigned k = unsigned(i) * h + unsigned(j);
        const unsigned to = m_pTilesOrder[k];
        Tile tile;
        tile.position = at;
        tile.startPosition = at;
        tile.delta = CCSize(float(int(to / h) - i), float(int(to % h) - j));
        m_pTiles.push_back(tile);
    })
}

void CCShuffleTiles::update(float time) {
    // The size check stops update from indexing m_pTiles before startWithTarget has filled it.
    if (!targetGridMatches(true) || m_pTiles.size() != m_nTilesCount) return;
    const CCPoint step = static_cast<CCTextureGrid*>(m_pTarget->getGrid())->getStep();
    size_t n = 0;
    // position is the fraction of delta reached so far, in cells. It is scaled by the grid step
    // into pixels and truncated to whole pixels. With delta (1, 1), time 0.5 and step (40, 30),
    // the tile moves by (20, 15); at time 1 it sits on its destination cell.
    Q2D_EACH_TILE({
        Tile& tile = m_pTiles[n++];
        tile.position = CCPoint(tile.delta.width, tile.delta.height) * time;
        ccQuad3 q = originalTile(at);
        moveCorners(q, &ccVertex3F::x, float(int(tile.position.x * step.x)));
        moveCorners(q, &ccVertex3F::y, float(int(tile.position.y * step.y)));
        setTile(at, q);
    })
}

// ---------------------------------------------------------------------------------------------
// Fading tiles

CCFadeOutTRTiles* CCFadeOutTRTiles::create(float duration, const CCSize& gridSize) {
    auto* action = new CCFadeOutTRTiles();
    return finishCreate(action, action->initWithDuration(duration, gridSize));
}

// The copies keep their effect, as every other effect's copy does.
#define Q2D_FADE_COPY(Class)                                                  \
    CCObject* Class::copyWithZone(CCZone* zone) {                             \
        CCCopyInto<Class> into(zone);                                         \
        CCActionInterval::copyWithZone(into.zone());                          \
        into.get()->initWithDuration(m_fDuration, m_sGridSize);               \
        return into.get();                                                    \
    }
// There is one expansion per class because CCCopyInto is given the concrete class, which makes the
// copy the right type.
Q2D_FADE_COPY(CCFadeOutTRTiles)
Q2D_FADE_COPY(CCFadeOutBLTiles)
Q2D_FADE_COPY(CCFadeOutUpTiles)
Q2D_FADE_COPY(CCFadeOutDownTiles)
#undef Q2D_FADE_COPY

float CCFadeOutTRTiles::testFunc(const CCSize& pos, float time) {
    // The front is the sum of both grid sizes scaled by time, and each tile's value is (i + j)
    // divided by the front, raised to the sixth power. On a 4 x 4 grid at time 0.5 the front is 4:
    // tile (0, 0) gives 0 and is hidden, (1, 1) gives 0.015625 and is shrunk, and (2, 2) gives 1
    // and stays whole. The sixth power makes a tile shrink fast once the front passes it; a ratio
    // of 0.9 already gives about 0.53.
    const CCPoint n = CCPoint(m_sGridSize.width, m_sGridSize.height) * time;
    // At time 0 the front is 0. Returning 1 keeps every tile whole and avoids dividing by zero.
    if (n.x + n.y == 0.0f) return 1.0f;
    return float(std::pow(double((pos.width + pos.height) / (n.x + n.y)), 6.0));
}

void CCFadeOutTRTiles::turnOnTile(const CCPoint& pos) { setTile(pos, originalTile(pos)); }

// A hidden tile is replaced by an empty quad, which puts all four corners on the same point.
void CCFadeOutTRTiles::turnOffTile(const CCPoint& pos) { setTile(pos, ccQuad3{}); }

void CCFadeOutTRTiles::transformTile(const CCPoint& pos, float distance) {
    ccQuad3 q = originalTile(pos);
    const CCPoint step = static_cast<CCTextureGrid*>(m_pTarget->getGrid())->getStep();
    // This pulls each corner toward the tile centre by up to half a step. Distance 1 leaves the
    // tile unchanged, and distance 0 would shrink it to its centre. With step.x 40 and distance
    // 0.5, a is 10 and the tile ends up 20 pixels wide.
    const float a = step.x / 2.0f * (1.0f - distance);
    const float b = step.y / 2.0f * (1.0f - distance);
    q.bl.x += a, q.bl.y += b;
    q.br.x -= a, q.br.y += b;
    q.tl.x += a, q.tl.y -= b;
    q.tr.x -= a, q.tr.y -= b;
    setTile(pos, q);
}

// A value of exactly 0 hides the tile, a value below 1 shrinks it, and 1 or more shows the
// original. The BL, Up and Down variants reuse this loop through their testFunc and transformTile
// overrides.
void CCFadeOutTRTiles::update(float time) {
    if (!targetGridMatches(true)) return;
    Q2D_EACH_TILE({
        const float distance = testFunc(CCSize(float(i), float(j)), time);
        if (distance == 0.0f) {
            turnOffTile(at);
        } else if (distance < 1.0f) {
            transformTile(at, distance);
        } else {
            turnOnTile(at);
        }
    })
}

CCFadeOutBLTiles* CCFadeOutBLTiles::create(float duration, const CCSize& gridSize) {
    auto* action = new CCFadeOutBLTiles();
    return finishCreate(action, action->initWithDuration(duration, gridSize));
}

float CCFadeOutBLTiles::testFunc(const CCSize& pos, float time) {
    // This mirrors the TR test: the front shrinks with 1 - time, and the tile's i + j is the
    // divisor. On a 4 x 4 grid at time 0.5, tile (3, 3) gives (4/6)^6, about 0.088, and is shrunk,
    // while (1, 1) gives 64 and stays whole. At time 1 the front is 0 and every tile whose value
    // is 0 is hidden.
    const CCPoint n = CCPoint(m_sGridSize.width, m_sGridSize.height) * (1.0f - time);
    // Tile (0, 0) would divide by zero, so it gets 1 here at every time.
    if (pos.width + pos.height == 0.0f) return 1.0f;
    return float(std::pow(double((n.x + n.y) / (pos.width + pos.height)), 6.0));
}

CCFadeOutUpTiles* CCFadeOutUpTiles::create(float duration, const CCSize& gridSize) {
    auto* action = new CCFadeOutUpTiles();
    return finishCreate(action, action->initWithDuration(duration, gridSize));
}

float CCFadeOutUpTiles::testFunc(const CCSize& pos, float time) {
    // Only the row is used: (j / (height * time))^6. Whole rows therefore change together,
    // starting from row 0.
    const CCPoint n = CCPoint(m_sGridSize.width, m_sGridSize.height) * time;
    if (n.y == 0.0f) return 1.0f;
    return float(std::pow(double(pos.height / n.y), 6.0));
}

void CCFadeOutUpTiles::transformTile(const CCPoint& pos, float distance) {
    ccQuad3 q = originalTile(pos);
    const CCPoint step = static_cast<CCTextureGrid*>(m_pTarget->getGrid())->getStep();
    // The tile shrinks only vertically, so a fading row keeps its full width.
    const float b = step.y / 2.0f * (1.0f - distance);
    q.bl.y += b;
    q.br.y += b;
    q.tl.y -= b;
    q.tr.y -= b;
    setTile(pos, q);
}

CCFadeOutDownTiles* CCFadeOutDownTiles::create(float duration, const CCSize& gridSize) {
    auto* action = new CCFadeOutDownTiles();
    return finishCreate(action, action->initWithDuration(duration, gridSize));
}

float CCFadeOutDownTiles::testFunc(const CCSize& pos, float time) {
    // This is the row counterpart of the BL test: (height * (1 - time) / j)^6, with row 0 given 1
    // to avoid dividing by zero. transformTile comes from CCFadeOutUpTiles, so these rows also
    // shrink only vertically.
    const CCPoint n = CCPoint(m_sGridSize.width, m_sGridSize.height) * (1.0f - time);
    if (pos.height == 0.0f) return 1.0f;
    return float(std::pow(double(n.y / pos.height), 6.0));
}

// ---------------------------------------------------------------------------------------------
// CCTurnOffTiles

CCTurnOffTiles* CCTurnOffTiles::create(float duration, const CCSize& gridSize) { return create(duration, gridSize, 0); }

// The two-argument create forwards here with seed 0. Since 0 is not UINT_MAX, shuffledOrder
// reseeds the generator with it.
CCTurnOffTiles* CCTurnOffTiles::create(float duration, const CCSize& gridSize, unsigned seed) {
    auto* action = new CCTurnOffTiles();
    return finishCreate(action, action->initWithDuration(duration, gridSize, seed));
}

bool CCTurnOffTiles::initWithDuration(float duration, const CCSize& gridSize, unsigned seed) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nSeed = seed;
    m_pTilesOrder.clear();
    return true;
}

CCObject* CCTurnOffTiles::copyWithZone(CCZone* zone) {
    CCCopyInto<CCTurnOffTiles> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_nSeed);
    return into.get();
}

void CCTurnOffTiles::turnOnTile(const CCPoint& pos) { setTile(pos, originalTile(pos)); }

void CCTurnOffTiles::turnOffTile(const CCPoint& pos) { setTile(pos, ccQuad3{}); }

void CCTurnOffTiles::startWithTarget(CCNode* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    // The order is rebuilt on every start, so it matches the current grid size.
    m_nTilesCount = unsigned(m_sGridSize.width * m_sGridSize.height);
    m_pTilesOrder = shuffledOrder(m_nSeed, m_nTilesCount);
}

void CCTurnOffTiles::update(float time) {
    if (!targetGridMatches(true) || m_pTilesOrder.size() != m_nTilesCount) return;
    // The first l entries of the shuffled order are hidden and the rest are shown; l is time times
    // the tile count, truncated. With 12 tiles at time 0.5, six tiles are off, and at time 1 all
    // twelve are. Every tile is rewritten on each call, so a smaller time turns tiles back on.
    const unsigned l = unsigned(time * float(m_nTilesCount));
    const unsigned h = unsigned(m_sGridSize.height);
    for (unsigned k = 0; k < m_nTilesCount; ++k) {
        const unsigned n = m_pTilesOrder[k];
        // The stored index is decoded with the same layout used to build it: column n / h and row
        // n % h.
        const CCPoint at(float(int(float(n) / float(h))), float(n % h));
        if (k < l) {
            turnOffTile(at);
        } else {
            turnOnTile(at);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// CCWavesTiles3D, CCJumpTiles3D

CCWavesTiles3D* CCWavesTiles3D::create(float duration, const CCSize& gridSize, unsigned waves, float amplitude) {
    auto* action = new CCWavesTiles3D();
    return finishCreate(action, action->initWithDuration(duration, gridSize, waves, amplitude));
}

bool CCWavesTiles3D::initWithDuration(float duration, const CCSize& gridSize, unsigned waves, float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCWavesTiles3D::copyWithZone(CCZone* zone) {
    CCCopyInto<CCWavesTiles3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return into.get();
}

void CCWavesTiles3D::update(float time) {
    if (!targetGridMatches(true)) return;
    // The phase grows by 2π per wave over the action, so waves 2 gives two full cycles. Each tile
    // adds 0.01 radian per unit of its bottom-left corner's x + y, so tiles in different places
    // sit at different phases.
    const float omega = 2 * kPi * float(m_nWaves) * time;
    // All four corners get the same z, assigned rather than added, so each tile stays flat and is
    // lifted or sunk as a whole.
    Q2D_EACH_TILE({
        ccQuad3 q = originalTile(at);
        const float z = std::sin(omega + (q.bl.x + q.bl.y) * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
        q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
        setTile(at, q);
    })
}

CCJumpTiles3D* CCJumpTiles3D::create(float duration, const CCSize& gridSize, unsigned jumps, float amplitude) {
    auto* action = new CCJumpTiles3D();
    return finishCreate(action, action->initWithDuration(duration, gridSize, jumps, amplitude));
}

bool CCJumpTiles3D::initWithDuration(float duration, const CCSize& gridSize, unsigned jumps, float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nWaves = jumps;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCJumpTiles3D::copyWithZone(CCZone* zone) {
    CCCopyInto<CCJumpTiles3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return into.get();
}

void CCJumpTiles3D::update(float time) {
    if (!targetGridMatches(true)) return;
    // The rate scales the amplitude, so a rate of 0 flattens the effect.
    const float a = m_fAmplitude * m_fAmplitudeRate;
    // sinz2 is sin(x + π) for the same x, which equals -sinz. Neighbouring tiles in the
    // checkerboard formed by (i + j) % 2 therefore move in opposite directions. With one jump at
    // time 0.25, even tiles rise by the full amplitude and odd tiles sink by it.
    const float sinz = std::sin(kPi * time * float(m_nWaves) * 2.0f) * a;
    const float sinz2 = std::sin(kPi * (time * float(m_nWaves) * 2.0f + 1.0f)) * a;
    Q2D_EACH_TILE({
        ccQuad3 q = originalTile(at);
        moveCorners(q, &ccVertex3F::z, (i + j) % 2 == 0 ? sinz : sinz2);
        setTile(at, q);
    })
}

// ---------------------------------------------------------------------------------------------
// CCSplitRows, CCSplitCols

CCSplitRows* CCSplitRows::create(float duration, unsigned rows) {
    auto* action = new CCSplitRows();
    return finishCreate(action, action->initWithDuration(duration, rows));
}

bool CCSplitRows::initWithDuration(float duration, unsigned rows) {
    // The grid is one column by rows tall, giving one tile per row. rows is also kept so
    // copyWithZone can rebuild the same grid.
    m_nRows = rows;
    return CCGridAction::initWithDuration(duration, CCSize(1, float(rows)));
}

CCObject* CCSplitRows::copyWithZone(CCZone* zone) {
    CCCopyInto<CCSplitRows> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_nRows);
    return into.get();
}

void CCSplitRows::startWithTarget(CCNode* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    // The window size in pixels is read once per start and used as the full travel distance.
    m_winSize = CCDirector::sharedDirector()->getWinSizeInPixels();
}

void CCSplitRows::update(float time) {
    if (!targetGridMatches(true)) return;
    for (unsigned j = 0; j < unsigned(m_sGridSize.height); ++j) {
        const CCPoint at(0, float(j));
        ccQuad3 q = originalTile(at);
        // Even rows move toward negative x and odd rows toward positive x, reaching a full window
        // width at time 1. With a 960-pixel window at time 0.5, row 0 moves -480 and row 1 moves
        // +480.
        const float direction = j % 2 == 0 ? -1.0f : 1.0f;
        moveCorners(q, &ccVertex3F::x, direction * m_winSize.width * time);
        setTile(at, q);
    }
}

CCSplitCols* CCSplitCols::create(float duration, unsigned cols) {
    auto* action = new CCSplitCols();
    return finishCreate(action, action->initWithDuration(duration, cols));
}

bool CCSplitCols::initWithDuration(float duration, unsigned cols) {
    m_nCols = cols;
    // The grid is cols wide by one row, giving one tile per column.
    return CCGridAction::initWithDuration(duration, CCSize(float(cols), 1));
}

CCObject* CCSplitCols::copyWithZone(CCZone* zone) {
    CCCopyInto<CCSplitCols> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_nCols);
    return into.get();
}

void CCSplitCols::startWithTarget(CCNode* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    m_winSize = CCDirector::sharedDirector()->getWinSizeInPixels();
}

void CCSplitCols::update(float time) {
    if (!targetGridMatches(true)) return;
    for (unsigned i = 0; i < unsigned(m_sGridSize.width); ++i) {
        const CCPoint at(float(i), 0);
        ccQuad3 q = originalTile(at);
        // The same scheme runs on y: even columns move toward negative y and odd columns toward
        // positive y, up to a full window height at time 1.
        const float direction = i % 2 == 0 ? -1.0f : 1.0f;
        moveCorners(q, &ccVertex3F::y, direction * m_winSize.height * time);
        setTile(at, q);
    }
}

#undef Q2D_EACH_TILE

}  // namespace q2d
