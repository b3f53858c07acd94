// Menus driven by touches through the director's dispatcher, read back by pixels: an image
// item shows its selected look while pressed and runs its selector on release, a disabled item
// ignores touches, a toggle cycles its looks; and the layouts at their stated positions.
#include <gtest/gtest.h>

#include "engine/actions/CCActionManager.h"
#include "engine/base/CCSet.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/menus/CCMenu.h"
#include "engine/nodes/menus/CCMenuItem.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCPoint;
using q2d::CCSize;


// Target for the item selectors: it counts the calls and keeps the last sender.
class PRESS_COUNTER : public q2d::CCObject {
public:
    void pressed(q2d::CCObject* sender) {
        ++count;
        last = sender;
    }
    int count = 0;
    q2d::CCObject* last = nullptr;
};

class MenuTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // When rendering is skipped no counter is made, so TearDown checks the same context before
        // releasing it.
        if (IsSkipped()) return;
        counter = new PRESS_COUNTER();
    }
    void TearDown() override {
        if (context_ != nullptr) {
            // Each entered menu is exited so it leaves the dispatcher before the director is torn
            // down.
            for (q2d::CCMenu* menu : entered) menu->onExit();
            counter->release();
        }
        RenderTest::TearDown();
    }

    // A one-colour square sprite, 16 pixels on a side unless another size is given.
    q2d::CCSprite* square(const Pixel& colour, unsigned side = 16) {
        return q2d::CCSprite::createWithTexture(texture(std::vector<Pixel>(side * side, colour), side));
    }

    // A running menu at the window's centre, registered with the dispatcher.
    q2d::CCMenu* running(q2d::CCMenu* menu) {
        // A menu gets touches only while running, so entering it registers it with the dispatcher.
        menu->onEnter();
        entered.push_back(menu);
        return menu;
    }

    // One touch at a point in GL coordinates (the dispatcher takes view coordinates, y down).
    void touch(int phase, float x, float y) {
        // Phase 0 starts a new touch, and the later phases reuse the same object so the dispatcher
        // sees one continuous touch. Phases 0 to 3 are began, moved, ended and cancelled.
        if (phase == 0) current = new q2d::CCTouch();
        // The y coordinate is flipped into view coordinates, so GL y 30 in the 64-high window is
        // sent as 34.
        current->setTouchInfo(1, x, kWindow - y);
        q2d::CCSet* set = q2d::CCSet::create();
        set->addObject(current);
        q2d::CCTouchDispatcher* dispatcher = director->getTouchDispatcher();
        if (phase == 0) dispatcher->touchesBegan(set, nullptr);
        if (phase == 1) dispatcher->touchesMoved(set, nullptr);
        if (phase == 2) dispatcher->touchesEnded(set, nullptr);
        if (phase == 3) dispatcher->touchesCancelled(set, nullptr);
        // An ended or cancelled touch is finished, so the helper drops its reference and the next
        // press makes a new one.
        if (phase >= 2) {
            current->release();
            current = nullptr;
        }
    }
    void press(float x, float y) { touch(0, x, y); }
    void move(float x, float y) { touch(1, x, y); }
    void release(float x, float y) { touch(2, x, y); }

    PRESS_COUNTER* counter = nullptr;
    q2d::CCTouch* current = nullptr;
    std::vector<q2d::CCMenu*> entered;
};

TEST_F(MenuTest, AnImageItemIsSelectedByATouchAndActivatedOnRelease) {
    q2d::CCMenuItemSprite* item = q2d::CCMenuItemSprite::create(square(kRed), square(kGreen), square(kBlue), counter,
                                                                menu_selector(PRESS_COUNTER::pressed));
    ASSERT_NE(item, nullptr);
    item->setPosition(CCPoint(-16, 0));  // centre at (16, 32) in the window: x 8..24, y 24..40
    q2d::CCMenu* menu = running(q2d::CCMenu::create(item, nullptr));
    ASSERT_NE(menu, nullptr);

    // The normal image is red, the selected one green and the disabled one blue, so the pixel at
    // the item's centre shows its state.
    EXPECT_EQ(pixel(render({menu}), 16, 32), kRed);
    press(20, 30);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(pixel(render({menu}), 16, 32), kGreen);
    EXPECT_EQ(counter->count, 0);
    release(20, 30);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(counter->last, item);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(pixel(render({menu}), 16, 32), kRed);

    // The box's edges belong to the item; one pixel past them doesn't.
    press(24, 40);
    release(24, 40);
    EXPECT_EQ(counter->count, 2);
    press(24.5f, 32);
    EXPECT_EQ(menu->getState(), q2d::kCCMenuStateWaiting);
    release(24.5f, 32);
    EXPECT_EQ(counter->count, 2);
}

TEST_F(MenuTest, ADisabledItemIgnoresTouchesAndShowsItsDisabledLook) {
    q2d::CCMenuItemSprite* item = q2d::CCMenuItemSprite::create(square(kRed), square(kGreen), square(kBlue), counter,
                                                                menu_selector(PRESS_COUNTER::pressed));
    ASSERT_NE(item, nullptr);
    q2d::CCMenu* menu = running(q2d::CCMenu::create(item, nullptr));
    // The item is disabled after the menu is made, and the change shows at once in the render.
    item->setEnabled(false);
    EXPECT_EQ(pixel(render({menu}), 32, 32), kBlue);
    press(32, 32);
    EXPECT_FALSE(item->isSelected());
    release(32, 32);
    EXPECT_EQ(counter->count, 0);
    EXPECT_EQ(pixel(render({menu}), 32, 32), kBlue);

    item->setEnabled(true);
    press(32, 32);
    release(32, 32);
    EXPECT_EQ(counter->count, 1);
}

TEST_F(MenuTest, ATouchMovedOffActivatesNothingAndOneMovedAcrossActivatesTheLastItem) {
    q2d::CCMenuItemSprite* a = q2d::CCMenuItemSprite::create(square(kRed), square(kGreen), counter,
                                                             menu_selector(PRESS_COUNTER::pressed));
    q2d::CCMenuItemSprite* b = q2d::CCMenuItemSprite::create(square(kRed), square(kGreen), counter,
                                                             menu_selector(PRESS_COUNTER::pressed));
    a->setPosition(CCPoint(-16, 0));
    b->setPosition(CCPoint(16, 0));
    running(q2d::CCMenu::create(a, b, nullptr));
    // The press selects a. Moving to (32, 60) leaves both items, so a is unselected and the
    // release activates nothing.
    press(16, 32);
    move(32, 60);
    EXPECT_FALSE(a->isSelected());
    release(32, 60);
    EXPECT_EQ(counter->count, 0);

    press(16, 32);
    // Moving from a onto b moves the selection to b, and the release activates b alone.
    move(48, 32);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    release(48, 32);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(counter->last, b);
}

TEST_F(MenuTest, ACancelledTouchOrLeavingTheStageUnselectsWithoutActivating) {
    q2d::CCMenuItemSprite* item = q2d::CCMenuItemSprite::create(square(kRed), square(kGreen), counter,
                                                                menu_selector(PRESS_COUNTER::pressed));
    q2d::CCMenu* menu = running(q2d::CCMenu::create(item, nullptr));
    press(32, 32);
    // Phase 3 cancels the touch: the item is unselected without activating, and the menu goes back
    // to waiting.
    touch(3, 32, 32);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->getState(), q2d::kCCMenuStateWaiting);
    press(32, 32);
    // Exiting mid-press unselects the item and clears the menu's selection. Entering again
    // registers the menu anew, and the touch is released by hand because it never ends.
    menu->onExit();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    menu->onEnter();
    current->release();
    current = nullptr;
    EXPECT_EQ(counter->count, 0);
}

TEST_F(MenuTest, TheTouchBoundingBoxLimitsTouchesEdgesIncluded) {
    q2d::CCMenuItemSprite* item = q2d::CCMenuItemSprite::create(square(kRed, 32), square(kGreen, 32), counter,
                                                                menu_selector(PRESS_COUNTER::pressed));
    q2d::CCMenu* menu = running(q2d::CCMenu::create(item, nullptr));
    // The box spans x 30..30 and y 20..30. A press at x 29 falls outside, and x 30 on the
    // zero-width edge passes.
    menu->setTouchBoundingBox(q2d::CCRect(30, 20, 0, 10));  // width 0: only x = 30 passes
    press(29, 25);
    release(29, 25);
    EXPECT_EQ(counter->count, 0);
    press(30, 25);
    release(30, 25);
    EXPECT_EQ(counter->count, 1);
}

TEST_F(MenuTest, AToggleCyclesItsSubItemsOnEachActivation) {
    q2d::CCMenuItemSprite* off = q2d::CCMenuItemSprite::create(square(kRed), square(kRed));
    q2d::CCMenuItemSprite* on = q2d::CCMenuItemSprite::create(square(kGreen), square(kGreen));
    q2d::CCMenuItemToggle* toggle =
        q2d::CCMenuItemToggle::createWithTarget(counter, menu_selector(PRESS_COUNTER::pressed), off, on, nullptr);
    ASSERT_NE(toggle, nullptr);
    q2d::CCMenu* menu = running(q2d::CCMenu::create(toggle, nullptr));
    // The toggle takes its size from its 16x16 sub-items.
    EXPECT_TRUE(toggle->getContentSize().equals(CCSize(16, 16)));
    // Each activation advances the index modulo 2, giving indices 1, 0, 1 and colours green, red,
    // green.
    const Pixel expected[] = {kGreen, kRed, kGreen};
    EXPECT_EQ(pixel(render({menu}), 32, 32), kRed);
    for (unsigned i = 0; i < 3; ++i) {
        press(32, 32);
        release(32, 32);
        EXPECT_EQ(toggle->getSelectedIndex(), (i + 1) % 2);
        EXPECT_EQ(pixel(render({menu}), 32, 32), expected[i]) << i;
    }
    EXPECT_EQ(counter->count, 3);

    // Without sub-items an activation only runs the selector.
    q2d::CCMenuItemToggle* empty = q2d::CCMenuItemToggle::create();
    empty->setTarget(counter, menu_selector(PRESS_COUNTER::pressed));
    empty->activate();
    empty->selected();
    EXPECT_EQ(empty->selectedItem(), nullptr);
    EXPECT_EQ(counter->count, 4);
    empty->setSelectedIndex(1);  // past the sub-items: ignored
    EXPECT_EQ(empty->getSelectedIndex(), UINT32_MAX);
}

TEST_F(MenuTest, ALabelItemZoomsFromItsFirstScaleAndGreysWhenDisabled) {
    q2d::CCLabelTTF* text = q2d::CCLabelTTF::create("Go", "Helvetica", 12);
    q2d::CCMenuItemLabel* item = q2d::CCMenuItemLabel::create(text, counter, menu_selector(PRESS_COUNTER::pressed));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->getContentSize().equals(text->getContentSize()));
    running(q2d::CCMenu::create(item, nullptr));  // actions run on running nodes only
    item->selected();
    q2d::CCActionManager* actions = director->getActionManager();
    // The zoom runs from scale 1 to 1.2 over 0.1 seconds, so after 0.05 seconds it is at 1.1.
    actions->update(0.0f);  // an action's first step starts it
    actions->update(0.05f);  // half way to 1.2
    EXPECT_NEAR(item->getScale(), 1.1f, 1e-4);
    // A second press zooms from the scale recorded at the first press, 1, so the result ends at
    // 1.2 rather than 1.1 × 1.2.
    item->selected();  // a second press keeps base scale 1, not 1.1
    actions->update(0.0f);
    actions->update(0.2f);
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
    // Activation puts the scale back to the recorded 1 and runs the selector.
    item->activate();
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_EQ(counter->count, 1);

    text->setColor(q2d::ccColor3B{10, 20, 30});
    // Disabling gives the label the disabled colour, whose red is 126, and activation then does
    // nothing. Enabling restores the colour set before, with green 20.
    item->setEnabled(false);
    EXPECT_EQ(text->getColor().r, 126);
    item->activate();
    EXPECT_EQ(counter->count, 1);
    item->setEnabled(true);
    EXPECT_EQ(text->getColor().g, 20);

    // A node without the label interface can't be a label item's label.
    EXPECT_EQ(q2d::CCMenuItemLabel::create(q2d::CCSprite::create()), nullptr);
}

TEST_F(MenuTest, FontItemsTakeTheSharedDefaultsWhenMade) {
    // The shared default size is saved and restored so other tests see it unchanged.
    const unsigned int size = q2d::CCMenuItemFont::fontSize();
    q2d::CCMenuItemFont* before = q2d::CCMenuItemFont::create("A");
    q2d::CCMenuItemFont::setFontSize(40);
    q2d::CCMenuItemFont* after = q2d::CCMenuItemFont::create("A");
    // Each item keeps the size it was given when made, not the current default. Setting 40 on the
    // earlier item then gives it the same content size as the later one.
    EXPECT_EQ(before->fontSizeObj(), size);
    EXPECT_EQ(after->fontSizeObj(), 40u);
    EXPECT_STREQ(after->fontNameObj(), "Marker Felt");
    q2d::CCMenuItemFont::setFontSize(size);
    before->setFontSizeObj(40);
    EXPECT_TRUE(before->getContentSize().equals(after->getContentSize()));
}

TEST_F(MenuTest, LayoutsPlaceItemsWhereTheyShould) {
    auto sized = [&](float w, float h) {
        q2d::CCMenuItem* item = q2d::CCMenuItem::create();
        item->setContentSize(CCSize(w, h));
        return item;
    };
    q2d::CCMenuItem* a = sized(10, 20);
    q2d::CCMenuItem* b = sized(10, 30);
    q2d::CCMenu* column = q2d::CCMenu::create(a, b, nullptr);
    // Heights 20 and 30 with 5 between make a 55-high column centred on 0, starting at y 27.5.
    // Item a's centre is 27.5 - 10 = 17.5, and b's is 17.5 - 10 - 5 - 15 = -12.5.
    column->alignItemsVertically();
    EXPECT_TRUE(a->getPosition().equals(CCPoint(0, 17.5f)));
    EXPECT_TRUE(b->getPosition().equals(CCPoint(0, -12.5f)));

    // Rows of 2 and 1 items 40 high in a 64-wide window: height 85, y from 42.
    q2d::CCMenuItem* items[4] = {sized(10, 40), sized(10, 40), sized(10, 40), sized(10, 40)};
    q2d::CCMenu* grid = q2d::CCMenu::create(items[0], items[1], items[2], items[3], nullptr);
    items[3]->setPosition(CCPoint(7, 7));
    // The counts end at 0. A row of n items places item k at 64(k + 1)/(n + 1) - 32: the two-item
    // row gives 64/3 - 32 and 128/3 - 32, and the one-item row gives 0. Row centres are 42 - 20 =
    // 22 and 42 - 40 - 5 - 20 = -23.
    grid->alignItemsInColumns(2u, 1u, 0u);
    EXPECT_NEAR(items[0]->getPosition().x, 64.0f / 3 - 32, 1e-4);
    EXPECT_FLOAT_EQ(items[0]->getPosition().y, 22);
    EXPECT_NEAR(items[1]->getPosition().x, 128.0f / 3 - 32, 1e-4);
    EXPECT_TRUE(items[2]->getPosition().equals(CCPoint(0, -23)));
    // An item past the counts stays where it was.
    EXPECT_TRUE(items[3]->getPosition().equals(CCPoint(7, 7)));
    // One row of three covers only the first three items, so the fourth keeps its position again.
    grid->alignItemsInRows(3u, 0u);
    EXPECT_TRUE(items[3]->getPosition().equals(CCPoint(7, 7)));
}

}  // namespace
