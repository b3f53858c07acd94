/*
 * Renders nodes into an offscreen texture and shows that texture in the scene through a child
 * sprite. initBody converts the requested size to pixels and makes a zero-filled target texture,
 * plus a scratch texture on Qualcomm GPUs. It can also make a multisampled framebuffer, and it
 * always makes a single-sample framebuffer with the texture as its colour attachment and an
 * optional depth/stencil renderbuffer. begin() saves both matrix stacks, the viewport and the draw
 * framebuffer and binds the offscreen target; end() resolves any multisampling into the texture
 * and restores them, so every begin() needs one end(). In auto-draw mode draw() renders the
 * children into the texture on each visit, and newCCImage reads the texture back for saving.
 */
#include "engine/nodes/rendertexture/CCRenderTexture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCConfiguration.h"
#include "engine/base/ccUtils.h"
#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCGridBase.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCImage.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

// Turns a framebuffer status into a short phrase for log messages; any code not listed gives
// "incomplete". Callers only pass it statuses that aren't complete.
const char* framebufferStatusName(unsigned int status) {
    switch (status) {
        case GL_FRAMEBUFFER_UNDEFINED:
            return "undefined";
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
            return "incomplete attachment";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            return "missing attachment";
        case GL_FRAMEBUFFER_UNSUPPORTED:
            return "unsupported";
        case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
            return "incomplete multisample";
        default:
            return "incomplete";
    }
}

// Falls back to 1 when no director exists yet, so a render texture can be sized before one is
// made. For example, 100 points at scale 2 gives 200 pixels.
float contentScale() {
    return CCDirector::sharedDirectorExists() ? CCDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
}

// A zero name means none, so calling this on a buffer that was never made, or deleting twice, does
// nothing. The name is zeroed afterwards so begin() and end() see the buffer as gone.
void deleteFramebuffer(unsigned int* name) {
    if (*name == 0) {
        return;
    }
    // OpenGL unbinds a deleted framebuffer; the cache must follow.
    unsigned int draw = 0;
    unsigned int read = 0;
    ccGLGetDrawFramebufferBinding(&draw);
    ccGLGetReadFramebufferBinding(&read);
    // Draw and read are checked separately because end() and copy() bind them to different
    // framebuffers.
    if (draw == *name) ccGLBindDrawFramebuffer(0);
    if (read == *name) ccGLBindReadFramebuffer(0);
    ccGL().DeleteFramebuffers(1, name);
    *name = 0;
}

// Same zero rule as for framebuffers, so releaseGLObjects can run more than once.
void deleteRenderbuffer(unsigned int* name) {
    if (*name != 0) {
        ccGL().DeleteRenderbuffers(1, name);
        *name = 0;
    }
}

}  // namespace

// All GL names start at zero, meaning none, which the delete helpers and begin() rely on. Zero
// clear flags make draw() skip clearing until they are set.
CCRenderTexture::CCRenderTexture()
    : m_pSprite(nullptr),
      m_uFBO(0),
      m_uDepthRenderBuffer(0),
      m_uMultisampleFBO(0),
      m_uMultisampleColorRenderBuffer(0),
      m_uMultisampleDepthRenderBuffer(0),
      m_nOldFBO(0),
      m_pTexture(nullptr),
      m_pTextureCopy(nullptr),
      m_ePixelFormat(kCCTexture2DPixelFormat_RGBA8888),
      m_uClearFlags(0),
      m_sClearColor{0, 0, 0, 0},
      m_fClearDepth(0.0f),
      m_nClearStencil(0),
      m_bAutoDraw(false),
      m_nSamplesPerPixel(1),
      m_savedViewport{0, 0, 0, 0} {}

// m_pTexture isn't released here: initBody drops its reference from new right after making the
// sprite.
CCRenderTexture::~CCRenderTexture() {
    if (m_pSprite != nullptr) {
        m_pSprite->release();
        m_pSprite = nullptr;
    }
    if (m_pTextureCopy != nullptr) {
        m_pTextureCopy->release();
        m_pTextureCopy = nullptr;
    }
    releaseGLObjects();
}

// Each helper skips zero names, so this also works on a partly built object, as the failure path
// in initBody needs.
void CCRenderTexture::releaseGLObjects() {
    deleteFramebuffer(&m_uFBO);
    deleteRenderbuffer(&m_uDepthRenderBuffer);
    deleteFramebuffer(&m_uMultisampleFBO);
    deleteRenderbuffer(&m_uMultisampleColorRenderBuffer);
    deleteRenderbuffer(&m_uMultisampleDepthRenderBuffer);
}

// --- creation ---------------------------------------------------------------------------------

namespace {
// Shared tail of the factories: a successful init is autoreleased and returned, and a failed one
// is deleted, which runs the destructor and frees any GL objects already made.
CCRenderTexture* finish(CCRenderTexture* target, bool ok) {
    if (ok) {
        target->autorelease();
        return target;
    }
    delete target;
    return nullptr;
}
}  // namespace

// Defaults to RGBA8888, no depth or stencil buffer (0) and a single sample.
CCRenderTexture* CCRenderTexture::create(int width, int height) {
    return create(width, height, kCCTexture2DPixelFormat_RGBA8888, 0);
}

CCRenderTexture* CCRenderTexture::create(int width, int height, CCTexture2DPixelFormat format) {
    return create(width, height, format, 0);
}

// depthStencilFormat is a GL renderbuffer format, with 0 meaning none. GL_DEPTH24_STENCIL8 is
// attached as both the depth and the stencil buffer.
CCRenderTexture* CCRenderTexture::create(int width, int height, CCTexture2DPixelFormat format,
                                         unsigned int depthStencilFormat) {
    auto* target = new CCRenderTexture();
    return finish(target, target->initWithWidthAndHeight(width, height, format, depthStencilFormat));
}

// Multisampling that the device can't provide doesn't fail creation; the texture falls back to one
// sample.
CCRenderTexture* CCRenderTexture::createWithMultiSample(int width, int height, CCTexture2DPixelFormat format,
                                                        int samplesPerPixel) {
    auto* target = new CCRenderTexture();
    return finish(target, target->initWithWidthAndHeightAndMultiSample(width, height, format, samplesPerPixel));
}

bool CCRenderTexture::initWithWidthAndHeight(int width, int height, CCTexture2DPixelFormat format) {
    return initBody(width, height, format, 0, 1);
}

bool CCRenderTexture::initWithWidthAndHeight(int width, int height, CCTexture2DPixelFormat format,
                                             unsigned int depthStencilFormat) {
    return initBody(width, height, format, depthStencilFormat, 1);
}

bool CCRenderTexture::initWithWidthAndHeightAndMultiSample(int width, int height, CCTexture2DPixelFormat format,
                                                           int samplesPerPixel) {
    return initBody(width, height, format, 0, samplesPerPixel);
}

bool CCRenderTexture::initBody(int width, int height, CCTexture2DPixelFormat format, unsigned int depthStencilFormat,
                               int samplesPerPixel) {
    const float scale = contentScale();
    const int pixelsWide = static_cast<int>(static_cast<float>(width) * scale);
    const int pixelsHigh = static_cast<int>(static_cast<float>(height) * scale);
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        CCLog("q2d: CCRenderTexture: a render texture of %d x %d pixels can't be made", pixelsWide, pixelsHigh);
        return false;
    }
    // A format whose bit count comes back as 0 or 0xffffffff is refused before any GL object is
    // made.
    const unsigned int bitsPerPixel = CCTexture2D::bitsPerPixelForFormat(format);
    if (bitsPerPixel == 0xffffffffu || bitsPerPixel == 0) {
        CCLog("q2d: CCRenderTexture: pixel format %d can't be rendered into", static_cast<int>(format));
        return false;
    }

    // Saved so restoreBindings can rebind it after setup has bound other framebuffers.
    ccGLGetDrawFramebufferBinding(&m_nOldFBO);

    CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
    unsigned int storageWide = static_cast<unsigned int>(pixelsWide);
    unsigned int storageHigh = static_cast<unsigned int>(pixelsHigh);
    // Without NPOT support, the storage is rounded up to powers of two: 150 x 75 becomes 256 x
    // 128. The content size given to the texture stays 150 x 75.
    if (!configuration->supportsNPOT()) {
        storageWide = static_cast<unsigned int>(ccNextPowerOfTwo(storageWide));
        storageHigh = static_cast<unsigned int>(ccNextPowerOfTwo(storageHigh));
    }
    // For 256 x 128 at 32 bits this is 131072 bytes. calloc zero-fills it, so the texture starts
    // with all-zero pixels, and it asks for at least one byte.
    const size_t bytes = static_cast<size_t>(storageWide) * storageHigh * (bitsPerPixel / 8);
    void* data = std::calloc(bytes > 0 ? bytes : 1, 1);
    if (data == nullptr) {
        CCLog("q2d: CCRenderTexture: not enough memory for %u x %u pixels", storageWide, storageHigh);
        return false;
    }
    m_ePixelFormat = format;

    const CCSize contentSize(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    // Up to here no GL binding has changed, so this failure path only frees memory and needs no
    // restoreBindings.
    m_pTexture = new (std::nothrow) CCTexture2D();
    if (m_pTexture == nullptr || !m_pTexture->initWithData(data, format, storageWide, storageHigh, contentSize)) {
        CCLog("q2d: CCRenderTexture: couldn't make the target texture");
        if (m_pTexture != nullptr) m_pTexture->release();
        m_pTexture = nullptr;
        std::free(data);
        return false;
    }

    // Saved because both the depth setup and the multisample setup rebind GL_RENDERBUFFER.
    int oldRenderbuffer = 0;
    ccGL().GetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer);

    // On Qualcomm GPUs a second texture of the same size is kept for the clearing step in begin().
    // If it fails, the target texture is undone as well.
    if (configuration->isQualcommGPU()) {
        m_pTextureCopy = new (std::nothrow) CCTexture2D();
        if (m_pTextureCopy == nullptr ||
            !m_pTextureCopy->initWithData(data, format, storageWide, storageHigh, contentSize)) {
            CCLog("q2d: CCRenderTexture: couldn't make the scratch texture");
            if (m_pTextureCopy != nullptr) m_pTextureCopy->release();
            m_pTextureCopy = nullptr;
            m_pTexture->release();
            m_pTexture = nullptr;
            std::free(data);
            return false;
        }
    }

    // Used both on success and on the incomplete-framebuffer path, so the caller's renderbuffer
    // and framebuffer bindings are left as they were found.
    const auto restoreBindings = [&] {
        ccGL().BindRenderbuffer(GL_RENDERBUFFER, static_cast<unsigned int>(oldRenderbuffer));
        ccGLBindFramebuffer(m_nOldFBO);
    };

    // Reset first so that every fallback below leaves exactly one sample.
    m_nSamplesPerPixel = 1;
    if (samplesPerPixel != 1) {
        if (configuration->supportsMultiSample()) {
            // Capped to the device maximum: asking for 8 samples where the maximum is 4 uses 4.
            const int samples = std::min(samplesPerPixel, configuration->getMaxSamplesPerPixel());
            ccGL().GenFramebuffers(1, &m_uMultisampleFBO);
            ccGLBindFramebuffer(m_uMultisampleFBO);
            ccGL().GenRenderbuffers(1, &m_uMultisampleColorRenderBuffer);
            ccGL().BindRenderbuffer(GL_RENDERBUFFER, m_uMultisampleColorRenderBuffer);
            unsigned int internalFormat = 0;
            unsigned int sizedInternalFormat = 0;
            unsigned int pixelFormat = 0;
            unsigned int pixelType = 0;
            // The colour renderbuffer takes the sized internal format that matches the texture's
            // pixel format.
            CCTexture2D::getPixelFormatDetails(format, &internalFormat, &sizedInternalFormat, &pixelFormat,
                                               &pixelType);
            ccGL().RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, sizedInternalFormat,
                                                  static_cast<int>(storageWide), static_cast<int>(storageHigh));
            ccGL().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           m_uMultisampleColorRenderBuffer);
            // The multisampled depth attachments mirror the single-sample ones further down,
            // including the shared stencil attachment for GL_DEPTH24_STENCIL8.
            if (depthStencilFormat != 0) {
                ccGL().GenRenderbuffers(1, &m_uMultisampleDepthRenderBuffer);
                ccGL().BindRenderbuffer(GL_RENDERBUFFER, m_uMultisampleDepthRenderBuffer);
                ccGL().RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthStencilFormat,
                                                      static_cast<int>(storageWide), static_cast<int>(storageHigh));
                ccGL().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                               m_uMultisampleDepthRenderBuffer);
                if (depthStencilFormat == GL_DEPTH24_STENCIL8) {
                    ccGL().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                   m_uMultisampleDepthRenderBuffer);
                }
            }
            const unsigned int status = ccGL().CheckFramebufferStatus(GL_FRAMEBUFFER);
            // A nonzero m_uMultisampleFBO left after this check is what makes begin() draw into it
            // and end() resolve it.
            if (status == GL_FRAMEBUFFER_COMPLETE) {
                m_nSamplesPerPixel = samples;
            } else {
                // Drawing would go nowhere: carry on single-sampled.
                CCLog("q2d: CCRenderTexture: the multisampled framebuffer is %s (%d samples); using one sample",
                      framebufferStatusName(status), samples);
                // With the names zeroed, begin() and end() behave as single-sampled. Deleting the
                // bound framebuffer also resets the cached binding before m_uFBO is bound below.
                deleteFramebuffer(&m_uMultisampleFBO);
                deleteRenderbuffer(&m_uMultisampleColorRenderBuffer);
                deleteRenderbuffer(&m_uMultisampleDepthRenderBuffer);
            }
        } else {
            // m_nSamplesPerPixel stays 1 and no multisample object is made.
            CCLog("Multi-sample render texture requested but system does not support it");
        }
    }

    // The single-sample framebuffer is always made. Multisampled drawing is resolved into it, and
    // copy() and newCCImage read from it.
    ccGL().GenFramebuffers(1, &m_uFBO);
    ccGLBindFramebuffer(m_uFBO);
    ccGL().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
    if (depthStencilFormat != 0) {
        ccGL().GenRenderbuffers(1, &m_uDepthRenderBuffer);
        ccGL().BindRenderbuffer(GL_RENDERBUFFER, m_uDepthRenderBuffer);
        ccGL().RenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<int>(storageWide),
                                   static_cast<int>(storageHigh));
        ccGL().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uDepthRenderBuffer);
        if (depthStencilFormat == GL_DEPTH24_STENCIL8) {
            ccGL().FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           m_uDepthRenderBuffer);
        }
    }
    const unsigned int status = ccGL().CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Bindings are restored before anything is deleted. false then makes finish delete this
    // object.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        CCLog("q2d: CCRenderTexture: the framebuffer of %d x %d pixels is %s; no render texture", pixelsWide,
              pixelsHigh, framebufferStatusName(status));
        restoreBindings();
        releaseGLObjects();
        m_pTexture->release();
        m_pTexture = nullptr;
        if (m_pTextureCopy != nullptr) {
            m_pTextureCopy->release();
            m_pTextureCopy = nullptr;
        }
        std::free(data);
        return false;
    }
    m_pTexture->setAliasTexParameters();

    // setSprite retains the sprite, and the next line drops the reference from new.
    setSprite(CCSprite::createWithTexture(m_pTexture));
    m_pTexture->release();
    if (m_pSprite != nullptr) {
        // ONE, ONE_MINUS_SRC_ALPHA treats the texture's colours as already multiplied by alpha.
        m_pSprite->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    }

    restoreBindings();
    // With auto-draw off, visit only shows the sprite, and content comes from explicit
    // begin()/end() calls.
    m_bAutoDraw = false;
    if (m_pSprite != nullptr) {
        // The sprite becomes a child; draw() skips it so that the texture is never drawn into
        // itself.
        addChild(m_pSprite);
    }
    std::free(data);
    // Success depends on the sprite. Without one, the GL objects made so far are freed when finish
    // deletes the object.
    return m_pSprite != nullptr;
}

// Equal pointers return early, and the new sprite is retained before the old one is released. This
// doesn't add or remove the sprite as a child.
void CCRenderTexture::setSprite(CCSprite* sprite) {
    if (sprite == m_pSprite) {
        return;
    }
    if (sprite != nullptr) sprite->retain();
    if (m_pSprite != nullptr) m_pSprite->release();
    m_pSprite = sprite;
}

// --- drawing into the texture -----------------------------------------------------------------

void CCRenderTexture::begin() {
    // Both stacks are pushed here and popped in end(), so begin() and end() must come in pairs.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();

    ccGLGetViewport(m_savedViewport);

    CCDirector* director = CCDirector::sharedDirector();
    // Re-applying the director's current projection gives the drawing that follows the window's
    // projection as its starting point.
    director->setProjection(director->getProjection());

    // A 1 x 1 fallback keeps the ratios below finite when there is no texture.
    const CCSize textureSize = m_pTexture != nullptr ? m_pTexture->getContentSizeInPixels() : CCSize(1, 1);
    const CCSize windowSize = director->getWinSizeInPixels();
    // Without a window the texture's own size stands in for it.
    const float widthRatio = windowSize.width > 0.0f ? windowSize.width / textureSize.width : 1.0f;
    const float heightRatio = windowSize.height > 0.0f ? windowSize.height / textureSize.height : 1.0f;

    // Example: a 960 x 640 window and a 480 x 320 texture give ratios of 2 and 2. The ortho matrix
    // then doubles coordinates before the window projection, so a point drawn at x 240 reaches
    // pixel 240 of the 480-pixel viewport.
    ccGLViewport(0, 0, static_cast<int>(textureSize.width), static_cast<int>(textureSize.height));

    kmMat4 orthoMatrix;
    kmMat4OrthographicProjection(&orthoMatrix, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                 1.0f / heightRatio, -1.0f, 1.0f);
    kmGLMultMatrix(&orthoMatrix);

    // Taken again on each begin(), so end() rebinds whatever was bound at that moment.
    ccGLGetDrawFramebufferBinding(&m_nOldFBO);
    // The multisampled path skips the scratch-texture clear, which only concerns m_uFBO.
    if (m_uMultisampleFBO != 0) {
        ccGLBindFramebuffer(m_uMultisampleFBO);
        return;
    }
    ccGLBindFramebuffer(m_uFBO);
    if (m_pTextureCopy != nullptr) {
        // Some drivers need the target cleared through another attachment first.
        ccGL().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTextureCopy->getName(), 0);
        ccGL().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The target is reattached so that drawing after begin() lands in m_pTexture.
        ccGL().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
    }
}

void CCRenderTexture::end() {
    // Resolves the samples into the texture's framebuffer. The source and destination rectangles
    // are the same, so nothing is scaled.
    if (m_uMultisampleFBO != 0 && m_pTexture != nullptr) {
        ccGLBindReadFramebuffer(m_uMultisampleFBO);
        ccGLBindDrawFramebuffer(m_uFBO);
        const auto wide = static_cast<int>(m_pTexture->getPixelsWide());
        const auto high = static_cast<int>(m_pTexture->getPixelsHigh());
        ccGL().BlitFramebuffer(0, 0, wide, high, 0, 0, wide, high, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    // Undoes begin() in reverse order: framebuffer, viewport, then both matrix stacks.
    ccGLBindFramebuffer(m_nOldFBO);
    ccGLViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

// Only the clear values named in flags are saved, set and restored afterwards. Passing
// COLOR|DEPTH, for example, leaves the stencil clear value untouched, so other code sees the GL
// clear state unchanged.
void CCRenderTexture::clearWithValues(unsigned int flags, float r, float g, float b, float a, float depthValue,
                                      int stencilValue) {
    float oldColor[4] = {0, 0, 0, 0};
    float oldDepth = 0.0f;
    int oldStencil = 0;
    if ((flags & GL_COLOR_BUFFER_BIT) != 0) {
        ccGLGetColorClearValue(oldColor);
        ccGLClearColor(r, g, b, a);
    }
    if ((flags & GL_DEPTH_BUFFER_BIT) != 0) {
        ccGLGetDepthClearValue(&oldDepth);
        ccGLClearDepth(depthValue);
    }
    if ((flags & GL_STENCIL_BUFFER_BIT) != 0) {
        ccGLGetStencilClearValue(&oldStencil);
        ccGLClearStencil(stencilValue);
    }
    ccGL().Clear(flags);
    if ((flags & GL_COLOR_BUFFER_BIT) != 0) {
        ccGLClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    }
    if ((flags & GL_DEPTH_BUFFER_BIT) != 0) {
        ccGLClearDepth(oldDepth);
    }
    if ((flags & GL_STENCIL_BUFFER_BIT) != 0) {
        ccGLClearStencil(oldStencil);
    }
}

// The clear happens after begin(), so it hits the offscreen target, which is the multisampled
// framebuffer when there is one.
void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                     unsigned int flags) {
    begin();
    clearWithValues(flags, r, g, b, a, depthValue, stencilValue);
}

// The short overloads pick the flags: colour only here, colour and depth next, then all three.
void CCRenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a, 0.0f, 0, GL_COLOR_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// A self-contained clear; it must not be called between begin() and end(), because it runs its own
// pair.
void CCRenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void CCRenderTexture::clearDepth(float depthValue) {
    begin();
    clearWithValues(GL_DEPTH_BUFFER_BIT, 0, 0, 0, 0, depthValue, 0);
    end();
}

// Unlike clearDepth, this doesn't call begin(), so it clears whatever framebuffer is bound. Call
// it between begin() and end() to reach this texture.
void CCRenderTexture::clearStencil(int stencilValue) {
    int oldStencil = 0;
    ccGLGetStencilClearValue(&oldStencil);
    ccGLClearStencil(stencilValue);
    ccGL().Clear(GL_STENCIL_BUFFER_BIT);
    ccGLClearStencil(oldStencil);
}

// Blits the colour of this object's single-sample framebuffer into the destination's, using pixel
// rectangles. Multisampled content only appears there after end() has resolved it. Both bindings
// are restored.
void CCRenderTexture::copy(CCRenderTexture* destination, int srcX0, int srcY0, int srcX1, int srcY1, int dstX0,
                           int dstY0, int dstX1, int dstY1) {
    if (destination == nullptr) {
        CCLog("q2d: CCRenderTexture::copy: no destination");
        return;
    }
    unsigned int oldDraw = 0;
    unsigned int oldRead = 0;
    ccGLGetDrawFramebufferBinding(&oldDraw);
    ccGLGetReadFramebufferBinding(&oldRead);
    ccGLBindReadFramebuffer(m_uFBO);
    ccGLBindDrawFramebuffer(destination->m_uFBO);
    ccGL().BlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    ccGLBindDrawFramebuffer(oldDraw);
    ccGLBindReadFramebuffer(oldRead);
}

// --- drawing in the scene ---------------------------------------------------------------------

void CCRenderTexture::draw() {
    // In auto-draw mode each visit re-renders the children into the texture, first clearing with
    // the stored values when flags are set.
    if (!m_bAutoDraw) {
        return;
    }
    begin();
    if (m_uClearFlags != 0) {
        clearWithValues(m_uClearFlags, m_sClearColor.r, m_sClearColor.g, m_sClearColor.b, m_sClearColor.a,
                        m_fClearDepth, m_nClearStencil);
    }
    // Sorted so that z-order holds inside the texture.
    sortAllChildren();
    if (m_pChildren != nullptr) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            auto* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
            if (child != m_pSprite) {
                child->visit();
            }
        }
    }
    end();
}

// Children other than the sprite never draw into the scene directly; they appear only inside the
// texture, and only when auto-draw is on. The sprite is visited before draw(), so it shows the
// contents from before this visit's redraw.
void CCRenderTexture::visit() {
    if (!m_bVisible) {
        return;
    }
    kmGLPushMatrix();
    // With an active grid, the grid captures the drawing between beforeDraw and afterDraw.
    const bool grid = m_pGrid != nullptr && m_pGrid->isActive();
    if (grid) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    transform();
    if (m_pSprite != nullptr) {
        m_pSprite->visit();
    }
    draw();
    if (grid) {
        m_pGrid->afterDraw(this);
    }
    kmGLPopMatrix();
    m_uOrderOfArrival = 0;
}

// --- reading back -----------------------------------------------------------------------------

CCImage* CCRenderTexture::newCCImage(bool flipImage) {
    // ReadPixels below uses RGBA unsigned bytes, 4 per pixel, so only these two formats are read
    // back.
    if (m_ePixelFormat != kCCTexture2DPixelFormat_RGBA8888 && m_ePixelFormat != kCCTexture2DPixelFormat_sRGBA8888) {
        CCLog("Can't save RenderTexture image if not RGBA8888");
        return nullptr;
    }
    if (m_pTexture == nullptr) {
        return nullptr;
    }
    // Reads only the content size, not the power-of-two storage: 150 x 75 gives 600 bytes per row
    // and 45000 bytes.
    const CCSize size = m_pTexture->getContentSizeInPixels();
    const auto width = static_cast<int>(size.width);
    const auto height = static_cast<int>(size.height);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    auto* buffer = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    auto* flipped = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    if (buffer == nullptr || flipped == nullptr) {
        CCLog("q2d: CCRenderTexture: not enough memory to read %d x %d pixels", width, height);
        std::free(buffer);
        std::free(flipped);
        return nullptr;
    }
    // Always from the single-sample framebuffer, which holds the samples resolved by the last end().
    unsigned int oldRead = 0;
    ccGLGetReadFramebufferBinding(&oldRead);
    ccGLBindReadFramebuffer(m_uFBO);
    // Alignment 1 makes each row exactly rowBytes long, matching the buffer sizes.
    ccGL().PixelStorei(GL_PACK_ALIGNMENT, 1);
    ccGL().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    ccGLBindReadFramebuffer(oldRead);

    const unsigned char* pixels = buffer;
    // GL returns rows bottom-up. Copying row r to row height-1-r gives top-down order; with a
    // height of 75, row 0 becomes row 74.
    if (flipImage) {
        for (int row = 0; row < height; ++row) {
            std::memcpy(flipped + static_cast<size_t>(height - 1 - row) * rowBytes,
                        buffer + static_cast<size_t>(row) * rowBytes, rowBytes);
        }
        pixels = flipped;
    }
    // The image comes from new, so the caller owns it and releases it, as saveToFile does.
    auto* image = new CCImage();
    if (!image->initWithImageData(pixels, static_cast<int>(rowBytes * height), CCImage::kFmtRawData, width, height,
                                  8)) {
        CCLog("q2d: CCRenderTexture: couldn't make an image of %d x %d pixels", width, height);
        image->release();
        image = nullptr;
    }
    std::free(buffer);
    std::free(flipped);
    return image;
}

// The path is used as given, and the image is flipped to top-down first.
bool CCRenderTexture::saveToFile(const char* path) {
    if (path == nullptr) {
        CCLog("q2d: CCRenderTexture::saveToFile: no path");
        return false;
    }
    CCImage* image = newCCImage(true);
    if (image == nullptr) {
        return false;
    }
    const bool saved = image->saveToFile(path, false);
    image->release();
    return saved;
}

// The format argument is ignored. The name is appended to the writable path, so "shot.png" is
// saved as the writable path followed by "shot.png".
bool CCRenderTexture::saveToFile(const char* fileName, int /*format*/) {
    if (fileName == nullptr) {
        CCLog("q2d: CCRenderTexture::saveToFile: no file name");
        return false;
    }
    CCImage* image = newCCImage(true);
    if (image == nullptr) {
        return false;
    }
    const std::string path = CCFileUtils::sharedFileUtils()->getWritablePath() + fileName;
    const bool saved = image->saveToFile(path.c_str(), true);
    image->release();
    return saved;
}

}  // namespace q2d
