/*
 * Gives each window test a headless platform back end, no leftover director, reset engine hooks
 * and touch table, and a clock only the test moves, and undoes all of it after the test. openView
 * fetches the shared view, which has the back end create its window, and hands it to a new
 * director. The recorder classes turn keypad, text input and touch callbacks into strings or
 * counts a test compares. The free functions each build one platform event from their arguments.
 */
#pragma once
// Shared by the window tests: a headless back end per test, a fresh director, a clock the test
// drives, and small recording delegates for the keypad, text input and touches.
#include "tests/support/Director.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCObject.h"
#include "engine/base/CCSet.h"
#include "engine/base/CCTime.h"
#include "engine/input/CCIMEDelegate.h"
#include "engine/input/CCIMEDispatcher.h"
#include "engine/input/CCKeypadDelegate.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDelegateProtocol.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCPlatformBackendHeadless.h"

namespace window_test {

// The time of day the director reads, in nanoseconds, moved only by the test.
inline int64_t& fakeNow() {
    // A function-local static, so the value lives for the whole process; it starts at 10^12
    // nanoseconds.
    static int64_t now = 1000000000000;
    return now;
}
// A plain function, so it can be handed to CCTime::setClockSource as a pointer.
inline int64_t readFakeNow() { return fakeNow(); }

using quorvex_test::destroyDirector;

class WindowTest : public ::testing::Test {
protected:
    // Clears whatever an earlier test left before installing the back end, which must be in place
    // before any view is opened; the stored initial rectangle is zeroed so the default placement
    // applies.
    void SetUp() override {
        destroyDirector();
        q2d::ccResetEngineSeams();
        q2d::CCApplicationHooks::setShared(nullptr);
        kmGLFreeAll();
        q2d::CCTime::setClockSource(&readFakeNow);
        // The fixture keeps a raw pointer for inspection while ownership passes to the engine, so
        // it must not be used after TearDown.
        auto owned = std::make_unique<q2d::CCPlatformBackendHeadless>();
        backend = owned.get();
        q2d::ccSetPlatformBackend(std::move(owned));
        q2d::CCEGLViewProtocol::setInitialWindowRect(q2d::CCRectZero);
        q2d::CCEGLViewProtocol::resetTouches();
    }
    // The same resets as SetUp run again, with the clock source and back end set to null, so
    // nothing reaches the next test.
    void TearDown() override {
        if (q2d::CCEGLView::sharedOpenGLViewExists()) {
            // The director's purge ends the view when it has it.
            if (!q2d::CCDirector::sharedDirectorExists() ||
                q2d::CCDirector::sharedDirector()->getOpenGLView() == nullptr) {
                q2d::CCEGLView::sharedOpenGLView()->end();
            }
        }
        destroyDirector();
        q2d::ccResetEngineSeams();
        q2d::CCApplicationHooks::setShared(nullptr);
        kmGLFreeAll();
        q2d::CCTime::setClockSource(nullptr);
        q2d::ccSetPlatformBackend(nullptr);
        q2d::CCEGLViewProtocol::resetTouches();
    }

    // A view with its window, given to a new director.
    q2d::CCEGLView* openView() {
        // When the window cannot be created this returns null and leaves the director alone.
        q2d::CCEGLView* view = q2d::CCEGLView::sharedOpenGLView();
        if (view != nullptr) {
            q2d::CCDirector::sharedDirector()->setOpenGLView(view);
        }
        return view;
    }

    q2d::CCPlatformBackendHeadless* backend = nullptr;
};

// Records the back and menu keys.
class KeypadRecorder : public q2d::CCObject, public q2d::CCKeypadDelegate {
public:
    void keyBackClicked() override { events.push_back("back"); }
    void keyMenuClicked() override { events.push_back("menu"); }
    std::vector<std::string> events;
};

// Attached to the keyboard while it lives; records what is typed.
class TextRecorder : public q2d::CCIMEDelegate {
public:
    // Attaches in the constructor and detaches in the destructor, so it gets text only while in
    // scope; both checks return true, so neither step is refused.
    TextRecorder() { attachWithIME(); }
    ~TextRecorder() override { detachWithIME(); }
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Copies exactly len bytes, so the text need not be terminated.
    void insertText(const char* text, int len) override { inserted.push_back(std::string(text, static_cast<size_t>(len))); }
    void deleteBackward() override { ++deletes; }
    std::vector<std::string> inserted;
    int deletes = 0;
};

// Records the touch sets the view hands out, as "began 0@(x,y)" lines.
class TouchRecorder : public q2d::EGLTouchDelegate {
public:
    void touchesBegan(q2d::CCSet* touches, q2d::CCEvent*) override { record("began", touches); }
    void touchesMoved(q2d::CCSet* touches, q2d::CCEvent*) override { record("moved", touches); }
    void touchesEnded(q2d::CCSet* touches, q2d::CCEvent*) override { record("ended", touches); }
    void touchesCancelled(q2d::CCSet* touches, q2d::CCEvent*) override { record("cancelled", touches); }

    std::vector<std::string> events;

private:
    // Each touch in the set becomes one line with its id and view location; %g prints 100.0 as
    // 100, and a line over 96 bytes is cut short.
    void record(const char* what, q2d::CCSet* touches) {
        for (q2d::CCObject* object : *touches) {
            auto* touch = static_cast<q2d::CCTouch*>(object);
            char line[96];
            std::snprintf(line, sizeof(line), "%s %d@(%g,%g)", what, touch->getID(), touch->getLocationInView().x,
                          touch->getLocationInView().y);
            events.emplace_back(line);
        }
    }
};

// Each builder sets the event type and only the fields its arguments name.
inline q2d::CCPlatformEvent keyEvent(q2d::ccPlatformEventType type, int virtualKey, unsigned modifiers = 0) {
    q2d::CCPlatformEvent event;
    event.type = type;
    event.virtualKey = virtualKey;
    event.modifiers = modifiers;
    return event;
}

inline q2d::CCPlatformEvent mouseEvent(q2d::ccPlatformEventType type, int x, int y, int button = 0,
                                       unsigned buttons = 0, bool fromTouch = false) {
    q2d::CCPlatformEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.button = button;
    event.buttons = buttons;
    event.fromTouch = fromTouch;
    return event;
}

// Finger coordinates are floats, unlike the integer mouse position.
inline q2d::CCPlatformEvent fingerEvent(q2d::ccPlatformEventType type, int64_t id, float x, float y) {
    q2d::CCPlatformEvent event;
    event.type = type;
    event.fingerId = id;
    event.fingerX = x;
    event.fingerY = y;
    return event;
}

inline q2d::CCPlatformEvent simpleEvent(q2d::ccPlatformEventType type, int width = 0, int height = 0) {
    q2d::CCPlatformEvent event;
    event.type = type;
    event.width = width;
    event.height = height;
    return event;
}

}  // namespace window_test
