/*
 * Builds and holds the program's one table of sprite frames by name, plus a second table that maps
 * alias names to frame names. Each file loader reads the sheet as a property list, finds a
 * texture, and hands the parsed dictionary to addSpriteFramesWithDictionary, which builds frames
 * according to the sheet's "format" number. Loaded sheet paths are kept in a set, so loading the
 * same sheet again returns at once; removing frames by name, or as unused, clears that set so a
 * later load reads the sheet again. Lookups try the frame table first and the alias table second.
 * Both tables are null until init runs, which sharedSpriteFrameCache does on first use.
 */
#include "engine/nodes/sprites/CCSpriteFrameCache.h"

#include <cmath>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCGeometryParsers.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtils.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureCache.h"

namespace q2d {

namespace {

// Created by the first sharedSpriteFrameCache call. purgeSharedSpriteFrameCache releases it and
// resets it to null, so the next call builds a fresh, empty cache.
CCSpriteFrameCache* s_pSharedSpriteFrameCache = nullptr;

// Prefix for the warnings logged while a sheet's frames are parsed.
const char* const kAddFunction = "q2d::CCSpriteFrameCache::addSpriteFramesWithDictionary";

// A missing key or a value of another type reads as empty.
const char* text(CCDictionary* dictionary, const char* key) {
    auto* value = dynamic_cast<CCString*>(dictionary->objectForKey(key));
    return value != nullptr ? value->getCString() : "";
}
float real(CCDictionary* dictionary, const char* key) {
    auto* value = dynamic_cast<CCString*>(dictionary->objectForKey(key));
    return value != nullptr ? value->floatValue() : 0.0f;
}
int integer(CCDictionary* dictionary, const char* key) {
    auto* value = dynamic_cast<CCString*>(dictionary->objectForKey(key));
    return value != nullptr ? value->intValue() : 0;
}
// False unless the key holds a string whose boolValue is true.
bool boolean(CCDictionary* dictionary, const char* key) {
    auto* value = dynamic_cast<CCString*>(dictionary->objectForKey(key));
    return value != nullptr && value->boolValue();
}

// The property list at the sheet's full path; the caller releases it. Null when unreadable.
CCDictionary* readSheet(const char* plist) {
    // A null or empty name returns null before any file lookup, so callers log the failure and
    // return.
    if (plist == nullptr || *plist == '\0') {
        return nullptr;
    }
    // The name is resolved through the file utilities' search paths before the file is read.
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    return CCDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
}

}  // namespace

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    if (s_pSharedSpriteFrameCache == nullptr) {
        s_pSharedSpriteFrameCache = new CCSpriteFrameCache();
        s_pSharedSpriteFrameCache->init();
    }
    return s_pSharedSpriteFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() {
    if (s_pSharedSpriteFrameCache != nullptr) {
        s_pSharedSpriteFrameCache->release();
        s_pSharedSpriteFrameCache = nullptr;
    }
}

// The tables stay null until init, so a cache made by the constructor alone cannot be used yet.
CCSpriteFrameCache::CCSpriteFrameCache() : m_pSpriteFrames(nullptr), m_pSpriteFramesAliases(nullptr) {}

CCSpriteFrameCache::~CCSpriteFrameCache() {
    if (m_pSpriteFrames != nullptr) m_pSpriteFrames->release();
    if (m_pSpriteFramesAliases != nullptr) m_pSpriteFramesAliases->release();
}

// Only tables that are missing get allocated. A second call keeps the frames but forgets which
// sheets were loaded.
bool CCSpriteFrameCache::init() {
    if (m_pSpriteFrames == nullptr) m_pSpriteFrames = new CCDictionary();
    if (m_pSpriteFramesAliases == nullptr) m_pSpriteFramesAliases = new CCDictionary();
    m_loadedFileNames.clear();
    return true;
}

// The dictionary must not be null, because objectForKey is called on it directly. A format other
// than 0 to 3 creates no frames.
void CCSpriteFrameCache::addSpriteFramesWithDictionary(CCDictionary* dictionary, CCTexture2D* texture) {
    auto* metadata = dynamic_cast<CCDictionary*>(dictionary->objectForKey("metadata"));
    auto* frames = dynamic_cast<CCDictionary*>(dictionary->objectForKey("frames"));
    // A sheet without "metadata", or without a "format" key in it, is read as format 0.
    const int format = metadata != nullptr ? integer(metadata, "format") : 0;
    if (frames == nullptr) {
        return;
    }
    CCDICT_FOREACH(frames, element) {
        auto* frameDict = dynamic_cast<CCDictionary*>(element->getObject());
        const std::string name = element->getStrKeyString();
        // A name already in the table keeps its existing frame, so a later sheet cannot replace
        // it. Entries that are not dictionaries are skipped.
        if (frameDict == nullptr || m_pSpriteFrames->objectForKey(name) != nullptr) {
            continue;
        }
        CCSpriteFrame* frame = nullptr;
        if (format == 0) {
            const float x = real(frameDict, "x");
            const float y = real(frameDict, "y");
            const float w = real(frameDict, "width");
            const float h = real(frameDict, "height");
            const float ox = real(frameDict, "offsetX");
            const float oy = real(frameDict, "offsetY");
            int ow = integer(frameDict, "originalWidth");
            int oh = integer(frameDict, "originalHeight");
            // Zero here means the key was absent or not a number. The frame is still built, with 0
            // as that original dimension.
            if (ow == 0 || oh == 0) {
                CCLog("%s : %s", kAddFunction,
                      "q2d: WARNING: originalWidth/Height not found on the CCSpriteFrame. AnchorPoint won't work as "
                      "expected. Regenrate the .plist");
            }
            // A negative size from the sheet becomes positive, e.g. originalWidth -64 becomes 64.
            ow = std::abs(ow);
            oh = std::abs(oh);
            frame = new CCSpriteFrame();
            frame->initWithTexture(texture, CCRect(x, y, w, h), false, CCPoint(ox, oy),
                                   CCSize(static_cast<float>(ow), static_cast<float>(oh)));
        } else if (format == 1 || format == 2) {
            const CCRect rect = CCRectFromString(text(frameDict, "frame"));
            // Format 1 frames are never rotated; only format 2 reads the "rotated" key.
            const bool rotated = format == 2 && boolean(frameDict, "rotated");
            frame = new CCSpriteFrame();
            frame->initWithTexture(texture, rect, rotated, CCPointFromString(text(frameDict, "offset")),
                                   CCSizeFromString(text(frameDict, "sourceSize")));
        } else if (format == 3) {
            // Format 3 takes the rect's origin from textureRect and its size from spriteSize. For
            // example, a textureRect at (10, 20) with a spriteSize of 32x48 gives the rect (10,
            // 20, 32, 48).
            const CCSize spriteSize = CCSizeFromString(text(frameDict, "spriteSize"));
            const CCPoint spriteOffset = CCPointFromString(text(frameDict, "spriteOffset"));
            const CCSize sourceSize = CCSizeFromString(text(frameDict, "spriteSourceSize"));
            const CCRect textureRect = CCRectFromString(text(frameDict, "textureRect"));
            const bool rotated = boolean(frameDict, "textureRotated");
            // Each alias maps to this frame's name, stored as a CCString. An alias that already
            // exists is warned about and then overwritten, so for aliases the last sheet wins.
            // Aliases are recorded only for frames that were not skipped above.
            if (auto* aliases = dynamic_cast<CCArray*>(frameDict->objectForKey("aliases"))) {
                for (unsigned int i = 0; i < aliases->count(); ++i) {
                    auto* alias = dynamic_cast<CCString*>(aliases->objectAtIndex(i));
                    if (alias == nullptr) {
                        continue;
                    }
                    const std::string aliasName = alias->getCString();
                    if (m_pSpriteFramesAliases->objectForKey(aliasName) != nullptr) {
                        CCLog("%s : q2d: WARNING: an alias with name %s already exists", kAddFunction,
                              aliasName.c_str());
                    }
                    m_pSpriteFramesAliases->setObject(CCString::create(name), aliasName);
                }
            }
            frame = new CCSpriteFrame();
            frame->initWithTexture(texture, CCRect(textureRect.origin.x, textureRect.origin.y, spriteSize.width,
                                                   spriteSize.height),
                                   rotated, spriteOffset, sourceSize);
        }
        // Unknown formats leave frame null and add nothing. The release drops the reference taken
        // by new, leaving the table's reference.
        if (frame != nullptr) {
            m_pSpriteFrames->setObject(frame, name);
            frame->release();
        }
    }
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, CCTexture2D* texture) {
    // isSheetLoaded reads the same set. The texture passed in is not checked here.
    if (plist == nullptr || m_loadedFileNames.count(plist) != 0) {
        return;
    }
    CCDictionary* dictionary = readSheet(plist);
    if (dictionary == nullptr) {
        CCLog("q2d: CCSpriteFrameCache: couldn't read the sprite sheet %s", plist);
        return;
    }
    addSpriteFramesWithDictionary(dictionary, texture);
    dictionary->release();
    // The sheet is recorded only after a successful read, so a failed read can be retried by a
    // later call.
    m_loadedFileNames.insert(plist);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist, const char* textureFileName) {
    // The texture cache loads the image or returns it if already cached. A null name or a failed
    // load adds nothing and leaves the sheet unrecorded.
    CCTexture2D* texture =
        textureFileName != nullptr ? CCTextureCache::sharedTextureCache()->addImage(textureFileName) : nullptr;
    if (texture != nullptr) {
        addSpriteFramesWithFile(plist, texture);
    } else {
        CCLog("q2d: CCSpriteFrameCache: couldn't load texture file. File not found %s",
              textureFileName != nullptr ? textureFileName : "(null)");
    }
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const char* plist) {
    if (plist == nullptr || m_loadedFileNames.count(plist) != 0) {
        return;
    }
    CCDictionary* dictionary = readSheet(plist);
    if (dictionary == nullptr) {
        CCLog("q2d: CCSpriteFrameCache: couldn't read the sprite sheet %s", plist);
        return;
    }
    std::string texturePath;
    if (auto* metadata = dynamic_cast<CCDictionary*>(dictionary->objectForKey("metadata"))) {
        const char* name = text(metadata, "textureFileName");
        if (*name != '\0') {
            // textureFileName is resolved relative to the sheet's own location.
            texturePath = CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(name, plist);
        }
    }
    // The fallback replaces everything from the last dot with ".png", e.g. "ui/icons.plist"
    // becomes "ui/icons.png". A name with no dot just gets ".png" appended.
    if (texturePath.empty()) {
        texturePath = plist;
        const size_t dot = texturePath.find_last_of('.');
        if (dot != std::string::npos) {
            texturePath.erase(dot);
        }
        texturePath += ".png";
        CCLog("q2d: CCSpriteFrameCache: Trying to use file %s as texture", texturePath.c_str());
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
    // Frames are added, and the sheet recorded, only when the texture loaded. The dictionary is
    // released on both paths.
    if (texture != nullptr) {
        addSpriteFramesWithDictionary(dictionary, texture);
        m_loadedFileNames.insert(plist);
    } else {
        CCLog("q2d: CCSpriteFrameCache: Couldn't load texture");
    }
    dictionary->release();
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* frame, const char* frameName) {
    if (frame == nullptr || frameName == nullptr) {
        CCLog("q2d: CCSpriteFrameCache: a frame and a name are needed to add a frame");
        return;
    }
    // Unlike sheet loading, this does not check whether the name is already present.
    m_pSpriteFrames->setObject(frame, frameName);
}

CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // A direct name is tried first, then the alias table, whose value is the frame's real name. An
    // unknown name returns null without logging; only an alias that points to no frame is logged.
    if (auto* frame = dynamic_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(name))) {
        return frame;
    }
    auto* key = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(name));
    if (key == nullptr) {
        return nullptr;
    }
    auto* frame = dynamic_cast<CCSpriteFrame*>(m_pSpriteFrames->objectForKey(key->getCString()));
    if (frame == nullptr) {
        CCLog("q2d: CCSpriteFrameCache: Frame '%s' not found", name);
    }
    return frame;
}

void CCSpriteFrameCache::removeSpriteFrames() {
    // Emptying both tables and the loaded set lets every sheet be loaded again from scratch.
    m_pSpriteFrames->removeAllObjects();
    m_pSpriteFramesAliases->removeAllObjects();
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    std::vector<std::string> unused;
    // A retain count of 1 means only the table holds the frame. Names are collected first and
    // removed after the loop, so the dictionary does not change while it is being iterated.
    CCDICT_FOREACH(m_pSpriteFrames, element) {
        if (element->getObject()->retainCount() == 1) {
            unused.push_back(element->getStrKeyString());
        }
    }
    for (const std::string& name : unused) {
        CCLog("q2d: CCSpriteFrameCache: removing unused frame: %s", name.c_str());
        m_pSpriteFrames->removeObjectForKey(name);
        removed = true;
    }
    // Once any frame is gone, a sheet may be only partly present. Clearing the set lets a reload
    // add back the missing names.
    if (removed) {
        m_loadedFileNames.clear();
    }
}

void CCSpriteFrameCache::removeSpriteFrameByName(const char* name) {
    if (name == nullptr) {
        return;
    }
    // When the name is an alias, the frame it points to and that one alias are removed; other
    // aliases of the same frame stay. Otherwise the name is removed as a frame name.
    if (auto* key = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(name))) {
        const std::string frameName = key->getCString();
        m_pSpriteFrames->removeObjectForKey(frameName);
        m_pSpriteFramesAliases->removeObjectForKey(name);
    } else {
        m_pSpriteFrames->removeObjectForKey(name);
    }
    m_loadedFileNames.clear();
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const char* plist) {
    // The sheet is read again only to learn its frame names. If it cannot be read, its loaded mark
    // stays.
    CCDictionary* dictionary = readSheet(plist);
    if (dictionary == nullptr) {
        CCLog("q2d: CCSpriteFrameCache: couldn't read the sprite sheet %s", plist != nullptr ? plist : "(null)");
        return;
    }
    if (auto* frames = dynamic_cast<CCDictionary*>(dictionary->objectForKey("frames"))) {
        CCDICT_FOREACH(frames, element) {
            if (m_pSpriteFrames->objectForKey(element->getStrKeyString()) != nullptr) {
                m_pSpriteFrames->removeObjectForKey(element->getStrKeyString());
            }
        }
    }
    dictionary->release();
    // The mark is erased even when none of the sheet's frames were present.
    m_loadedFileNames.erase(plist);
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture) {
    std::vector<std::string> matching;
    CCDICT_FOREACH(m_pSpriteFrames, element) {
        auto* frame = dynamic_cast<CCSpriteFrame*>(element->getObject());
        // Frames that hold only a file name are compared through getTexture, i.e. the texture the
        // cache returns for that name. Names are collected first and removed after the loop, as in
        // removeUnusedSpriteFrames.
        if (frame != nullptr && frame->getTexture() == texture) {
            matching.push_back(element->getStrKeyString());
        }
    }
    for (const std::string& name : matching) {
        m_pSpriteFrames->removeObjectForKey(name);
    }
}

}  // namespace q2d
