/*
 * Renders a node through a deformable mesh. CCGrabber redirects drawing into a texture through a
 * framebuffer of its own. CCTextureGrid wraps a node's drawing between beforeDraw and afterDraw.
 * beforeDraw saves the director's projection, loads a pixel-space 2D projection and starts
 * capture. afterDraw ends capture, restores the projection and blits the texture. CCGrid3D draws
 * the texture as one mesh of (w+1)×(h+1) shared vertices, while CCTiledGrid3D gives each of the
 * w×h tiles four vertices of its own so tiles can move apart. Both keep a current and an original
 * copy of the geometry, which calculateVertexPoints rebuilds together.
 */
#include "engine/effects/grid/CCGrid.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

#include "engine/nodes/CCCamera.h"
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

// Smallest power of two not below value, e.g. 960 gives 1024, 1024 stays 1024 and 0 gives 1.
unsigned nextPowerOfTwo(unsigned value) {
    unsigned result = 1;
    while (result < value && result != 0) result <<= 1;
    // If doubling overflowed to zero, value is returned unrounded.
    return result == 0 ? value : result;
}

// Shared tail of the create functions: on success the grid is handed to the autorelease pool, on
// failure the creation reference is dropped and null is returned.
template <class Grid>
Grid* finishCreate(Grid* grid, bool ok) {
    if (ok) {
        grid->autorelease();
        return grid;
    }
    grid->release();
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CCGrabber

CCGrabber::CCGrabber() { ccGL().GenFramebuffers(1, &m_FBO); }

CCGrabber::~CCGrabber() { ccGL().DeleteFramebuffers(1, &m_FBO); }

// The texture becomes colour attachment 0 of this grabber's framebuffer, and whatever framebuffer
// was bound before is bound again afterwards.
void CCGrabber::attachTexture(CCTexture2D* texture) {
    ccGLGetFramebufferBinding(&m_oldFBO);
    ccGLBindFramebuffer(m_FBO);
    ccGL().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    // Queried but not acted on: a grid that cannot capture simply shows nothing.
    ccGL().CheckFramebufferStatus(GL_FRAMEBUFFER);
    ccGLBindFramebuffer(m_oldFBO);
}

// The texture argument is unused; the target was fixed by attachTexture. The current framebuffer
// and clear colour are saved so endCapture can restore them. Clearing to transparent black keeps
// last frame's pixels out of the capture.
void CCGrabber::beginCapture(CCTexture2D*) {
    ccGLGetFramebufferBinding(&m_oldFBO);
    ccGLBindFramebuffer(m_FBO);
    ccGLGetColorClearValue(m_oldClearColor);
    ccGLClearColor(0, 0, 0, 0);
    ccGL().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Must follow beginCapture, since it restores the binding and clear colour saved there.
void CCGrabber::endCapture(CCTexture2D*) {
    ccGLBindFramebuffer(m_oldFBO);
    ccGLClearColor(m_oldClearColor[0], m_oldClearColor[1], m_oldClearColor[2], m_oldClearColor[3]);
}

// ---------------------------------------------------------------------------------------------
// CCTextureGrid

CCTextureGrid::~CCTextureGrid() {
    if (m_pTexture != nullptr) m_pTexture->release();
    if (m_pGrabber != nullptr) m_pGrabber->release();
}

bool CCTextureGrid::initWithSize(const CCSize& gridSize) {
    // Example: a 960×640 pixel window gets a 1024×1024 texture, i.e. 4 MiB of zeroed RGBA. The
    // content size stays 960×640, and the step is computed from that content size.
    const CCSize window = CCDirector::sharedDirector()->getWinSizeInPixels();
    const unsigned wide = nextPowerOfTwo(unsigned(window.width));
    const unsigned high = nextPowerOfTwo(unsigned(window.height));
    void* data = std::calloc(size_t(wide) * high, 4);
    if (data == nullptr) {
        CCLog("q2d: CCGrid: not enough memory.");
        return false;
    }
    auto* texture = new CCTexture2D();
    const bool made = texture->initWithData(data, kCCTexture2DPixelFormat_RGBA8888, wide, high, window);
    // The texture has its own copy once initWithData has run, so the staging buffer is freed on
    // both outcomes.
    std::free(data);
    if (!made) {
        texture->release();
        CCLog("q2d: CCGrid: error creating texture");
        return false;
    }
    // The two-argument init retains the texture, so the reference from new is released here
    // whatever the result.
    const bool ok = initWithSize(gridSize, texture, false);
    texture->release();
    return ok;
}

bool CCTextureGrid::initWithSize(const CCSize& gridSize, CCTexture2D* texture, bool flipped) {
    m_bActive = false;
    m_nReuseGrid = 0;
    m_sGridSize = gridSize;
    // Retain before release so passing the texture already held does not free it.
    if (texture != nullptr) texture->retain();
    if (m_pTexture != nullptr) m_pTexture->release();
    m_pTexture = texture;
    m_bIsTextureFlipped = flipped;
    const CCSize size = texture != nullptr ? texture->getContentSize() : CCSize();
    // Content size divided by cell count, e.g. 960×640 over a 15×10 grid gives steps of 64×64. A
    // zero dimension gives a zero step instead of a division by zero.
    m_obStep = CCPoint(gridSize.width > 0 ? size.width / gridSize.width : 0.0f,
                       gridSize.height > 0 ? size.height / gridSize.height : 0.0f);
    // Each init replaces the grabber, and with it the framebuffer.
    if (m_pGrabber != nullptr) m_pGrabber->release();
    m_pGrabber = new CCGrabber();
    if (texture != nullptr) m_pGrabber->attachTexture(texture);
    m_pShaderProgram = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture);
    // Virtual: builds the geometry of the concrete grid kind from the texture, size, step and flip
    // set just above.
    calculateVertexPoints();
    return true;
}

void CCTextureGrid::setActive(bool active) {
    m_bActive = active;
    // Deactivating hands the director its current projection again, so it reapplies it.
    if (!active) {
        CCDirector* director = CCDirector::sharedDirector();
        director->setProjection(director->getProjection());
    }
}

void CCTextureGrid::setTextureFlipped(bool flipped) {
    if (m_bIsTextureFlipped == flipped) return;
    m_bIsTextureFlipped = flipped;
    calculateVertexPoints();
}

// Pixel-space orthographic projection over the whole window, with y up and z from -1 to 1, plus an
// identity modelview. What the node draws during capture therefore lands at window pixel
// coordinates in the texture.
void CCTextureGrid::set2DProjection() {
    const CCSize size = CCDirector::sharedDirector()->getWinSizeInPixels();
    ccGLViewport(0, 0, int(size.width), int(size.height));
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, size.width, 0, size.height, -1, 1);
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    ccSetProjectionMatrixDirty();
}

void CCTextureGrid::beforeDraw() {
    // Saved here and restored in afterDraw; beforeDraw and afterDraw must come in pairs around the
    // node's drawing.
    m_directorProjection = CCDirector::sharedDirector()->getProjection();
    set2DProjection();
    if (m_pGrabber != nullptr) m_pGrabber->beginCapture(m_pTexture);
}

void CCTextureGrid::afterDraw(CCNode* target) {
    // Capture ends first so that the default framebuffer, not the texture, receives the blit.
    if (m_pGrabber != nullptr) m_pGrabber->endCapture(m_pTexture);
    CCDirector::sharedDirector()->setProjection(m_directorProjection);
    // A dirty camera on the target is applied around the anchor point: translate there, locate,
    // translate back.
    if (target != nullptr && target->getCamera() != nullptr && target->getCamera()->isDirty()) {
        const CCPoint offset = target->getAnchorPointInPoints();
        kmGLTranslatef(offset.x, offset.y, 0);
        target->getCamera()->locate();
        kmGLTranslatef(-offset.x, -offset.y, 0);
    }
    // blit draws with whatever texture is bound, so the captured texture is bound just before it.
    if (m_pTexture != nullptr) ccGLBindTexture2D(m_pTexture->getName());
    blit();
}

// ---------------------------------------------------------------------------------------------
// CCGrid3D

CCGrid3D::~CCGrid3D() {
    std::free(m_pTexCoordinates);
    std::free(m_pVertices);
    std::free(m_pOriginalVertices);
    std::free(m_pIndices);
}

CCGrid3D* CCGrid3D::create(const CCSize& gridSize) {
    auto* grid = new CCGrid3D();
    return finishCreate(grid, grid->initWithSize(gridSize));
}

CCGrid3D* CCGrid3D::create(const CCSize& gridSize, CCTexture2D* texture, bool flipped) {
    auto* grid = new CCGrid3D();
    return finishCreate(grid, grid->initWithSize(gridSize, texture, flipped));
}

// Vertices are stored column by column, with h+1 per column. Example: in a 3×2 grid vertex (2,1)
// is 2·3+1 = 7. Both coordinates are inclusive, from 0 to w and from 0 to h; fractions are
// truncated.
int CCGrid3D::indexOf(const CCPoint& pos) const {
    const int w = int(m_sGridSize.width);
    const int h = int(m_sGridSize.height);
    const int x = int(pos.x);
    const int y = int(pos.y);
    if (m_pVertices == nullptr || x < 0 || y < 0 || x > w || y > h) {
        CCLog("q2d: CCGrid3D: vertex (%d, %d) is outside the grid", x, y);
        return -1;
    }
    return x * (h + 1) + y;
}

ccVertex3F CCGrid3D::vertex(const CCPoint& pos) {
    const int i = indexOf(pos);
    // Out-of-range positions read as the zero vertex rather than failing.
    return i < 0 ? ccVertex3F{0, 0, 0} : m_pVertices[i];
}

ccVertex3F CCGrid3D::originalVertex(const CCPoint& pos) {
    const int i = indexOf(pos);
    return i < 0 ? ccVertex3F{0, 0, 0} : m_pOriginalVertices[i];
}

void CCGrid3D::setVertex(const CCPoint& pos, const ccVertex3F& vertex) {
    const int i = indexOf(pos);
    // Out-of-range writes are ignored after indexOf has logged them.
    if (i >= 0) m_pVertices[i] = vertex;
}

void CCGrid3D::blit() {
    if (m_pShaderProgram == nullptr || m_pVertices == nullptr) return;
    // Two triangles, i.e. six indices, per cell. The arrays are passed as client-side pointers, so
    // they must stay allocated until the draw call returns.
    const int cells = int(m_sGridSize.width) * int(m_sGridSize.height);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, m_pVertices);
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_pTexCoordinates);
    ccGL().DrawElements(GL_TRIANGLES, cells * 6, GL_UNSIGNED_SHORT, m_pIndices);
    ++g_uNumberOfDraws;
}

// While the reuse count is positive, the current, deformed vertices become the new originals, so
// the next action starts from this shape. Each call uses up one count.
void CCGrid3D::reuse() {
    if (m_nReuseGrid <= 0) return;
    const size_t count = size_t(m_sGridSize.width + 1) * size_t(m_sGridSize.height + 1);
    std::memcpy(m_pOriginalVertices, m_pVertices, count * sizeof(ccVertex3F));
    --m_nReuseGrid;
}

// Old buffers are freed and nulled first, so a failed rebuild leaves m_pVertices null and blit,
// vertex and setVertex do nothing.
void CCGrid3D::calculateVertexPoints() {
    std::free(m_pTexCoordinates);
    std::free(m_pVertices);
    std::free(m_pOriginalVertices);
    std::free(m_pIndices);
    m_pTexCoordinates = nullptr;
    m_pVertices = m_pOriginalVertices = nullptr;
    m_pIndices = nullptr;
    if (m_pTexture == nullptr) return;

    const int w = int(m_sGridSize.width);
    const int h = int(m_sGridSize.height);
    // Sixteen-bit indices address at most 65536 vertices.
    if (w < 1 || h < 1 || size_t(w + 1) * size_t(h + 1) > 65536) {
        CCLog("q2d: CCGrid3D: unusable grid size %d x %d", w, h);
        return;
    }
    const float width = float(m_pTexture->getPixelsWide());
    const float height = float(m_pTexture->getPixelsHigh());
    const float imageH = m_pTexture->getContentSizeInPixels().height;
    const size_t vertices = size_t(w + 1) * size_t(h + 1);
    m_pVertices = static_cast<ccVertex3F*>(std::malloc(vertices * sizeof(ccVertex3F)));
    m_pOriginalVertices = static_cast<ccVertex3F*>(std::malloc(vertices * sizeof(ccVertex3F)));
    m_pTexCoordinates = static_cast<float*>(std::malloc(vertices * 2 * sizeof(float)));
    m_pIndices = static_cast<uint16_t*>(std::malloc(size_t(w) * size_t(h) * 6 * sizeof(uint16_t)));
    if (!m_pVertices || !m_pOriginalVertices || !m_pTexCoordinates || !m_pIndices) {
        CCLog("q2d: CCGrid: not enough memory.");
        return;
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            // The index buffer is ordered row by row (y·w+x), while vertex indices are
            // column-major.
            uint16_t* idx = m_pIndices + 6 * (y * w + x);
            // Corners of cell (x,y): a bottom-left, b bottom-right, c top-right, d top-left. They
            // form the triangles a-b-d and b-c-d.
            const auto a = uint16_t(x * (h + 1) + y);
            const auto b = uint16_t((x + 1) * (h + 1) + y);
            const auto c = uint16_t((x + 1) * (h + 1) + y + 1);
            const auto d = uint16_t(x * (h + 1) + y + 1);
            const uint16_t quad[6] = {a, b, d, b, c, d};
            std::memcpy(idx, quad, sizeof(quad));
        }
    }
    for (int i = 0; i <= w; ++i) {
        for (int j = 0; j <= h; ++j) {
            const int k = i * (h + 1) + j;
            const float x = float(i) * m_obStep.x;
            const float y = float(j) * m_obStep.y;
            m_pVertices[k] = ccVertex3F{x, y, 0};
            // Texture coordinates divide by the full power-of-two size, so the content covers only
            // part of 0..1.
            m_pTexCoordinates[2 * k] = x / width;
            // Flipping mirrors against the content height. Example: content 640 high in a 1024
            // texture, vertex y 64 gives (640−64)/1024 = 0.5625 flipped and 64/1024 = 0.0625
            // otherwise.
            m_pTexCoordinates[2 * k + 1] = (m_bIsTextureFlipped ? imageH - y : y) / height;
        }
    }
    // Originals start equal to the undeformed mesh; originalVertex reads from this copy.
    std::memcpy(m_pOriginalVertices, m_pVertices, vertices * sizeof(ccVertex3F));
}

// ---------------------------------------------------------------------------------------------
// CCTiledGrid3D

CCTiledGrid3D::~CCTiledGrid3D() {
    std::free(m_pTexCoordinates);
    std::free(m_pVertices);
    std::free(m_pOriginalVertices);
    std::free(m_pIndices);
}

CCTiledGrid3D* CCTiledGrid3D::create(const CCSize& gridSize) {
    auto* grid = new CCTiledGrid3D();
    return finishCreate(grid, grid->initWithSize(gridSize));
}

CCTiledGrid3D* CCTiledGrid3D::create(const CCSize& gridSize, CCTexture2D* texture, bool flipped) {
    auto* grid = new CCTiledGrid3D();
    return finishCreate(grid, grid->initWithSize(gridSize, texture, flipped));
}

// Tiles are stored column by column, h per column, e.g. tile (2,1) of a 3×2 grid is 2·2+1 = 5.
// Unlike vertices, the upper bounds here are exclusive.
int CCTiledGrid3D::indexOf(const CCPoint& pos) const {
    const int w = int(m_sGridSize.width);
    const int h = int(m_sGridSize.height);
    const int x = int(pos.x);
    const int y = int(pos.y);
    if (m_pVertices == nullptr || x < 0 || y < 0 || x >= w || y >= h) {
        CCLog("q2d: CCTiledGrid3D: tile (%d, %d) is outside the grid", x, y);
        return -1;
    }
    return x * h + y;
}

ccQuad3 CCTiledGrid3D::tile(const CCPoint& pos) {
    const int i = indexOf(pos);
    return i < 0 ? ccQuad3{} : m_pVertices[i];
}

ccQuad3 CCTiledGrid3D::originalTile(const CCPoint& pos) {
    const int i = indexOf(pos);
    return i < 0 ? ccQuad3{} : m_pOriginalVertices[i];
}

void CCTiledGrid3D::setTile(const CCPoint& pos, const ccQuad3& coords) {
    const int i = indexOf(pos);
    if (i >= 0) m_pVertices[i] = coords;
}

void CCTiledGrid3D::blit() {
    if (m_pShaderProgram == nullptr || m_pVertices == nullptr) return;
    // Each tile contributes two triangles, i.e. six indices. The quad array is read as consecutive
    // three-float vertices, four per tile, in bl, br, tl, tr order.
    const int tiles = int(m_sGridSize.width) * int(m_sGridSize.height);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, m_pVertices);
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_pTexCoordinates);
    ccGL().DrawElements(GL_TRIANGLES, tiles * 6, GL_UNSIGNED_SHORT, m_pIndices);
    ++g_uNumberOfDraws;
}

// Like CCGrid3D::reuse but over w·h quads instead of (w+1)·(h+1) vertices.
void CCTiledGrid3D::reuse() {
    if (m_nReuseGrid <= 0) return;
    const size_t count = size_t(m_sGridSize.width) * size_t(m_sGridSize.height);
    std::memcpy(m_pOriginalVertices, m_pVertices, count * sizeof(ccQuad3));
    --m_nReuseGrid;
}

void CCTiledGrid3D::calculateVertexPoints() {
    std::free(m_pTexCoordinates);
    std::free(m_pVertices);
    std::free(m_pOriginalVertices);
    std::free(m_pIndices);
    m_pTexCoordinates = nullptr;
    m_pVertices = m_pOriginalVertices = nullptr;
    m_pIndices = nullptr;
    if (m_pTexture == nullptr) return;

    const int w = int(m_sGridSize.width);
    const int h = int(m_sGridSize.height);
    // Every tile owns four vertices, so at most 16384 tiles fit sixteen-bit indices, e.g. 128×128.
    if (w < 1 || h < 1 || size_t(w) * size_t(h) * 4 > 65536) {
        CCLog("q2d: CCTiledGrid3D: unusable grid size %d x %d", w, h);
        return;
    }
    const float width = float(m_pTexture->getPixelsWide());
    const float height = float(m_pTexture->getPixelsHigh());
    const float imageH = m_pTexture->getContentSizeInPixels().height;
    const size_t tiles = size_t(w) * size_t(h);
    m_pVertices = static_cast<ccQuad3*>(std::malloc(tiles * sizeof(ccQuad3)));
    m_pOriginalVertices = static_cast<ccQuad3*>(std::malloc(tiles * sizeof(ccQuad3)));
    m_pTexCoordinates = static_cast<float*>(std::malloc(tiles * 8 * sizeof(float)));
    m_pIndices = static_cast<uint16_t*>(std::malloc(tiles * 6 * sizeof(uint16_t)));
    if (!m_pVertices || !m_pOriginalVertices || !m_pTexCoordinates || !m_pIndices) {
        CCLog("q2d: CCGrid: not enough memory.");
        return;
    }
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const int q = x * h + y;
            const float x1 = float(x) * m_obStep.x;
            const float x2 = x1 + m_obStep.x;
            const float y1 = float(y) * m_obStep.y;
            const float y2 = y1 + m_obStep.y;
            // Corner order bl, br, tl, tr matches the texture coordinates below and the index
            // pattern base+0..3.
            m_pVertices[q] = ccQuad3{{x1, y1, 0}, {x2, y1, 0}, {x1, y2, 0}, {x2, y2, 0}};
            const float ty1 = m_bIsTextureFlipped ? imageH - y1 : y1;
            const float ty2 = m_bIsTextureFlipped ? imageH - y2 : y2;
            float* tex = m_pTexCoordinates + 8 * q;
            const float coords[8] = {x1 / width, ty1 / height, x2 / width, ty1 / height,
                                     x1 / width, ty2 / height, x2 / width, ty2 / height};
            std::memcpy(tex, coords, sizeof(coords));
            const auto base = uint16_t(4 * q);
            // Triangles bl-br-tl and br-tl-tr. The tile shares no vertex with its neighbours, so
            // setTile can move it freely.
            const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                      uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3)};
            std::memcpy(m_pIndices + 6 * q, quad, sizeof(quad));
        }
    }
    std::memcpy(m_pOriginalVertices, m_pVertices, tiles * sizeof(ccQuad3));
}

}  // namespace q2d
