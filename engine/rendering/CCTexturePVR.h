#pragma once
// PowerVR texture files, versions 2 and 3 (also inside ".ccz" or ".gz" wrappings), with all their
// mipmap levels, uploaded into a new 2D texture or into the cube-map face the caller has bound.
// Besides the classic formats: half-float and packed-float formats, ETC1 and DXT1 blocks, and a
// process-wide switch that loads every file with the sRGB variant of its format. A plain file whose
// one uncompressed level is larger than a strip goes up a strip of rows at a time, read from the
// file into one strip's buffer, so that loading it holds no copy of the whole picture beside the
// driver's. Main thread only.
#include <cstdint>
#include <cstdio>

#include "engine/base/CCObject.h"
#include "engine/rendering/CCTexture2D.h"

namespace q2d {

// Levels a file may hold; a file that declares or implies more is refused.
constexpr unsigned int CC_PVRMIPMAP_MAX = 16;
// Bytes of rows a file's level is read and uploaded in at most (a larger level goes in strips).
constexpr unsigned long CC_PVR_STRIP_BYTES = 1024ul * 1024;

struct ccPVRMipmap {
    const unsigned char* address;
    unsigned int len;
};

// What a version 3 header says, for allocating a cube map before its faces are read.
struct ccPVRHeaderInfo {
    uint32_t numberOfMipmaps;
    uint32_t internalFormat;
    uint32_t sizedInternalFormat;
    uint32_t width;
    uint32_t height;
};

struct ccPVRPixelFormatInfo {
    unsigned int internalFormat;
    unsigned int sizedInternalFormat;
    // 0xFFFFFFFF for compressed formats.
    unsigned int format;
    unsigned int type;
    unsigned int bpp;
    bool compressed;
    bool alpha;
    CCTexture2DPixelFormat ccPixelFormat;
};

// The sRGB switch: while not 0, PVR files are uploaded with sRGB formats.
void ccPVRSetsRGB(int enabled);
int ccPVRGetsRGB();

class CCTexturePVR : public CCObject {
public:
    CCTexturePVR();
    ~CCTexturePVR() override;

    // Autoreleased, or null after logging. target: GL_TEXTURE_2D or one cube-map face.
    static CCTexturePVR* create(const char* path, unsigned int target);
    // The data stays the caller's and is read during the call only.
    static CCTexturePVR* createWithData(const unsigned char* data, long length, unsigned int target);

    bool initWithContentsOfFile(const char* path, unsigned int target);
    bool initWithData(const unsigned char* data, long length, unsigned int target);

    // Reads the first 52 bytes of a plain (unwrapped) version 3 file.
    static bool readHeaderInfo(const char* path, ccPVRHeaderInfo* info);

    unsigned int getName() const { return m_uName; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }
    unsigned int getNumberOfMipmaps() const { return m_uNumberOfMipmaps; }
    CCTexture2DPixelFormat getFormat() const { return m_eFormat; }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool isForcedPremultipliedAlpha() const { return m_bForcePremultipliedAlpha; }
    // Bytes of one level as read from the file.
    unsigned int getMipmapLength(unsigned int level) const {
        return level < m_uNumberOfMipmaps ? m_asMipmaps[level].len : 0;
    }
    // Set before release to keep the OpenGL texture for another owner.
    void setRetainName(bool retainName) { m_bRetainName = retainName; }
    bool isRetainName() const { return m_bRetainName; }

private:
    bool parseVersion2(const unsigned char* data, unsigned long length);
    bool parseVersion3(const unsigned char* data, unsigned long length);
    bool uploadLevels();
    // A plain file of one uncompressed level larger than a strip, read and uploaded in strips:
    // false when the file is not of that kind (the caller reads it whole); otherwise true, with
    // `loaded` saying whether it loaded.
    bool initInStrips(const char* path, unsigned int target, bool* loaded);
    // A new 2D texture bound, clamped at its edges and magnified linearly.
    void createTexture2D(unsigned int minFilter);
    bool uploadLevelInStrips(std::FILE* file, uint64_t start);
    void clear();

    ccPVRMipmap m_asMipmaps[CC_PVRMIPMAP_MAX];
    unsigned int m_uNumberOfMipmaps;
    unsigned int m_uWidth;
    unsigned int m_uHeight;
    unsigned int m_uName;
    bool m_bHasAlpha;
    bool m_bHasPremultipliedAlpha;
    bool m_bForcePremultipliedAlpha;
    unsigned int m_uTarget;
    bool m_bRetainName;
    CCTexture2DPixelFormat m_eFormat;
    const ccPVRPixelFormatInfo* m_pPixelFormatInfo;
};

// ETC1 ".pkm" files: no loader on this platform.
class CCTextureETC : public CCObject {
public:
    CCTextureETC();
    // Always false.
    bool initWithFile(const char* file);

    unsigned int getName() const { return m_uName; }
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }

private:
    unsigned int m_uName;
    unsigned int m_uWidth;
    unsigned int m_uHeight;
};

}  // namespace q2d
