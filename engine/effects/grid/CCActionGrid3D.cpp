/*
 * Implements vertex-grid effects: waves, flips, lens, ripple, shake, liquid, twirl and page turn.
 * Each create runs init and autoreleases, deleting the action when init fails. Each update first
 * checks that the target holds a vertex grid. It then recomputes the vertices it touches from the
 * grid's original vertices, so one frame's deformation never builds on the one before. The effects
 * with an amplitude multiply it by m_fAmplitudeRate, which init sets to 1 and the amplitude
 * wrappers change. copyWithZone reruns init with the stored parameters.
 */
#include "engine/effects/grid/CCActionGrid3D.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/CCActionCopy.h"
#include "engine/base/ccRandom.h"

namespace q2d {

namespace {

// Single-precision π, so all the angle math stays in float.
constexpr float kPi = 3.1415927f;

template <class T>
T* finishCreate(T* action, bool ok) {
    if (ok) {
        action->autorelease();
        return action;
    }
    delete action;
    return nullptr;
}

// rand() mod (2 range) - range; a range of 0 or below shakes nothing.
int shake(int range) { return range > 0 ? ccRandom() % (range * 2) - range : 0; }

// Euclidean length; (3, 4) gives 5.
float length(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

// Every vertex of the grid, outer loop over i.
#define Q2D_EACH_VERTEX(body)                                               \
    for (int i = 0; i <= int(m_sGridSize.width); ++i) {                    \
        for (int j = 0; j <= int(m_sGridSize.height); ++j) {               \
            const CCPoint at(static_cast<float>(i), static_cast<float>(j));                           \
            ccVertex3F v = originalVertex(at);                             \
            body;                                                           \
            setVertex(at, v);                                               \
        }                                                                   \
    }

// ---------------------------------------------------------------------------------------------
// CCWaves3D

CCWaves3D* CCWaves3D::create(float duration, const CCSize& gridSize, unsigned waves, float amplitude) {
    auto* action = new CCWaves3D();
    return finishCreate(action, action->initWithDuration(duration, gridSize, waves, amplitude));
}

// The rate starts at 1, so a fresh effect runs at full amplitude until a wrapper changes it.
bool CCWaves3D::initWithDuration(float duration, const CCSize& gridSize, unsigned waves, float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

// The copy gets the stored amplitude, but init resets its rate to 1 rather than copying the
// current one.
CCObject* CCWaves3D::copyWithZone(CCZone* zone) {
    CCCopyInto<CCWaves3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return into.get();
}

// omega advances 2π per wave over the whole duration; with 5 waves, time 0.1 gives π. The (x +
// y)·0.01 phase makes vertices 100 points apart along x + y lag by one radian. Only z moves.
void CCWaves3D::update(float time) {
    if (!targetGridMatches(false)) return;
    const float omega = 2 * kPi * float(m_nWaves) * time;
    const float a = m_fAmplitude * m_fAmplitudeRate;
    Q2D_EACH_VERTEX(v.z += std::sin(omega + (v.x + v.y) * 0.01f) * a)
}

// ---------------------------------------------------------------------------------------------
// CCFlipX3D, CCFlipY3D

CCFlipX3D* CCFlipX3D::create(float duration) {
    auto* action = new CCFlipX3D();
    return finishCreate(action, action->initWithDuration(duration));
}

// A flip always uses a 1×1 grid, so there are just four vertices to move.
bool CCFlipX3D::initWithDuration(float duration) { return CCGridAction::initWithDuration(duration, CCSize(1, 1)); }

// Any other size is rejected; 2×1 gives false.
bool CCFlipX3D::initWithSize(const CCSize& gridSize, float duration) {
    if (gridSize.width != 1 || gridSize.height != 1) return false;
    return CCGridAction::initWithDuration(duration, gridSize);
}

CCObject* CCFlipX3D::copyWithZone(CCZone* zone) {
    CCCopyInto<CCFlipX3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithSize(m_sGridSize, m_fDuration);
    return into.get();
}

// angle goes from 0 to π over the action. mz = sin(angle) peaks mid-flip, and mx = cos(angle/2)
// falls from 1 to 0. With x = 100 at time 0.5, mx ≈ 0.707, so dx ≈ 29.3, and mz = 1, so dz =
// |floor(25)| = 25.
void CCFlipX3D::update(float time) {
    if (!targetGridMatches(false)) return;
    const float angle = kPi * time;
    const float mz = std::sin(angle);
    const float mx = std::cos(angle / 2);
    const float x0 = originalVertex(CCPoint(1, 1)).x;
    const float x1 = originalVertex(CCPoint(0, 0)).x;
    CCPoint a, b, c, d;
    float x;
    // When the original x of corner (1,1) is not above that of (0,0), the two columns swap roles.
    if (x0 > x1) {
        a = CCPoint(0, 0), b = CCPoint(0, 1), c = CCPoint(1, 0), d = CCPoint(1, 1);
        x = x0;
    } else {
        a = CCPoint(1, 0), b = CCPoint(1, 1), c = CCPoint(0, 0), d = CCPoint(0, 1);
        x = x1;
    }
    const float dx = x - x * mx;
    const float dz = std::fabs(std::floor(x * mz / 4.0f));
    // The first column's x is set to dx and its z raised by dz. The second column moves in by dx
    // and its z drops by dz.
    for (const CCPoint& p : {a, b}) {
        ccVertex3F v = originalVertex(p);
        v.x = dx;
        v.z += dz;
        setVertex(p, v);
    }
    for (const CCPoint& p : {c, d}) {
        ccVertex3F v = originalVertex(p);
        v.x -= dx;
        v.z -= dz;
        setVertex(p, v);
    }
}

CCFlipY3D* CCFlipY3D::create(float duration) {
    auto* action = new CCFlipY3D();
    return finishCreate(action, action->initWithDuration(duration));
}

CCObject* CCFlipY3D::copyWithZone(CCZone* zone) {
    CCCopyInto<CCFlipY3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithSize(m_sGridSize, m_fDuration);
    return into.get();
}

// Mirrors the x flip on the y axis: rows take the place of columns, grouped as a,c against b,d.
void CCFlipY3D::update(float time) {
    if (!targetGridMatches(false)) return;
    const float angle = kPi * time;
    const float mz = std::sin(angle);
    const float my = std::cos(angle / 2);
    const float y0 = originalVertex(CCPoint(1, 1)).y;
    const float y1 = originalVertex(CCPoint(0, 0)).y;
    CCPoint a, b, c, d;
    float y;
    if (y0 > y1) {
        a = CCPoint(0, 0), b = CCPoint(0, 1), c = CCPoint(1, 0), d = CCPoint(1, 1);
        y = y0;
    } else {
        // When the original y of corner (1,1) is not above that of (0,0), the two rows swap roles.
        a = CCPoint(0, 1), b = CCPoint(0, 0), c = CCPoint(1, 1), d = CCPoint(1, 0);
        y = y1;
    }
    const float dy = y - y * my;
    const float dz = std::fabs(std::floor(y * mz / 4.0f));
    for (const CCPoint& p : {a, c}) {
        ccVertex3F v = originalVertex(p);
        v.y = dy;
        v.z += dz;
        setVertex(p, v);
    }
    for (const CCPoint& p : {b, d}) {
        ccVertex3F v = originalVertex(p);
        v.y -= dy;
        v.z -= dz;
        setVertex(p, v);
    }
}

// ---------------------------------------------------------------------------------------------
// CCLens3D

CCLens3D* CCLens3D::create(float duration, const CCSize& gridSize, const CCPoint& position, float radius) {
    auto* action = new CCLens3D();
    return finishCreate(action, action->initWithDuration(duration, gridSize, position, radius));
}

bool CCLens3D::initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    // Setting a known value first gives setPosition something to compare against; m_bDirty is
    // forced true below anyway.
    m_position = CCPoint(-1, -1);
    setPosition(position);
    m_fRadius = radius;
    // The lens effect and convexity are not init parameters, so a copy starts with these defaults.
    m_fLensEffect = 0.7f;
    m_bConcave = false;
    m_bDirty = true;
    return true;
}

// Only a real change marks the lens dirty, so setting the same position again costs nothing.
void CCLens3D::setPosition(const CCPoint& position) {
    if (!position.equals(m_position)) {
        m_position = position;
        m_bDirty = true;
    }
}

CCObject* CCLens3D::copyWithZone(CCZone* zone) {
    CCCopyInto<CCLens3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_position, m_fRadius);
    return into.get();
}

// Time is ignored: the grid is rebuilt only while dirty, then the flag is cleared. newR works out
// to R·pre^0.7. Example: R = 100 and r = 50 give pre = 0.5, newR ≈ 61.6, and z raised by about
// 43.1. Vertices at or beyond the radius keep their original position.
void CCLens3D::update(float) {
    if (!m_bDirty || !targetGridMatches(false)) return;
    Q2D_EACH_VERTEX({
        const float vx = m_position.x - v.x;
        const float vy = m_position.y - v.y;
        const float r = length(vx, vy);
        if (r < m_fRadius) {
            float pre = (m_fRadius - r) / m_fRadius;
            if (pre == 0.0f) pre = 0.001f;
            const float l = std::log(pre) * m_fLensEffect;
            const float newR = std::exp(l) * m_fRadius;
            // A vertex exactly at the centre would divide by zero, so it keeps its original z.
            if (r > 0.0f) {
                const float nx = vx / r * newR;
                const float ny = vy / r * newR;
                v.z += (m_bConcave ? -1.0f : 1.0f) * length(nx, ny) * m_fLensEffect;
            }
        }
    })
    m_bDirty = false;
}

// ---------------------------------------------------------------------------------------------
// CCRipple3D

CCRipple3D* CCRipple3D::create(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                               unsigned waves, float amplitude) {
    auto* action = new CCRipple3D();
    return finishCreate(action, action->initWithDuration(duration, gridSize, position, radius, waves, amplitude));
}

bool CCRipple3D::initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                                  unsigned waves, float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_position = position;
    m_fRadius = radius;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCRipple3D::copyWithZone(CCZone* zone) {
    CCCopyInto<CCRipple3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_position, m_fRadius, m_nWaves, m_fAmplitude);
    return into.get();
}

// The falloff (d/R)² gives full amplitude at the centre and none at the edge. With R = 100 and r =
// 50, d = 50 and the rate is 0.25, with a phase shift of d·0.1 = 5 radians.
void CCRipple3D::update(float time) {
    if (!targetGridMatches(false)) return;
    const float omega = 2 * kPi * float(m_nWaves) * time;
    const float a = m_fAmplitude * m_fAmplitudeRate;
    Q2D_EACH_VERTEX({
        const float r = length(m_position.x - v.x, m_position.y - v.y);
        if (r < m_fRadius) {
            const float d = m_fRadius - r;
            const float rate = float(std::pow(double(d / m_fRadius), 2.0));
            v.z += std::sin(omega + d * 0.1f) * a * rate;
        }
    })
}

// ---------------------------------------------------------------------------------------------
// CCShaky3D

CCShaky3D* CCShaky3D::create(float duration, const CCSize& gridSize, int range, bool shakeZ) {
    auto* action = new CCShaky3D();
    return finishCreate(action, action->initWithDuration(duration, gridSize, range, shakeZ));
}

bool CCShaky3D::initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nRandrange = range;
    m_bShakeZ = shakeZ;
    return true;
}

CCObject* CCShaky3D::copyWithZone(CCZone* zone) {
    CCCopyInto<CCShaky3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
    return into.get();
}

// Offsets are drawn fresh each frame and added to the original vertices, so the jitter never
// builds up. Time is ignored, and z moves only when the flag is set.
void CCShaky3D::update(float) {
    if (!targetGridMatches(false)) return;
    Q2D_EACH_VERTEX({
        v.x += float(shake(m_nRandrange));
        v.y += float(shake(m_nRandrange));
        if (m_bShakeZ) v.z += float(shake(m_nRandrange));
    })
}

// ---------------------------------------------------------------------------------------------
// CCLiquid

CCLiquid* CCLiquid::create(float duration, const CCSize& gridSize, unsigned waves, float amplitude) {
    auto* action = new CCLiquid();
    return finishCreate(action, action->initWithDuration(duration, gridSize, waves, amplitude));
}

bool CCLiquid::initWithDuration(float duration, const CCSize& gridSize, unsigned waves, float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCLiquid::copyWithZone(CCZone* zone) {
    CCCopyInto<CCLiquid> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
    return into.get();
}

// Only interior vertices are written, so the border stays put; a 10×10 grid updates i and j from 1
// to 9. Each axis takes its phase from its own coordinate.
void CCLiquid::update(float time) {
    if (!targetGridMatches(false)) return;
    const float omega = 2 * kPi * float(m_nWaves) * time;
    const float a = m_fAmplitude * m_fAmplitudeRate;
    for (int i = 1; i < int(m_sGridSize.width); ++i) {
        for (int j = 1; j < int(m_sGridSize.height); ++j) {
            const CCPoint at(static_cast<float>(i), static_cast<float>(j));
            ccVertex3F v = originalVertex(at);
            const ccVertex3F o = v;
            v.x = o.x + std::sin(omega + o.x * 0.01f) * a;
            v.y = o.y + std::sin(omega + o.y * 0.01f) * a;
            setVertex(at, v);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// CCWaves

CCWaves* CCWaves::create(float duration, const CCSize& gridSize, unsigned waves, float amplitude, bool horizontal,
                         bool vertical) {
    auto* action = new CCWaves();
    return finishCreate(action, action->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical));
}

bool CCWaves::initWithDuration(float duration, const CCSize& gridSize, unsigned waves, float amplitude,
                               bool horizontal, bool vertical) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_nWaves = waves;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    m_bHorizontal = horizontal;
    m_bVertical = vertical;
    return true;
}

CCObject* CCWaves::copyWithZone(CCZone* zone) {
    CCCopyInto<CCWaves> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude, m_bHorizontal, m_bVertical);
    return into.get();
}

// The vertical flag moves x with a phase taken from y; the horizontal flag moves y with a phase
// taken from x. With both flags off, each vertex is reset to its original.
void CCWaves::update(float time) {
    if (!targetGridMatches(false)) return;
    const float omega = 2 * kPi * float(m_nWaves) * time;
    const float a = m_fAmplitude * m_fAmplitudeRate;
    Q2D_EACH_VERTEX({
        if (m_bVertical) v.x += std::sin(omega + v.y * 0.01f) * a;
        if (m_bHorizontal) v.y += std::sin(omega + v.x * 0.01f) * a;
    })
}

// ---------------------------------------------------------------------------------------------
// CCTwirl

CCTwirl* CCTwirl::create(float duration, const CCSize& gridSize, const CCPoint& position, unsigned twirls,
                         float amplitude) {
    auto* action = new CCTwirl();
    return finishCreate(action, action->initWithDuration(duration, gridSize, position, twirls, amplitude));
}

bool CCTwirl::initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, unsigned twirls,
                               float amplitude) {
    if (!CCGridAction::initWithDuration(duration, gridSize)) return false;
    m_position = position;
    m_nWaves = twirls;
    m_fAmplitude = amplitude;
    m_fAmplitudeRate = 1.0f;
    return true;
}

CCObject* CCTwirl::copyWithZone(CCZone* zone) {
    CCCopyInto<CCTwirl> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize, m_position, m_nWaves, m_fAmplitude);
    return into.get();
}

// r is the vertex's distance from the grid centre in cells, not points, so on a 12×12 grid vertex
// (6,6) has r = 0 and stays put. angle equals −sin(2π·waves·time)·r·amp, which is zero at time 0.
// Each vertex is rotated about m_position by that angle.
void CCTwirl::update(float time) {
    if (!targetGridMatches(false)) return;
    const CCPoint c = m_position;
    Q2D_EACH_VERTEX({
        const float r = length(float(i) - m_sGridSize.width / 2.0f, float(j) - m_sGridSize.height / 2.0f);
        const float amp = 0.1f * m_fAmplitude * m_fAmplitudeRate;
        const float angle = std::cos(kPi / 2.0f + time * kPi * float(m_nWaves) * 2.0f) * r * amp;
        const float dx = std::sin(angle) * (v.y - c.y) + std::cos(angle) * (v.x - c.x);
        const float dy = std::cos(angle) * (v.y - c.y) - std::sin(angle) * (v.x - c.x);
        v.x = c.x + dx;
        v.y = c.y + dy;
    })
}

// ---------------------------------------------------------------------------------------------
// CCPageTurn3D

CCPageTurn3D* CCPageTurn3D::create(float duration, const CCSize& gridSize) {
    auto* action = new CCPageTurn3D();
    return finishCreate(action, action->initWithDuration(duration, gridSize));
}

CCObject* CCPageTurn3D::copyWithZone(CCZone* zone) {
    // The copy keeps the effect (a plain grid action would show the page unturned).
    CCCopyInto<CCPageTurn3D> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sGridSize);
    return into.get();
}

// ay stays at −100 for the first quarter of the action, then drops quadratically to −381.25 at
// time 1. theta goes from π/2 to 0 along √time.
void CCPageTurn3D::update(float time) {
    if (!targetGridMatches(false)) return;
    const float tt = std::max(0.0f, time - 0.25f);
    const float deltaAy = tt * tt * 500.0f;
    const float ay = -100.0f - deltaAy;
    const float deltaTheta = -kPi / 2.0f * std::sqrt(time);
    const float theta = kPi / 2.0f + deltaTheta;
    // At the very end the page lies flat against its spine: keep the division finite.
    const float sinTheta = std::max(std::sin(theta), 1e-6f);
    const float cosTheta = std::cos(theta);
    // Each vertex is bent around a cone whose apex is at (0, ay); from x = 0 beta is greater than
    // π, so x goes to 0. At time 0 sinθ = 1 and cosθ = 0, so a vertex above ay keeps its x and y
    // and gets z = 0.5. z is never left below 0.5.
    Q2D_EACH_VERTEX({
        const float R = std::sqrt(v.x * v.x + (v.y - ay) * (v.y - ay));
        const float r = R * sinTheta;
        const float alpha = R > 0.0f ? std::asin(std::clamp(v.x / R, -1.0f, 1.0f)) : 0.0f;
        const float beta = alpha / sinTheta;
        const float cosBeta = std::cos(beta);
        v.x = double(beta) <= M_PI ? r * std::sin(beta) : 0.0f;
        v.y = R + ay - r * (1.0f - cosBeta) * sinTheta;
        v.z = r * (1.0f - cosBeta) * cosTheta / 7.0f;
        if (v.z < 0.5f) v.z = 0.5f;
    })
}

#undef Q2D_EACH_VERTEX

}  // namespace q2d
