// Animations: the frame-animation action stepping a sprite's frames at their delays (read back as
// pixels), the animation cache's two property-list formats, and frames shown by name.
#include <gtest/gtest.h>

#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionManager.h"
#include "engine/actions/CCActionProperties.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/nodes/sprites/CCAnimation.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/nodes/sprites/CCSpriteFrameCache.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCAnimation;
using q2d::CCAnimationCache;
using q2d::CCArray;
using q2d::CCDictionary;
using q2d::CCPoint;
using q2d::CCRect;
using q2d::CCString;


// Fixture that cuts a four-texel strip into four one-texel frames named by colour, frame i at x =
// i, and adds them to the shared sprite frame cache.
class AnimationTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // RenderTest may skip the test, in which case no texture or frames are made.
        if (IsSkipped()) return;
        strip = texture({kRed, kGreen, kBlue, kWhite}, 4);
        const char* names[] = {"red", "green", "blue", "white"};
        for (int i = 0; i < 4; ++i) {
            q2d::CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
                q2d::CCSpriteFrame::createWithTexture(strip, CCRect(float(i), 0, 1, 1)), names[i]);
        }
    }

    // The colour the sprite shows, drawn 8 times larger in the middle of the target.
    Pixel shown(q2d::CCSprite* sprite) {
        // Scaling the one-texel frame by 8 makes it cover a block around the sampled point, so the
        // read pixel is the frame's colour.
        sprite->setPosition(CCPoint(32, 32));
        sprite->setScale(8);
        return pixel(render({sprite}), 32, 32);
    }

    // units is the frame's length in delay units; the frame is autoreleased, so an array that
    // takes it keeps it alive.
    static q2d::CCAnimationFrame* frame(const char* name, float units) {
        auto* made = new q2d::CCAnimationFrame();
        made->initWithSpriteFrame(q2d::CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name), units,
                                  nullptr);
        made->autorelease();
        return made;
    }

    static CCDictionary* dict(std::initializer_list<std::pair<const char*, q2d::CCObject*>> entries) {
        CCDictionary* made = CCDictionary::create();
        // Each value is stored under its key; pairs build the nested plist-like dictionaries the
        // cache reads.
        for (const auto& [key, value] : entries) made->setObject(value, key);
        return made;
    }
    static CCString* text(const char* value) { return CCString::create(value); }

    q2d::CCTexture2D* strip = nullptr;
};

TEST_F(AnimationTest, AnimateStepsTheSpritesFramesAtTheirDelays) {
    q2d::CCSprite* sprite = q2d::CCSprite::createWithSpriteFrameName("white");
    // Red for one unit, green for two, blue for one; a unit lasts 0.1 s.
    CCArray* frames = CCArray::create(frame("red", 1), frame("green", 2), frame("blue", 1), nullptr);
    // Duration is total units times delay per unit: (1 + 2 + 1) × 0.1 = 0.4 s.
    CCAnimation* animation = CCAnimation::create(frames, 0.1f);
    // After the last frame the sprite goes back to its starting white frame.
    animation->setRestoreOriginalFrame(true);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);

    sprite->onEnter();
    sprite->runAction(q2d::CCAnimate::create(animation));
    q2d::CCActionManager* actions = director->getActionManager();
    const struct {
        float step;
        Pixel expected;
    } steps[] = {{0.0f, kRed}, {0.05f, kRed}, {0.1f, kGreen}, {0.1f, kGreen}, {0.1f, kBlue}, {0.1f, kWhite}};
    float clock = 0.0f;
    for (const auto& s : steps) {
        actions->update(s.step);
        clock += s.step;
        EXPECT_EQ(shown(sprite), s.expected) << "at " << clock << " s";
    }
    // The finished animation is no longer counted as running.
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    sprite->stopAllActions();
    sprite->onExit();
}

TEST_F(AnimationTest, ReversedAnimatePlaysTheFramesBackwards) {
    q2d::CCSprite* sprite = q2d::CCSprite::createWithSpriteFrameName("white");
    CCArray* frames = CCArray::create(frame("red", 1), frame("green", 1), nullptr);
    // Reversed, the frames play green then red, each for 0.1 s, so 0.15 s falls in red.
    q2d::CCActionInterval* backwards = q2d::CCAnimate::create(CCAnimation::create(frames, 0.1f))->reverse();
    ASSERT_NE(backwards, nullptr);
    sprite->onEnter();
    sprite->runAction(backwards);
    q2d::CCActionManager* actions = director->getActionManager();
    // A zero step starts the action and shows its first frame.
    actions->update(0.0f);
    EXPECT_EQ(shown(sprite), kGreen);
    actions->update(0.15f);
    EXPECT_EQ(shown(sprite), kRed);
    sprite->stopAllActions();
    sprite->onExit();
}

TEST_F(AnimationTest, FlipActionsMirrorASprite) {
    // The two-texel rect is red on the left and green on the right.
    q2d::CCSprite* sprite = q2d::CCSprite::createWithTexture(strip, CCRect(0, 0, 2, 1));
    sprite->onEnter();
    sprite->runAction(q2d::CCSequence::create(q2d::CCFlipX::create(true), q2d::CCFlipY::create(true), nullptr));
    director->getActionManager()->update(0.0f);
    director->getActionManager()->update(0.1f);
    EXPECT_TRUE(sprite->isFlipX());
    EXPECT_TRUE(sprite->isFlipY());
    sprite->setPosition(CCPoint(32, 32));
    sprite->setScale(8);
    q2d::CCRenderTexture* target = render({sprite});
    // At scale 8 the 16-pixel-wide sprite spans about 24 to 40, so x = 28 is its left half and x =
    // 36 its right.
    EXPECT_EQ(pixel(target, 28, 32), kGreen) << "red and green change sides";
    EXPECT_EQ(pixel(target, 36, 32), kRed);
    sprite->stopAllActions();
    sprite->onExit();
}

TEST_F(AnimationTest, FormatOneSkipsMissingFramesAndSaysSo) {
    // Format one: "walk" lists names and a delay, "empty" names only a missing frame, and "bare"
    // has no frames.
    CCDictionary* plist = dict({{"animations",
                                 dict({{"walk", dict({{"frames", CCArray::create(text("red"), text("gone"),
                                                                                 text("blue"), nullptr)},
                                                      {"delay", text("0.25")}})},
                                       {"empty", dict({{"frames", CCArray::create(text("nothing"), nullptr)}})},
                                       {"bare", dict({{"delay", text("1")}})}})}});
    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();
    const std::string log = captured([&] { cache->addAnimationsWithDictionary(plist); });
    EXPECT_EQ(occurrences(log, "Animation 'walk' refers to frame 'gone'"), 1) << log;
    EXPECT_EQ(occurrences(log, "Some or all of the frames for the animation 'walk' may be missing."), 1) << log;
    EXPECT_EQ(occurrences(log, "None of the frames for animation 'empty'"), 1) << log;
    EXPECT_EQ(occurrences(log, "Animation 'bare' found in dictionary without any frames"), 1) << log;
    CCAnimation* walk = cache->animationByName("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getFrames()->count(), 2u);
    // The two frames found, each one unit of 0.25 s, give 0.5 s; the missing frame adds nothing.
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.5f);
    EXPECT_EQ(walk->getLoops(), 1u);
    // In format one, an animation whose frames are all missing is not added, nor is one without
    // frames.
    EXPECT_EQ(cache->animationByName("empty"), nullptr);
    EXPECT_EQ(cache->animationByName("bare"), nullptr);
}

TEST_F(AnimationTest, FormatTwoReadsLoopsAndKeepsFramelessAnimations) {
    auto entry = [&](const char* name, const char* units) {
        return dict({{"spriteframe", text(name)}, {"delayUnits", text(units)}});
    };
    // Format two: each frame entry gives a sprite frame name and its delay units, and loops and
    // restoreOriginalFrame are read from the animation entry.
    CCDictionary* plist = dict(
        {{"properties", dict({{"format", text("2")}})},
         {"animations",
          dict({{"default", dict({{"frames", CCArray::create(entry("red", "2"), entry("blue", "1"), nullptr)},
                                  {"delayPerUnit", text("0.5")},
                                  {"restoreOriginalFrame", text("true")}})},
                {"once", dict({{"frames", CCArray::create(entry("green", "1"), nullptr)}, {"loops", text("0")}})},
                {"ghost", dict({{"frames", CCArray::create(entry("missing", "1"), nullptr)}})}})}});
    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();
    const std::string log = captured([&] { cache->addAnimationsWithDictionary(plist); });
    EXPECT_EQ(occurrences(log, "Animation 'ghost' refers to frame 'missing'"), 1) << log;
    CCAnimation* standard = cache->animationByName("default");
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->getLoops(), 1u);
    EXPECT_TRUE(standard->getRestoreOriginalFrame());
    // Units 2 + 1 = 3, times 0.5 s per unit, give 1.5 s.
    EXPECT_FLOAT_EQ(standard->getDuration(), 1.5f);
    ASSERT_NE(cache->animationByName("once"), nullptr);
    EXPECT_EQ(cache->animationByName("once")->getLoops(), 0u);
    CCAnimation* ghost = cache->animationByName("ghost");
    ASSERT_NE(ghost, nullptr);
    // Unlike format one, an animation whose only frame is missing is kept, with no frames and zero
    // duration.
    EXPECT_EQ(ghost->getFrames()->count(), 0u);
    EXPECT_FLOAT_EQ(ghost->getDuration(), 0.0f);

    // A "properties" without "format" adds nothing.
    const std::string none = captured([&] {
        // Without a "format" key under "properties" nothing is added, not even the entry "late".
        cache->addAnimationsWithDictionary(dict({{"properties", dict({})},
                                                 {"animations", dict({{"late", dict({})}})}}));
    });
    EXPECT_EQ(cache->animationByName("late"), nullptr);
}

TEST_F(AnimationTest, ReplacingAnAnimationReleasesTheOldOne) {
    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();
    CCAnimation* old = CCAnimation::create();
    // The test's own retain keeps old alive after the cache drops it, so its count can still be
    // read.
    old->retain();
    cache->addAnimation(old, "a");
    const unsigned held = old->retainCount();
    cache->addAnimation(CCAnimation::create(), "a");
    // Replacing the entry under the same name releases the old animation once.
    EXPECT_EQ(old->retainCount(), held - 1);
    EXPECT_NE(cache->animationByName("a"), old);
    old->release();
}

TEST_F(AnimationTest, AnimationHoldsTheSameFrameObjects) {
    q2d::CCAnimationFrame* red = frame("red", 1);
    CCAnimation* animation = CCAnimation::create(CCArray::create(red, nullptr), 0.1f);
    EXPECT_EQ(animation->getFrames()->objectAtIndex(0), red);
    // The copy keeps the same frame objects, compared by pointer, and the same duration.
    CCAnimation* copy = static_cast<CCAnimation*>(animation->copy());
    EXPECT_EQ(copy->getFrames()->objectAtIndex(0), red);
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.1f);
    copy->release();
}

TEST_F(AnimationTest, InitWithAnimationFramesAddsToTheTotal) {
    CCArray* frames = CCArray::create(frame("red", 2), frame("green", 1), nullptr);
    auto* animation = new CCAnimation();
    animation->initWithAnimationFrames(frames, 0.1f, 1);
    // A second init on the same object adds to the total instead of resetting it: (2 + 1) × 2 = 6
    // units.
    animation->initWithAnimationFrames(frames, 0.1f, 1);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 6.0f);
    animation->release();
}

TEST_F(AnimationTest, FrameByAnimationNameAndIndex) {
    CCArray* frames = CCArray::create(frame("red", 1), frame("green", 1), nullptr);
    CCAnimationCache::sharedAnimationCache()->addAnimation(CCAnimation::create(frames, 0.1f), "pair");
    q2d::CCSprite* sprite = q2d::CCSprite::createWithSpriteFrameName("white");
    // Index 1 of "pair" is the green frame.
    sprite->setDisplayFrameWithAnimationName("pair", 1);
    EXPECT_EQ(shown(sprite), kGreen);
    const std::string log = captured([&] {
        // Indices 2 and -1 are both out of range and each logs "has no frame"; the unknown name
        // logs once, and the shown frame stays green.
        sprite->setDisplayFrameWithAnimationName("pair", 2);
        sprite->setDisplayFrameWithAnimationName("pair", -1);
        sprite->setDisplayFrameWithAnimationName("unknown", 0);
    });
    EXPECT_EQ(occurrences(log, "animation pair has no frame"), 2) << log;
    EXPECT_EQ(occurrences(log, "no animation named unknown"), 1) << log;
    EXPECT_EQ(shown(sprite), kGreen) << "unchanged";
}

}  // namespace
