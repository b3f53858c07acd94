/*
 * Builds sprite animations and keeps named ones in a shared cache. A CCAnimationFrame pairs a
 * sprite frame with a delay counted in units and optional user info. A CCAnimation holds an array
 * of such frames, a delay per unit and a loop count, and adds the frames' units into a running
 * total. CCAnimationCache is a lazily created singleton that maps names to animations. It can fill
 * itself from a plist: it first loads the listed sprite sheets into the sprite-frame cache, then
 * looks each frame up there by name, so a frame whose sheet was never loaded is skipped.
 */
#include "engine/nodes/sprites/CCAnimation.h"

#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtils.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "engine/nodes/sprites/CCSpriteFrameCache.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureCache.h"

namespace q2d {

namespace {

// Swaps a retained pointer field. Retaining the new value before releasing the old one keeps the
// new value alive even when the old object held its only reference. Assigning the value already
// stored returns early, so the reference count is unchanged.
template <class T>
void retainAssign(T*& field, T* value) {
    if (field == value) {
        return;
    }
    if (value != nullptr) value->retain();
    if (field != nullptr) field->release();
    field = value;
}

// Created on the first sharedAnimationCache() call and dropped by purgeSharedAnimationCache(); a
// later call then makes a fresh, empty cache.
CCAnimationCache* s_pSharedAnimationCache = nullptr;

}  // namespace

// --- CCAnimationFrame -------------------------------------------------------------------------

CCAnimationFrame::CCAnimationFrame() : m_pSpriteFrame(nullptr), m_fDelayUnits(0.0f), m_pUserInfo(nullptr) {}

// Balances the retains taken by setSpriteFrame and setUserInfo.
CCAnimationFrame::~CCAnimationFrame() {
    if (m_pSpriteFrame != nullptr) m_pSpriteFrame->release();
    if (m_pUserInfo != nullptr) m_pUserInfo->release();
}

bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo) {
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

void CCAnimationFrame::setSpriteFrame(CCSpriteFrame* spriteFrame) { retainAssign(m_pSpriteFrame, spriteFrame); }

void CCAnimationFrame::setUserInfo(CCDictionary* userInfo) { retainAssign(m_pUserInfo, userInfo); }

// Fills the object the zone supplies when it is a CCAnimationFrame, and otherwise a new one.
// Either way the result is not autoreleased, so the caller owns it. The sprite frame and user info
// are deep-copied and autoreleased, so after initWithSpriteFrame retains them the copy is their
// only owner.
CCObject* CCAnimationFrame::copyWithZone(CCZone* zone) {
    CCAnimationFrame* copy = zone != nullptr && zone->m_pCopyObject != nullptr
                                 ? dynamic_cast<CCAnimationFrame*>(zone->m_pCopyObject)
                                 : nullptr;
    if (copy == nullptr) {
        copy = new CCAnimationFrame();
    }
    CCSpriteFrame* frame = nullptr;
    if (m_pSpriteFrame != nullptr) {
        frame = static_cast<CCSpriteFrame*>(m_pSpriteFrame->copy());
        frame->autorelease();
    }
    CCDictionary* info = nullptr;
    if (m_pUserInfo != nullptr) {
        info = static_cast<CCDictionary*>(m_pUserInfo->copy());
        if (info != nullptr) info->autorelease();
    }
    copy->initWithSpriteFrame(frame, m_fDelayUnits, info);
    return copy;
}

// --- CCAnimation ------------------------------------------------------------------------------

CCAnimation::CCAnimation()
    : m_fTotalDelayUnits(0.0f),
      m_fDelayPerUnit(0.0f),
      m_fDuration(0.0f),
      m_pFrames(nullptr),
      m_bRestoreOriginalFrame(false),
      m_uLoops(0) {}

// The frames array is retained through setFrames, so this release balances that retain.
CCAnimation::~CCAnimation() {
    if (m_pFrames != nullptr) m_pFrames->release();
}

// Each factory drops the reference from new with autorelease, so the caller gets an object it does
// not own.
CCAnimation* CCAnimation::create() {
    auto* animation = new CCAnimation();
    animation->init();
    animation->autorelease();
    return animation;
}

CCAnimation* CCAnimation::create(CCArray* animationFrames, float delayPerUnit) {
    return create(animationFrames, delayPerUnit, 1);
}

CCAnimation* CCAnimation::create(CCArray* animationFrames, float delayPerUnit, unsigned int loops) {
    auto* animation = new CCAnimation();
    animation->initWithAnimationFrames(animationFrames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

CCAnimation* CCAnimation::createWithSpriteFrames(CCArray* spriteFrames, float delay) {
    auto* animation = new CCAnimation();
    animation->initWithSpriteFrames(spriteFrames, delay);
    animation->autorelease();
    return animation;
}

// An empty animation with one loop and no delay.
bool CCAnimation::init() { return initWithSpriteFrames(nullptr, 0.0f); }

// Wraps each CCSpriteFrame in the array in a new animation frame of one delay unit; entries of any
// other type are skipped. For example, three sprite frames add three units to the total.
bool CCAnimation::initWithSpriteFrames(CCArray* spriteFrames, float delay) {
    m_uLoops = 1;
    m_fDelayPerUnit = delay;
    setFrames(CCArray::create());
    if (spriteFrames != nullptr) {
        for (unsigned int i = 0; i < spriteFrames->count(); ++i) {
            if (auto* frame = dynamic_cast<CCSpriteFrame*>(spriteFrames->objectAtIndex(i))) {
                addSpriteFrame(frame);
            }
        }
    }
    return true;
}

// Adds each frame's delay units to m_fTotalDelayUnits rather than resetting it, so on a fresh
// animation frames of 1, 2 and 0.5 units give 3.5. A null array yields an empty animation.
bool CCAnimation::initWithAnimationFrames(CCArray* animationFrames, float delayPerUnit, unsigned int loops) {
    m_fDelayPerUnit = delayPerUnit;
    m_uLoops = loops;
    // The same frame objects in a new array (not copies).
    CCArray* frames = CCArray::createWithCapacity(animationFrames != nullptr ? animationFrames->count() : 0);
    if (animationFrames != nullptr) {
        frames->addObjectsFromArray(animationFrames);
    }
    setFrames(frames);
    for (unsigned int i = 0; i < m_pFrames->count(); ++i) {
        if (auto* frame = dynamic_cast<CCAnimationFrame*>(m_pFrames->objectAtIndex(i))) {
            m_fTotalDelayUnits += frame->getDelayUnits();
        }
    }
    return true;
}

void CCAnimation::setFrames(CCArray* frames) { retainAssign(m_pFrames, frames); }

// Lazily creates the frames array. Releasing the reference from new after addObject leaves the
// array as the holder of the frame.
void CCAnimation::addSpriteFrame(CCSpriteFrame* frame) {
    if (m_pFrames == nullptr) {
        setFrames(CCArray::create());
    }
    auto* animationFrame = new CCAnimationFrame();
    animationFrame->initWithSpriteFrame(frame, 1.0f, nullptr);
    m_pFrames->addObject(animationFrame);
    animationFrame->release();
    m_fTotalDelayUnits += 1.0f;
}

// Uses the whole texture as one frame. The rect keeps its default origin and takes the texture's
// content size. A null name, or an image the texture cache cannot load, adds nothing.
void CCAnimation::addSpriteFrameWithFileName(const char* fileName) {
    CCTexture2D* texture = fileName != nullptr ? CCTextureCache::sharedTextureCache()->addImage(fileName) : nullptr;
    if (texture == nullptr) {
        return;
    }
    CCRect rect;
    rect.size = texture->getContentSize();
    addSpriteFrame(CCSpriteFrame::createWithTexture(texture, rect));
}

void CCAnimation::addSpriteFrameWithTexture(CCTexture2D* texture, const CCRect& rect) {
    addSpriteFrame(CCSpriteFrame::createWithTexture(texture, rect));
}

// Forwards to create, so the result is an autoreleased CCAnimation.
CCAnimationData* CCAnimation::createWithFrames(CCArray* frames, float delayPerUnit, unsigned int loops) {
    return create(frames, delayPerUnit, loops);
}

// The copy shares the original's CCAnimationFrame objects because initWithAnimationFrames puts the
// same objects into a new array. Changing a frame therefore affects both animations. The result is
// not autoreleased.
CCObject* CCAnimation::copyWithZone(CCZone* zone) {
    CCAnimation* copy = zone != nullptr && zone->m_pCopyObject != nullptr
                            ? dynamic_cast<CCAnimation*>(zone->m_pCopyObject)
                            : nullptr;
    if (copy == nullptr) {
        copy = new CCAnimation();
    }
    copy->initWithAnimationFrames(m_pFrames, m_fDelayPerUnit, m_uLoops);
    copy->setRestoreOriginalFrame(m_bRestoreOriginalFrame);
    return copy;
}

// --- CCAnimationCache -------------------------------------------------------------------------

CCAnimationCache* CCAnimationCache::sharedAnimationCache() {
    // Lazily created on first use.
    if (s_pSharedAnimationCache == nullptr) {
        s_pSharedAnimationCache = new CCAnimationCache();
        s_pSharedAnimationCache->init();
    }
    return s_pSharedAnimationCache;
}

void CCAnimationCache::purgeSharedAnimationCache() {
    if (s_pSharedAnimationCache != nullptr) {
        s_pSharedAnimationCache->release();
        s_pSharedAnimationCache = nullptr;
    }
}

CCAnimationCache::CCAnimationCache() : m_pAnimations(nullptr) {}

CCAnimationCache::~CCAnimationCache() {
    if (m_pAnimations != nullptr) m_pAnimations->release();
}

// Creates the dictionary only once, so a repeated init keeps the animations already stored.
bool CCAnimationCache::init() {
    if (m_pAnimations == nullptr) m_pAnimations = new CCDictionary();
    return true;
}

// Null input is logged and ignored. The animation is stored under the given name.
void CCAnimationCache::addAnimation(CCAnimation* animation, const char* name) {
    if (animation == nullptr || name == nullptr) {
        CCLog("q2d: CCAnimationCache: an animation and a name are needed to add an animation");
        return;
    }
    m_pAnimations->setObject(animation, name);
}

void CCAnimationCache::removeAnimationByName(const char* name) {
    if (name == nullptr) {
        return;
    }
    m_pAnimations->removeObjectForKey(name);
}

// Null when the name is null, unknown, or maps to something that is not a CCAnimation.
CCAnimation* CCAnimationCache::animationByName(const char* name) {
    return name != nullptr ? dynamic_cast<CCAnimation*>(m_pAnimations->objectForKey(name)) : nullptr;
}

// The dictionary comes from a create call yet is released here, so this function owns it. The
// plist name as given, not the full path, is passed on as the base for sprite-sheet paths.
void CCAnimationCache::addAnimationsWithFile(const char* plist) {
    if (plist == nullptr || *plist == '\0') {
        CCLog("q2d: CCAnimationCache: no animation file named");
        return;
    }
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    CCDictionary* dictionary = CCDictionary::createWithContentsOfFileThreadSafe(fullPath.c_str());
    if (dictionary == nullptr) {
        CCLog("q2d: CCAnimationCache: couldn't read the animation file %s", plist);
        return;
    }
    addAnimationsWithDictionary(dictionary, plist);
    dictionary->release();
}

// Without a properties entry the format defaults to 1. With properties but no format key it
// becomes 0, which reaches the unsupported branch, logs, and adds nothing. Sheets are loaded
// before parsing because both parsers look frames up in the sprite-frame cache.
void CCAnimationCache::addAnimationsWithDictionary(CCDictionary* dictionary, const char* plist) {
    auto* animations = dictionary != nullptr ? dynamic_cast<CCDictionary*>(dictionary->objectForKey("animations"))
                                             : nullptr;
    if (animations == nullptr) {
        CCLog("q2d: CCAnimationCache: No animations were found in provided dictionary.");
        return;
    }
    int format = 1;
    if (auto* properties = dynamic_cast<CCDictionary*>(dictionary->objectForKey("properties"))) {
        auto* formatValue = dynamic_cast<CCString*>(properties->objectForKey("format"));
        format = formatValue != nullptr ? formatValue->intValue() : 0;
        if (auto* sheets = dynamic_cast<CCArray*>(properties->objectForKey("spritesheets"))) {
            for (unsigned int i = 0; i < sheets->count(); ++i) {
                auto* sheet = dynamic_cast<CCString*>(sheets->objectAtIndex(i));
                if (sheet == nullptr) {
                    continue;
                }
                std::string path = sheet->getCString();
                // With a plist name the sheet path is resolved relative to it; without one it is
                // used as written.
                if (plist != nullptr) {
                    path = CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(sheet->getCString(), plist);
                }
                CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(path.c_str());
            }
        }
    }
    if (format == 1) {
        parseVersion1(animations);
    } else if (format == 2) {
        parseVersion2(animations);
    } else {
        CCLog("q2d: CCAnimationCache: unsupported animation format %d", format);
    }
}

namespace {

void logNoFrames(const std::string& name) {
    CCLog("q2d: CCAnimationCache: Animation '%s' found in dictionary without any frames - cannot add to animation "
          "cache.",
          name.c_str());
}

void logMissingFrame(const std::string& animation, const char* frame) {
    CCLog("q2d: CCAnimationCache: Animation '%s' refers to frame '%s' which is not currently in the "
          "CCSpriteFrameCache. This frame will not be added to the animation.",
          animation.c_str(), frame);
}

// Yields 0 when the key is missing or its value is not a string.
float realValue(CCDictionary* dictionary, const char* key) {
    auto* value = dynamic_cast<CCString*>(dictionary->objectForKey(key));
    return value != nullptr ? value->floatValue() : 0.0f;
}

}  // namespace

// Every frame gets one delay unit, and the animation's "delay" becomes its delay per unit. Missing
// frames are logged and skipped. For example, with three names of which two are found, the
// animation is still added with two frames and a warning. An animation with no frames found is not
// added.
void CCAnimationCache::parseVersion1(CCDictionary* animations) {
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCDICT_FOREACH(animations, element) {
        const std::string name = element->getStrKeyString();
        auto* animationDict = dynamic_cast<CCDictionary*>(element->getObject());
        auto* frameNames =
            animationDict != nullptr ? dynamic_cast<CCArray*>(animationDict->objectForKey("frames")) : nullptr;
        if (frameNames == nullptr) {
            logNoFrames(name);
            continue;
        }
        const float delay = realValue(animationDict, "delay");
        CCArray* frames = CCArray::createWithCapacity(frameNames->count());
        for (unsigned int i = 0; i < frameNames->count(); ++i) {
            auto* frameName = dynamic_cast<CCString*>(frameNames->objectAtIndex(i));
            const char* text = frameName != nullptr ? frameName->getCString() : "";
            CCSpriteFrame* spriteFrame = frameCache->spriteFrameByName(text);
            if (spriteFrame == nullptr) {
                logMissingFrame(name, text);
                continue;
            }
            auto* animationFrame = new CCAnimationFrame();
            animationFrame->initWithSpriteFrame(spriteFrame, 1.0f, nullptr);
            frames->addObject(animationFrame);
            animationFrame->release();
        }
        if (frames->count() == 0) {
            CCLog("q2d: CCAnimationCache: None of the frames for animation '%s' were found in the CCSpriteFrameCache. "
                  "Animation is not being added to the Animation Cache.",
                  name.c_str());
            continue;
        }
        if (frames->count() != frameNames->count()) {
            CCLog("q2d: CCAnimationCache: An animation in your dictionary refers to a frame which is not in the "
                  "CCSpriteFrameCache. Some or all of the frames for the animation '%s' may be missing.",
                  name.c_str());
        }
        // create autoreleases the animation, so the cache holds the reference that keeps it alive.
        addAnimation(CCAnimation::create(frames, delay, 1), name.c_str());
    }
}

// Each frame entry supplies its own delay units (0 if absent) and may supply a "notification"
// dictionary as user info. Entries that are not dictionaries are skipped without a log. Unlike
// format 1, the animation is added even when none of its frames were found.
void CCAnimationCache::parseVersion2(CCDictionary* animations) {
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCDICT_FOREACH(animations, element) {
        const std::string name = element->getStrKeyString();
        auto* animationDict = dynamic_cast<CCDictionary*>(element->getObject());
        if (animationDict == nullptr) {
            logNoFrames(name);
            continue;
        }
        auto* loopsValue = dynamic_cast<CCString*>(animationDict->objectForKey("loops"));
        auto* restoreValue = dynamic_cast<CCString*>(animationDict->objectForKey("restoreOriginalFrame"));
        const bool restore = restoreValue != nullptr && restoreValue->boolValue();
        auto* frameList = dynamic_cast<CCArray*>(animationDict->objectForKey("frames"));
        if (frameList == nullptr) {
            logNoFrames(name);
            continue;
        }
        CCArray* frames = CCArray::createWithCapacity(frameList->count());
        for (unsigned int i = 0; i < frameList->count(); ++i) {
            auto* entry = dynamic_cast<CCDictionary*>(frameList->objectAtIndex(i));
            if (entry == nullptr) {
                continue;
            }
            auto* frameName = dynamic_cast<CCString*>(entry->objectForKey("spriteframe"));
            const char* text = frameName != nullptr ? frameName->getCString() : "";
            CCSpriteFrame* spriteFrame = frameCache->spriteFrameByName(text);
            if (spriteFrame == nullptr) {
                logMissingFrame(name, text);
                continue;
            }
            auto* userInfo = dynamic_cast<CCDictionary*>(entry->objectForKey("notification"));
            auto* animationFrame = new CCAnimationFrame();
            animationFrame->initWithSpriteFrame(spriteFrame, realValue(entry, "delayUnits"), userInfo);
            frames->addObject(animationFrame);
            animationFrame->release();
        }
        const float delayPerUnit = realValue(animationDict, "delayPerUnit");
        // A missing or empty "loops" value means one loop.
        const unsigned int loops =
            loopsValue != nullptr && loopsValue->length() > 0 ? static_cast<unsigned int>(loopsValue->intValue()) : 1;
        auto* animation = new CCAnimation();
        animation->initWithAnimationFrames(frames, delayPerUnit, loops);
        animation->setRestoreOriginalFrame(restore);
        addAnimation(animation, name.c_str());
        // Releases the reference from new, leaving the cache as the animation's holder.
        animation->release();
    }
}

}  // namespace q2d
