/*
 * Tests for the keypad and IME dispatchers. KeyProbe writes "<name>.back" and "<name>.menu"
 * entries into a log owned by the fixture, and its back handler can run a hook that changes
 * registrations in the middle of a dispatch. The fixture's press() clears that log, dispatches one
 * message and returns only what that dispatch produced. The IME test drives the shared
 * CCIMEDispatcher singleton with TextField delegates, whose consent to attach or detach is set by
 * two flags and whose events and content are recorded.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/CCIMEDispatcher.h"
#include "engine/input/CCKeypadDispatcher.h"

using namespace q2d;

namespace {

class KeyProbe : public CCObject, public CCKeypadDelegate {
public:
    KeyProbe(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    // The entry is logged before the hook runs, so a hook that changes registrations still leaves
    // this delegate's own call in the log.
    void keyBackClicked() override {
        m_log->push_back(m_name + ".back");
        if (onKey) {
            onKey();
        }
    }
    void keyMenuClicked() override { m_log->push_back(m_name + ".menu"); }
    std::function<void()> onKey;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class KeypadTest : public ::testing::Test {
protected:
    void TearDown() override {
        dispatcher->release();
        a->release();
        b->release();
    }
    // The log is cleared first, so the result holds only this dispatch; the EXPECT_TRUE requires
    // dispatchKeypadMSG to return true even for a type that no callback handles, such as 5.
    std::vector<std::string> press(int type) {
        log.clear();
        EXPECT_TRUE(dispatcher->dispatchKeypadMSG(type));
        return log;
    }
    using Log = std::vector<std::string>;

    std::vector<std::string> log;
    // Each object made with new here is released exactly once in TearDown.
    CCKeypadDispatcher* dispatcher = new CCKeypadDispatcher();
    KeyProbe* a = new KeyProbe("a", &log);
    KeyProbe* b = new KeyProbe("b", &log);
};

TEST_F(KeypadTest, EveryDelegateGetsBackAndMenuOnce) {
    dispatcher->addDelegate(a);
    dispatcher->addDelegate(b);
    dispatcher->addDelegate(a);  // a second registration would make the back key act twice
    EXPECT_EQ(press(kTypeBackClicked), (Log{"a.back", "b.back"}));
    EXPECT_EQ(press(kTypeMenuClicked), (Log{"a.menu", "b.menu"}));
    // Type 5 is neither back nor menu, so no delegate logs anything.
    EXPECT_EQ(press(5), (Log{}));
    dispatcher->addDelegate(nullptr);
    dispatcher->removeDelegate(nullptr);
    // Adding and removing null change nothing, so only a and b remain.
    EXPECT_EQ(dispatcher->delegateCount(), 2u);
}

// In the first dispatch a removes b and removes and re-adds itself, yet b is still called. In the
// second only a answers, so b's removal has taken effect and a is still registered once.
TEST_F(KeypadTest, ChangesDuringDispatchApplyAfterItRemovalsFirst) {
    dispatcher->addDelegate(a);
    dispatcher->addDelegate(b);
    a->onKey = [&] {
        dispatcher->removeDelegate(b);  // still called in this dispatch
        dispatcher->removeDelegate(a);
        dispatcher->addDelegate(a);
        // Clearing the hook keeps the second press from changing the registrations again.
        a->onKey = nullptr;
    };
    EXPECT_EQ(press(kTypeBackClicked), (Log{"a.back", "b.back"}));
    EXPECT_EQ(press(kTypeBackClicked), (Log{"a.back"}));
}

class TextField : public CCIMEDelegate {
public:
    TextField(bool canAttach, bool canDetach) : attachable(canAttach), detachable(canDetach) {}
    bool canAttachWithIME() override { return attachable; }
    bool canDetachWithIME() override { return detachable; }
    void didAttachWithIME() override { events.push_back("attached"); }
    void didDetachWithIME() override { events.push_back("detached"); }
    // Exactly len bytes are appended, so ("abc", 2) adds "ab".
    void insertText(const char* text, int len) override { content.append(text, static_cast<size_t>(len)); }
    void deleteBackward() override {
        if (!content.empty()) {
            content.pop_back();
        }
    }
    const char* getContentText() override { return content.c_str(); }

    bool attachable;
    bool detachable;
    std::string content;
    std::vector<std::string> events;
};

TEST(IMEDispatchTest, AtMostOneDelegateIsAttachedAndGetsTheText) {
    CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
    EXPECT_FALSE(ime->delegateIsAttached());
    EXPECT_STREQ(ime->getContentText(), "");
    TextField stubborn(true, false);
    TextField other(true, true);
    TextField refusing(false, true);

    EXPECT_FALSE(refusing.attachWithIME());
    EXPECT_TRUE(stubborn.attachWithIME());
    // The attached one refuses to let go.
    EXPECT_FALSE(other.attachWithIME());
    EXPECT_EQ(other.events.size(), 0u);

    // Traced: "ab" from the first call; the zero-length and null inserts add nothing;
    // deleteBackward leaves "a"; the newline gives "a\n".
    ime->dispatchInsertText("abc", 2);
    ime->dispatchInsertText("xyz", 0);
    ime->dispatchInsertText(nullptr, 3);
    ime->dispatchDeleteBackward();
    ime->dispatchInsertText("\n", 1);
    EXPECT_EQ(stubborn.content, "a\n");
    EXPECT_STREQ(ime->getContentText(), "a\n");
    // stubborn refuses to detach, and other cannot detach because it is not attached.
    EXPECT_FALSE(stubborn.detachWithIME());
    EXPECT_FALSE(other.detachWithIME());

    stubborn.detachable = true;
    // With stubborn now willing to let go, other attaches and stubborn receives didDetachWithIME.
    EXPECT_TRUE(other.attachWithIME());
    EXPECT_EQ(stubborn.events, (std::vector<std::string>{"attached", "detached"}));
    EXPECT_EQ(other.events, (std::vector<std::string>{"attached"}));

    {
        // A destroyed delegate leaves the list and, when attached, the keyboard, silently.
        TextField temporary(true, true);
        // The expectation requires a delegate to be in the dispatcher's list from construction on.
        EXPECT_TRUE(ime->hasDelegate(&temporary));
        EXPECT_TRUE(temporary.attachWithIME());
        EXPECT_EQ(other.events.back(), "detached");
    }
    // Once temporary is destroyed nothing is attached, so the insert reaches no one and other,
    // which was detached earlier, stays empty.
    EXPECT_FALSE(ime->delegateIsAttached());
    ime->dispatchInsertText("q", 1);
    EXPECT_EQ(other.content, "");
}

}  // namespace
