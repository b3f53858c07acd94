/*
 * Keeps one dictionary from key strings to textures, reached through a lazily created singleton.
 * addImage resolves a path to its full path and returns any texture already stored under it.
 * Otherwise it picks a loader from substrings of the lower-cased path: PVR and ETC files go
 * through addCompressedImage, and other files are decoded into a CCImage and turned into a
 * texture. The dictionary is the holder the cache relies on, so a returned texture stays alive
 * only while it remains stored or is retained elsewhere. Every removal method only drops
 * dictionary entries.
 */
#include "engine/rendering/CCTextureCache.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCImage.h"
#include "engine/rendering/CCTexture2D.h"

namespace q2d {

namespace {

// Null until the first sharedTextureCache call and again after purgeSharedTextureCache; the next
// call then builds a fresh, empty cache.
CCTextureCache* s_pSharedTextureCache = nullptr;

// Lookups through this helper are keyed by what CCFileUtils resolves the name to, so two spellings
// of one file share an entry whenever they resolve alike.
std::string fullPathOf(const char* path) { return CCFileUtils::sharedFileUtils()->fullPathForFilename(path); }

// Lower-cases byte by byte; the cast to unsigned char keeps bytes above 127 out of the negative
// range that tolower does not accept.
std::string lowerCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A plain substring test, not a suffix test: "hero.png.bak" still counts as containing ".png".
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

CCTextureCache::CCTextureCache() : m_pTextures(new CCDictionary()) {}

CCTextureCache::~CCTextureCache() { m_pTextures->release(); }

// Created on first use; every later call returns the same object until it is purged.
CCTextureCache* CCTextureCache::sharedTextureCache() {
    if (s_pSharedTextureCache == nullptr) {
        s_pSharedTextureCache = new CCTextureCache();
    }
    return s_pSharedTextureCache;
}

void CCTextureCache::purgeSharedTextureCache() {
    if (s_pSharedTextureCache != nullptr) {
        CCTextureCache* cache = s_pSharedTextureCache;
        // The global is cleared before the release so that, while the cache is being torn down,
        // sharedTextureCache no longer hands out the object being destroyed.
        s_pSharedTextureCache = nullptr;
        cache->release();
    }
}

CCTexture2D* CCTextureCache::addImage(const char* path) {
    if (path == nullptr) {
        return nullptr;
    }
    const std::string fullPath = fullPathOf(path);
    if (fullPath.empty()) {
        return nullptr;
    }
    // The cache check comes before any extension test, so a file loaded once is returned without
    // being read again, whichever loader first produced it.
    if (auto* cached = dynamic_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath))) {
        return cached;
    }

    const std::string lowerCase = lowerCased(fullPath);
    // Compressed containers are tested first: "Atlas.PVR.CCZ" lower-cases to "atlas.pvr.ccz",
    // which contains ".pvr", so it goes to addPVRImage with the full path, which then also serves
    // as its key.
    if (contains(lowerCase, ".pvr")) {
        return addPVRImage(fullPath.c_str());
    }
    if (contains(lowerCase, ".pkm")) {
        return addETCImage(fullPath.c_str());
    }

    // Stays unknown when no extension matches, and CCImage is then asked to decode with
    // kFmtUnknown.
    CCImage::EImageFormat format = CCImage::kFmtUnknown;
    if (contains(lowerCase, ".png")) {
        format = CCImage::kFmtPng;
    } else if (contains(lowerCase, ".jpg") || contains(lowerCase, ".jpeg")) {
        format = CCImage::kFmtJpg;
    } else if (contains(lowerCase, ".tif") || contains(lowerCase, ".tiff")) {
        format = CCImage::kFmtTiff;
    } else if (contains(lowerCase, ".webp")) {
        format = CCImage::kFmtWebp;
    }

    CCImage* image = new CCImage();
    CCTexture2D* result = nullptr;
    if (image->initWithImageFile(fullPath.c_str(), format)) {
        CCTexture2D* texture = new CCTexture2D();
        if (texture->initWithImage(image)) {
            m_pTextures->setObject(texture, fullPath);
            result = texture;
        } else {
            // The texture that failed to initialise is released just below and never stored, so
            // the call returns null.
            CCLog("q2d: Couldn't create texture for file:%s in CCTextureCache", path);
        }
        // The dictionary's reference replaces the creation reference.
        texture->release();
    }
    // The decoded image is needed only while the texture is built, and it is released on every
    // path, success or failure.
    image->release();
    return result;
}

// A texture read from a compressed-texture file by the given init, cached under the name asked for.
CCTexture2D* CCTextureCache::addCompressedImage(const char* path, bool (CCTexture2D::*init)(const char*),
                                                const char* kind) {
    if (path == nullptr) {
        return nullptr;
    }
    // Unlike addImage, this searches the cache under the path as given, before it is resolved.
    if (auto* cached = dynamic_cast<CCTexture2D*>(m_pTextures->objectForKey(std::string(path)))) {
        return cached;
    }
    const std::string fullPath = fullPathOf(path);
    CCTexture2D* texture = new CCTexture2D();
    // The member pointer lets one routine drive both initWithPVRFile and initWithETCFile; the
    // loader receives the resolved path while the entry is keyed by the name as given.
    if (!(texture->*init)(fullPath.c_str())) {
        CCLog("q2d: Couldn't add %s:%s in CCTextureCache", kind, path);
        texture->release();
        return nullptr;
    }
    m_pTextures->setObject(texture, std::string(path));
    // The texture is stored before it is autoreleased, so the dictionary's hold outlives the drain
    // of the autorelease pool.
    texture->autorelease();
    return texture;
}

CCTexture2D* CCTextureCache::addPVRImage(const char* path) {
    return addCompressedImage(path, &CCTexture2D::initWithPVRFile, "PVRImage");
}

CCTexture2D* CCTextureCache::addETCImage(const char* path) {
    return addCompressedImage(path, &CCTexture2D::initWithETCFile, "ETCImage");
}

CCTexture2D* CCTextureCache::addUIImage(CCImage* image, const char* key) {
    std::string fullPath;
    if (key != nullptr) {
        fullPath = fullPathOf(key);
        // Only a keyed call can return a cached texture; with a null key a new texture is built on
        // every call.
        if (auto* cached = dynamic_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath))) {
            return cached;
        }
    }
    CCTexture2D* texture = new CCTexture2D();
    // A texture that could not be made is neither cached nor handed out.
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    if (key != nullptr) {
        m_pTextures->setObject(texture, fullPath);
        // With a key, the creation reference goes to the autorelease pool once the dictionary
        // holds the texture; without one it stays unreleased and is the reference the caller owns.
        texture->autorelease();
    } else {
        CCLog("q2d: Couldn't add UIImage in CCTextureCache");
    }
    return texture;
}

void CCTextureCache::addTexture(const char* key, CCTexture2D* texture) {
    if (key == nullptr || texture == nullptr) {
        return;
    }
    // The key is not resolved to a full path, so textureForKey finds this entry only when the key
    // already equals its own full path.
    const std::string name(key);
    if (m_pTextures->objectForKey(name) == nullptr) {
        m_pTextures->setObject(texture, name);
    }
}

CCTexture2D* CCTextureCache::textureForKey(const char* key) {
    if (key == nullptr) {
        return nullptr;
    }
    // Returns null both for an absent key and for a stored object that is not a CCTexture2D.
    return dynamic_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPathOf(key)));
}

bool CCTextureCache::reloadTexture(const char* fileName) {
    if (fileName == nullptr) {
        return false;
    }
    const std::string fullPath = fullPathOf(fileName);
    if (fullPath.empty()) {
        return false;
    }
    auto* texture = dynamic_cast<CCTexture2D*>(m_pTextures->objectForKey(fullPath));
    if (texture == nullptr) {
        // A file not yet cached is simply loaded; the result is true when addImage produced a
        // texture.
        return addImage(fullPath.c_str()) != nullptr;
    }
    CCImage* image = new CCImage();
    bool reloaded = false;
    // The existing texture object is re-initialised in place, so every holder of the pointer sees
    // the new pixels; the file is decoded as PNG here whatever its extension.
    if (image->initWithImageFile(fullPath.c_str(), CCImage::kFmtPng)) {
        reloaded = texture->initWithImage(image);
    }
    image->release();
    return reloaded;
}

void CCTextureCache::removeAllTextures() { m_pTextures->removeAllObjects(); }

void CCTextureCache::removeUnusedTextures() {
    std::vector<std::string> unused;
    CCDICT_FOREACH(m_pTextures, element) {
        // A retain count of 1 means the dictionary's own reference is the only one left, so
        // nothing outside the cache is holding the texture.
        if (element->getObject()->retainCount() == 1) {
            unused.push_back(element->getStrKeyString());
        }
    }
    // Keys are gathered first and removed afterwards, so the dictionary is not changed while
    // CCDICT_FOREACH walks it.
    for (const std::string& key : unused) {
        m_pTextures->removeObjectForKey(key);
    }
}

void CCTextureCache::removeTexture(CCTexture2D* texture) {
    if (texture == nullptr) {
        return;
    }
    std::vector<std::string> keys;
    // Every entry is checked because one texture can sit under several names, for instance a full
    // path from addImage and a raw key from addTexture.
    CCDICT_FOREACH(m_pTextures, element) {
        if (element->getObject() == texture) {
            keys.push_back(element->getStrKeyString());
        }
    }
    for (const std::string& key : keys) {
        m_pTextures->removeObjectForKey(key);
    }
}

void CCTextureCache::removeTextureForKey(const char* textureKeyName) {
    if (textureKeyName == nullptr) {
        return;
    }
    m_pTextures->removeObjectForKey(fullPathOf(textureKeyName));
}

CCDictionary* CCTextureCache::snapshotTextures() {
    CCDictionary* snapshot = CCDictionary::create();
    CCDICT_FOREACH(m_pTextures, element) { snapshot->setObject(element->getObject(), element->getStrKeyString()); }
    return snapshot;
}

void CCTextureCache::dumpCachedTextureInfo() {
    unsigned long count = 0;
    uint64_t totalBytes = 0;
    CCDICT_FOREACH(m_pTextures, element) {
        // The static_cast relies on every entry being a texture, which holds for each setObject
        // call in this class.
        auto* texture = static_cast<CCTexture2D*>(element->getObject());
        const unsigned int bpp = texture->bitsPerPixelInVRAMForFormat();
        // Estimated from size and format for the base level only: 1024 x 1024 at 32 bpp is
        // 1024*1024*32/8 = 4194304 bytes, logged as 4096 KB. The 64-bit product keeps large sides
        // from wrapping.
        const uint64_t bytes = static_cast<uint64_t>(texture->getPixelsWide()) * texture->getPixelsHigh() * bpp / 8;
        totalBytes += bytes;
        ++count;
        const char* formatName = texture->stringForFormat();
        CCLog("q2d: \"%s\" rc=%lu id=%lu %s %lu x %lu @ %ld bpp => %lu KB", element->getStrKey(),
              static_cast<unsigned long>(texture->retainCount()), static_cast<unsigned long>(texture->getName()),
              formatName != nullptr ? formatName : "?", static_cast<unsigned long>(texture->getPixelsWide()),
              static_cast<unsigned long>(texture->getPixelsHigh()), static_cast<long>(bpp),
              static_cast<unsigned long>(bytes / 1024));
    }
    CCLog("q2d: CCTextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)", static_cast<long>(count),
          static_cast<unsigned long>(totalBytes / 1024), static_cast<double>(totalBytes) / (1024.0 * 1024.0));
}

const char* CCTextureCache::description() {
    return CCString::createWithFormat("<CCTextureCache | Number of textures = %u>", m_pTextures->count())->getCString();
}

}  // namespace q2d
