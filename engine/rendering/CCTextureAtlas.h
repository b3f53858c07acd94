#pragma once
// Textured quads of one texture, kept in main memory and in a vertex buffer with a matching
// index buffer; any run of them draws with one call. Main thread only.
#include "engine/base/CCObject.h"
#include "engine/rendering/ccVertexTypes.h"

namespace q2d {

class CCTexture2D;

class CCTextureAtlas : public CCObject {
public:
    // The indices are 16-bit: four vertices a quad address at most this many quads.
    static constexpr unsigned int kMaxCapacity = 65536 / 4;

    CCTextureAtlas();
    ~CCTextureAtlas() override;

    virtual unsigned int getTotalQuads() { return m_uTotalQuads; }
    virtual unsigned int getCapacity() { return m_uCapacity; }
    virtual CCTexture2D* getTexture() { return m_pTexture; }
    virtual void setTexture(CCTexture2D* texture);
    // Marks every quad for upload: the caller may write through the pointer.
    virtual ccV3F_C4B_T2F_Quad* getQuads();
    virtual void setQuads(ccV3F_C4B_T2F_Quad* quads) { m_pQuads = quads; }

    // Autoreleased, or null (logged).
    static CCTextureAtlas* create(const char* file, unsigned int capacity);
    static CCTextureAtlas* createWithTexture(CCTexture2D* texture, unsigned int capacity);
    bool initWithFile(const char* file, unsigned int capacity);
    // False for a capacity beyond kMaxCapacity or when memory runs out.
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

    // Every operation below refuses (logged, nothing changed) indices and amounts outside the
    // used quads or the capacity.
    void updateQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    void insertQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    void insertQuads(ccV3F_C4B_T2F_Quad* quads, unsigned int index, unsigned int amount);
    void insertQuadFromIndex(unsigned int fromIndex, unsigned int newIndex);
    void removeQuadAtIndex(unsigned int index);
    void removeQuadsAtIndex(unsigned int index, unsigned int amount);
    void removeAllQuads();
    // Beyond kMaxCapacity: false and nothing changes. Out of memory: false and the atlas empty.
    bool resizeCapacity(unsigned int newCapacity);
    void increaseTotalQuadsWith(unsigned int amount);
    void moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex);
    // Moves the quads from index to the end so that they start at newIndex.
    void moveQuadsFromIndex(unsigned int index, unsigned int newIndex);
    void fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount);

    // The caller has made its program current and fed its uniforms.
    void drawQuads();
    void drawNumberOfQuads(unsigned int n);
    void drawNumberOfQuads(unsigned int n, unsigned int start);

    // Buffers made again for a new context.
    void listenBackToForeground(CCObject* obj);

    // Whether quads changed since they were last uploaded.
    bool isDirty() const { return m_bDirty; }
    void setDirty(bool dirty);

    // "<CCTextureAtlas | totalQuads = ...>", autoreleased.
    const char* description();

private:
    void setupIndices();
    void setupVBO();
    void mapBuffers();
    void markDirty(unsigned int from, unsigned int to);
    void freeArrays();

    unsigned short* m_pIndices;
    unsigned int m_pBuffersVBO[2];
    bool m_bDirty;
    unsigned int m_uTotalQuads;
    unsigned int m_uCapacity;
    CCTexture2D* m_pTexture;
    ccV3F_C4B_T2F_Quad* m_pQuads;
    // Quads [from, to) changed since the last upload.
    unsigned int m_uDirtyFrom;
    unsigned int m_uDirtyTo;
};

}  // namespace q2d
