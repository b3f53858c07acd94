/*
 * Turns each particle into one textured, coloured quad. Without a batch node the system owns
 * m_pQuads (m_uTotalParticles quads), m_pIndices (6 per quad) and two GL buffers.
 * updateQuadWithParticle fills a quad, postStep uploads the whole quad array, and draw issues one
 * indexed draw for m_uParticleIdx quads. While in a batch node, the own arrays and buffers are
 * freed, quads are written into the atlas from m_uAtlasIndex, and draw does nothing. Memory is
 * always rebuilt in the order allocMemory, initIndices, setupVBO, because each step needs the
 * previous one's arrays.
 */
#include "engine/effects/particles/CCParticleSystemQuad.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/effects/particles/CCParticleBatchNode.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

// π/180. Rotation is kept in degrees and negated before use, so a positive value turns the quad
// clockwise.
constexpr float kDegreesToRadians = 0.017453292f;

// A colour component as the vertex takes it: truncated, low 8 bits; out-of-range values (which
// the unclamped colour change produces near the end of a life) wrap instead of being undefined.
uint8_t colourByte(float value) {
    // NaN fails both comparisons and gives 0. The bound keeps the int64 conversion defined.
    // Examples: 255.9 gives 255, 256.0 gives 0, and -0.5 truncates to 0.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(static_cast<int64_t>(value) & 0xFF);
}

// Falls back to 1 when no director exists, so texture coordinates can be set up without one.
float contentScale() {
    return CCDirector::sharedDirectorExists() ? CCDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
}

}  // namespace

// A buffer name of 0 means no buffer; freeBuffers, setupVBO, postStep and draw all test for it.
CCParticleSystemQuad::CCParticleSystemQuad() : m_pQuads(nullptr), m_pIndices(nullptr), m_pBuffersVBO{0, 0} {}

// While in a batch node the own arrays and buffers were already released by setBatchNode, or were
// never made by initWithTotalParticles.
CCParticleSystemQuad::~CCParticleSystemQuad() {
    if (m_pBatchNode == nullptr) freeBuffers();
}

// Can be called repeatedly: pointers return to null and names to 0, so a second call releases
// nothing.
void CCParticleSystemQuad::freeBuffers() {
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = nullptr;
    m_pIndices = nullptr;
    if (m_pBuffersVBO[0] != 0 || m_pBuffersVBO[1] != 0) {
        ccGL().DeleteBuffers(2, m_pBuffersVBO);
        m_pBuffersVBO[0] = m_pBuffersVBO[1] = 0;
    }
}

// Each factory autoreleases on a successful init, and otherwise deletes the object and returns
// null.
CCParticleSystemQuad* CCParticleSystemQuad::create() {
    auto* system = new CCParticleSystemQuad();
    if (system->init()) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

CCParticleSystemQuad* CCParticleSystemQuad::create(const char* plistFile) {
    auto* system = new CCParticleSystemQuad();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

CCParticleSystemQuad* CCParticleSystemQuad::createWithTotalParticles(unsigned int numberOfParticles) {
    auto* system = new CCParticleSystemQuad();
    if (system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

// The base call rejects 0 and counts over kCCParticleMaxTotal. With a batch node already set, no
// own memory is made. The shader is set in either case.
bool CCParticleSystemQuad::initWithTotalParticles(unsigned int numberOfParticles) {
    if (!CCParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    if (m_pBatchNode == nullptr) {
        // abandonLoad unschedules the update the base initialisation scheduled, so a half-built
        // system is not stepped.
        if (!allocMemory()) return abandonLoad();
        initIndices();
        setupVBO();
    }
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

// Frees the previous arrays first, so calling it again does not leak. calloc zeroes the quads, so
// unwritten quads have all corners at the origin. Example: a total of 100 gives 100 quads and 600
// indices. If either allocation fails, both arrays are released and left null.
bool CCParticleSystemQuad::allocMemory() {
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(m_uTotalParticles, sizeof(ccV3F_C4B_T2F_Quad)));
    m_pIndices = static_cast<unsigned short*>(std::calloc(m_uTotalParticles * 6u, sizeof(unsigned short)));
    if (m_pQuads == nullptr || m_pIndices == nullptr) {
        CCLog("q2d: Particle system: not enough memory");
        std::free(m_pQuads);
        std::free(m_pIndices);
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        return false;
    }
    return true;
}

// Two triangles per quad, (0,1,2) and (3,2,1), offset by 4 per quad. Example: i = 2 gives base 8
// and indices 8,9,10,11,10,9. At the maximum, i = 16383 gives base 65532, and 65532 + 3 = 65535
// still fits in unsigned short.
void CCParticleSystemQuad::initIndices() {
    if (m_pIndices == nullptr) return;
    for (unsigned int i = 0; i < m_uTotalParticles; ++i) {
        const auto base = static_cast<unsigned short>(i * 4);
        unsigned short* index = &m_pIndices[i * 6];
        index[0] = base;
        index[1] = static_cast<unsigned short>(base + 1);
        index[2] = static_cast<unsigned short>(base + 2);
        index[3] = static_cast<unsigned short>(base + 3);
        index[4] = static_cast<unsigned short>(base + 2);
        index[5] = static_cast<unsigned short>(base + 1);
    }
}

// Old buffers are deleted first. The vertex buffer is marked dynamic because postStep rewrites it
// each step; the index buffer is static because its pattern never changes. With no arrays, the
// names stay 0, so postStep and draw return early.
void CCParticleSystemQuad::setupVBO() {
    if (m_pBuffersVBO[0] != 0 || m_pBuffersVBO[1] != 0) ccGL().DeleteBuffers(2, m_pBuffersVBO);
    m_pBuffersVBO[0] = m_pBuffersVBO[1] = 0;
    if (m_pQuads == nullptr || m_pIndices == nullptr) return;
    ccGL().GenBuffers(2, m_pBuffersVBO);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    ccGL().BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(sizeof(ccV3F_C4B_T2F_Quad) * m_uTotalParticles),
                      m_pQuads, GL_DYNAMIC_DRAW);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    ccGL().BufferData(GL_ELEMENT_ARRAY_BUFFER,
                      static_cast<std::ptrdiff_t>(sizeof(unsigned short) * 6 * m_uTotalParticles), m_pIndices,
                      GL_STATIC_DRAW);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Builds fresh GL buffers from the arrays in memory.
void CCParticleSystemQuad::listenBackToForeground(CCObject*) { setupVBO(); }

// A null texture goes straight to the base class and leaves texture coordinates as they were;
// otherwise the whole content area is used.
void CCParticleSystemQuad::setTexture(CCTexture2D* texture) {
    if (texture == nullptr) {
        CCParticleSystem::setTexture(nullptr);
        return;
    }
    const CCSize size = texture->getContentSize();
    setTextureWithRect(texture, CCRect(0, 0, size.width, size.height));
}

void CCParticleSystemQuad::setTextureWithRect(CCTexture2D* texture, const CCRect& rect) {
    // The base setter runs only when the GL texture actually changes, but texture coordinates are
    // rewritten every time.
    if (m_pTexture == nullptr || texture == nullptr || m_pTexture->getName() != texture->getName()) {
        CCParticleSystem::setTexture(texture);
    }
    initTexCoordsWithRect(rect);
}

// Only the frame's texture is used, through setTexture, so the whole texture is mapped, not the
// frame's rect. If the texture is unchanged, nothing happens.
void CCParticleSystemQuad::setDisplayFrame(CCSpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) return;
    CCTexture2D* texture = spriteFrame->getTexture();
    if (texture == nullptr) return;
    if (m_pTexture == nullptr || texture->getName() != m_pTexture->getName()) setTexture(texture);
}

void CCParticleSystemQuad::initTexCoordsWithRect(const CCRect& pointRect) {
    const float scale = contentScale();
    const CCRect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                      pointRect.size.height * scale);
    float width = pointRect.size.width;
    float height = pointRect.size.height;
    if (m_pTexture != nullptr) {
        width = static_cast<float>(m_pTexture->getPixelsWide());
        height = static_cast<float>(m_pTexture->getPixelsHigh());
    }
    if (width <= 0 || height <= 0) return;
    const float left = rect.origin.x / width;
    const float bottom = rect.origin.y / height;
    const float right = left + rect.size.width / width;
    const float top = bottom + rect.size.height / height;

    ccV3F_C4B_T2F_Quad* quads = nullptr;
    unsigned int start = 0;
    // In a batch, the run of m_uTotalParticles atlas quads starting at m_uAtlasIndex is written
    // instead of the own array.
    if (m_pBatchNode != nullptr) {
        quads = m_pBatchNode->getTextureAtlas()->getQuads();
        start = m_uAtlasIndex;
    } else {
        quads = m_pQuads;
    }
    if (quads == nullptr) return;
    for (unsigned int i = start; i < start + m_uTotalParticles; ++i) {
        // The image's first row is its top: the top vertices take the smaller v.
        quads[i].tl.texCoords = ccTex2F{left, bottom};
        quads[i].bl.texCoords = ccTex2F{left, top};
        quads[i].tr.texCoords = ccTex2F{right, bottom};
        quads[i].br.texCoords = ccTex2F{right, top};
    }
}

// Chooses the slot first: in a batch, m_uAtlasIndex plus the particle's atlasIndex, skipped past
// the atlas capacity; otherwise m_uParticleIdx, skipped at or past m_uAllocatedParticles. Then it
// writes one colour to all four corners and places the corners.
void CCParticleSystemQuad::updateQuadWithParticle(sCCParticle* particle, const CCPoint& newPosition) {
    ccV3F_C4B_T2F_Quad* quad = nullptr;
    if (m_pBatchNode != nullptr) {
        CCTextureAtlas* atlas = m_pBatchNode->getTextureAtlas();
        const unsigned int index = m_uAtlasIndex + particle->atlasIndex;
        if (atlas == nullptr || index >= atlas->getCapacity()) return;
        quad = &atlas->getQuads()[index];
    } else {
        if (m_pQuads == nullptr || m_uParticleIdx >= m_uAllocatedParticles) return;
        quad = &m_pQuads[m_uParticleIdx];
    }

    const ccColor4F& c = particle->color;
    ccColor4B colour;
    // Example: r = 1, a = 0.5 gives red 127 and alpha 127 (127.5 truncated), where the other
    // branch gives red 255.
    if (m_bOpacityModifyRGB) {
        colour = ccColor4B{colourByte(c.r * c.a * 255), colourByte(c.g * c.a * 255), colourByte(c.b * c.a * 255),
                           colourByte(c.a * 255)};
    } else {
        colour = ccColor4B{colourByte(c.r * 255), colourByte(c.g * 255), colourByte(c.b * 255),
                           colourByte(c.a * 255)};
    }
    quad->bl.colors = colour;
    quad->br.colors = colour;
    quad->tl.colors = colour;
    quad->tr.colors = colour;

    // Half the size: corners sit ±s around the new position, so a size of 10 spans 10 units.
    const float s = particle->size / 2;
    const float px = newPosition.x;
    const float py = newPosition.y;
    // Rotates each corner offset before adding the position. Example: a rotation of 90 gives cos 0
    // and sin -1, so the bottom-left offset (-s,-s) lands at (-s,s), the top-left: a clockwise
    // quarter turn.
    if (particle->rotation != 0) {
        const float x1 = -s;
        const float y1 = -s;
        const float x2 = s;
        const float y2 = s;
        const float r = -particle->rotation * kDegreesToRadians;
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        quad->bl.vertices = ccVertex3F{x1 * cr - y1 * sr + px, x1 * sr + y1 * cr + py, 0};
        quad->br.vertices = ccVertex3F{x2 * cr - y1 * sr + px, x2 * sr + y1 * cr + py, 0};
        quad->tr.vertices = ccVertex3F{x2 * cr - y2 * sr + px, x2 * sr + y2 * cr + py, 0};
        quad->tl.vertices = ccVertex3F{x1 * cr - y2 * sr + px, x1 * sr + y2 * cr + py, 0};
    } else {
        quad->bl.vertices = ccVertex3F{px - s, py - s, 0};
        quad->br.vertices = ccVertex3F{px + s, py - s, 0};
        quad->tl.vertices = ccVertex3F{px - s, py + s, 0};
        quad->tr.vertices = ccVertex3F{px + s, py + s, 0};
    }
}

// Uploads every one of the m_uTotalParticles quads, not only live ones. In a batch node both
// conditions fail, so nothing is sent.
void CCParticleSystemQuad::postStep() {
    if (m_pBuffersVBO[0] == 0 || m_pQuads == nullptr) return;
    ccGL().BindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    ccGL().BufferSubData(GL_ARRAY_BUFFER, 0,
                         static_cast<std::ptrdiff_t>(sizeof(ccV3F_C4B_T2F_Quad) * m_uTotalParticles), m_pQuads);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
}

// Draws nothing while in a batch node, without a texture, or without a vertex buffer.
void CCParticleSystemQuad::draw() {
    if (m_pTexture == nullptr || m_pBatchNode != nullptr || m_pBuffersVBO[0] == 0) return;
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) return;
    program->use();
    program->setUniformsForBuiltins();
    ccGLBindTexture2D(m_pTexture->getName());
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    ccGLSetDefaultBlendEquations();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    // All three attributes are interleaved in one vertex struct, so they share the stride and are
    // located by offsetof.
    constexpr int stride = sizeof(ccV3F_C4B_T2F);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(ccV3F_C4B_T2F, vertices)));
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                               reinterpret_cast<const void*>(offsetof(ccV3F_C4B_T2F, colors)));
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(ccV3F_C4B_T2F, texCoords)));
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    // Only the first m_uParticleIdx quads are drawn, so written quads must be packed from slot 0.
    // Example: 10 quads give 60 indices, which is 20 triangles.
    ccGL().DrawElements(GL_TRIANGLES, static_cast<int>(m_uParticleIdx * 6), GL_UNSIGNED_SHORT, nullptr);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Counts one draw call per system drawn.
    ++g_uNumberOfDraws;
}

// The base setter runs first, so m_pBatchNode is already updated when setTexture writes
// coordinates.
void CCParticleSystemQuad::setBatchNode(CCParticleBatchNode* batchNode) {
    if (m_pBatchNode == batchNode) return;
    CCParticleBatchNode* oldBatch = m_pBatchNode;
    CCParticleSystem::setBatchNode(batchNode);
    // Leaving a batch: the own arrays start zeroed, not copied from the atlas. The old batch's
    // texture is applied before setupVBO, so the first upload already carries texture coordinates.
    if (batchNode == nullptr) {
        // On failure there is no own memory and no buffer, so draw and postStep return early.
        if (!allocMemory()) return;
        initIndices();
        if (oldBatch != nullptr) setTexture(oldBatch->getTexture());
        setupVBO();
    } else if (oldBatch == nullptr) {
        CCTextureAtlas* atlas = batchNode->getTextureAtlas();
        if (m_pQuads != nullptr && atlas != nullptr && m_uAtlasIndex + m_uTotalParticles <= atlas->getCapacity()) {
            std::memcpy(&atlas->getQuads()[m_uAtlasIndex], m_pQuads, sizeof(ccV3F_C4B_T2F_Quad) * m_uTotalParticles);
        }
        freeBuffers();
    }
}

// Three cases: over kCCParticleMaxTotal is refused; at or below the allocation only the total
// changes; above it the arrays grow, unless the system is in a batch node.
void CCParticleSystemQuad::setTotalParticles(unsigned int total) {
    if (total > kCCParticleMaxTotal) {
        CCLog("q2d: Particle system: %u particles is more than %u", total, kCCParticleMaxTotal);
        return;
    }
    // Arrays, indices and buffers keep their larger allocated size. Only the total and the
    // particle count shrink, and resetSystem restarts emission.
    if (total <= m_uAllocatedParticles) {
        m_uTotalParticles = total;
        if (m_uParticleCount > total) m_uParticleCount = total;
        resetSystem();
        return;
    }
    if (m_pBatchNode != nullptr) {
        // The batch node gave this system a run of exactly its old size.
        CCLog("q2d: Particle system: cannot grow a system inside a batch node");
        return;
    }
    // Each array keeps its new block when its realloc succeeds. If any fails,
    // m_uAllocatedParticles and the total stay unchanged.
    auto* particles = static_cast<sCCParticle*>(std::realloc(m_pParticles, total * sizeof(sCCParticle)));
    if (particles != nullptr) m_pParticles = particles;
    auto* quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(m_pQuads, total * sizeof(ccV3F_C4B_T2F_Quad)));
    if (quads != nullptr) m_pQuads = quads;
    auto* indices = static_cast<unsigned short*>(std::realloc(m_pIndices, total * 6 * sizeof(unsigned short)));
    if (indices != nullptr) m_pIndices = indices;
    if (particles == nullptr || quads == nullptr || indices == nullptr) {
        CCLog("Particle system: out of memory");
        return;
    }
    // Every record, quad and index is cleared, so all live particles are dropped. The indices are
    // then rebuilt and the GL buffers remade at the new size.
    std::fill_n(m_pParticles, total, sCCParticle{});
    std::memset(m_pQuads, 0, total * sizeof(ccV3F_C4B_T2F_Quad));
    std::memset(m_pIndices, 0, total * 6 * sizeof(unsigned short));
    m_uAllocatedParticles = total;
    m_uTotalParticles = total;
    m_uParticleCount = 0;
    initIndices();
    setupVBO();
    resetSystem();
}

}  // namespace q2d
