/*
 * Draws a fading ribbon behind a moving point. setPosition records the head without moving the
 * node, and update ages the recorded points every frame, drops expired ones, appends the head when
 * it has moved far enough and rebuilds vertices and texture coordinates. Each point carries two
 * vertices, two texture coordinates and two RGBA colours, whose alpha follows the point's
 * remaining life. draw renders them as a triangle strip.
 */
#include "engine/effects/misc/CCMotionStreak.h"

#include <GL/glew.h>

#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

// One frame at 60 frames per second; shorter fades are raised to this.
constexpr float kShortestFade = 1.0f / 60.0f;

// Shared by both create overloads: the texture parameter is either a texture or a path string.
template <class Path>
CCMotionStreak* make(float fade, float minSeg, float stroke, const ccColor3B& color, Path texture) {
    auto* streak = new CCMotionStreak();
    if (streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

}  // namespace

CCMotionStreak::~CCMotionStreak() {
    if (m_pTexture != nullptr) m_pTexture->release();
}

CCMotionStreak* CCMotionStreak::create(float fade, float minSeg, float stroke, const ccColor3B& color,
                                       CCTexture2D* texture) {
    return make(fade, minSeg, stroke, color, texture);
}

CCMotionStreak* CCMotionStreak::create(float fade, float minSeg, float stroke, const ccColor3B& color,
                                       const char* path) {
    return make(fade, minSeg, stroke, color, path);
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, const char* path) {
    CCTexture2D* texture = path != nullptr ? CCTextureCache::sharedTextureCache()->addImage(path) : nullptr;
    return initWithFade(fade, minSeg, stroke, color, texture);
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                  CCTexture2D* texture) {
    // The node itself stays at the origin with its anchor ignored, so recorded head positions are
    // drawn at their own coordinates. The base setPosition is called because the override only
    // records the head.
    CCNode::setPosition(CCPoint(0, 0));
    setAnchorPoint(CCPoint(0, 0));
    ignoreAnchorPointForPosition(true);
    m_bStartingPositionInitialized = false;
    m_tPositionR = CCPoint(0, 0);
    m_bFastMode = true;
    // A fade that is not a positive number would size the ribbon negatively.
    if (!(fade >= kShortestFade)) {
        CCLog("q2d: CCMotionStreak: fade time %g raised to one frame", double(fade));
        fade = kShortestFade;
    }
    // -1 selects a fifth of the stroke width. The value is squared to match the squared distances
    // in update; stroke 10 gives 2, stored as 4.
    m_fMinSeg = minSeg == -1.0f ? stroke / 5.0f : minSeg;
    m_fMinSeg *= m_fMinSeg;
    m_fStroke = stroke;
    // A point's life runs from 1 to 0 over fade seconds.
    m_fFadeDelta = 1.0f / fade;
    // Capacity of about one point per frame at 60 frames per second over the fade, plus two, e.g.
    // fade 0.5 gives 32.
    m_uMaxPoints = unsigned(int(fade * 60.0f)) + 2;
    m_uNuPoints = 0;
    m_uPreviousNuPoints = 0;
    // Buffers are sized once per point: two vertices and two texture coordinates, and eight colour
    // bytes (two RGBA).
    m_pPointState.assign(m_uMaxPoints, 0.0f);
    m_pPointVertexes.assign(m_uMaxPoints, CCPoint());
    m_pVertices.assign(size_t(m_uMaxPoints) * 2, ccVertex2F{0, 0});
    m_pTexCoords.assign(size_t(m_uMaxPoints) * 2, ccTex2F{0, 0});
    m_pColorPointer.assign(size_t(m_uMaxPoints) * 8, 0);
    m_tBlendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

// Records the ribbon's new head without moving the node. The first call enables update.
void CCMotionStreak::setPosition(const CCPoint& position) {
    m_bStartingPositionInitialized = true;
    m_tPositionR = position;
}

void CCMotionStreak::setTexture(CCTexture2D* texture) {
    if (m_pTexture == texture) return;
    if (texture != nullptr) texture->retain();
    if (m_pTexture != nullptr) m_pTexture->release();
    m_pTexture = texture;
}

// Alpha bytes are left as they are so fading points keep their current transparency.
void CCMotionStreak::tintWithColor(const ccColor3B& color) {
    setColor(color);
    for (unsigned i = 0; i < m_uNuPoints * 2; ++i) {
        m_pColorPointer[i * 4] = color.r;
        m_pColorPointer[i * 4 + 1] = color.g;
        m_pColorPointer[i * 4 + 2] = color.b;
    }
}

// Only the count is cleared; buffers keep their size.
void CCMotionStreak::reset() { m_uNuPoints = 0; }

void CCMotionStreak::update(float delta) {
    // Nothing is recorded until setPosition has given a head.
    if (!m_bStartingPositionInitialized) return;
    // Elapsed time in units of the fade, e.g. fade 2 s and a 1/60 s frame subtract 1/120.
    delta *= m_fFadeDelta;

    unsigned mov = 0;
    // Compacts in place: expired points are counted in mov, and each survivor moves down by mov.
    // Texture coordinates are not moved because they are rebuilt below whenever the count changes.
    for (unsigned i = 0; i < m_uNuPoints; ++i) {
        m_pPointState[i] -= delta;
        if (m_pPointState[i] <= 0) {
            ++mov;
            continue;
        }
        const unsigned to = i - mov;
        if (mov > 0) {
            m_pPointState[to] = m_pPointState[i];
            m_pPointVertexes[to] = m_pPointVertexes[i];
            m_pVertices[to * 2] = m_pVertices[i * 2];
            m_pVertices[to * 2 + 1] = m_pVertices[i * 2 + 1];
            for (unsigned c = 0; c < 3; ++c) {
                m_pColorPointer[to * 8 + c] = m_pColorPointer[i * 8 + c];
                m_pColorPointer[to * 8 + 4 + c] = m_pColorPointer[i * 8 + 4 + c];
            }
        }
        // Remaining life becomes both vertices' alpha, e.g. 0.5 gives 127.
        const auto alpha = static_cast<unsigned char>(m_pPointState[to] * 255.0f);
        m_pColorPointer[to * 8 + 3] = alpha;
        m_pColorPointer[to * 8 + 7] = alpha;
    }
    m_uNuPoints -= mov;

    bool append = true;
    // A full buffer drops the head position until points expire.
    if (m_uNuPoints >= m_uMaxPoints) {
        append = false;
    } else if (m_uNuPoints > 0) {
        const CCPoint last = m_pPointVertexes[m_uNuPoints - 1] - m_tPositionR;
        // Squared distance test, e.g. minSeg 4 (2 squared) and a head 1.5 from the last point
        // gives 2.25 < 4, so the head is not appended. The second-last point is held to twice that
        // squared threshold.
        bool a1 = last.x * last.x + last.y * last.y < m_fMinSeg;
        bool a2 = false;
        if (m_uNuPoints > 1) {
            const CCPoint second = m_pPointVertexes[m_uNuPoints - 2] - m_tPositionR;
            a2 = second.x * second.x + second.y * second.y < m_fMinSeg * 2.0f;
        }
        if (a1 || a2) append = false;
    }

    if (append) {
        m_pPointVertexes[m_uNuPoints] = m_tPositionR;
        m_pPointState[m_uNuPoints] = 1.0f;
        const ccColor3B& colour = getDisplayedColor();
        const unsigned offset = m_uNuPoints * 8;
        const unsigned char rgba[8] = {colour.r, colour.g, colour.b, 255, colour.r, colour.g, colour.b, 255};
        for (unsigned c = 0; c < 8; ++c) m_pColorPointer[offset + c] = rgba[c];
        // Fast mode works only on the tail: the call gets the new point's index and a count of
        // one, or index 0 and a count of two when the second point arrives.
        if (m_uNuPoints > 0 && m_bFastMode) {
            if (m_uNuPoints > 1) {
                ccVertexLineToPolygon(m_pPointVertexes.data(), m_fStroke, m_pVertices.data(), m_uNuPoints, 1);
            } else {
                ccVertexLineToPolygon(m_pPointVertexes.data(), m_fStroke, m_pVertices.data(), 0, 2);
            }
        }
        ++m_uNuPoints;
    }
    // Outside fast mode the whole line is recomputed from index 0 on each update.
    if (!m_bFastMode) ccVertexLineToPolygon(m_pPointVertexes.data(), m_fStroke, m_pVertices.data(), 0, m_uNuPoints);

    // The v coordinate runs along the ribbon as i/n, e.g. 4 points give 0, 0.25, 0.5 and 0.75. u
    // is 0 on one edge and 1 on the other. The coordinates are rebuilt only when the point count
    // changes.
    if (m_uNuPoints > 0 && m_uPreviousNuPoints != m_uNuPoints) {
        const float texDelta = 1.0f / float(m_uNuPoints);
        for (unsigned i = 0; i < m_uNuPoints; ++i) {
            m_pTexCoords[i * 2] = ccTex2F{0, texDelta * float(i)};
            m_pTexCoords[i * 2 + 1] = ccTex2F{1, texDelta * float(i)};
        }
        m_uPreviousNuPoints = m_uNuPoints;
    }
}

void CCMotionStreak::draw() {
    // A strip needs at least two points, i.e. four vertices, to cover any area.
    if (m_uNuPoints <= 1) return;
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) return;
    program->use();
    program->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    ccGLBlendResetToCache();
    // Without a texture, name 0 is bound.
    ccGLBindTexture2D(m_pTexture != nullptr ? m_pTexture->getName() : 0);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pVertices.data());
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_pTexCoords.data());
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, m_pColorPointer.data());
    // Two vertices per point, so the strip's triangles span consecutive pairs of edge vertices.
    ccGL().DrawArrays(GL_TRIANGLE_STRIP, 0, int(m_uNuPoints * 2));
    ++g_uNumberOfDraws;
}

}  // namespace q2d
