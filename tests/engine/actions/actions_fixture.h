/*
 * Gives the action tests a stepped clock and effects they can read back. Tests build actions from
 * Probe and InstantProbe, which write entries into a Log the test owns. They run those actions on
 * nodes that ActionTest::enter has put on stage, and advance time only through the action
 * manager's update, so each step's new entries can be compared with expected strings.
 * FakeAnimation holds FakeAnimationFrame objects, each holding a named FakeFrame, and FakeSprite
 * records each such frame it is told to show, so sprite and animation actions can be checked by
 * name. Nodes given to enter stay retained until TearDown takes them off stage.
 */
#pragma once
// Shared by the action tests: a fresh director per test (its action manager steps the actions), a
// probe action that logs what its owner does with it, and stand-ins for a sprite, an animation
// and a progress timer.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/CCActionCopy.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionManager.h"
#include "engine/actions/CCActionTargets.h"
#include "engine/base/CCArray.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCNode.h"
#include "tests/engine/nodes/engine_fixture.h"

namespace q2d_test {

using Log = std::vector<std::string>;

// Formats a progress value with three significant digits, so 0.5f gives "0.5", 1.0f gives "1",
// 0.25f gives "0.25" and 0.0f gives "0"; these are the suffixes the expected log strings use.
inline std::string fmt(float t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", static_cast<double>(t));
    return text;
}

// An interval action that logs "<name>.start", "<name>.<t>" for each update and "<name>.stop".
class Probe : public q2d::CCActionInterval {
public:
    // Returns an autoreleased probe. initWithDuration sets the clock, and a zero duration comes
    // out as FLT_EPSILON, as the composition table checks. The log pointer is not owned, so it
    // must outlive the probe and every copy or reverse made from it.
    static Probe* create(const std::string& name, float duration, Log* log) {
        auto* probe = new Probe();
        probe->initWithDuration(duration);
        probe->m_name = name;
        probe->m_log = log;
        probe->autorelease();
        return probe;
    }
    // The base class copies the interval state into the object CCCopyInto supplies for the zone.
    // The copy then gets the same log and the name with a prime appended, so a copied sequence
    // logs "a'" where the original logs "a".
    q2d::CCObject* copyWithZone(q2d::CCZone* zone) override {
        q2d::CCCopyInto<Probe> into(zone);
        q2d::CCActionInterval::copyWithZone(into.zone());
        into.get()->m_name = m_name + "'";
        into.get()->m_log = m_log;
        return into.get();
    }
    // The base start runs before ".start" is logged. A composite that starts its parts inside its
    // own update therefore shows "<name>.start" in the same step as the part's first progress
    // entry.
    void startWithTarget(q2d::CCNode* target) override {
        q2d::CCActionInterval::startWithTarget(target);
        m_log->push_back(m_name + ".start");
    }
    // The probe only records the t its owner chose, so an entry like "a.0.25" means update(0.25f)
    // was called.
    void update(float t) override { m_log->push_back(m_name + "." + fmt(t)); }
    // The entry is written before the base stop runs, and it is written on every call, so a stop
    // reached twice logs ".stop" twice, as the repeat row expects.
    void stop() override {
        m_log->push_back(m_name + ".stop");
        q2d::CCActionInterval::stop();
    }
    // Builds a fresh probe rather than copying this one. It has the same duration and log and a
    // "~" added to the name, and it has none of this probe's elapsed time.
    q2d::CCActionInterval* reverse() override { return Probe::create(m_name + "~", m_fDuration, m_log); }

private:
    std::string m_name;
    Log* m_log = nullptr;
};

// An instant action that logs "<name>!" each time it acts.
class InstantProbe : public q2d::CCActionInstant {
public:
    // Only the name and log are set; the result is autoreleased like the other create functions
    // here.
    static InstantProbe* create(const std::string& name, Log* log) {
        auto* probe = new InstantProbe();
        probe->m_name = name;
        probe->m_log = log;
        probe->autorelease();
        return probe;
    }
    // t is ignored, so repeated entries count the calls, e.g. "i! i! i!" for a repeat of three.
    void update(float) override { m_log->push_back(m_name + "!"); }

private:
    std::string m_name;
    Log* m_log = nullptr;
};

// A sprite frame: only its name matters here.
class FakeFrame : public q2d::CCObject {
public:
    // Autoreleased; a holder must retain it, as FakeAnimationFrame::create does.
    static FakeFrame* create(const std::string& name) {
        auto* frame = new FakeFrame();
        frame->name = name;
        frame->autorelease();
        return frame;
    }
    // Unlike create, the copy is not autoreleased, so whoever called copy owns it and must release
    // it.
    q2d::CCObject* copyWithZone(q2d::CCZone*) override {
        auto* copy = new FakeFrame();
        copy->name = name;
        return copy;
    }
    std::string name;
};

// An animation frame that owns one FakeFrame and a delay in units. getSpriteFrame hands out the
// FakeFrame, and the units feed FakeAnimation's total.
class FakeAnimationFrame : public q2d::CCAnimationFrameData {
public:
    static FakeAnimationFrame* create(const std::string& name, float units) {
        auto* frame = new FakeAnimationFrame();
        // FakeFrame::create returns an autoreleased object, so the retain below keeps it as long
        // as this frame, and the destructor's release balances it.
        frame->m_pFrame = FakeFrame::create(name);
        frame->m_pFrame->retain();
        frame->m_fUnits = units;
        frame->autorelease();
        return frame;
    }
    // The null check covers a frame object whose sprite frame was never set.
    ~FakeAnimationFrame() override {
        if (m_pFrame != nullptr) {
            m_pFrame->release();
        }
    }
    q2d::CCObject* copyWithZone(q2d::CCZone*) override {
        auto* copy = new FakeAnimationFrame();
        // The copy gets its own FakeFrame from copy(), which it owns, so its destructor releases
        // it just as for a created frame.
        copy->m_pFrame = static_cast<FakeFrame*>(m_pFrame->copy());
        copy->m_fUnits = m_fUnits;
        return copy;
    }
    q2d::CCObject* getSpriteFrame() override { return m_pFrame; }
    float getDelayUnits() override { return m_fUnits; }
    q2d::CCObject* getUserInfo() override { return nullptr; }

private:
    FakeFrame* m_pFrame = nullptr;
    float m_fUnits = 0.0f;
};

// Its duration is the sum of its frames' delay units times the delay per unit.
class FakeAnimation : public q2d::CCAnimationData {
public:
    // Frames named f0, f1, ... with the given delay units.
    static FakeAnimation* create(const std::vector<float>& units, float delayPerUnit, unsigned int loops) {
        // For units {1, 2, 1} this makes frames f0, f1 and f2, each autoreleased and kept alive by
        // the array.
        q2d::CCArray* frames = q2d::CCArray::create();
        for (size_t i = 0; i < units.size(); ++i) {
            frames->addObject(FakeAnimationFrame::create("f" + std::to_string(i), units[i]));
        }
        return withFrames(frames, delayPerUnit, loops);
    }
    // Retains the given array and sums its frames' delay units. With units {1, 2, 1} and
    // delayPerUnit 0.1 the total is 4, and getDuration gives 0.4. Each object in frames is cast to
    // FakeAnimationFrame, so the array must hold only those.
    static FakeAnimation* withFrames(q2d::CCArray* frames, float delayPerUnit, unsigned int loops) {
        auto* animation = new FakeAnimation();
        animation->m_pFrames = frames;
        frames->retain();
        animation->m_fDelayPerUnit = delayPerUnit;
        animation->m_uLoops = loops;
        q2d::CCObject* frame = nullptr;
        CCARRAY_FOREACH(frames, frame) {
            animation->m_fTotalUnits += static_cast<FakeAnimationFrame*>(frame)->getDelayUnits();
        }
        animation->autorelease();
        return animation;
    }
    // Balances the retain made in withFrames or copyWithZone.
    ~FakeAnimation() override { m_pFrames->release(); }
    q2d::CCObject* copyWithZone(q2d::CCZone*) override {
        auto* copy = new FakeAnimation();
        // The copy retains its own array from createWithArray, so its destructor's release is
        // balanced; the copy itself is returned unreleased and belongs to the caller.
        copy->m_pFrames = q2d::CCArray::createWithArray(m_pFrames);
        copy->m_pFrames->retain();
        copy->m_fDelayPerUnit = m_fDelayPerUnit;
        copy->m_uLoops = m_uLoops;
        copy->m_fTotalUnits = m_fTotalUnits;
        copy->m_bRestore = m_bRestore;
        return copy;
    }
    q2d::CCArray* getFrames() override { return m_pFrames; }
    unsigned int getLoops() override { return m_uLoops; }
    float getDelayPerUnit() override { return m_fDelayPerUnit; }
    float getTotalDelayUnits() override { return m_fTotalUnits; }
    float getDuration() override { return m_fTotalUnits * m_fDelayPerUnit; }
    bool getRestoreOriginalFrame() override { return m_bRestore; }
    void setRestoreOriginalFrame(bool restore) override { m_bRestore = restore; }
    // Returns a new autoreleased animation over an array made by createWithArray. Its total units
    // are recomputed from those frames, and its restore flag starts at false.
    q2d::CCAnimationData* createWithFrames(q2d::CCArray* frames, float delayPerUnit, unsigned int loops) override {
        return withFrames(q2d::CCArray::createWithArray(frames), delayPerUnit, loops);
    }

private:
    q2d::CCArray* m_pFrames = nullptr;
    float m_fDelayPerUnit = 0.0f;
    // Overwritten by withFrames and by copies.
    unsigned int m_uLoops = 1;
    float m_fTotalUnits = 0.0f;
    bool m_bRestore = false;
};

// A sprite as the sprite actions see it: shows named frames and can be flipped.
class FakeSprite : public q2d::CCNode, public q2d::CCDisplayFrameTarget, public q2d::CCFlipTarget {
public:
    // The starting name is shown but not added to history.
    static FakeSprite* create(const std::string& shown) {
        auto* sprite = new FakeSprite();
        sprite->shown = shown;
        sprite->autorelease();
        return sprite;
    }
    // Each call returns a new autoreleased frame carrying the current name.
    q2d::CCObject* displayFrame() override { return FakeFrame::create(shown); }
    // Objects that are not FakeFrame leave shown and history unchanged. history gains one entry
    // per accepted call, repeats included.
    void setDisplayFrameObject(q2d::CCObject* frame) override {
        if (auto* fake = dynamic_cast<FakeFrame*>(frame)) {
            shown = fake->name;
            history.push_back(fake->name);
        }
    }
    void setFlipX(bool flip) override { flipX = flip; }
    void setFlipY(bool flip) override { flipY = flip; }

    std::string shown;
    // Every frame name set through setDisplayFrameObject, in order.
    Log history;
    bool flipX = false;
    bool flipY = false;
};

// Every test has a fresh director whose action manager the test steps by hand.
class ActionTest : public EngineTest {
protected:
    // The manager is read after the base SetUp, from the director in place for this test.
    void SetUp() override {
        EngineTest::SetUp();
        manager = q2d::CCDirector::sharedDirector()->getActionManager();
    }

    // A node that is running, so that its actions are stepped.
    q2d::CCNode* runningNode() { return enter(q2d::CCNode::create()); }
    // Enters the node; the test's end takes it out and cleans it up.
    template <class Node>
    Node* enter(Node* node) {
        // onEnter puts the node on stage so its actions are stepped. The retain keeps an
        // autoreleased node alive until TearDown releases it.
        node->onEnter();
        entered.push_back(node);
        node->retain();
        return node;
    }
    void TearDown() override {
        // Each entered node is taken off stage, cleaned up and released, in the order it entered,
        // before the base TearDown runs.
        for (q2d::CCNode* node : entered) {
            node->onExit();
            node->cleanup();
            node->release();
        }
        entered.clear();
        EngineTest::TearDown();
    }

    // Steps the manager once per frame time.
    void frames(std::initializer_list<float> dts) {
        // Each value is one manager update, so frames({0.0f, 1.0f}) is two steps totalling one
        // second.
        for (float dt : dts) {
            manager->update(dt);
        }
    }

    // Set in SetUp; the test does not own it.
    q2d::CCActionManager* manager = nullptr;
    std::vector<q2d::CCNode*> entered;
    // Written by the probes. Tests clear it so that only what later steps add is compared.
    Log log;
};

}  // namespace q2d_test
