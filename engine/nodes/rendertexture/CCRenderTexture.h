#pragma once
// An off-screen target: a texture attached to a framebuffer, optionally with a depth or
// depth-stencil buffer and optionally drawn through a multisampled framebuffer that end()
// resolves into the texture. Between begin() and end() everything drawn lands in the texture;
// the render texture's own sprite (its first child, not flipped) shows it. Framebuffer
// bindings, viewport and clear values go through the GL state cache. Main thread only, with the
// GL context current.
#include "engine/base/ccTypes.h"
#include "engine/nodes/CCNode.h"
#include "engine/rendering/CCTexture2D.h"

namespace q2d {

class CCImage;
class CCSprite;

class CCRenderTexture : public CCNode {
public:
    // No depth or stencil buffer; no multisampling.
    static constexpr unsigned int DefaultDepthStencilFormat = 0;
    static constexpr int DefaultSamplesPerPixel = 1;

    CCRenderTexture();
    ~CCRenderTexture() override;

    // Autoreleased, or null when the target cannot be made (logged).
    static CCRenderTexture* create(int width, int height);
    static CCRenderTexture* create(int width, int height, CCTexture2DPixelFormat format);
    static CCRenderTexture* create(int width, int height, CCTexture2DPixelFormat format,
                                   unsigned int depthStencilFormat);
    static CCRenderTexture* createWithMultiSample(int width, int height, CCTexture2DPixelFormat format,
                                                  int samplesPerPixel);

    bool initWithWidthAndHeight(int width, int height, CCTexture2DPixelFormat format);
    bool initWithWidthAndHeight(int width, int height, CCTexture2DPixelFormat format, unsigned int depthStencilFormat);
    bool initWithWidthAndHeightAndMultiSample(int width, int height, CCTexture2DPixelFormat format,
                                              int samplesPerPixel);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    void end();
    void endToLua() { end(); }
    void clear(float r, float g, float b, float a);
    void clearDepth(float depthValue);
    // Clears the stencil buffer of whatever framebuffer is bound.
    void clearStencil(int stencilValue);

    // Blits this target's colour into the destination's; corners in pixels, upper ones exclusive.
    void copy(CCRenderTexture* destination, int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0,
              int dstX1, int dstY1);

    // A new image of the texture's pixels (the caller releases it), read from the resolved
    // single-sample framebuffer; null (logged) for a format other than RGBA8888/sRGBA8888 or
    // when memory runs out.
    CCImage* newCCImage(bool flipImage = true);
    // Saves with alpha at the path; the extension chooses the format.
    bool saveToFile(const char* path);
    // Saves without alpha under the writable folder; the format follows the file name.
    bool saveToFile(const char* fileName, int format);

    void listenToBackground(CCObject* obj) {}
    void listenToForeground(CCObject* obj) {}

    void draw() override;
    void visit() override;

    virtual CCSprite* getSprite() { return m_pSprite; }
    virtual void setSprite(CCSprite* sprite);

    bool isAutoDraw() const { return m_bAutoDraw; }
    void setAutoDraw(bool autoDraw) { m_bAutoDraw = autoDraw; }
    unsigned int getClearFlags() const { return m_uClearFlags; }
    void setClearFlags(unsigned int clearFlags) { m_uClearFlags = clearFlags; }
    const ccColor4F& getClearColor() const { return m_sClearColor; }
    void setClearColor(const ccColor4F& clearColor) { m_sClearColor = clearColor; }
    float getClearDepth() const { return m_fClearDepth; }
    void setClearDepth(float clearDepth) { m_fClearDepth = clearDepth; }
    int getClearStencil() const { return m_nClearStencil; }
    void setClearStencil(float clearStencil) { m_nClearStencil = static_cast<int>(clearStencil); }

    // The GL objects, for tests and for callers that attach more.
    unsigned int getFramebuffer() const { return m_uFBO; }
    unsigned int getMultisampleFramebuffer() const { return m_uMultisampleFBO; }
    // 1 when single-sampled.
    int getSamplesPerPixel() const { return m_nSamplesPerPixel; }
    CCTexture2D* getTexture() const { return m_pTexture; }

private:
    bool initBody(int width, int height, CCTexture2DPixelFormat format, unsigned int depthStencilFormat,
                  int samplesPerPixel);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue, unsigned int flags);
    // Clears the flagged buffers of the bound target with the given values, keeping the cached ones.
    void clearWithValues(unsigned int flags, float r, float g, float b, float a, float depthValue, int stencilValue);
    void releaseGLObjects();

    CCSprite* m_pSprite;
    unsigned int m_uFBO;
    unsigned int m_uDepthRenderBuffer;
    unsigned int m_uMultisampleFBO;
    unsigned int m_uMultisampleColorRenderBuffer;
    unsigned int m_uMultisampleDepthRenderBuffer;
    unsigned int m_nOldFBO;
    CCTexture2D* m_pTexture;
    CCTexture2D* m_pTextureCopy;
    CCTexture2DPixelFormat m_ePixelFormat;
    unsigned int m_uClearFlags;
    ccColor4F m_sClearColor;
    float m_fClearDepth;
    int m_nClearStencil;
    bool m_bAutoDraw;
    int m_nSamplesPerPixel;
    int m_savedViewport[4];
};

}  // namespace q2d
