#pragma once
// Controls driven by touches through the director's dispatcher, with their events recorded.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/CCSet.h"
#include "engine/extensions/CCControl.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCScheduler.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "tests/engine/nodes/render_fixture.h"

namespace control_test {

using namespace render_test;

// Records every event a control sends: (sender, event).
class EVENT_RECORDER : public q2d::CCObject {
public:
    void record(q2d::CCObject* sender, q2d::extension::CCControlEvent event) {
        senders.push_back(sender);
        events.push_back(event);
    }
    void other(q2d::CCObject*, q2d::extension::CCControlEvent event) { others.push_back(event); }
    std::vector<q2d::CCObject*> senders;
    std::vector<q2d::extension::CCControlEvent> events;
    std::vector<q2d::extension::CCControlEvent> others;
};

class ControlTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        recorder = new EVENT_RECORDER();
    }
    void TearDown() override {
        if (context_ != nullptr) {
            if (current != nullptr) current->release();
            // Taken down as the director takes down a scene: an action still running (a button's
            // zoom) holds its node, and the node holds the action manager, so without the cleanup
            // neither is ever freed.
            for (q2d::CCNode* node : entered) {
                node->onExit();
                node->cleanup();
                node->release();
            }
            recorder->release();
        }
        RenderTest::TearDown();
    }

    // Running and registered with the dispatcher (kept alive until the test ends).
    template <class NODE>
    NODE* running(NODE* node) {
        node->retain();
        node->onEnter();
        entered.push_back(node);
        return node;
    }

    void listen(q2d::extension::CCControl* control, q2d::extension::CCControlEvent mask = 0x1FF) {
        control->addTargetWithActionForControlEvents(recorder, cccontrol_selector(EVENT_RECORDER::record), mask);
    }

    q2d::CCSprite* box(const Pixel& colour, unsigned width, unsigned height) {
        return q2d::CCSprite::createWithTexture(texture(std::vector<Pixel>(width * height, colour), width));
    }

    // One touch at a point in GL coordinates (the dispatcher takes view coordinates, y down).
    void touch(int phase, float x, float y) {
        if (phase == 0) {
            if (current != nullptr) current->release();
            current = new q2d::CCTouch();
        }
        current->setTouchInfo(1, x, kWindow - y);
        q2d::CCSet* set = q2d::CCSet::create();
        set->addObject(current);
        q2d::CCTouchDispatcher* dispatcher = director->getTouchDispatcher();
        if (phase == 0) dispatcher->touchesBegan(set, nullptr);
        if (phase == 1) dispatcher->touchesMoved(set, nullptr);
        if (phase == 2) dispatcher->touchesEnded(set, nullptr);
        if (phase == 3) dispatcher->touchesCancelled(set, nullptr);
        if (phase >= 2) {
            current->release();
            current = nullptr;
        }
    }
    void press(float x, float y) { touch(0, x, y); }
    void move(float x, float y) { touch(1, x, y); }
    void release(float x, float y) { touch(2, x, y); }
    void cancel(float x, float y) { touch(3, x, y); }

    // Steps the scheduler (actions and scheduled selectors) by equal frames.
    void step(float seconds, float frame = 1.0f / 60.0f) {
        for (float done = 0; done + frame / 2 < seconds; done += frame) director->getScheduler()->update(frame);
    }

    EVENT_RECORDER* recorder = nullptr;
    q2d::CCTouch* current = nullptr;
    std::vector<q2d::CCNode*> entered;
};

}  // namespace control_test
