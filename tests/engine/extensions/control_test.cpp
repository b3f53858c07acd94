// The control base: events reach the target-actions registered per bit, in bit order; removal by
// target, action or both; the state that enabling gives; the colour conversions.
#include <cmath>

#include "engine/extensions/CCControl.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using namespace q2d::extension;

// A control that adds nothing to CCControl, so these tests run only the base class's dispatch,
// state and hit test.
class BARE_CONTROL : public CCControl {
public:
    // The result of init is checked as an expectation rather than turning into a null return. The
    // control is autoreleased, so no test releases it.
    static BARE_CONTROL* make() {
        auto* control = new BARE_CONTROL();
        EXPECT_TRUE(control->init());
        control->autorelease();
        return control;
    }
};

using ControlBaseTest = ControlTest;

TEST_F(ControlBaseTest, EachBitHasItsOwnTargetsCalledInBitOrderWithTheirOwnBit) {
    BARE_CONTROL* control = BARE_CONTROL::make();
    control->addTargetWithActionForControlEvents(recorder, cccontrol_selector(EVENT_RECORDER::record),
                                                 CCControlEventValueChanged | CCControlEventTouchUpInside |
                                                     CCControlEventTouchDown);
    // Each bit in the sent mask that has registrations gets its own call, lowest bit first, and
    // carries its single bit rather than the combined mask. TouchDown was registered but not sent,
    // so it adds no entry.
    control->sendActionsForControlEvents(CCControlEventValueChanged | CCControlEventTouchUpInside);
    EXPECT_EQ(recorder->events, (std::vector<CCControlEvent>{32, 256}));
    // Every call passes the control itself as the sender.
    EXPECT_EQ(recorder->senders, (std::vector<q2d::CCObject*>{control, control}));

    // Bits above 8 are ignored both ways; a second registration calls twice.
    recorder->events.clear();
    control->addTargetWithActionForControlEvents(recorder, cccontrol_selector(EVENT_RECORDER::record), 1u << 9);
    control->sendActionsForControlEvents(1u << 9);
    EXPECT_TRUE(recorder->events.empty());
    // The expected pair shows that bit 1 already held the record action from the first
    // registration, the only other bit that call named. Adding the same target and action again
    // keeps the old entry beside the new one.
    control->addTargetWithActionForControlEvents(recorder, cccontrol_selector(EVENT_RECORDER::record), 1);
    control->sendActionsForControlEvents(1);
    EXPECT_EQ(recorder->events, (std::vector<CCControlEvent>{1, 1}));
}

TEST_F(ControlBaseTest, RemovalMatchesByTargetActionOrBoth) {
    BARE_CONTROL* control = BARE_CONTROL::make();
    // Two identical entries on bit 1, to show that removal takes every match and not just the
    // first.
    for (int i = 0; i < 2; ++i) {
        control->addTargetWithActionForControlEvents(recorder, cccontrol_selector(EVENT_RECORDER::record), 1);
    }
    // Same target with a different action, so matching on the action alone has something to leave
    // behind.
    control->addTargetWithActionForControlEvents(recorder, cccontrol_selector(EVENT_RECORDER::other), 1);
    // Null target, one action: both adjacent matches go, the other action stays.
    control->removeTargetWithActionForControlEvents(nullptr, cccontrol_selector(EVENT_RECORDER::record), 1);
    // Only the other action is left on bit 1, so the record list stays empty and others gets one
    // entry.
    control->sendActionsForControlEvents(1);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(recorder->others.size(), 1u);
    // Both null empties the list.
    control->removeTargetWithActionForControlEvents(nullptr, nullptr, 1);
    // No entry is left on bit 1, so neither list grows.
    control->sendActionsForControlEvents(1);
    EXPECT_EQ(recorder->others.size(), 1u);
}

// An action that clears every target and action on the bit it was called for, from inside the
// dispatch.
class SELF_REMOVER : public q2d::CCObject {
public:
    void fire(q2d::CCObject* sender, CCControlEvent event) {
        ++calls;
        // The sender is the control the action was registered on, and the event is the single bit
        // being dispatched.
        static_cast<CCControl*>(sender)->removeTargetWithActionForControlEvents(nullptr, nullptr, event);
    }
    int calls = 0;
};

TEST_F(ControlBaseTest, ATargetRemovingTheListDuringItsTurnDoesNotBreakTheTurn) {
    BARE_CONTROL* control = BARE_CONTROL::make();
    auto* remover = new SELF_REMOVER();
    control->addTargetWithActionForControlEvents(remover, cccontrol_selector(SELF_REMOVER::fire), 1);
    // Registered twice, so the second entry is reached after the first call has already emptied
    // the list.
    control->addTargetWithActionForControlEvents(remover, cccontrol_selector(SELF_REMOVER::fire), 1);
    control->sendActionsForControlEvents(1);
    EXPECT_EQ(remover->calls, 2);  // the turn runs over the list as it was when it began
    // The list is now empty, so this send calls nothing.
    control->sendActionsForControlEvents(1);
    EXPECT_EQ(remover->calls, 2);
    // Made with new and never autoreleased, so the test releases it itself.
    remover->release();
}

// The highlight set first does not survive: disabling gives Disabled, and enabling again gives
// Normal rather than a highlighted state.
TEST_F(ControlBaseTest, EnablingSetsTheStateWhateverTheHighlight) {
    BARE_CONTROL* control = BARE_CONTROL::make();
    EXPECT_EQ(control->getState(), CCControlStateNormal);
    EXPECT_TRUE(control->isEnabled());
    control->setHighlighted(true);
    control->setEnabled(false);
    EXPECT_EQ(control->getState(), CCControlStateDisabled);
    control->setEnabled(true);
    EXPECT_EQ(control->getState(), CCControlStateNormal);
}

// A 10 x 10 box, centred on its anchor at (32, 32) and scaled by 2, covers 22 to 42 on both axes
// in the parent's space.
TEST_F(ControlBaseTest, TouchInsideUsesTheTransformedBoxInTheParent) {
    BARE_CONTROL* control = BARE_CONTROL::make();
    control->setContentSize(q2d::CCSize(10, 10));
    control->ignoreAnchorPointForPosition(false);
    control->setAnchorPoint(q2d::CCPoint(0.5f, 0.5f));
    control->setPosition(q2d::CCPoint(32, 32));
    control->setScale(2.0f);
    q2d::CCTouch* probe = new q2d::CCTouch();
    // Taken as (42, 42) in GL coordinates once y is flipped, so an edge point counts as inside.
    probe->setTouchInfo(1, 42, kWindow - 42);  // exactly on the scaled box's corner
    EXPECT_TRUE(control->isTouchInside(probe));
    // Half a point past the right edge at the box's middle height.
    probe->setTouchInfo(1, 42.5f, kWindow - 32);
    EXPECT_FALSE(control->isTouchInside(probe));
    probe->release();
}

// RGB components run from 0 to 1, and the hue is in degrees.
struct HSV_CASE {
    const char* name;
    RGBA rgb;
    HSV hsv;
};

class ColourConversion : public ::testing::TestWithParam<HSV_CASE> {};

TEST_P(ColourConversion, RoundTrips) {
    const HSV_CASE& c = GetParam();
    const HSV hsv = CCControlUtils::HSVfromRGB(c.rgb);
    EXPECT_NEAR(hsv.h, c.hsv.h, 1e-9);
    EXPECT_NEAR(hsv.s, c.hsv.s, 1e-9);
    EXPECT_NEAR(hsv.v, c.hsv.v, 1e-9);
    const RGBA back = CCControlUtils::RGBfromHSV(hsv);
    EXPECT_NEAR(back.r, c.rgb.r, 1e-9);
    EXPECT_NEAR(back.g, c.rgb.g, 1e-9);
    EXPECT_NEAR(back.b, c.rgb.b, 1e-9);
    // Every case gives alpha 1, and the conversion back is expected to return exactly 1.
    EXPECT_EQ(back.a, 1.0);
}

// Black expects a hue of -1, yet still comes back black because its saturation and value are 0.
// The lambda gives each case its readable test name.
INSTANTIATE_TEST_SUITE_P(Colours, ColourConversion,
                         ::testing::Values(HSV_CASE{"Black", {0, 0, 0, 1}, {-1, 0, 0}},
                                           HSV_CASE{"Red", {1, 0, 0, 1}, {0, 1, 1}},
                                           HSV_CASE{"Blue", {0, 0, 1, 1}, {240, 1, 1}},
                                           HSV_CASE{"Magenta", {1, 0, 1, 1}, {300, 1, 1}}),
                         [](const ::testing::TestParamInfo<HSV_CASE>& info) { return info.param.name; });

TEST(ColourConversionEdges, GreyAndAFullTurn) {
    // Grey has no hue; it comes back grey.
    const HSV grey = CCControlUtils::HSVfromRGB(RGBA{0.5, 0.5, 0.5, 1});
    // For grey the hue is NaN, yet the conversion back with saturation 0 yields the grey, so the
    // NaN never reaches the output.
    EXPECT_TRUE(std::isnan(grey.h));
    const RGBA back = CCControlUtils::RGBfromHSV(HSV{grey.h, 0, 0.5});
    EXPECT_EQ(back.r, 0.5);
    EXPECT_EQ(back.b, 0.5);
    // 360 degrees is red again.
    const RGBA red = CCControlUtils::RGBfromHSV(HSV{360, 1, 1});
    EXPECT_EQ(red.r, 1.0);
    EXPECT_EQ(red.g, 0.0);
}

}  // namespace
