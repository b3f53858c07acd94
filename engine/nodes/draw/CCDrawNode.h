#pragma once
// A node that gathers antialiased dots, thick segments and polygons as coloured triangles in one
// growable vertex buffer, uploads it only after a change and draws it with one call. Main thread
// only, with the GL context current.
#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "engine/nodes/CCNode.h"

namespace q2d {

// 20 bytes: position, colour, and the distance vector the shader turns into the rim.
struct ccV2F_C4B_T2F {
    float x;
    float y;
    ccColor4B colors;
    float u;
    float v;
};
static_assert(sizeof(ccV2F_C4B_T2F) == 20, "a draw-node vertex is 20 bytes");

class CCDrawNode : public CCNode {
public:
    CCDrawNode();
    ~CCDrawNode() override;

    // Autoreleased, or null.
    static CCDrawNode* create();
    virtual bool init();

    void drawDot(const CCPoint& position, float radius, const ccColor4F& color);
    void drawSegment(const CCPoint& from, const CCPoint& to, float radius, const ccColor4F& color);
    // A convex polygon of at least three points; fewer are refused (logged). An edge of no
    // length contributes no rim.
    void drawPolygon(const CCPoint* verts, unsigned int count, const ccColor4F& fillColor, float borderWidth,
                     const ccColor4F& borderColor);
    // Empties the buffer; its capacity and the GL buffer stay.
    void clear();

    const ccBlendFunc& getBlendFunc() const { return m_sBlendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) { m_sBlendFunc = blendFunc; }

    // Makes the GL buffer again after the context was lost.
    void listenBackToForeground(CCObject* obj) { init(); }

    void draw() override;

    unsigned int getBufferCapacity() const { return m_uBufferCapacity; }
    int getBufferCount() const { return m_nBufferCount; }
    const ccV2F_C4B_T2F* getBuffer() const { return m_pBuffer; }

private:
    // False (logged) when memory runs out; the buffer keeps what it had.
    bool ensureCapacity(unsigned int count);
    void append(const ccV2F_C4B_T2F& a, const ccV2F_C4B_T2F& b, const ccV2F_C4B_T2F& c);

    unsigned int m_uVbo;
    unsigned int m_uBufferCapacity;
    int m_nBufferCount;
    ccV2F_C4B_T2F* m_pBuffer;
    ccBlendFunc m_sBlendFunc;
    bool m_bDirty;
};

}  // namespace q2d
