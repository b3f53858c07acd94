/*
 * Tests the render export, which turns machine state (ball positions in fixed-point pixels, lamp,
 * flasher, GI and backbox intensities, coil and mechanism positions, nudge offsets and flipper
 * angles) into the floats and 0–256 values a renderer reads. Each test starts from a power-up
 * reset, writes machine globals directly, calls render_export_update, then reads render_balls,
 * render_export, render_mech_positions or the accessor functions. Settings such as max_flashers
 * and linear_screen_mode are changed before a fresh render_export_init, and only then does the
 * next update use them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "game/machine/ball_physics.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/render_export.h"
#include "game/rules/dmd_display.h"
#include "tests/game/machine/physics_test_support.h"

namespace {

class RenderExport : public ::testing::Test {
protected:
    // The machine is reset to power-up state before the export is started, so every test begins
    // from the same globals; no trace is installed because these tests read outputs, not events.
    void SetUp() override {
        headless.host.quiet = true;
        headless.install(nullptr);
        machine_power_up_reset();
        render_export_init();
    }

    HEADLESS_MACHINE headless;
};

using physics_test::PX;

TEST_F(RenderExport, BallsGoToWorldUnitsAroundTheOrigin) {
    uint32_t bits = 0;
    // The constant's exact bit pattern is pinned, so a change to its value fails here even where
    // the float comparisons below would tolerate it.
    std::memcpy(&bits, &WORLD_UNITS_PER_PIXEL, sizeof bits);
    EXPECT_EQ(bits, 0x3AFBE8B2u);

    // The world origin sits at playfield pixel (153, 156, -7), as the last test shows, so this
    // ball at (253, 56.5, 3) comes out at (100, -99.5, 10) pixels times WORLD_UNITS_PER_PIXEL.
    BALL_STATE& ball = balls[3];
    ball.state = BALL_ON_PLAYFIELD;
    ball.x = 253 * PX;
    ball.y = 56 * PX + PX / 2;
    ball.z = 3 * PX;
    ball.axis_forward[1] = 1.0f;
    ball.axis_side[0] = -1.0f;
    // Ball 4 sits exactly on the origin, so every coordinate it exports is zero.
    balls[4].state = BALL_ON_PLAYFIELD;
    balls[4].x = 153 * PX;
    balls[4].y = 156 * PX;
    balls[4].z = -7 * PX;
    render_export_update();

    const BALL_RENDER_STATE& out = render_balls[3];
    EXPECT_EQ(out.visible, 1);
    EXPECT_FLOAT_EQ(out.x, 100.0f * WORLD_UNITS_PER_PIXEL);
    EXPECT_FLOAT_EQ(out.y, -99.5f * WORLD_UNITS_PER_PIXEL);
    EXPECT_FLOAT_EQ(out.z, 10.0f * WORLD_UNITS_PER_PIXEL);
    EXPECT_EQ(out.axis_forward[1], 1.0f);
    EXPECT_EQ(out.axis_side[0], -1.0f);
    EXPECT_EQ(render_balls[4].x, 0.0f);
    EXPECT_EQ(render_balls[4].y, 0.0f);
    EXPECT_EQ(render_balls[4].z, 0.0f);

    // And back, to within the float's precision.
    int32_t back[3];
    // Going back through a float can lose the lowest fixed-point bits, hence the tolerance of 2
    // units.
    ASSERT_TRUE(render_world_to_playfield(&out.x, back));
    EXPECT_NEAR(back[0], ball.x, 2);
    EXPECT_NEAR(back[1], ball.y, 2);
    EXPECT_NEAR(back[2], ball.z, 2);

    float position[3];
    ASSERT_TRUE(render_ball_position(3, position));
    EXPECT_EQ(position[0], out.x);
    // Ball numbers run from 0 to BALL_COUNT - 1; anything outside that range returns false.
    EXPECT_FALSE(render_ball_position(BALL_COUNT, position));
    EXPECT_FALSE(render_ball_position(-1, position));
}

// Balls in the trough, drained, on their way to the trough or in the top scoop are hidden, while
// lock-tube, time-zone and kicked-up balls stay visible; state 0 is hidden too.
TEST_F(RenderExport, OnlyBallsOnThePlayfieldOrHeldAboveItAreVisible) {
    struct CASE {
        int32_t state;
        bool visible;
    };
    const CASE cases[] = {
        {BALL_ON_PLAYFIELD, true},      {BALL_DRAINED, false},          {BALL_TO_TROUGH, false},
        {BALL_TROUGH_1, false},         {BALL_TROUGH_10, false},        {BALL_IN_TOP_SCOOP, false},
        {BALL_LOCK_TUBE_1, true},       {BALL_TIME_ZONE_DELTA, true},   {BALL_KICKED_UP, true},
        {0, false},
    };
    // Each case first shows the ball at x = 100 so the last exported position is known, then
    // changes its state and moves it to 200; a hidden ball must keep the 100.
    for (const CASE& c : cases) {
        SCOPED_TRACE(ball_state_name(c.state));
        balls[0].state = BALL_ON_PLAYFIELD;
        balls[0].x = 100 * PX;
        render_export_update();
        const float shown_x = render_balls[0].x;
        balls[0].state = c.state;
        balls[0].x = 200 * PX;
        render_export_update();
        EXPECT_EQ(render_balls[0].visible, c.visible ? 1 : 0);
        if (!c.visible) {
            EXPECT_EQ(render_balls[0].x, shown_x);  // left as it was
        }
    }
}

// The export keeps at most the allowed number of flashers, brightest first and lowest index on
// ties, and zeroes the rest. In the first case flashers 1, 4 and 6 are all at 256 with a limit of
// 2, so 1 and 4 are kept; a limit above FLASHER_COUNT is clamped to it and a negative one counts
// as zero.
TEST_F(RenderExport, OnlyTheBrightestAllowedFlashersLightTheTable) {
    struct CASE {
        const char* name;
        int32_t allowed;
        int32_t intensities[FLASHER_COUNT];
        int32_t exported[FLASHER_COUNT];
    };
    const CASE cases[] = {
        {"two of three at full: the lowest numbers", 2, {0, 256, 0, 0, 256, 0, 256, 0}, {0, 256, 0, 0, 256, 0, 0, 0}},
        {"two of three: the brightest", 2, {100, 0, 0, 0, 0, 200, 0, 256}, {0, 0, 0, 0, 0, 200, 0, 256}},
        {"all eight", 8, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"one past the limit is taken as the limit", 9, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"none", 0, {256, 256, 256, 256, 256, 256, 256, 256}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a negative count is none", -1, {256, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is read by render_export_init, so each case re-initialises after setting it.
        headless.settings.max_flashers = c.allowed;
        render_export_init();
        for (int32_t f = 0; f < FLASHER_COUNT; ++f) flasher_intensities[f] = c.intensities[f];
        render_export_update();
        for (int32_t f = 0; f < FLASHER_COUNT; ++f) EXPECT_EQ(render_export.flashers[f], c.exported[f]) << f;
    }
    // The host is quiet, so its lines are kept instead of printed, and the out-of-range limits
    // leave at least one.
    EXPECT_FALSE(headless.host.lines.empty());  // the bad counts were logged
}

// Lamps and flashers at 128 of 256 give 0.5 times the table-lights slider; GI at 256 gives 1.0 and
// the backbox at 64 gives 0.25. Group numbers outside 0 to 3 and lamp or flasher numbers outside
// their counts give 0.
TEST_F(RenderExport, LightLevelsTakeTheGammaAndTheSliders) {
    lamp_intensities[LAMP_CRYSTAL] = 128;
    lamps_state.gi_intensity = 256;
    lamps_state.backbox_intensity = 64;
    // Fills the page currently on the front with shade 15, which the export reports as full DMD
    // brightness.
    std::memset(dmd_pages[dmd_front_index & 1], 15, DMD_PAGE_SIZE);
    flasher_intensities[FLASHER_CRYSTAL] = 128;
    render_export_update();
    const float lights = headless.presentation.slider_controls_table_lights_intensity();
    EXPECT_FLOAT_EQ(lamp_intensity(LAMP_CRYSTAL), 0.5f * lights);
    EXPECT_FLOAT_EQ(flasher_intensity(FLASHER_CRYSTAL), 0.5f * lights);
    EXPECT_FLOAT_EQ(render_export.dmd_brightness, 1.0f);
    EXPECT_FLOAT_EQ(light_group_intensity(LIGHT_GROUP_AMBIENT), 1.0f);
    EXPECT_FLOAT_EQ(light_group_intensity(LIGHT_GROUP_GI), 1.0f);
    EXPECT_FLOAT_EQ(light_group_intensity(LIGHT_GROUP_DMD), 0.25f);
    EXPECT_FLOAT_EQ(light_group_intensity(LIGHT_GROUP_BACKBOX), 0.25f);
    EXPECT_EQ(light_group_intensity(-1), 0.0f);
    EXPECT_EQ(light_group_intensity(4), 0.0f);
    EXPECT_EQ(lamp_intensity(LAMP_COUNT), 0.0f);
    EXPECT_EQ(lamp_intensity(-1), 0.0f);
    EXPECT_EQ(flasher_intensity(FLASHER_COUNT), 0.0f);

    // With linear screen mode the same 128 becomes 0.0625, which is 0.5 raised to the fourth
    // power.
    headless.settings.linear_screen_mode = true;
    render_export_init();
    render_export_update();
    EXPECT_FLOAT_EQ(lamp_intensity(LAMP_CRYSTAL), 0.0625f * lights);
}

// Positions are in 16.16 fixed point and export as 0–256: 0x10000 gives 256, 0x8000 gives 128 and
// 0x1000 gives 16, and a half turn of the spinner also gives 128.
TEST_F(RenderExport, MovingPartsAndShakeBecomeDisplayPositions) {
    coils[COIL_LEFT_SLINGSHOT].position = 0x10000;
    coils[COIL_LOCK_RELEASE_2].position = 0x8000;
    coils[COIL_LOCK_RELEASE_ALPHA].position = 0x1000;
    coils[COIL_LOCK_RELEASE_BETA].position = 0x2000;
    coils[COIL_LOCK_RELEASE_GAMMA].position = 0x3000;
    coils[COIL_LOCK_RELEASE_DELTA].position = 0x4000;
    mechanisms.devices[5].position = 0x10000;
    mechanisms.devices[39].position = 0x400000;  // the spinner, half a turn
    crystal_angle = 0x18000;
    arm_position = 0xC000;
    nudge_state.side_offset = -0x40000;
    nudge_state.forward_offset = 0x80000;
    render_export_update();

    struct CASE {
        int32_t entry, position;
    };
    const CASE cases[] = {
        {0, 256}, {1, 0},  {10, 256}, {11, 256}, {12, 128}, {13, 256}, {14, 16}, {15, 32}, {16, 64},
        {17, 48}, {18, 256}, {45, 128}, {63, 0}, {64, 128}, {65, 128}, {41, 0}, {62, 0},
    };
    for (const CASE& c : cases) EXPECT_EQ(render_mech_positions[c.entry], c.position) << "entry " << c.entry;
    // An entry of 256 reads back just under 1.0 rather than exactly 1.0; an entry past the end
    // reads 0.
    EXPECT_FLOAT_EQ(mech_display_position(0), 0.999999f);
    EXPECT_EQ(mech_display_position(RENDER_MECH_POSITION_COUNT), 0.0f);

    // Moving the arm from 0xC000 to 0x8000 takes its entry from 128 up to 256.
    arm_position = 0x8000;  // the arm folds back at its lowest
    render_export_update();
    EXPECT_EQ(render_mech_positions[65], 256);

    // A side offset of -0x40000 and a forward offset of 0x80000 come out as shake 64 and 256,
    // which the accessors report as 0.5 and 1.0.
    EXPECT_EQ(render_export.shake_x, 64);
    EXPECT_EQ(render_export.shake_y, 256);
    EXPECT_FLOAT_EQ(table_shake_x(), 0.5f);
    EXPECT_FLOAT_EQ(table_shake_y(), 1.0f);
}

// NaN, infinity and coordinates as large as 1e30 are refused, and the output array is left
// untouched, so the 7s survive.
TEST_F(RenderExport, PointsThatAreNotFiniteOrTooFarAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float cases[][3] = {{nan, 0, 0}, {0, infinity, 0}, {0, 0, 1e30f}, {-1e30f, 0, 0}};
    for (const auto& world : cases) {
        int32_t out[3] = {7, 7, 7};
        EXPECT_FALSE(render_world_to_playfield(world, out));
        EXPECT_EQ(out[0], 7);
    }
    const float origin[3] = {0, 0, 0};
    int32_t out[3];
    ASSERT_TRUE(render_world_to_playfield(origin, out));
    EXPECT_EQ(out[0], 153 * PX);
    EXPECT_EQ(out[1], 156 * PX);
    EXPECT_EQ(out[2], -7 * PX);
}

// Init clears lamps, GI, mechanism entries and ball visibility, zeroes the shake, sets the lamp
// gamma to 1.0 and, with default settings, lets 8 flashers light objects.
TEST_F(RenderExport, TheStartClearsTheBlockAndCentresTheShake) {
    render_export.lamps[3] = 200;
    render_export.gi = 9;
    render_mech_positions[5] = 4;
    render_balls[2].visible = 1;
    render_export_init();
    EXPECT_EQ(render_export.lamps[3], 0);
    EXPECT_EQ(render_export.gi, 0);
    EXPECT_EQ(render_mech_positions[5], 0);
    EXPECT_EQ(render_balls[2].visible, 0);
    EXPECT_EQ(table_shake_x(), 0.0f);
    EXPECT_EQ(table_shake_y(), 0.0f);
    EXPECT_EQ(render_export.lamp_gamma, 1.0f);
    EXPECT_EQ(render_export.flashers_lighting_objects, 8);
}

}  // namespace

namespace {

// A flipper's place along its stroke: 0 at the bottom of the rubber's travel, 255 at the top,
// clamped outside.
TEST_F(RenderExport, FlippersGoFromRestToTheTopOfTheirTravel) {
    // flippers_init sets each flipper's low stop; each case zeroes the deflection and puts every
    // flipper the same distance above it. The results match 255 × offset / FLIPPER_DISPLAY_TRAVEL
    // rounded down, so half the travel gives 127, one short of the full travel gives 254, and the
    // value clamps at 0 and 255.
    flippers_init();
    struct CASE {
        int64_t above_low_stop;
        int32_t expected;
    };
    const CASE cases[] = {{-1000, 0}, {0, 0}, {FLIPPER_DISPLAY_TRAVEL / 2, 127}, {FLIPPER_DISPLAY_TRAVEL - 1, 254},
                          {FLIPPER_DISPLAY_TRAVEL, 255}, {FLIPPER_DISPLAY_TRAVEL + 1, 255}};
    for (const CASE& c : cases) {
        for (int32_t n = 0; n < FLIPPER_COUNT; ++n) {
            flippers[n].deflection = 0;
            flippers[n].angle = static_cast<int32_t>(flippers[n].low_stop + c.above_low_stop);
        }
        render_export_update();
        for (int32_t n = 0; n < FLIPPER_COUNT; ++n) {
            EXPECT_EQ(render_flipper_positions[n], c.expected) << "flipper " << n << " at " << c.above_low_stop;
        }
    }
}

}  // namespace
