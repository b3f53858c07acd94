#pragma once
// The singleton that loads each image file into a texture once and hands the same texture to
// every later request for it; the loader is chosen by the file name (PVR, ETC or a decoded
// image). Keys are full paths, except where noted. Main thread only; there is no asynchronous
// loader.
#include "engine/base/CCObject.h"

namespace q2d {

class CCDictionary;
class CCImage;
class CCTexture2D;

class CCTextureCache : public CCObject {
public:
    CCTextureCache();
    ~CCTextureCache() override;

    static CCTextureCache* sharedTextureCache();
    static void purgeSharedTextureCache();

    // Null when the file cannot be loaded. The cache holds the texture; retain it to keep it.
    CCTexture2D* addImage(const char* path);
    // Keyed by the path as given.
    CCTexture2D* addPVRImage(const char* path);
    // No ETC loader on this platform: always null, logged.
    CCTexture2D* addETCImage(const char* path);
    // With a key the cache holds the texture; without one the caller owns it (one reference).
    // Null when no texture can be made from the image.
    CCTexture2D* addUIImage(CCImage* image, const char* key);
    // Under the key exactly as given, unless it is taken.
    void addTexture(const char* key, CCTexture2D* texture);

    CCTexture2D* textureForKey(const char* key);
    bool reloadTexture(const char* fileName);

    void removeAllTextures();
    // Drops the textures that only the cache holds.
    void removeUnusedTextures();
    void removeTexture(CCTexture2D* texture);
    void removeTextureForKey(const char* textureKeyName);
    // Nothing to reload on this platform.
    void reloadAllTextures() {}

    // A new autoreleased dictionary of the same keys and textures.
    CCDictionary* snapshotTextures();
    void dumpCachedTextureInfo();
    // "<CCTextureCache | Number of textures = ...>", autoreleased.
    const char* description();

private:
    CCTexture2D* addCompressedImage(const char* path, bool (CCTexture2D::*init)(const char*), const char* kind);
    CCDictionary* m_pTextures;
};

}  // namespace q2d
