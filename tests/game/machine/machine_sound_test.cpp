/*
 * Tests the machine's sound module against a headless sound device that records every start,
 * volume change and stream. The checks cover the effect table's contents, how channels are chosen,
 * the volume and pan sent to the device, when channels and music go idle, and the gates on rule
 * calls. They also cover the speech timer, pans for coils, flippers and balls, a disabled or
 * failing device, and save and restore. MachineSoundTest resets the machine before each test, and
 * open() then runs the sound start-up in order. ChannelRequestTest replays lists of requests from
 * a table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/machine/ball_physics.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/rules/rules_game_flow.h"

namespace {

// A machine with its sound device opened and a game scene's channels, on the recording device.
class MachineSoundTest : public ::testing::Test {
protected:
    // Power-up reset runs before every test, so the global sound_state and the tilt and silence
    // flags start over. The install gets no trace, so nothing is recorded but the device's own
    // log.
    void SetUp() override {
        headless.host.quiet = true;
        headless.install(nullptr);
        machine_power_up_reset();
    }
    // The settings are written before sound_init. The channel-count assertion in
    // TakesTheExpectedChannel shows that the count is read during open(). Calls that set settings
    // after open() would not be seen here.
    void open(int32_t channels) {
        headless.settings.channel_count = channels;
        sound_init();
        sound_setup(1);
        sound_sources_init();
    }
    // Reads the newest recorded start. Tests call it only after a start has been asserted or is
    // sure.
    const HEADLESS_SOUND_DEVICE::PLAY& last_play() const { return headless.sound.started.back(); }
    size_t play_count() const { return headless.sound.started.size(); }

    HEADLESS_MACHINE headless;
};

// Every row's flags are 1 or 12, and 12 exactly from id 897 on. The table ends at 959 (960 is
// refused below), so 959 - 897 + 1 = 63 rows restart, matching the count checked at the end.
TEST(SoundEffectTable, RowsFollowThePriorityFlagAndCategoryLists) {
    int32_t default_priority = 0, restarting = 0, mechanical = 0, music = 0;
    for (int32_t e = 0; e < SOUND_EFFECT_COUNT; ++e) {
        const SOUND_EFFECT_INFO& row = sound_effect_info[e];
        default_priority += row.priority == 1000;
        restarting += row.flags == 12;
        mechanical += row.category == SOUND_CATEGORY_MECHANICAL;
        music += row.category == SOUND_CATEGORY_MUSIC;
        EXPECT_TRUE(row.flags == 1 || row.flags == 12) << e;
        EXPECT_EQ(row.flags == 12, e >= 897) << e;
    }
    EXPECT_EQ(default_priority, 569);
    EXPECT_EQ(restarting, 63);
    EXPECT_EQ(mechanical, 29);
    EXPECT_EQ(music, 63);
    // These spot rows cover the range of priorities, from 1 up to 10000 for the last id, 959.
    const struct { int32_t effect, priority; } spots[] = {
        {352, 1},    {343, 5},    {338, 10},    {594, 50},   {264, 100},  {87, 500},   {88, 1000},
        {0, 501},    {711, 502},  {168, 800},   {231, 900},  {48, 910},   {867, 2500}, {479, 4450},
        {443, 4710}, {126, 4820}, {182, 4850},  {301, 5010}, {44, 5080},  {896, 1000}, {959, 10000},
    };
    for (const auto& spot : spots) EXPECT_EQ(sound_effect_info[spot.effect].priority, spot.priority) << spot.effect;
}

// One request: the effect, its group, and the channel it must take (-1: refused).
struct REQUEST_STEP {
    // Groups used here are -2, which an idle channel holds, or a number that requests share.
    int32_t effect;
    int32_t group;
    int32_t channel;
};

struct REQUEST_CASE {
    const char* name;
    // This value goes to open() unclamped, so 0 and 17 test the bounds.
    int32_t channels;
    std::vector<REQUEST_STEP> steps;
};

// Lets gtest print a failing parameter by its name instead of dumping its bytes.
void PrintTo(const REQUEST_CASE& c, std::ostream* out) { *out << c.name; }

class ChannelRequestTest : public MachineSoundTest, public ::testing::WithParamInterface<REQUEST_CASE> {};

TEST_P(ChannelRequestTest, TakesTheExpectedChannel) {
    const REQUEST_CASE& c = GetParam();
    open(c.channels);
    // The count is clamped: 0 becomes 1, and 17 becomes the limit, which has 16 channels in the
    // upper-limit case.
    ASSERT_EQ(sound_state.channel_count, std::clamp(c.channels, 1, SOUND_CHANNEL_LIMIT));
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const REQUEST_STEP& step = c.steps[i];
        const size_t before = play_count();
        // Every request uses pan 0 and volume 100, so only the effect, the group and the channels
        // in use decide the channel.
        sound_play(step.effect, 0, 100, step.group);
        if (step.channel < 0) {
            // A refusal is seen as no new start on the device, not as a return value.
            EXPECT_EQ(play_count(), before) << "step " << i << " should be refused";
        } else {
            ASSERT_EQ(play_count(), before + 1) << "step " << i << " should play";
            EXPECT_EQ(last_play().channel, step.channel) << "step " << i;
            EXPECT_EQ(sound_state.channels[step.channel].effect, step.effect);
            EXPECT_EQ(sound_state.channels[step.channel].group, step.group);
        }
    }
}

// Each case traces a sequence. For example, in RestartingEffectRestartsItsChannel a second 900 (id
// at least 897) takes channel 0 again instead of channel 1. In
// LowestPriorityChannelFirstFoundOnTies, with three busy channels, 13 replaces channel 0, 14 is
// refused and 209 takes channel 2. Ids -1 and 960 fall outside the table, while 959 plays.
const REQUEST_CASE request_cases[] = {
    {"SeveralChannelEffectTakesTwoChannels", 4, {{10, -2, 0}, {10, -2, 1}}},
    {"RestartingEffectRestartsItsChannel", 4, {{900, -2, 0}, {900, -2, 0}, {901, -2, 1}}},
    {"GroupRuleComesFirst", 4, {{10, 667, 0}, {10, 667, 0}, {10, 668, 1}}},
    {"SpeechReplacedOnlyByAtLeastEqualPriority", 4, {{48, 666, 0}, {231, 666, -1}, {48, 666, 0}, {209, 666, 0}}},
    {"BusyHighPriorityChannelsRefuseALowerEffect", 2, {{1, -2, 0}, {2, -2, 1}, {10, -2, -1}}},
    {"EqualPriorityNeedsTheReplaceFlag", 2, {{1, -2, 0}, {2, -2, 1}, {3, -2, -1}, {900, -2, 0}, {901, -2, 1},
                                              {902, -2, 0}}},
    {"LowestPriorityChannelFirstFoundOnTies", 3, {{10, -2, 0}, {11, -2, 1}, {12, -2, 2}, {13, -2, 0}, {14, -2, -1},
                                                  {209, -2, 2}}},
    {"OneChannelAtTheLowerLimit", 0, {{11, -2, 0}, {10, -2, -1}}},
    {"SixteenChannelsAtTheUpperLimit", 17, {{1, -2, 0}, {2, -2, 1}, {3, -2, 2}, {4, -2, 3}, {5, -2, 4}, {6, -2, 5},
                                           {7, -2, 6}, {8, -2, 7}, {9, -2, 8}, {10, -2, 9}, {11, -2, 10},
                                           {12, -2, 11}, {13, -2, 12}, {14, -2, 13}, {15, -2, 14}, {16, -2, 15},
                                           {17, -2, -1}}},
    {"IdsOutsideTheTableAreRefused", 4, {{-1, -2, -1}, {960, -2, -1}, {959, -2, 0}}},
};

// Each case's name becomes its test name, so the names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, ChannelRequestTest,
                         ::testing::ValuesIn(request_cases),
                         [](const ::testing::TestParamInfo<REQUEST_CASE>& info) { return std::string(info.param.name); });

TEST_F(MachineSoundTest, EffectiveVolumeAndPanReachTheDevice) {
    headless.settings.mechanical_volume = 64;
    headless.settings.master_volume = 100;
    open(4);
    // The device gets half the pan: 128 becomes 64 and -128 becomes -64.
    sound_play(290, 128, 100, -2);  // mechanical: 100 x 64 / 127 = 50, x 100 / 127 = 39
    EXPECT_EQ(last_play().volume, 39);
    EXPECT_EQ(last_play().pan, 64);
    // 100 x 100 / 127 = 78, with integer division.
    sound_play(10, -128, 100, -2);  // speech and effects at full volume
    EXPECT_EQ(last_play().volume, 78);
    EXPECT_EQ(last_play().pan, -64);

    // Changing the master volume rescales channels already playing. Channel 0 gets 100 x 64 / 127
    // = 50, and channel 1 keeps its full 100.
    sound_set_master_volume(127);
    EXPECT_EQ(headless.sound.volumes[0], 50);
    EXPECT_EQ(headless.sound.volumes[1], 100);
}

TEST_F(MachineSoundTest, SwappedStereoNegatesThePan) {
    // With stereo 2 the device pan is negated as well as halved, so 100 becomes -50. The channel
    // keeps the pan it was asked for.
    headless.settings.stereo = 2;
    open(4);
    sound_play(10, 100, 100, -2);
    EXPECT_EQ(last_play().pan, -50);
    EXPECT_EQ(sound_state.channels[0].pan, 100);
}

TEST_F(MachineSoundTest, ChannelsGoIdleWhenTheDeviceStopsPlaying) {
    open(4);
    // The recording device stops effect 10 after three updates.
    headless.sound.effect_lengths[10] = 3;
    sound_play(10, 0, 100, 667);
    sound_play_looped(11, 0, 100, 668);
    for (int i = 0; i < 2; ++i) sound_update();
    EXPECT_TRUE(sound_is_playing(10, 667));
    sound_update();
    // On the third update the channel goes back to effect -1 and group -2. Here -2 as the group
    // matches any group.
    EXPECT_FALSE(sound_is_playing(10, -2));
    EXPECT_EQ(sound_state.channels[0].effect, -1);
    EXPECT_EQ(sound_state.channels[0].group, -2);
    EXPECT_TRUE(sound_is_playing(11, 668));
    // An effect of -2 with a group stops every channel of that group. Afterwards -2, -2 finds
    // nothing playing at all.
    sound_stop(-2, 668);
    EXPECT_FALSE(sound_is_playing(-2, -2));
}

TEST_F(MachineSoundTest, MusicCurrentIsZeroOnceATrackEnds) {
    open(4);
    // The stream ends after two updates, and music_current then returns 0.
    headless.sound.stream_updates = 2;
    music_play(4);
    EXPECT_EQ(headless.sound.stream_path, "sound/music/wizard.wav");
    EXPECT_EQ(music_current(), 4);
    sound_update();
    EXPECT_EQ(music_current(), 4);
    sound_update();
    EXPECT_EQ(music_current(), 0);

    // With true, track 32 is still current after five updates, past the two the device allows.
    music_stream_play(32, true);
    for (int i = 0; i < 5; ++i) sound_update();
    EXPECT_EQ(music_current(), 32);
    music_stop();
    EXPECT_EQ(music_current(), 0);
}

TEST_F(MachineSoundTest, MusicVolumeAndTrackRange) {
    open(4);
    // Opening registers 32 music samples. Tracks 33 and -1 below fall outside them and start
    // nothing.
    EXPECT_EQ(headless.sound.samples_registered.size(), 32u);
    EXPECT_EQ(headless.sound.samples_registered.front(), "sound/music/vorlaskin.wav");
    sound_set_master_volume(100);
    // A negative volume is clamped to 0.
    music_set_volume(-5);
    EXPECT_EQ(sound_state.music_volume, 0);
    const int32_t plays = headless.sound.plays;
    music_play(1);  // silent music is not started, but remembered
    EXPECT_EQ(headless.sound.plays, plays);
    // 127 scaled by the master volume of 100 over 127 gives 100 on the stream. Setting the volume
    // does not start the remembered track.
    music_set_volume(127);
    EXPECT_EQ(headless.sound.stream_volume, 100);
    music_play(33);
    music_play(-1);
    EXPECT_EQ(headless.sound.plays, plays);
}

// Either tilted or end_of_ball_silence alone silences these calls, so nothing is recorded until
// both are cleared.
TEST_F(MachineSoundTest, RuleCallsAreSilentWhileTiltedOrAtTheEndOfTheBall) {
    open(8);
    tilted = 1;
    sound_play_group667(10, 100);
    sound_speech(48);
    end_of_ball_silence = 1;
    tilted = 0;
    sound_play_group669_panned(10, 100, 5);
    EXPECT_EQ(play_count(), 0u);
    end_of_ball_silence = 0;
    // The device gets the pan 20 halved to 10, and the channel takes group 668.
    sound_play_group668_panned(10, 90, 20);
    EXPECT_EQ(last_play().pan, 10);
    EXPECT_EQ(sound_state.channels[last_play().channel].group, 668);
    sound_speech(48);
    EXPECT_EQ(last_play().volume, 64);
}

TEST_F(MachineSoundTest, SpeechHoldsTheFloorUntilItsTimerReachesTheLimit) {
    open(4);
    EXPECT_FALSE(sound_speech_busy());
    sound_speech(48);
    // Each sound_speech_busy call moves the timer on by 2 here: 125 calls bring it to 250, and the
    // 125th reports idle.
    for (int32_t call = 1; call < 125; ++call) ASSERT_TRUE(sound_speech_busy()) << call;
    EXPECT_FALSE(sound_speech_busy());  // the timer reached 250
    // Stopping the machine groups stops speech in group 666 but leaves the timer at 250.
    sound_stop_machine_groups();
    EXPECT_FALSE(sound_is_playing(48, 666));
    EXPECT_EQ(sound_state.speech_timer, 250);
}

TEST_F(MachineSoundTest, FixedSourcePansFollowTheirPlayfieldPositions) {
    open(4);
    // x is 16.16 fixed point. Pans run from -128 at 0 to 128 at 306 px, and 0x99 = 153 px, the
    // middle, gives 0.
    EXPECT_EQ(sound_pan_of_x(0), -128);
    EXPECT_EQ(sound_pan_of_x(306 * 0x10000), 128);
    EXPECT_EQ(sound_pan_of_x(0x990000), 0);
    const int32_t flipper_pans[] = {-37, 36, 104};
    for (int32_t f = 0; f < FLIPPER_COUNT; ++f) EXPECT_EQ(sound_state.flipper_pans[f], flipper_pans[f]);
    const int32_t coil_pans[COIL_COUNT] = {115, 95, 0, -59, 57, 50, 96, 63, -41, 45, -119, -119, -119,
                                           0,   0,  0, 0,   0,  95, 95, 7,  118, 95, 0,   82,   0};
    for (int32_t c = 0; c < COIL_COUNT; ++c) EXPECT_EQ(sound_state.coil_pans[c], coil_pans[c]) << c;
}

// A coil event takes group 4000 plus the coil. Its device pan is half the coil's pan, so -59 / 2 =
// -29.
TEST_F(MachineSoundTest, CoilEventsPlayTheirEffectsAtTheCoilsPan) {
    open(16);
    sound_coil_event(COIL_LEFT_SLINGSHOT, 1, 255);
    EXPECT_EQ(last_play().effect, 594);
    EXPECT_EQ(sound_state.channels[last_play().channel].volume, 128);
    EXPECT_EQ(sound_state.channels[last_play().channel].group, 4000 + COIL_LEFT_SLINGSHOT);
    EXPECT_EQ(last_play().pan, -59 / 2);
    // The same group already plays it as loud: no second start.
    sound_coil_event(COIL_LEFT_SLINGSHOT, 1, 255);
    EXPECT_EQ(play_count(), 1u);

    // A knocker stroke of strength 100 still sets channel volume 254.
    sound_coil_event(COIL_KNOCKER, 1, 100);
    EXPECT_EQ(last_play().effect, 348);
    EXPECT_EQ(sound_state.channels[last_play().channel].volume, 254);
    sound_coil_event(COIL_BOTTOM_JET_BUMPER, 2, 255);
    EXPECT_EQ(last_play().effect, 593);
    sound_coil_event(COIL_TOP_EJECT_WEAK, 3, 255);
    EXPECT_EQ(last_play().effect, 343);
    const size_t plays = play_count();
    // These coils, with these kinds, and ids outside 0 to COIL_COUNT - 1 start nothing.
    sound_coil_event(COIL_MAGNO_LOCK, 2, 255);
    sound_coil_event(COIL_PLUNGER, 4, 255);
    sound_coil_event(COIL_COUNT, 1, 255);
    sound_coil_event(-1, 1, 255);
    EXPECT_EQ(play_count(), plays);
}

TEST_F(MachineSoundTest, AWeakCoilStrokeIsTooQuietToHear) {
    open(16);
    // The limit lies between the halved volumes 13, which is silent, and 16, which plays.
    sound_coil_event(COIL_PLUNGER, 1, 3);  // volume 26, halved 13
    EXPECT_EQ(play_count(), 0u);
    sound_coil_event(COIL_PLUNGER, 1, 4);  // volume 31, halved 16
    ASSERT_EQ(play_count(), 1u);
    EXPECT_EQ(last_play().effect, 290);
    EXPECT_EQ(sound_state.channels[last_play().channel].volume, 16);
}

TEST_F(MachineSoundTest, FlipperEventsNeedAStrengthOf42) {
    open(16);
    sound_flipper_event(FLIPPER_LOWER_RIGHT, 1, 41);
    EXPECT_EQ(play_count(), 0u);
    sound_flipper_event(FLIPPER_LOWER_RIGHT, 1, 42);
    ASSERT_EQ(play_count(), 1u);
    EXPECT_EQ(last_play().effect, 262);
    EXPECT_EQ(sound_state.channels[last_play().channel].group, 1001);
    EXPECT_EQ(sound_state.channels[last_play().channel].volume, 51);
    // Half of 104, one of the flipper pans checked above, gives the device pan 52.
    sound_flipper_event(FLIPPER_UPPER_RIGHT, 2, 255);
    EXPECT_EQ(last_play().effect, 343);
    EXPECT_EQ(last_play().pan, 52);
}

TEST_F(MachineSoundTest, BallEventsTakeThePanOfTheBall) {
    open(16);
    balls[3].x = 0;
    // A ball at x 0 has pan -128, so the device gets -64. Ball events take group 2000.
    sound_ball_event(3, 6, 10, 0);
    EXPECT_EQ(last_play().effect, 895);
    EXPECT_EQ(sound_state.channels[last_play().channel].volume, 381);
    EXPECT_EQ(sound_state.channels[last_play().channel].group, 2000);
    EXPECT_EQ(last_play().pan, -64);

    // For example, 0x100 x 32768 / 255 = 32896, plus 0x10000 gives 98432, and half of that is a
    // rate of 49216.
    sound_ball_event(3, 9, 255, 0x100);  // t = 0x100 x 32768; rate = (t / 255 + 0x10000) / 2
    EXPECT_EQ(last_play().effect, 338);
    EXPECT_TRUE(last_play().use_rate);
    EXPECT_EQ(last_play().rate, (0x100 * 32768 / 255 + 0x10000) / 2);
    sound_ball_event(4, 9, 255, 0x10001);  // bit 16: a negative step
    EXPECT_EQ(last_play().rate, static_cast<int32_t>((0x10001LL * -32768 / 255 + 0x10000) / 2));

    sound_ball_event(3, 15, 255, 0);  // click: volume squared / 255, once at a time
    EXPECT_EQ(last_play().effect, 266);
    EXPECT_EQ(sound_state.channels[last_play().channel].volume, 128);
    const size_t plays = play_count();
    // While one click (266) is playing, a click from another ball is refused. Kinds 0 and 18 and
    // ball 10 start nothing.
    sound_ball_event(5, 15, 255, 0);
    sound_ball_event(3, 0, 255, 0);
    sound_ball_event(3, 18, 255, 0);
    sound_ball_event(10, 1, 255, 0);
    EXPECT_EQ(play_count(), plays);
    sound_ball_event(5, 17, 0, 0);  // always loud
    EXPECT_EQ(last_play().effect, 242);
}

TEST_F(MachineSoundTest, SoundSwitchedOffOpensNoDevice) {
    // A disabled setting prints one line and registers no music samples. Later effect and music
    // calls reach no device.
    headless.settings.sound_disabled = true;
    testing::internal::CaptureStdout();
    open(4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sound disabled\n");
    sound_play(10, 0, 100, -2);
    music_play(3);
    EXPECT_EQ(headless.sound.plays, 0);
    EXPECT_TRUE(headless.sound.samples_registered.empty());
}

TEST_F(MachineSoundTest, ADeviceThatFailsItsStartUpLeavesTheMachineSilentNotEnded) {
    // A nonzero start-up result marks sound disabled. Every later call, coil events included, is
    // then dropped.
    headless.sound.init_result = 2;
    open(4);
    EXPECT_EQ(sound_state.disabled, 1);  // and the process goes on: no fatal error
    sound_play(10, 0, 100, -2);
    sound_coil_event(COIL_PLUNGER, 1, 255);
    EXPECT_EQ(headless.sound.plays, 0);
    EXPECT_FALSE(sound_is_playing(-2, -2));
}

TEST_F(MachineSoundTest, AnUnknownConfigurationKindIsRefused) {
    // The first entry, 11, is a kind the init does not accept. It returns 4 and leaves no device
    // present.
    const int32_t config[4] = {11, 4, 22050, 8};
    EXPECT_EQ(sound_device_init(config), 4);
    EXPECT_EQ(sound_state.device_present, 0);
}

TEST_F(MachineSoundTest, RestoringReplaysOnlyLoopingChannels) {
    open(4);
    // Only the looped channel is replayed on restore, and it keeps its group 670 and pan 20. The
    // one-shot effect 11 is not started again.
    sound_play_looped(10, 20, 90, 670);
    sound_play(11, 0, 90, 667);
    sound_save_channels();
    sound_stop_all();
    const size_t plays = play_count();
    sound_restore_saved();
    ASSERT_EQ(play_count(), plays + 1);
    EXPECT_EQ(last_play().effect, 10);
    EXPECT_TRUE(last_play().loop);
    EXPECT_EQ(sound_state.channels[last_play().channel].group, 670);
    EXPECT_EQ(sound_state.channels[last_play().channel].pan, 20);
}

}  // namespace
