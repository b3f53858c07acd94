#pragma once
// Frame animations: a list of sprite frames, each shown for a number of delay units, with the
// length of one unit, a loop count and whether the sprite gets its original frame back at the
// end. The frame-animation action (CCAnimate) plays them on sprites.
#include "engine/actions/CCActionTargets.h"
#include "engine/base/CCDictionary.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"

namespace q2d {

class CCArray;
class CCTexture2D;

class CCAnimationFrame : public CCAnimationFrameData {
public:
    CCAnimationFrame();
    ~CCAnimationFrame() override;

    bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo);

    CCSpriteFrame* getSpriteFrame() override { return m_pSpriteFrame; }
    virtual void setSpriteFrame(CCSpriteFrame* spriteFrame);
    float getDelayUnits() override { return m_fDelayUnits; }
    virtual void setDelayUnits(float delayUnits) { m_fDelayUnits = delayUnits; }
    CCDictionary* getUserInfo() override { return m_pUserInfo; }
    virtual void setUserInfo(CCDictionary* userInfo);

    CCObject* copyWithZone(CCZone* zone) override;

private:
    CCSpriteFrame* m_pSpriteFrame;
    float m_fDelayUnits;
    CCDictionary* m_pUserInfo;
};

class CCAnimation : public CCAnimationData {
public:
    CCAnimation();
    ~CCAnimation() override;

    // Autoreleased.
    static CCAnimation* create();
    static CCAnimation* create(CCArray* animationFrames, float delayPerUnit);
    static CCAnimation* create(CCArray* animationFrames, float delayPerUnit, unsigned int loops);
    static CCAnimation* createWithSpriteFrames(CCArray* spriteFrames, float delay = 0.0f);

    bool init();
    bool initWithSpriteFrames(CCArray* spriteFrames, float delay = 0.0f);
    // Adds the frames' units to the total without resetting it first.
    bool initWithAnimationFrames(CCArray* animationFrames, float delayPerUnit, unsigned int loops);

    void addSpriteFrame(CCSpriteFrame* frame);
    // A file that cannot be loaded adds nothing.
    void addSpriteFrameWithFileName(const char* fileName);
    void addSpriteFrameWithTexture(CCTexture2D* texture, const CCRect& rect);

    float getTotalDelayUnits() override { return m_fTotalDelayUnits; }
    float getDelayPerUnit() override { return m_fDelayPerUnit; }
    virtual void setDelayPerUnit(float delayPerUnit) { m_fDelayPerUnit = delayPerUnit; }
    float getDuration() override { return m_fTotalDelayUnits * m_fDelayPerUnit; }
    CCArray* getFrames() override { return m_pFrames; }
    virtual void setFrames(CCArray* frames);
    bool getRestoreOriginalFrame() override { return m_bRestoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) override { m_bRestoreOriginalFrame = restore; }
    unsigned int getLoops() override { return m_uLoops; }
    virtual void setLoops(unsigned int loops) { m_uLoops = loops; }

    CCAnimationData* createWithFrames(CCArray* frames, float delayPerUnit, unsigned int loops) override;
    CCObject* copyWithZone(CCZone* zone) override;

private:
    float m_fTotalDelayUnits;
    float m_fDelayPerUnit;
    float m_fDuration;
    CCArray* m_pFrames;
    bool m_bRestoreOriginalFrame;
    unsigned int m_uLoops;
};

// Animations by name, filled by hand or from animation property lists (formats 1 and 2).
class CCAnimationCache : public CCObject {
public:
    static CCAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    ~CCAnimationCache() override;
    bool init();

    void addAnimation(CCAnimation* animation, const char* name);
    void removeAnimationByName(const char* name);
    CCAnimation* animationByName(const char* name);

    void addAnimationsWithFile(const char* plist);
    // The sheets it names are resolved relative to the file when one is given.
    void addAnimationsWithDictionary(CCDictionary* dictionary, const char* plist = nullptr);

private:
    CCAnimationCache();
    void parseVersion1(CCDictionary* animations);
    void parseVersion2(CCDictionary* animations);

    CCDictionary* m_pAnimations;
};

}  // namespace q2d
