/*
 * Collects shapes as triangles in a CPU vertex array that grows with realloc and is mirrored in
 * one GL array buffer. Each shape first reserves room with ensureCapacity, then writes its
 * triangles with append, which does no bounds check, and finally sets the dirty flag. draw()
 * re-uploads the whole array only when the flag is set, then issues one DrawArrays over the
 * vertices written so far. init() must have run first to create the buffer, and it can run again
 * to rebuild it. Each vertex's texture coordinate carries a vector that is zero on a shape's solid
 * part and has length one at its outer edge.
 */
#include "engine/nodes/draw/CCDrawNode.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

struct Vec {
    float x;
    float y;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator-(Vec a) { return {-a.x, -a.y}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }

Vec vec(const CCPoint& p) { return {p.x, p.y}; }

// The direction turned a quarter counter-clockwise, normalised; (0, 0) for no direction.
Vec perpendicular(Vec d) {
    // A zero-length edge or a non-finite length gives the zero vector, so every offset built from
    // it is zero as well.
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length <= 0.0f || !std::isfinite(length)) {
        return {0.0f, 0.0f};
    }
    return {-d.y / length, d.x / length};
}

// Truncates rather than rounds: 0.5 gives 127.5, which becomes 127, and 1.0 gives 255.
ccColor4B bytes(const ccColor4F& c) {
    return ccColor4B{static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255),
                     static_cast<uint8_t>(c.b * 255), static_cast<uint8_t>(c.a * 255)};
}

ccV2F_C4B_T2F vertex(Vec p, ccColor4B color, Vec t) { return ccV2F_C4B_T2F{p.x, p.y, color, t.x, t.y}; }

// Describes the 20-byte layout to GL: two floats of position at byte 0, four normalised bytes of
// colour (255 reads as 1.0), and two floats at u. The offsets count from the start of the bound
// array buffer, so the node's buffer must be bound before this runs.
void pointAttributes() {
    constexpr int stride = sizeof(ccV2F_C4B_T2F);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, x)));
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                               reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, colors)));
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<const void*>(offsetof(ccV2F_C4B_T2F, u)));
}

}  // namespace

// The default blend adds the source colour unscaled and keeps the destination scaled by one minus
// source alpha, which suits premultiplied colours.
CCDrawNode::CCDrawNode()
    : m_uVbo(0),
      m_uBufferCapacity(0),
      m_nBufferCount(0),
      m_pBuffer(nullptr),
      m_sBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      m_bDirty(false) {}

CCDrawNode::~CCDrawNode() {
    // free on a null pointer does nothing, so a node whose init failed is still destroyed without
    // trouble.
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    if (m_uVbo != 0) {
        ccGL().DeleteBuffers(1, &m_uVbo);
        m_uVbo = 0;
    }
}

CCDrawNode* CCDrawNode::create() {
    auto* node = new CCDrawNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool CCDrawNode::init() {
    // Resets the blend function as well, so running init again after a context loss discards any
    // blend function set since.
    m_sBlendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    CCShaderCache* shaders = CCShaderCache::sharedShaderCache();
    setShaderProgram(shaders != nullptr ? shaders->programForKey(kCCShader_PositionLengthTexureColor) : nullptr);
    // The first call grows capacity from 0 to 0 + max(0, 512) = 512. A later call with 300
    // vertices already stored in 512 slots needs 812 and grows capacity to 1024.
    if (!ensureCapacity(512)) {
        return false;
    }
    // An existing buffer name is reused, so running init again does not generate a second buffer.
    if (m_uVbo == 0) {
        ccGL().GenBuffers(1, &m_uVbo);
    }
    ccGL().BindBuffer(GL_ARRAY_BUFFER, m_uVbo);
    // Sizes the GL store to the whole capacity, not to the vertices in use, and copies the current
    // contents.
    ccGL().BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(sizeof(ccV2F_C4B_T2F) * m_uBufferCapacity),
                      m_pBuffer, GL_STREAM_DRAW);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    pointAttributes();
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    // Forces the next draw() to upload the array again.
    m_bDirty = true;
    return true;
}

bool CCDrawNode::ensureCapacity(unsigned int count) {
    if (static_cast<unsigned int>(m_nBufferCount) + count <= m_uBufferCapacity) {
        return true;
    }
    // Doubles the capacity, or grows it by the requested count when that count is larger. With 510
    // of 512 slots used and 6 more wanted, 516 exceeds 512, so capacity becomes 1024. With
    // capacity 0 and 512 wanted, capacity becomes 512.
    const unsigned int capacity = m_uBufferCapacity + std::max(m_uBufferCapacity, count);
    // realloc leaves the old block untouched when it fails, so m_pBuffer and the vertices already
    // stored stay valid.
    auto* buffer = static_cast<ccV2F_C4B_T2F*>(std::realloc(m_pBuffer, capacity * sizeof(ccV2F_C4B_T2F)));
    if (buffer == nullptr) {
        CCLog("q2d: CCDrawNode: not enough memory for %u vertices", capacity);
        return false;
    }
    m_pBuffer = buffer;
    m_uBufferCapacity = capacity;
    return true;
}

// No bounds check: the caller must already have reserved three slots with ensureCapacity.
void CCDrawNode::append(const ccV2F_C4B_T2F& a, const ccV2F_C4B_T2F& b, const ccV2F_C4B_T2F& c) {
    m_pBuffer[m_nBufferCount++] = a;
    m_pBuffer[m_nBufferCount++] = b;
    m_pBuffer[m_nBufferCount++] = c;
}

// An axis-aligned square of side 2 * radius, split into two triangles. The texture coordinates run
// from -1 to 1 across it, so the shader can shape a round dot inside the square.
void CCDrawNode::drawDot(const CCPoint& position, float radius, const ccColor4F& color) {
    if (!ensureCapacity(6)) {
        return;
    }
    const ccColor4B c = bytes(color);
    const Vec p = vec(position);
    const ccV2F_C4B_T2F a = vertex({p.x - radius, p.y - radius}, c, {-1, -1});
    const ccV2F_C4B_T2F b = vertex({p.x - radius, p.y + radius}, c, {-1, 1});
    const ccV2F_C4B_T2F cc = vertex({p.x + radius, p.y + radius}, c, {1, 1});
    const ccV2F_C4B_T2F d = vertex({p.x + radius, p.y - radius}, c, {1, -1});
    append(a, b, cc);
    append(a, cc, d);
    m_bDirty = true;
}

void CCDrawNode::drawSegment(const CCPoint& from, const CCPoint& to, float radius, const ccColor4F& color) {
    // Eighteen vertices, that is six triangles: a cap beyond each end and a body between the ends.
    if (!ensureCapacity(18)) {
        return;
    }
    const ccColor4B c = bytes(color);
    const Vec a = vec(from);
    const Vec b = vec(to);
    // n is the unit normal to the left of the segment. t is n turned a further quarter, which is
    // the unit vector pointing from b back toward a. For a = (0,0), b = (10,0) and radius 2: n =
    // (0,1), t = (-1,0), v0 = (12,-2), v1 = (12,2), v2 = (10,-2), v3 = (10,2), v4 = (0,-2), v5 =
    // (0,2), v6 = (-2,-2) and v7 = (-2,2). The shape covers x from -2 to 12 and y from -2 to 2.
    // When from equals to, n and t are zero and every vertex collapses onto the point.
    const Vec n = perpendicular(b - a);
    const Vec t = {-n.y, n.x};
    const Vec nw = n * radius;
    const Vec tw = t * radius;
    const Vec v0 = b - (nw + tw);
    const Vec v1 = b + (nw - tw);
    const Vec v2 = b - nw;
    const Vec v3 = b + nw;
    const Vec v4 = a - nw;
    const Vec v5 = a + nw;
    const Vec v6 = a - (nw - tw);
    const Vec v7 = a + (nw + tw);
    // This triangle and the next form the cap beyond b. Their corner texture coordinates are sums
    // of ±n and ±t, and the coordinate is ±n along the end line.
    append(vertex(v0, c, -(n + t)), vertex(v1, c, n - t), vertex(v2, c, -n));
    append(vertex(v3, c, n), vertex(v1, c, n - t), vertex(v2, c, -n));
    // The body between the ends. Its texture coordinates change only across the segment, from -n
    // to n.
    append(vertex(v3, c, n), vertex(v4, c, -n), vertex(v2, c, -n));
    append(vertex(v3, c, n), vertex(v4, c, -n), vertex(v5, c, n));
    append(vertex(v6, c, t - n), vertex(v4, c, -n), vertex(v5, c, n));
    append(vertex(v6, c, t - n), vertex(v7, c, n + t), vertex(v5, c, n));
    m_bDirty = true;
}

void CCDrawNode::drawPolygon(const CCPoint* verts, unsigned int count, const ccColor4F& fillColor, float borderWidth,
                             const ccColor4F& borderColor) {
    if (verts == nullptr || count < 3) {
        CCLog("q2d: CCDrawNode::drawPolygon: a polygon needs at least three points, not %u", count);
        return;
    }
    // For each vertex, offset is the mitre vector at that corner, and normal is the unit normal to
    // the left of the edge leaving the vertex.
    struct Extrude {
        Vec offset;
        Vec normal;
    };
    std::vector<Extrude> extrude(count);
    for (unsigned int i = 0; i < count; ++i) {
        const Vec v0 = vec(verts[(i + count - 1) % count]);
        const Vec v1 = vec(verts[i]);
        const Vec v2 = vec(verts[(i + 1) % count]);
        const Vec n1 = perpendicular(v1 - v0);
        const Vec n2 = perpendicular(v2 - v1);
        // The mitre is (n1 + n2) / (1 + n1·n2). At a right-angle corner the dot product is 0, so
        // the factor is 1 and the offset is n1 + n2, of length √2. On a straight run n1 = n2, the
        // dot product is 1, the factor is 0.5 and the offset is n1, of length 1.
        const double dot = static_cast<double>(n1.x) * n2.x + static_cast<double>(n1.y) * n2.y;
        // Opposite edges (a spike) or an edge of no length have no mitre.
        const double denominator = dot + 1.0;
        const auto factor = denominator > 1e-6 ? static_cast<float>(1.0 / denominator) : 0.0f;
        extrude[i] = Extrude{(n1 + n2) * factor, n2};
    }
    // An outline is drawn only when the border is both visible and of positive width. Otherwise
    // the rim becomes a fill-coloured fringe half a unit wide.
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // There are count - 2 fill triangles and two rim triangles per edge, so 3 * count - 2
    // triangles in all. A quad needs 3 * 10 = 30 vertices.
    const unsigned int vertexCount = 3 * (3 * count - 2);
    if (!ensureCapacity(vertexCount)) {
        return;
    }
    const ccColor4B fill = bytes(fillColor);
    const ccColor4B border = bytes(borderColor);
    // Without an outline, the fill is pulled back by half a mitre so that it meets the inner side
    // of the half-unit fringe.
    const float inset = outline ? 0.0f : 0.5f;
    const Vec zero{0, 0};
    // A fan from verts[0], which covers the shape only when the polygon is convex.
    for (unsigned int i = 0; i + 2 < count; ++i) {
        const Vec a = vec(verts[0]) - extrude[0].offset * inset;
        const Vec b = vec(verts[i + 1]) - extrude[i + 1].offset * inset;
        const Vec c = vec(verts[i + 2]) - extrude[i + 2].offset * inset;
        append(vertex(a, fill, zero), vertex(b, fill, zero), vertex(c, fill, zero));
    }
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int j = (i + 1) % count;
        const Vec v0 = vec(verts[i]);
        const Vec v1 = vec(verts[j]);
        const Vec n0 = extrude[i].normal;
        const Vec offset0 = extrude[i].offset;
        const Vec offset1 = extrude[j].offset;
        // The border band reaches borderWidth times the mitre to each side of the edge, so its
        // full width is twice borderWidth. Its texture coordinate is -n0 on one side and n0 on the
        // other.
        if (outline) {
            const Vec inner0 = v0 - offset0 * borderWidth;
            const Vec inner1 = v1 - offset1 * borderWidth;
            const Vec outer0 = v0 + offset0 * borderWidth;
            const Vec outer1 = v1 + offset1 * borderWidth;
            append(vertex(inner0, border, -n0), vertex(inner1, border, -n0), vertex(outer1, border, n0));
            append(vertex(inner0, border, -n0), vertex(outer0, border, n0), vertex(outer1, border, n0));
        } else {
            const Vec inner0 = v0 - offset0 * 0.5f;
            const Vec inner1 = v1 - offset1 * 0.5f;
            const Vec outer0 = v0 + offset0 * 0.5f;
            const Vec outer1 = v1 + offset1 * 0.5f;
            append(vertex(inner0, fill, zero), vertex(inner1, fill, zero), vertex(outer1, fill, n0));
            append(vertex(inner0, fill, zero), vertex(outer0, fill, n0), vertex(outer1, fill, n0));
        }
    }
    m_bDirty = true;
}

void CCDrawNode::clear() {
    // Capacity and the GL buffer are kept, so later shapes need no new allocation until they
    // exceed the old size.
    m_nBufferCount = 0;
    m_bDirty = true;
}

void CCDrawNode::draw() {
    CCGLProgram* program = getShaderProgram();
    // Nothing is drawn when init never ran successfully or no shader program was found.
    if (program == nullptr || m_uVbo == 0) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    ccGLBlendResetToCache();
    if (m_bDirty) {
        ccGL().BindBuffer(GL_ARRAY_BUFFER, m_uVbo);
        // Uploads the full capacity because capacity may have grown since the GL store was last
        // sized. BufferData resizes the store to match.
        ccGL().BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(sizeof(ccV2F_C4B_T2F) * m_uBufferCapacity),
                          m_pBuffer, GL_STREAM_DRAW);
        m_bDirty = false;
    }
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    // Binds again because the upload branch is skipped when nothing has changed.
    ccGL().BindBuffer(GL_ARRAY_BUFFER, m_uVbo);
    pointAttributes();
    // Draws only the vertices written so far. The rest of the uploaded capacity is ignored.
    ccGL().DrawArrays(GL_TRIANGLES, 0, m_nBufferCount);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    // One draw call per node, counted for the frame's statistics.
    ++g_uNumberOfDraws;
}

}  // namespace q2d
