#pragma once
// Grids: a node with an active grid is rendered into an off-screen texture, which is then drawn as
// a mesh of vertices (CCGrid3D) or of independent tiles (CCTiledGrid3D) that grid actions deform.
#include <cstdint>

#include "engine/base/CCGeometry.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCGridBase.h"
#include "engine/rendering/ccVertexTypes.h"

namespace q2d {

class CCGLProgram;
class CCTexture2D;

// The four corners of a tile: bottom-left, bottom-right, top-left, top-right.
struct ccQuad3 {
    ccVertex3F bl;
    ccVertex3F br;
    ccVertex3F tl;
    ccVertex3F tr;
};

// Captures drawing into a texture through a framebuffer of its own.
class CCGrabber : public CCObject {
public:
    CCGrabber();
    ~CCGrabber() override;

    void grab(CCTexture2D* texture) { attachTexture(texture); }
    void attachTexture(CCTexture2D* texture);
    void beginCapture(CCTexture2D* texture);
    void endCapture(CCTexture2D* texture);

protected:
    unsigned m_FBO = 0;
    unsigned m_oldFBO = 0;
    float m_oldClearColor[4] = {0, 0, 0, 0};
};

// What both grid kinds share: the texture the node is captured into, the grabber, the 2D
// projection while capturing and the reuse count.
class CCTextureGrid : public CCGridBase {
public:
    CCTextureGrid() = default;
    ~CCTextureGrid() override;

    // A texture of the window's size in pixels, rounded up to powers of two.
    virtual bool initWithSize(const CCSize& gridSize);
    virtual bool initWithSize(const CCSize& gridSize, CCTexture2D* texture, bool flipped);

    void setActive(bool active) override;
    int getReuseGrid() const { return m_nReuseGrid; }
    void setReuseGrid(int count) { m_nReuseGrid = count; }
    const CCSize& getGridSize() const { return m_sGridSize; }
    void setGridSize(const CCSize& size) { m_sGridSize = size; }
    const CCPoint& getStep() const { return m_obStep; }
    void setStep(const CCPoint& step) { m_obStep = step; }
    bool isTextureFlipped() const { return m_bIsTextureFlipped; }
    void setTextureFlipped(bool flipped);
    CCTexture2D* getTexture() { return m_pTexture; }

    void set2DProjection();
    void beforeDraw() override;
    void afterDraw(CCNode* target) override;

protected:
    int m_nReuseGrid = 0;
    CCSize m_sGridSize;
    CCTexture2D* m_pTexture = nullptr;
    CCPoint m_obStep;
    CCGrabber* m_pGrabber = nullptr;
    bool m_bIsTextureFlipped = false;
    CCGLProgram* m_pShaderProgram = nullptr;
    ccDirectorProjection m_directorProjection = kCCDirectorProjection2D;
};

class CCGrid3D : public CCTextureGrid {
public:
    CCGrid3D() = default;
    ~CCGrid3D() override;

    static CCGrid3D* create(const CCSize& gridSize);
    static CCGrid3D* create(const CCSize& gridSize, CCTexture2D* texture, bool flipped);

    // Vertex (x, y) as it is now, and as it was before any deformation.
    ccVertex3F vertex(const CCPoint& pos);
    ccVertex3F originalVertex(const CCPoint& pos);
    void setVertex(const CCPoint& pos, const ccVertex3F& vertex);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

protected:
    // A position outside the grid: logged, and the index is -1.
    int indexOf(const CCPoint& pos) const;

    float* m_pTexCoordinates = nullptr;
    ccVertex3F* m_pVertices = nullptr;
    ccVertex3F* m_pOriginalVertices = nullptr;
    uint16_t* m_pIndices = nullptr;
};

class CCTiledGrid3D : public CCTextureGrid {
public:
    CCTiledGrid3D() = default;
    ~CCTiledGrid3D() override;

    static CCTiledGrid3D* create(const CCSize& gridSize);
    static CCTiledGrid3D* create(const CCSize& gridSize, CCTexture2D* texture, bool flipped);

    ccQuad3 tile(const CCPoint& pos);
    ccQuad3 originalTile(const CCPoint& pos);
    void setTile(const CCPoint& pos, const ccQuad3& coords);

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

protected:
    int indexOf(const CCPoint& pos) const;

    float* m_pTexCoordinates = nullptr;
    ccQuad3* m_pVertices = nullptr;
    ccQuad3* m_pOriginalVertices = nullptr;
    uint16_t* m_pIndices = nullptr;
};

}  // namespace q2d
