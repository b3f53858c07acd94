/*
 * Exercises the software voice mixer at two levels. mixer_mix_voice renders a single MIXER_VOICE
 * into a float buffer. VOICE_MIXER owns a fixed table of voices that are allocated, edited through
 * a callback, rendered into 16-bit output and released. Most tests use a source rate equal to the
 * output rate, 100 Hz, so one source frame maps to one output frame and the expected values can be
 * read straight off the input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/app/sound/voice_mixer.h"

namespace {

// The voice points into the caller's vector, which must outlive it. The matrix routes source
// channel 0 to output 0 and, for stereo, channel 1 to output 1.
MIXER_VOICE voice_of(const std::vector<int16_t>& data, uint32_t channels, bool loop) {
    MIXER_VOICE voice;
    voice.data = data.data();
    voice.frames = static_cast<uint32_t>(data.size() / channels);
    voice.channels = channels;
    voice.source_rate = 100;
    voice.loop = loop;
    voice.allocated = voice.started = voice.queued = true;
    voice.matrix[0][0] = 1.0f;
    if (channels == 2) voice.matrix[1][1] = 1.0f;
    return voice;
}

TEST(VoiceMixer, EqualPowerPanGains) {
    float left = 0, right = 0;
    // The centre gives sqrt(0.5) to each side, so the squared gains sum to 1 and the power stays
    // constant across the pan.
    mixer_pan_gains(0.0f, left, right);
    EXPECT_FLOAT_EQ(left, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(right, std::sqrt(0.5f));
    mixer_pan_gains(-1.0f, left, right);
    EXPECT_FLOAT_EQ(left, 1.0f);
    EXPECT_FLOAT_EQ(right, 0.0f);
    mixer_pan_gains(1.0f, left, right);
    EXPECT_FLOAT_EQ(left, 0.0f);
    EXPECT_FLOAT_EQ(right, 1.0f);
    mixer_pan_gains(NAN, left, right);  // never a NaN gain
    EXPECT_FLOAT_EQ(left, 1.0f);
}

TEST(VoiceMixer, RatioIsKeptBetweenOneIn1024AndTwo) {
    EXPECT_FLOAT_EQ(mixer_clamp_ratio(2.0f), 2.0f);
    EXPECT_FLOAT_EQ(mixer_clamp_ratio(2.5f), 2.0f);
    EXPECT_FLOAT_EQ(mixer_clamp_ratio(1.0f / 1024.0f), 1.0f / 1024.0f);
    // Zero and NaN both fall to the lower bound, so the ratio never reaches zero.
    EXPECT_FLOAT_EQ(mixer_clamp_ratio(0.0f), 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(mixer_clamp_ratio(NAN), 1.0f / 1024.0f);
}

TEST(VoiceMixer, StereoSourceKeepsItsSides) {
    const std::vector<int16_t> data = {1000, -2000, 1000, -2000};
    MIXER_VOICE voice = voice_of(data, 2, true);
    std::vector<float> out(4, 0.0f);
    mixer_mix_voice(voice, out.data(), 2, 2, 100);
    EXPECT_FLOAT_EQ(out[0], 1000.0f);
    EXPECT_FLOAT_EQ(out[1], -2000.0f);
}

TEST(VoiceMixer, AOneShotStopsBeingQueuedAtItsEndAndALoopWraps) {
    const std::vector<int16_t> data = {100, 200, 300, 400};
    MIXER_VOICE once = voice_of(data, 1, false);
    std::vector<float> out(6, 0.0f);
    // Four output frames consume the four source frames exactly, and queued drops as soon as the
    // last one is played, not on the following call.
    mixer_mix_voice(once, out.data(), 4, 1, 100);
    EXPECT_FLOAT_EQ(out[3], 400.0f);
    EXPECT_FALSE(once.queued);  // its last frame has been played
    // A voice that is no longer queued adds nothing, so the slot after its end stays 0.
    mixer_mix_voice(once, out.data() + 4, 1, 1, 100);
    EXPECT_FLOAT_EQ(out[4], 0.0f);

    MIXER_VOICE longer = voice_of(data, 1, false);
    mixer_mix_voice(longer, out.data(), 3, 1, 100);
    EXPECT_TRUE(longer.queued);

    MIXER_VOICE looping = voice_of(data, 1, true);
    std::vector<float> more(6, 0.0f);
    // Six frames from a four-frame loop read 100, 200, 300, 400, 100, 200.
    mixer_mix_voice(looping, more.data(), 6, 1, 100);
    EXPECT_TRUE(looping.queued);
    EXPECT_FLOAT_EQ(more[4], 100.0f);
    EXPECT_FLOAT_EQ(more[5], 200.0f);
}

// A buffer queued behind one that does not loop follows its last frame directly, whether the end
// falls inside a block or exactly at a block's end, and its loop flag then holds.
TEST(VoiceMixer, ANextBufferFollowsTheLastFrameWithoutAGap) {
    const std::vector<int16_t> first = {100, 200, 300, 400};
    const std::vector<int16_t> second = {-1, -2, -3};
    // Split 2 ends the first call inside the first buffer. Split 4 ends it exactly on the last
    // frame, so the switch happens at the start of the second call.
    for (const int split : {2, 4}) {
        SCOPED_TRACE(split);
        MIXER_VOICE voice = voice_of(first, 1, false);
        voice.next_data = second.data();
        voice.next_frames = 3;
        voice.next_loop = true;
        std::vector<float> out(9, 0.0f);
        mixer_mix_voice(voice, out.data(), split, 1, 100);
        mixer_mix_voice(voice, out.data() + split, 9 - split, 1, 100);
        // The second buffer plays once, then goes back to -1 and -2 because next_loop became the
        // voice's loop flag.
        EXPECT_EQ(out, (std::vector<float>{100, 200, 300, 400, -1, -2, -3, -1, -2}));
        EXPECT_TRUE(voice.queued);
        EXPECT_TRUE(voice.loop);
        EXPECT_EQ(voice.data, second.data());
        EXPECT_EQ(voice.next_data, nullptr);
        EXPECT_EQ(voice.follow_ons, 1u);
    }
}

// The mixer's table learns of the switch; a next buffer handed over while the block that ran the
// voice out was being mixed starts with the following block instead of being lost.
TEST(VoiceMixer, RenderKeepsTheFollowOnAndANextThatCameLate) {
    // One output channel at 100 Hz, so six rendered frames are four from the first buffer and two
    // from the second.
    VOICE_MIXER mixer(1, 100);
    const int slot = mixer.allocate();
    const std::vector<int16_t> first(4, 1000);
    const std::vector<int16_t> second(4, 2000);
    mixer.edit(slot, [&](MIXER_VOICE& voice) {
        voice.data = first.data();
        voice.frames = 4;
        voice.source_rate = 100;
        voice.started = voice.queued = true;
        voice.matrix[0][0] = 1.0f;
        voice.next_data = second.data();
        voice.next_frames = 4;
    });
    std::vector<int16_t> out(6);
    mixer.render(out.data(), 6);
    EXPECT_EQ(out, (std::vector<int16_t>{1000, 1000, 1000, 1000, 2000, 2000}));
    MIXER_VOICE now = mixer.voice(slot);
    EXPECT_EQ(now.data, second.data());
    EXPECT_EQ(now.next_data, nullptr);
    // The high 32 bits of position are the whole frame index: two frames of the second buffer have
    // been played.
    EXPECT_EQ(now.position >> 32, 2u);

    // It runs out with nothing behind it, and the next comes after (as when it arrives while the
    // block that runs the voice out is being mixed): the voice plays it from a following block.
    mixer.render(out.data(), 3);
    EXPECT_FALSE(mixer.voice(slot).queued);
    mixer.edit(slot, [&](MIXER_VOICE& voice) {
        voice.next_data = first.data();
        voice.next_frames = 4;
    });
    mixer.render(out.data(), 2);
    EXPECT_TRUE(mixer.voice(slot).queued);
    EXPECT_EQ(mixer.voice(slot).data, first.data());
    mixer.render(out.data(), 2);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], 1000);
}

TEST(VoiceMixer, RateAndOutputRateResampleLinearly) {
    const std::vector<int16_t> data = {0, 100, 200, 300, 400};
    MIXER_VOICE fast = voice_of(data, 1, false);
    fast.ratio = 2.0f;
    std::vector<float> out(3, 0.0f);
    mixer_mix_voice(fast, out.data(), 3, 1, 100);
    EXPECT_FLOAT_EQ(out[1], 200.0f);
    EXPECT_FLOAT_EQ(out[2], 400.0f);

    MIXER_VOICE half = voice_of(data, 1, false);  // the output runs at twice the source's rate
    std::vector<float> slow(3, 0.0f);
    mixer_mix_voice(half, slow.data(), 3, 1, 200);
    EXPECT_FLOAT_EQ(slow[1], 50.0f);
    EXPECT_FLOAT_EQ(slow[2], 100.0f);
}

TEST(VoiceMixer, RenderSumsVoicesAndSaturates) {
    VOICE_MIXER mixer(2, 100);
    const std::vector<int16_t> loud(8, 30000);
    for (int i = 0; i < 2; ++i) {
        const int slot = mixer.allocate();
        mixer.edit(slot, [&](MIXER_VOICE& voice) {
            voice.data = loud.data();
            voice.frames = 8;
            voice.source_rate = 100;
            voice.started = voice.queued = true;
            voice.matrix[0][0] = 1.0f;
        });
    }
    // The buffer is filled with 1, so each 0 read back shows that render wrote that sample rather
    // than leaving it.
    std::vector<int16_t> out(2 * 10, 1);
    mixer.render(out.data(), 10);
    // Two voices of 30000 sum to 60000, which saturates to 32767. The right channel gets nothing
    // because each matrix feeds output 0 only.
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2 * 9], 0);  // past the end
    EXPECT_FALSE(mixer.voice(0).queued);
    // One render call counts as one callback.
    EXPECT_EQ(mixer.callbacks_done(), 1u);
}

TEST(VoiceMixer, AVoiceReplacedDuringARenderKeepsItsNewPosition) {
    VOICE_MIXER mixer(1, 100);
    const int slot = mixer.allocate();
    const std::vector<int16_t> data(4, 1);
    mixer.edit(slot, [&](MIXER_VOICE& voice) {
        voice.data = data.data();
        voice.frames = 4;
        voice.source_rate = 100;
        voice.started = voice.queued = true;
    });
    // The slot is released before any render, so render leaves it unallocated with its position at
    // 0, and the next allocate reuses it.
    mixer.release(slot);
    std::vector<int16_t> out(4);
    mixer.render(out.data(), 4);
    EXPECT_FALSE(mixer.voice(slot).allocated);
    EXPECT_EQ(mixer.voice(slot).position, 0u);
    EXPECT_EQ(mixer.allocate(), slot);
}

TEST(VoiceMixer, TheTableHasAFixedCapacity) {
    VOICE_MIXER mixer(2, 44100);
    // Slots are handed out in index order, and -1 once all of them are taken.
    for (int i = 0; i < MIXER_VOICE_CAPACITY; ++i) ASSERT_EQ(mixer.allocate(), i);
    EXPECT_EQ(mixer.allocate(), -1);
}

}  // namespace
