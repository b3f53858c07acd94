/*
 * Keeps quads of one texture in a main-memory array, mirrors them in a vertex buffer, and keeps a
 * fixed index buffer with two triangles for each quad. Every edit (update, insert, move, remove,
 * fill) changes only the array and widens one dirty range through markDirty. drawNumberOfQuads
 * uploads that range with BufferSubData before it draws, then clears the range. initWithTexture
 * must run before any edit or draw, because it allocates both arrays, fills the indices, creates
 * both buffers and marks every quad dirty. resizeCapacity reallocates the arrays and re-creates
 * the buffer storage at the new size.
 */
#include "engine/rendering/CCTextureAtlas.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/base/CCString.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

// One quad is four interleaved vertices. Six unsigned shorts index its two triangles, which is 12
// bytes a quad.
constexpr size_t kQuadBytes = sizeof(ccV3F_C4B_T2F_Quad);
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(unsigned short);

// While a buffer is bound, OpenGL takes offsets into it as pointer values, so a byte count is
// passed as an address.
const void* bufferOffset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }

}  // namespace

// Holds no arrays and no buffer names until initWithTexture.
CCTextureAtlas::CCTextureAtlas()
    : m_pIndices(nullptr),
      m_pBuffersVBO{0, 0},
      m_bDirty(false),
      m_uTotalQuads(0),
      m_uCapacity(0),
      m_pTexture(nullptr),
      m_pQuads(nullptr),
      m_uDirtyFrom(0),
      m_uDirtyTo(0) {}

// Buffers are deleted only when some were generated. The texture retained by setTexture is
// released here.
CCTextureAtlas::~CCTextureAtlas() {
    freeArrays();
    if (m_pBuffersVBO[0] != 0 || m_pBuffersVBO[1] != 0) {
        ccGL().DeleteBuffers(2, m_pBuffersVBO);
    }
    if (m_pTexture != nullptr) {
        m_pTexture->release();
    }
}

// The pointers are nulled so that a later freeArrays, resize or destructor frees nothing twice.
void CCTextureAtlas::freeArrays() {
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = nullptr;
    m_pIndices = nullptr;
}

// The new texture is retained before the old one is released, so setting the texture already held
// never drops its count to zero in between.
void CCTextureAtlas::setTexture(CCTexture2D* texture) {
    if (texture != nullptr) {
        texture->retain();
    }
    if (m_pTexture != nullptr) {
        m_pTexture->release();
    }
    m_pTexture = texture;
}

// The whole capacity is marked, since the caller may write to any slot through the returned
// pointer.
ccV3F_C4B_T2F_Quad* CCTextureAtlas::getQuads() {
    markDirty(0, m_uCapacity);
    return m_pQuads;
}

// Clearing empties the range as well as the flag, so the next markDirty starts a fresh range.
void CCTextureAtlas::setDirty(bool dirty) {
    if (dirty) {
        markDirty(0, m_uCapacity);
    } else {
        m_bDirty = false;
        m_uDirtyFrom = m_uDirtyTo = 0;
    }
}

// Changes merge into one covering range. Dirty [2,4) followed by markDirty(7,9) gives [2,9), so
// slots 4 to 6 go up too. An empty range (from >= to) never sets the flag.
void CCTextureAtlas::markDirty(unsigned int from, unsigned int to) {
    if (from >= to) {
        return;
    }
    if (!m_bDirty) {
        m_uDirtyFrom = from;
        m_uDirtyTo = to;
    } else {
        m_uDirtyFrom = std::min(m_uDirtyFrom, from);
        m_uDirtyTo = std::max(m_uDirtyTo, to);
    }
    m_bDirty = true;
}

// On failure, release drops the only reference and frees the atlas. On success the atlas is
// autoreleased.
CCTextureAtlas* CCTextureAtlas::create(const char* file, unsigned int capacity) {
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithFile(file, capacity)) {
        atlas->release();
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

CCTextureAtlas* CCTextureAtlas::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

bool CCTextureAtlas::initWithFile(const char* file, unsigned int capacity) {
    CCTexture2D* texture = file != nullptr ? CCTextureCache::sharedTextureCache()->addImage(file) : nullptr;
    if (texture == nullptr) {
        CCLog("q2d: Could not open file: %s", file != nullptr ? file : "(null)");
        return false;
    }
    return initWithTexture(texture, capacity);
}

// The capacity is checked before anything is freed, so a refused call leaves an initialized atlas
// as it was.
bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    if (capacity > kMaxCapacity) {
        CCLog("q2d: CCTextureAtlas: a capacity of %u quads is more than 16-bit indices address (%u)", capacity,
              kMaxCapacity);
        return false;
    }
    // Starting over.
    freeArrays();
    // On a second init, the old names are deleted; setupVBO generates new ones below.
    if (m_pBuffersVBO[0] != 0 || m_pBuffersVBO[1] != 0) {
        ccGL().DeleteBuffers(2, m_pBuffersVBO);
        m_pBuffersVBO[0] = m_pBuffersVBO[1] = 0;
    }

    m_uCapacity = capacity;
    m_uTotalQuads = 0;
    setTexture(texture);

    // A capacity of 0 leaves both arrays null, and the buffers are still created with zero size.
    if (capacity > 0) {
        // calloc zeroes the slots, so unused quads are empty until written.
        m_pQuads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(capacity, kQuadBytes));
        m_pIndices = static_cast<unsigned short*>(std::calloc(capacity, kIndexBytesPerQuad));
        // Whichever allocation failed, both arrays are freed and the texture is dropped, leaving
        // an empty atlas.
        if (m_pQuads == nullptr || m_pIndices == nullptr) {
            freeArrays();
            setTexture(nullptr);
            m_uCapacity = 0;
            return false;
        }
    }
    setupIndices();
    setupVBO();
    setDirty(true);
    return true;
}

// Quad i uses vertices 4i to 4i+3 as triangles (0,1,2) and (3,2,1). For i = 2, base 8 gives
// 8,9,10,11,10,9. At kMaxCapacity (16384), the last base is 65532 and the highest index is 65535,
// which still fits.
void CCTextureAtlas::setupIndices() {
    for (unsigned int i = 0; i < m_uCapacity; ++i) {
        const auto base = static_cast<unsigned short>(i * 4);
        unsigned short* quad = m_pIndices + i * 6;
        quad[0] = base;
        quad[1] = static_cast<unsigned short>(base + 1);
        quad[2] = static_cast<unsigned short>(base + 2);
        quad[3] = static_cast<unsigned short>(base + 3);
        quad[4] = static_cast<unsigned short>(base + 2);
        quad[5] = static_cast<unsigned short>(base + 1);
    }
}

// Generates new names on each call. Init deletes the old names first; after a lost context they
// are simply replaced.
void CCTextureAtlas::setupVBO() {
    ccGL().GenBuffers(2, m_pBuffersVBO);
    mapBuffers();
}

// The vertex buffer gets storage for the full capacity with the current quads, as dynamic data,
// since BufferSubData rewrites it. The index buffer never changes after this. Both are unbound
// afterwards so that later code cannot write into them by accident.
void CCTextureAtlas::mapBuffers() {
    ccGL().BindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    ccGL().BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(kQuadBytes * m_uCapacity), m_pQuads,
                      GL_DYNAMIC_DRAW);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    ccGL().BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(kIndexBytesPerQuad * m_uCapacity),
                      m_pIndices, GL_STATIC_DRAW);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// The old names belonged to the lost context, so they are replaced, not deleted. mapBuffers has
// already uploaded every quad.
void CCTextureAtlas::listenBackToForeground(CCObject* obj) {
    setupVBO();
    setDirty(true);
}

// May write past the used quads. With 3 used and index 5, the total becomes 6 and slots 3 and 4
// keep what they held.
void CCTextureAtlas::updateQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    if (quad == nullptr || index >= m_uCapacity) {
        CCLog("q2d: CCTextureAtlas: updateQuad: index %u outside the capacity %u", index, m_uCapacity);
        return;
    }
    m_uTotalQuads = std::max(m_uTotalQuads, index + 1);
    m_pQuads[index] = *quad;
    markDirty(index, index + 1);
}

void CCTextureAtlas::insertQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    insertQuads(quad, index, 1);
}

// The room check subtracts rather than adding total and amount, so it cannot wrap; total never
// exceeds capacity. An index equal to the total appends. Everything from index to the new end is
// dirty because the later quads shifted.
void CCTextureAtlas::insertQuads(ccV3F_C4B_T2F_Quad* quads, unsigned int index, unsigned int amount) {
    if (quads == nullptr || index > m_uTotalQuads || amount > m_uCapacity - m_uTotalQuads) {
        CCLog("q2d: CCTextureAtlas: cannot insert %u quads at %u (%u of %u used)", amount, index, m_uTotalQuads,
              m_uCapacity);
        return;
    }
    const unsigned int oldTotal = m_uTotalQuads;
    m_uTotalQuads += amount;
    if (index < oldTotal) {
        std::memmove(m_pQuads + index + amount, m_pQuads + index, (oldTotal - index) * kQuadBytes);
    }
    std::memcpy(m_pQuads + index, quads, amount * kQuadBytes);
    markDirty(index, m_uTotalQuads);
}

// Moving quad 5 to 2 shifts quads 2 to 4 up to slots 3 to 5, puts the saved quad at 2, and marks
// [2,6) dirty.
void CCTextureAtlas::insertQuadFromIndex(unsigned int fromIndex, unsigned int newIndex) {
    if (fromIndex == newIndex) {
        return;
    }
    if (fromIndex >= m_uTotalQuads || newIndex >= m_uTotalQuads) {
        CCLog("q2d: CCTextureAtlas: cannot move quad %u to %u (%u used)", fromIndex, newIndex, m_uTotalQuads);
        return;
    }
    const ccV3F_C4B_T2F_Quad saved = m_pQuads[fromIndex];
    if (fromIndex > newIndex) {
        std::memmove(m_pQuads + newIndex + 1, m_pQuads + newIndex, (fromIndex - newIndex) * kQuadBytes);
    } else {
        std::memmove(m_pQuads + fromIndex, m_pQuads + fromIndex + 1, (newIndex - fromIndex) * kQuadBytes);
    }
    m_pQuads[newIndex] = saved;
    markDirty(std::min(fromIndex, newIndex), std::max(fromIndex, newIndex) + 1);
}

void CCTextureAtlas::removeQuadAtIndex(unsigned int index) { removeQuadsAtIndex(index, 1); }

// With index equal to the total and an amount of 0, the call passes and changes nothing. The dirty
// range covers only the quads that shifted down, and the freed tail is past the total.
void CCTextureAtlas::removeQuadsAtIndex(unsigned int index, unsigned int amount) {
    if (index > m_uTotalQuads || amount > m_uTotalQuads - index) {
        CCLog("q2d: CCTextureAtlas: cannot remove %u quads at %u (%u used)", amount, index, m_uTotalQuads);
        return;
    }
    const unsigned int after = m_uTotalQuads - index - amount;
    if (after > 0) {
        std::memmove(m_pQuads + index, m_pQuads + index + amount, after * kQuadBytes);
    }
    m_uTotalQuads -= amount;
    markDirty(index, m_uTotalQuads);
}

// Only the count resets. The array and the buffer keep their contents.
void CCTextureAtlas::removeAllQuads() { m_uTotalQuads = 0; }

// The total is clipped to the new capacity. The index realloc is skipped once the quad realloc
// fails. Either failure leaves the atlas empty with capacity 0.
bool CCTextureAtlas::resizeCapacity(unsigned int newCapacity) {
    if (newCapacity == m_uCapacity) {
        return true;
    }
    if (newCapacity > kMaxCapacity) {
        CCLog("q2d: CCTextureAtlas: a capacity of %u quads is more than 16-bit indices address (%u)", newCapacity,
              kMaxCapacity);
        return false;
    }
    const unsigned int oldCapacity = m_uCapacity;
    m_uTotalQuads = std::min(m_uTotalQuads, newCapacity);
    m_uCapacity = newCapacity;

    bool failed = false;
    if (newCapacity == 0) {
        freeArrays();
    } else {
        auto* quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(m_pQuads, newCapacity * kQuadBytes));
        if (quads != nullptr) {
            m_pQuads = quads;
        } else {
            failed = true;
        }
        auto* indices = failed ? nullptr
                               : static_cast<unsigned short*>(std::realloc(m_pIndices, newCapacity * kIndexBytesPerQuad));
        if (indices != nullptr) {
            m_pIndices = indices;
        } else {
            failed = true;
        }
    }
    if (failed) {
        CCLog("q2d: CCTextureAtlas: not enough memory");
        freeArrays();
        m_uCapacity = 0;
        m_uTotalQuads = 0;
        setDirty(false);
        return false;
    }
    // realloc leaves the added slots undefined, so they are zeroed into empty quads.
    if (newCapacity > oldCapacity) {
        std::memset(m_pQuads + oldCapacity, 0, (newCapacity - oldCapacity) * kQuadBytes);
    }
    // Indices are rebuilt for the new capacity. mapBuffers then replaces both buffers' storage at
    // the new size, uploading every quad.
    setupIndices();
    mapBuffers();
    setDirty(true);
    return true;
}

// Only the count changes. The quads gained are whatever the slots already hold, such as ones
// written through getQuads.
void CCTextureAtlas::increaseTotalQuadsWith(unsigned int amount) {
    if (amount > m_uCapacity - m_uTotalQuads) {
        CCLog("q2d: CCTextureAtlas: cannot use %u more quads (%u of %u used)", amount, m_uTotalQuads, m_uCapacity);
        return;
    }
    m_uTotalQuads += amount;
}

// The block and its destination must both lie inside the used quads. Old 1, amount 2, new 4, with
// 6 used: quads 1 and 2 are saved, quads 3 to 5 move down to 1 to 3, the saved pair lands at 4 and
// 5, and [1,6) is dirty.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex) {
    if (oldIndex == newIndex || amount == 0) {
        return;
    }
    if (oldIndex > m_uTotalQuads || amount > m_uTotalQuads - oldIndex || newIndex > m_uTotalQuads - amount) {
        CCLog("q2d: CCTextureAtlas: cannot move %u quads from %u to %u (%u used)", amount, oldIndex, newIndex,
              m_uTotalQuads);
        return;
    }
    ccV3F_C4B_T2F_Quad* saved = static_cast<ccV3F_C4B_T2F_Quad*>(std::malloc(amount * kQuadBytes));
    if (saved == nullptr) {
        CCLog("q2d: CCTextureAtlas: not enough memory");
        return;
    }
    std::memcpy(saved, m_pQuads + oldIndex, amount * kQuadBytes);
    if (newIndex < oldIndex) {
        // The quads between the new place and the block move up behind it.
        std::memmove(m_pQuads + newIndex + amount, m_pQuads + newIndex, (oldIndex - newIndex) * kQuadBytes);
    } else {
        // The quads after the block move down into its place.
        std::memmove(m_pQuads + oldIndex, m_pQuads + oldIndex + amount, (newIndex - oldIndex) * kQuadBytes);
    }
    std::memcpy(m_pQuads + newIndex, saved, amount * kQuadBytes);
    std::free(saved);
    markDirty(std::min(oldIndex, newIndex), std::max(oldIndex, newIndex) + amount);
}

// The destination is checked against the capacity, not the total, and the total is left unchanged.
// With 5 used, index 2 and newIndex 4, quads 2 to 4 are copied to 4 to 6 (capacity must be at
// least 7) and [2,7) is dirty. The vacated slots keep their old quads.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int index, unsigned int newIndex) {
    if (index > m_uTotalQuads) {
        CCLog("q2d: CCTextureAtlas: cannot move quads from %u (%u used)", index, m_uTotalQuads);
        return;
    }
    const unsigned int count = m_uTotalQuads - index;
    if (newIndex > m_uCapacity || count > m_uCapacity - newIndex) {
        CCLog("q2d: CCTextureAtlas: cannot move %u quads to %u (capacity %u)", count, newIndex, m_uCapacity);
        return;
    }
    std::memmove(m_pQuads + newIndex, m_pQuads + index, count * kQuadBytes);
    // Uploaded with the next draw, so that the buffer never keeps the old places.
    markDirty(std::min(index, newIndex), std::max(index, newIndex) + count);
}

// Checked against the capacity and leaves the total unchanged, so it can clear slots beyond the
// used quads.
void CCTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount) {
    if (index > m_uCapacity || amount > m_uCapacity - index) {
        CCLog("q2d: CCTextureAtlas: cannot clear %u quads from %u (capacity %u)", amount, index, m_uCapacity);
        return;
    }
    std::memset(m_pQuads + index, 0, amount * kQuadBytes);
    markDirty(index, index + amount);
}

void CCTextureAtlas::drawQuads() { drawNumberOfQuads(m_uTotalQuads, 0); }

void CCTextureAtlas::drawNumberOfQuads(unsigned int n) { drawNumberOfQuads(n, 0); }

// Bounds are checked against the capacity, not the used quads. Drawing with n of 0 returns before
// anything is bound. A missing texture binds texture 0.
void CCTextureAtlas::drawNumberOfQuads(unsigned int n, unsigned int start) {
    if (n == 0) {
        return;
    }
    if (start >= m_uCapacity || n > m_uCapacity - start) {
        CCLog("q2d: CCTextureAtlas: cannot draw %u quads from %u (capacity %u)", n, start, m_uCapacity);
        return;
    }
    ccGLBindTexture2D(m_pTexture != nullptr ? m_pTexture->getName() : 0);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);

    // Every changed quad goes up, drawn or not, so that no later draw sees stale ones.
    if (m_bDirty) {
        const unsigned int from = m_uDirtyFrom;
        // Clipped to the capacity so that the upload never writes past the buffer's storage.
        const unsigned int to = std::min(m_uDirtyTo, m_uCapacity);
        if (from < to) {
            ccGL().BufferSubData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(from * kQuadBytes),
                                 static_cast<std::ptrdiff_t>((to - from) * kQuadBytes), m_pQuads + from);
        }
        setDirty(false);
    }

    // Each attribute reads its field at that field's offset inside a vertex, with a stride of one
    // vertex, so the interleaved quads feed all three.
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, sizeof(ccV3F_C4B_T2F),
                               bufferOffset(offsetof(ccV3F_C4B_T2F, vertices)));
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ccV3F_C4B_T2F),
                               bufferOffset(offsetof(ccV3F_C4B_T2F, colors)));
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, sizeof(ccV3F_C4B_T2F),
                               bufferOffset(offsetof(ccV3F_C4B_T2F, texCoords)));

    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    // Starting at quad 3 with n = 2 reads 12 indices from byte offset 36 of the index buffer.
    ccGL().DrawElements(GL_TRIANGLES, static_cast<int>(n * 6), GL_UNSIGNED_SHORT,
                        bufferOffset(start * kIndexBytesPerQuad));
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    g_uNumberOfDraws++;
}

// The returned text lives in an autoreleased string and lasts only until the pool drains.
const char* CCTextureAtlas::description() {
    return CCString::createWithFormat("<CCTextureAtlas | totalQuads = %u>", m_uTotalQuads)->getCString();
}

}  // namespace q2d
