/*
 * Checks the display effect state: requests, sets and queued followers decide which effect id is
 * current, ticks move its time and elapsed counters, and some effects start held animations. A
 * table of call sequences runs as parameterised cases checking the final id, time, elapsed, value
 * and follower, and the helpers mapping effects to animation numbers and fade weights are checked
 * at their bounds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_effects.h"

namespace {

void tick(int32_t n) {
    for (int32_t i = 0; i < n; ++i) dmd_effect_tick();
}

class DisplayEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from a zeroed effect state with no animation running.
        dmd_effect_state = DMD_EFFECT_STATE{};
        dmd_anim_init();
    }
    static void ticks(int32_t n) { tick(n); }
};

struct QueueCase {
    std::string name;
    std::function<void()> run;
    int32_t id;
    int32_t time;
    int32_t elapsed;
    int32_t value;
    int32_t next_id;
};

// Each tick adds 2 to elapsed and takes 2 from a positive time; time 0, 2 or 4 ends after one, one
// or two ticks, while -1 never ends. A queued follower takes over at elapsed 2 with its time
// unchanged, and when it ends the current id returns to 0 keeping the value. Equal ids restart,
// lower ones are ignored.
const QueueCase queue_cases[] = {
    {"LowerRequestIsIgnored", [] { dmd_effect_set_value(147, -1, 1); dmd_effect_request_value(100, 50, 9); },
     147, -1, 0, 1, 0},
    {"EqualRequestRestartsAndKeepsValue",
     [] { dmd_effect_set_value(100, 50, 7); tick(3); dmd_effect_request(100, 20); }, 100, 20, 0, 7, 0},
    {"SetIsUnconditional", [] { dmd_effect_set(147, -1); dmd_effect_set_value(100, 50, 3); }, 100, 50, 0, 3, 0},
    {"RequestDropsTheQueuedFollower",
     [] { dmd_effect_set(50, 10); dmd_effect_queue(60, 10); dmd_effect_request(55, 4); }, 55, 4, 0, 0, 0},
    {"QueueLeavesTheCurrentEffect", [] { dmd_effect_set_value(50, 10, 4); dmd_effect_queue_value(60, 8, 5); },
     50, 10, 0, 4, 60},
    {"TimeZeroEndsAfterOneTick", [] { dmd_effect_request(12, 0); tick(1); }, 0, 0, 2, 0, 0},
    {"TimeTwoEndsAfterOneTick", [] { dmd_effect_request(12, 2); tick(1); }, 0, 0, 2, 0, 0},
    {"TimeFourStillShowsAfterOneTick", [] { dmd_effect_request(12, 4); tick(1); }, 12, 2, 2, 0, 0},
    {"NegativeTimeLastsUntilReplaced", [] { dmd_effect_request(60, -1); tick(1000); }, 60, -1, 2000, 0, 0},
    {"FollowerStartsAtElapsedTwo",
     [] { dmd_effect_set_value(5, 4, 1); dmd_effect_queue_value(12, 4, 9); tick(2); }, 12, 4, 2, 9, 0},
    {"ScoresReturnAfterTheFollowerKeepingItsValue",
     [] { dmd_effect_set_value(5, 4, 1); dmd_effect_queue_value(12, 4, 9); tick(4); }, 0, 0, 2, 9, 0},
    {"UpdateValueOnlyForTheCurrentEffect",
     [] { dmd_effect_set_value(40, 10, 1); dmd_effect_update_value(41, 8); dmd_effect_update_value(40, 6); },
     40, 10, 0, 6, 0},
};

class EffectQueueTable : public DisplayEffectTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(EffectQueueTable, LeavesTheExpectedEffect) {
    const QueueCase& c = GetParam();
    c.run();
    EXPECT_EQ(dmd_effect_current(), c.id);
    EXPECT_EQ(dmd_effect_state.time, c.time);
    EXPECT_EQ(dmd_effect_state.elapsed, c.elapsed);
    EXPECT_EQ(dmd_effect_value(), c.value);
    EXPECT_EQ(dmd_effect_state.next_id, c.next_id);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectQueueTable, ::testing::ValuesIn(queue_cases),
                         [](const auto& info) { return info.param.name; });

TEST_F(DisplayEffectTest, HeldAnimationStartsOnlyForARequestedEffect) {
    dmd_effect_request(12, 4);
    ticks(1);
    // A requested effect 12 starts animation 22 on its first tick.
    EXPECT_EQ(dmd_anim_current(), 22);
    dmd_anim_init();
    ticks(1);  // ends; a follower would take over here at elapsed 2
    dmd_effect_set(0, 2);
    dmd_effect_queue(12, 4);
    // Effect 0 ends after this tick and the queued 12 takes over, yet after clearing animations
    // the next tick starts none for it.
    ticks(1);
    dmd_anim_init();
    ticks(1);
    EXPECT_EQ(dmd_effect_current(), 12);
    EXPECT_EQ(dmd_anim_current(), DMD_ANIM_NONE);
    // update_value answers with the current effect id even when the id given does not match.
    EXPECT_EQ(dmd_effect_update_value(13, 0), 12);
}

TEST_F(DisplayEffectTest, UntilEndEffectEndsInTheTickItsAnimationIsGone) {
    dmd_effect_request(146, -1);
    ticks(2);
    // An effect with time -1 stays while its animation, 26, runs, and ends on the tick after it is
    // gone.
    EXPECT_EQ(dmd_anim_current(), 26);
    EXPECT_EQ(dmd_effect_current(), 146);
    dmd_anim_init();  // the animation has run out
    ticks(1);
    EXPECT_EQ(dmd_effect_current(), 0);
}

TEST_F(DisplayEffectTest, AwardPicturesAlternateEvery24Centiseconds) {
    // The value's low byte 1 selects animation 53 + 1 = 54 and the next byte 3 selects 53 + 3 =
    // 56; the pictures swap every 24 of elapsed, which is 12 ticks.
    dmd_effect_request_value(17, -1, 0x0301);
    ticks(12);  // drawn at elapsed 0..22
    EXPECT_EQ(dmd_anim_current(), 54);
    ticks(1);  // elapsed 24
    EXPECT_EQ(dmd_anim_current(), 56);
    ticks(12);  // elapsed 48 is the first byte again
    EXPECT_EQ(dmd_anim_current(), 54);
}

TEST(DisplayEffectHelpers, AnimationNumbersAndFadesAtTheirBounds) {
    // Numbers 0..19 map to 53..72, while 20 and -1 pass through unchanged.
    EXPECT_EQ(dmd_effect_anim_number(0), 53);
    EXPECT_EQ(dmd_effect_anim_number(19), 72);
    EXPECT_EQ(dmd_effect_anim_number(20), 20);
    EXPECT_EQ(dmd_effect_anim_number(-1), -1);
    dmd_effect_state = DMD_EFFECT_STATE{};
    struct Fade {
        int32_t elapsed, in, out;
    };
    // Weights for a fade starting at 10; the step is truncated toward zero.
    for (const Fade f : {Fade{7, 0, 31}, Fade{9, 0, 31}, Fade{12, 1, 30}, Fade{72, 31, 0}, Fade{74, 31, 0},
                         Fade{70, 30, 1}}) {
        // With start 10 the weight is (elapsed - 10) / 2 held in 0..31, so 12 gives 1 and 9 gives
        // 0 rather than -1; fade-out is 31 minus that weight, and each result is weight * 8 plus
        // DMD_ATTR_BLEND.
        dmd_effect_state.elapsed = f.elapsed;
        EXPECT_EQ(dmd_fade_in(10), f.in * 8 + DMD_ATTR_BLEND) << f.elapsed;
        EXPECT_EQ(dmd_fade_out(10), f.out * 8 + DMD_ATTR_BLEND) << f.elapsed;
    }
    dmd_effect_state.elapsed = 84;  // start + 74: still fading in
    EXPECT_EQ(dmd_fade_in_out(10), 31 * 8 + DMD_ATTR_BLEND);
    dmd_effect_state.elapsed = 85;  // from start + 75 it fades out
    EXPECT_EQ(dmd_fade_in_out(10), 31 * 8 + DMD_ATTR_BLEND);
    // 87 is two past start + 75, one fade-out step, giving 30.
    dmd_effect_state.elapsed = 87;
    EXPECT_EQ(dmd_fade_in_out(10), 30 * 8 + DMD_ATTR_BLEND);
    dmd_effect_state.elapsed = 398;
    EXPECT_EQ(dmd_fade_in_out_long(), 31 * 8 + DMD_ATTR_BLEND);
    // The long fade is still full at 398 and one step down at 402.
    dmd_effect_state.elapsed = 402;
    EXPECT_EQ(dmd_fade_in_out_long(), 30 * 8 + DMD_ATTR_BLEND);
    dmd_effect_state.elapsed = 98;
    EXPECT_EQ(dmd_fade_in_out_long(), 31 * 8 + DMD_ATTR_BLEND);
    dmd_effect_state.elapsed = 100;  // past the fade-in, not yet fading out
    EXPECT_EQ(dmd_fade_in_out_long(), 31 * 8 + DMD_ATTR_BLEND);
}

}  // namespace
