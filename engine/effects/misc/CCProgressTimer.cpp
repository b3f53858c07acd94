/*
 * Cuts a sprite's quad into a triangle fan (radial) or one or two triangle strips (bar) that cover
 * the share given by the percentage, and draws them with the sprite's texture and blend function.
 * Setters store their value and, where the layout can change, free the vertex block. setPercentage
 * is the step that rebuilds the geometry through updateProgress, which picks updateRadial or
 * updateBar by type. Both map unit-square "alpha" points through textureCoordFromAlphaPoint and
 * vertexFromAlphaPoint onto the sprite's quad, and updateColor copies one colour into every
 * vertex. draw sends the block to GL as interleaved attributes.
 */
#include "engine/effects/misc/CCProgressTimer.h"

#include <GL/glew.h>

#include <cfloat>
#include <cstddef>
#include <cstdlib>

#include "engine/base/CCPointExtension.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

// The four corners of the sprite's unit square as bits: clockwise from the top-right, or
// counter-clockwise from the top-left when reversed.
constexpr unsigned kCornerBits = 0x4b;

}  // namespace

// The vertex block comes from calloc, so it is released with free; the sprite release balances the
// retain taken in setSprite.
CCProgressTimer::~CCProgressTimer() {
    freeVertexData();
    if (m_pSprite != nullptr) m_pSprite->release();
}

// On success the timer is autoreleased; on failure it is deleted and null is returned.
CCProgressTimer* CCProgressTimer::create(CCSprite* sprite) {
    auto* timer = new CCProgressTimer();
    if (timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

// Sets the defaults before setSprite, which sizes the node to the sprite and frees any geometry so
// that the next update builds it for the new sprite.
bool CCProgressTimer::initWithSprite(CCSprite* sprite) {
    setPercentage(0.0f);
    m_pVertexData = nullptr;
    m_nVertexDataCount = 0;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_eType = kCCProgressTimerTypeRadial;
    m_bReverseDirection = false;
    setMidpoint(CCPoint(0.5f, 0.5f));
    setBarChangeRate(CCPoint(1.0f, 1.0f));
    setSprite(sprite);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

// Resetting the count to zero matters as much as freeing: both updates rebuild the block when it
// is null or when the count differs.
void CCProgressTimer::freeVertexData() {
    std::free(m_pVertexData);
    m_pVertexData = nullptr;
    m_nVertexDataCount = 0;
}

// The value is clamped before it is stored, so 150 becomes 100 and -5 becomes 0; each accepted
// change rebuilds the geometry at once.
void CCProgressTimer::setPercentage(float percentage) {
    if (m_fPercentage == percentage) return;
    m_fPercentage = clampf(percentage, 0.0f, 100.0f);
    updateProgress();
}

// The timer takes the sprite's content size and drops its geometry, because the vertices were
// computed from the old sprite's quad.
void CCProgressTimer::setSprite(CCSprite* sprite) {
    if (m_pSprite == sprite) return;
    if (sprite != nullptr) sprite->retain();
    if (m_pSprite != nullptr) m_pSprite->release();
    m_pSprite = sprite;
    if (m_pSprite != nullptr) setContentSize(m_pSprite->getContentSize());
    freeVertexData();
}

void CCProgressTimer::setType(CCProgressTimerType type) {
    if (type == m_eType) return;
    freeVertexData();
    m_eType = type;
}

// Reversing changes the corner order of the radial fan and the vertex count of the bar, so the old
// block cannot be reused.
void CCProgressTimer::setReverseProgress(bool reverse) {
    if (m_bReverseDirection == reverse) return;
    m_bReverseDirection = reverse;
    freeVertexData();
}

void CCProgressTimer::setReverseDirection(bool reverse) { setReverseProgress(reverse); }

// Clamped to the unit square: (1.5, -0.2) is stored as (1, 0).
void CCProgressTimer::setMidpoint(CCPoint midpoint) {
    m_tMidpoint = ccpClamp(midpoint, CCPoint(0.0f, 0.0f), CCPoint(1.0f, 1.0f));
}

// The colour lives on the sprite; updateColor then copies it into the existing vertices. Without a
// sprite the call does nothing.
void CCProgressTimer::setColor(const ccColor3B& color) {
    if (m_pSprite == nullptr) return;
    m_pSprite->setColor(color);
    updateColor();
}

const ccColor3B& CCProgressTimer::getColor() {
    return m_pSprite != nullptr ? m_pSprite->getColor() : CCNodeRGBA::getColor();
}

// Stored on the sprite as with setColor, then copied into the vertices.
void CCProgressTimer::setOpacity(uint8_t opacity) {
    if (m_pSprite == nullptr) return;
    m_pSprite->setOpacity(opacity);
    updateColor();
}

uint8_t CCProgressTimer::getOpacity() { return m_pSprite != nullptr ? m_pSprite->getOpacity() : CCNodeRGBA::getOpacity(); }

// Interpolates between the sprite quad's bottom-left and top-right texture coordinates: with u
// from 0 to 0.5, alpha.x 0.25 gives u 0.125. For a texture rect stored rotated, x and y are
// swapped first so that the unit square still lines up with the image.
ccTex2F CCProgressTimer::textureCoordFromAlphaPoint(CCPoint alpha) {
    if (m_pSprite == nullptr) return ccTex2F{0.0f, 0.0f};
    const ccV3F_C4B_T2F_Quad quad = m_pSprite->getQuad();
    const CCPoint min(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const CCPoint max(quad.tr.texCoords.u, quad.tr.texCoords.v);
    if (m_pSprite->isTextureRectRotated()) alpha = CCPoint(alpha.y, alpha.x);
    return ccTex2F{min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y};
}

// Same interpolation over the quad's vertex positions, with no swap, since the vertices are never
// rotated.
ccVertex2F CCProgressTimer::vertexFromAlphaPoint(CCPoint alpha) {
    if (m_pSprite == nullptr) return ccVertex2F{0.0f, 0.0f};
    const ccV3F_C4B_T2F_Quad quad = m_pSprite->getQuad();
    const CCPoint min(quad.bl.vertices.x, quad.bl.vertices.y);
    const CCPoint max(quad.tr.vertices.x, quad.tr.vertices.y);
    return ccVertex2F{min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y};
}

// Each corner takes two bits of kCornerBits, x from the higher bit and y from the lower. The
// reversed order reads the pairs from the top down, so the corners run the other way. An index
// above 3 gives the origin.
CCPoint CCProgressTimer::boundaryTexCoord(unsigned index) {
    if (index > 3) return CCPoint(0.0f, 0.0f);
    if (m_bReverseDirection) {
        return CCPoint(float((kCornerBits >> (7 - 2 * index)) & 1), float((kCornerBits >> (6 - 2 * index)) & 1));
    }
    return CCPoint(float((kCornerBits >> (2 * index + 1)) & 1), float((kCornerBits >> (2 * index)) & 1));
}

// Every vertex gets the colour of the sprite quad's top-left vertex; with no block yet there is
// nothing to colour.
void CCProgressTimer::updateColor() {
    if (m_pSprite == nullptr || m_pVertexData == nullptr) return;
    const ccColor4B colour = m_pSprite->getQuad().tl.colors;
    for (int i = 0; i < m_nVertexDataCount; ++i) m_pVertexData[i].colors = colour;
}

void CCProgressTimer::updateProgress() {
    if (m_eType == kCCProgressTimerTypeRadial) {
        updateRadial();
    } else if (m_eType == kCCProgressTimerTypeBar) {
        updateBar();
    }
}

// Builds a fan around the midpoint: the midpoint, the top point above it, the corners the sweep
// has passed, and the point where the sweep line leaves the unit square.
void CCProgressTimer::updateRadial() {
    if (m_pSprite == nullptr) return;
    const float alpha = m_fPercentage / 100.0f;
    // A full turn in radians, scaled by the remaining share, or by the share itself when reversed.
    const float angle = 6.2831855f * (m_bReverseDirection ? alpha : 1.0f - alpha);
    const CCPoint top(m_tMidpoint.x, 1.0f);
    const CCPoint sweep = ccpRotateByAngle(top, m_tMidpoint, angle);

    int index = 0;
    CCPoint hit;
    // At 0 and 100 percent the hit is the top point; index 4 at 100 percent puts all four corners
    // into the fan, so the sweep closes the whole square.
    if (alpha == 0.0f) {
        hit = top;
        index = 0;
    } else if (alpha == 1.0f) {
        hit = top;
        index = 4;
    } else {
        float bestT = FLT_MAX;
        // Tests five edges: the top edge split into its two halves at the top point (i 0 and 4)
        // and the other three whole edges in between. s is the position along the edge, t the
        // distance along the sweep from the midpoint.
        for (int i = 0; i <= 4; ++i) {
            const int previous = (i + 3) % 4;
            CCPoint edgeStart = boundaryTexCoord(unsigned(i % 4));
            CCPoint edgeEnd = boundaryTexCoord(unsigned(previous));
            // The top edge is split at the top point into two halves.
            if (i == 0) {
                edgeEnd = ccpLerp(edgeStart, edgeEnd, 1.0f - m_tMidpoint.x);
            } else if (i == 4) {
                edgeStart = ccpLerp(edgeStart, edgeEnd, 1.0f - m_tMidpoint.x);
            }
            float s = 0.0f;
            float t = 0.0f;
            if (ccpLineIntersect(edgeStart, edgeEnd, m_tMidpoint, sweep, &s, &t)) {
                // The half edges are cut short, so a hit outside their own length belongs to the
                // other half and is skipped.
                if ((i == 0 || i == 4) && !(0.0f <= s && s <= 1.0f)) continue;
                // The nearest hit in front of the midpoint wins, and its edge number is the count
                // of corners passed before it.
                if (t >= 0.0f && t < bestT) {
                    bestT = t;
                    index = i;
                }
            }
        }
        // With no hit, bestT stays at FLT_MAX.
        hit = m_tMidpoint + (sweep - m_tMidpoint) * bestT;
    }

    bool sameIndexCount = true;
    // The fan needs index + 3 vertices: midpoint, top, index corners and the hit. At 0 percent
    // that is 3 vertices with top and hit equal, so nothing is covered.
    if (m_nVertexDataCount != index + 3) {
        sameIndexCount = false;
        freeVertexData();
    }
    if (m_pVertexData == nullptr) {
        m_nVertexDataCount = index + 3;
        // On a failed allocation the count is reset so that no later call reads a block that does
        // not exist.
        m_pVertexData = static_cast<ccV2F_C4B_T2F*>(std::calloc(size_t(m_nVertexDataCount), sizeof(ccV2F_C4B_T2F)));
        if (m_pVertexData == nullptr) {
            m_nVertexDataCount = 0;
            return;
        }
    }
    updateColor();

    // The midpoint, top and corner vertices depend only on the corner count, so while the count
    // stays the same they are kept and only the moving last vertex is rewritten.
    if (!sameIndexCount) {
        m_pVertexData[0].texCoords = textureCoordFromAlphaPoint(m_tMidpoint);
        m_pVertexData[0].vertices = vertexFromAlphaPoint(m_tMidpoint);
        m_pVertexData[1].texCoords = textureCoordFromAlphaPoint(top);
        m_pVertexData[1].vertices = vertexFromAlphaPoint(top);
        for (int i = 0; i < index; ++i) {
            const CCPoint corner = boundaryTexCoord(unsigned(i));
            m_pVertexData[i + 2].texCoords = textureCoordFromAlphaPoint(corner);
            m_pVertexData[i + 2].vertices = vertexFromAlphaPoint(corner);
        }
    }
    m_pVertexData[m_nVertexDataCount - 1].texCoords = textureCoordFromAlphaPoint(hit);
    m_pVertexData[m_nVertexDataCount - 1].vertices = vertexFromAlphaPoint(hit);
}

// Each axis with rate 1 grows with the share and with rate 0 stays full: rate (1, 0) at 50 percent
// gives offset (0.25, 0.5), so a midpoint of (0.5, 0.5) spans x 0.25 to 0.75 and y 0 to 1.
void CCProgressTimer::updateBar() {
    if (m_pSprite == nullptr) return;
    const float alpha = m_fPercentage / 100.0f;
    const CCPoint offset = CCPoint(m_tBarChangeRate.x * alpha + (1.0f - m_tBarChangeRate.x),
                                   m_tBarChangeRate.y * alpha + (1.0f - m_tBarChangeRate.y)) *
                           0.5f;
    CCPoint min = m_tMidpoint - offset;
    CCPoint max = m_tMidpoint + offset;
    // A span that crosses an edge is slid back inside, keeping its width: midpoint x 0 at 50
    // percent gives -0.25 to 0.25, which becomes 0 to 0.5, so the bar grows from the left edge.
    if (min.x < 0.0f) {
        max.x += -min.x;
        min.x = 0.0f;
    }
    if (max.x > 1.0f) {
        min.x -= max.x - 1.0f;
        max.x = 1.0f;
    }
    if (min.y < 0.0f) {
        max.y += -min.y;
        min.y = 0.0f;
    }
    if (max.y > 1.0f) {
        min.y -= max.y - 1.0f;
        max.y = 1.0f;
    }

    auto put = [this](int i, CCPoint alphaPoint) {
        m_pVertexData[i].texCoords = textureCoordFromAlphaPoint(alphaPoint);
        m_pVertexData[i].vertices = vertexFromAlphaPoint(alphaPoint);
    };
    // Reversed, the bar shows what lies outside the span: one strip from the left edge to min.x
    // and one from max.x to the right edge, four vertices each.
    const int needed = m_bReverseDirection ? 8 : 4;
    if (m_pVertexData != nullptr && m_nVertexDataCount != needed) freeVertexData();
    if (m_pVertexData == nullptr) {
        m_pVertexData = static_cast<ccV2F_C4B_T2F*>(std::calloc(size_t(needed), sizeof(ccV2F_C4B_T2F)));
        if (m_pVertexData == nullptr) return;
        m_nVertexDataCount = needed;
        // The outer edge vertices never move, so they are written only when the block is made.
        if (m_bReverseDirection) {
            put(0, CCPoint(0.0f, 1.0f));
            put(1, CCPoint(0.0f, 0.0f));
            put(6, CCPoint(1.0f, 1.0f));
            put(7, CCPoint(1.0f, 0.0f));
        }
    }
    // Reversed, the moving span vertices fill slots 2 to 5, between the fixed left pair (0, 1) and
    // right pair (6, 7).
    const int first = m_bReverseDirection ? 2 : 0;
    put(first + 0, CCPoint(min.x, max.y));
    put(first + 1, CCPoint(min.x, min.y));
    put(first + 2, CCPoint(max.x, max.y));
    put(first + 3, CCPoint(max.x, min.y));
    updateColor();
}

// Nothing is drawn before geometry exists or without a sprite.
void CCProgressTimer::draw() {
    if (m_pVertexData == nullptr || m_pSprite == nullptr) return;
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) return;
    program->use();
    program->setUniformsForBuiltins();
    const ccBlendFunc blend = m_pSprite->getBlendFunc();
    ccGLBlendFunc(blend.src, blend.dst);
    ccGLBlendResetToCache();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    CCTexture2D* texture = m_pSprite->getTexture();
    ccGLBindTexture2D(texture != nullptr ? texture->getName() : 0);

    constexpr int stride = sizeof(ccV2F_C4B_T2F);
    const auto* base = reinterpret_cast<const unsigned char*>(m_pVertexData);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(ccV2F_C4B_T2F, vertices));
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(ccV2F_C4B_T2F, texCoords));
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                               base + offsetof(ccV2F_C4B_T2F, colors));

    // The fan's first vertex is the midpoint, which is what makes the radial layout work as a
    // triangle fan.
    if (m_eType == kCCProgressTimerTypeRadial) {
        ccGL().DrawArrays(GL_TRIANGLE_FAN, 0, m_nVertexDataCount);
    } else if (!m_bReverseDirection) {
        ccGL().DrawArrays(GL_TRIANGLE_STRIP, 0, m_nVertexDataCount);
    } else {
        // Two strips of four: slots 0 to 3 cover the left part and slots 4 to 7 the right, so the
        // span between them stays empty; each strip counts as a draw.
        ccGL().DrawArrays(GL_TRIANGLE_STRIP, 0, m_nVertexDataCount / 2);
        ccGL().DrawArrays(GL_TRIANGLE_STRIP, 4, m_nVertexDataCount / 2);
        ++g_uNumberOfDraws;
    }
    ++g_uNumberOfDraws;
}

}  // namespace q2d
