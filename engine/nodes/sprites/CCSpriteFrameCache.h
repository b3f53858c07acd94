#pragma once
// The engine's one registry of sprite frames by name, filled from sprite-sheet property lists
// (formats 0 to 3) and by hand. The first frame of a name wins. Main thread only.
#include <set>
#include <string>

#include "engine/base/CCObject.h"

namespace q2d {

class CCDictionary;
class CCSpriteFrame;
class CCTexture2D;

class CCSpriteFrameCache : public CCObject {
public:
    static CCSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    ~CCSpriteFrameCache() override;
    bool init();

    // The texture is the sheet's "textureFileName" (relative to the sheet) or the sheet's own
    // name with ".png"; a sheet already loaded is skipped.
    void addSpriteFramesWithFile(const char* plist);
    void addSpriteFramesWithFile(const char* plist, const char* textureFileName);
    void addSpriteFramesWithFile(const char* plist, CCTexture2D* texture);
    void addSpriteFrame(CCSpriteFrame* frame, const char* frameName);

    // The frame of the name or of the alias, or null.
    CCSpriteFrame* spriteFrameByName(const char* name);

    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const char* name);
    void removeSpriteFramesFromFile(const char* plist);
    void removeSpriteFramesFromTexture(CCTexture2D* texture);

    bool isSheetLoaded(const char* plist) const { return m_loadedFileNames.count(plist != nullptr ? plist : "") != 0; }

private:
    CCSpriteFrameCache();
    void addSpriteFramesWithDictionary(CCDictionary* dictionary, CCTexture2D* texture);

    CCDictionary* m_pSpriteFrames;
    CCDictionary* m_pSpriteFramesAliases;
    std::set<std::string> m_loadedFileNames;
};

}  // namespace q2d
