/*
 * Tests HARDWARE_SOUND against fake devices made through a factory. init opens a main device,
 * loads the named effects into it, and builds effect channels plus one stream channel. A second
 * device may be opened on another output that plays the main device's samples. A play request goes
 * to one device by the effect's category and the speaker pair chosen in SOUND_OUTPUTS. FAKE_SYSTEM
 * keeps a raw pointer to every device it makes, so tests can read each device's loaded names and
 * each channel's recorded plays.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/sound/hardware_sound.h"

namespace {

// The arguments of one play call, recorded so tests can check the name, the converted volume, pan
// and rate, the loop flag and the speaker pair.
struct FAKE_PLAY {
    std::string name;
    float volume, pan, rate;
    bool loop;
    int pair;
};

// Plays succeed at once and stay playing until stop, so a test ends a sound by clearing playing
// itself; every play first calls stop, so each play also adds to stops.
class FAKE_CHANNEL final : public HARDWARE_SOUND_CHANNEL {
public:
    bool is_valid() override { return true; }
    bool is_playing() override { return playing; }
    bool is_paused() override { return paused; }
    void play(const char* name, float volume, float pan, float rate, bool loop, int pair) override {
        stop();
        plays.push_back(FAKE_PLAY{name, volume, pan, rate, loop, pair});
        playing = true;
    }
    void stop() override {
        ++stops;
        playing = paused = false;
    }
    void pause() override { paused = true; }
    void resume() override { paused = false; }
    // Only a channel that is no longer playing is stopped; a paused channel that is still playing
    // is left as it is.
    void reap() override {
        if (!playing) stop();
    }
    void set_volume(float v) override { volume = v; }
    void set_pan(float) override {}
    void set_rate(float) override {}

    std::vector<FAKE_PLAY> plays;
    bool playing = false;
    bool paused = false;
    int stops = 0;
    // -1 marks a channel whose volume was never set after play.
    float volume = -1.0f;
};

class FAKE_DEVICE final : public HARDWARE_SOUND_DEVICE {
public:
    // Records the output actually opened, the device it shares samples with (null for the main
    // device), whether it reports itself started and how many outputs the system offers.
    FAKE_DEVICE(unsigned output, HARDWARE_SOUND_DEVICE* source, bool initialised, unsigned outputs)
        : output(output), source(source), initialised(initialised), outputs(outputs) {}
    bool is_initialised() override { return initialised; }
    void set_format(int, int, int) override {}
    void load_sample(const char* name) override { samples.emplace_back(name); }
    void load_stream(const char* name) override { streams.emplace_back(name); }
    void create_channels(unsigned count) override {
        for (unsigned i = 0; i < count; ++i) m_channels.push_back(std::make_unique<FAKE_CHANNEL>());
    }
    void destroy_channels() override { m_channels.clear(); }
    unsigned get_device_count() override { return outputs; }
    unsigned get_output_index() override { return output; }
    // The static cast assumes channel i was made by this fake's create_channels.
    FAKE_CHANNEL& channel(unsigned i) { return *static_cast<FAKE_CHANNEL*>(get_channel(i)); }

    unsigned output;
    HARDWARE_SOUND_DEVICE* source;
    bool initialised;
    unsigned outputs;
    std::vector<std::string> samples;
    std::vector<std::string> streams;
};

// Outputs the system offers, and whether devices start.
struct FAKE_SYSTEM {
    unsigned outputs = 1;
    bool starts = true;
    std::vector<FAKE_DEVICE*> made;
    // An output the system lacks falls back to output 0; for example, with two outputs a request
    // for 5 opens 0. The lambda captures this, so the FAKE_SYSTEM must outlive every
    // HARDWARE_SOUND built from it.
    SOUND_DEVICE_FACTORY factory() {
        return [this](unsigned, int, int, unsigned output, HARDWARE_SOUND_DEVICE* source) {
            const unsigned opened = output < outputs ? output : 0;
            auto device = std::make_unique<FAKE_DEVICE>(opened, source, starts, outputs);
            made.push_back(device.get());
            return device;
        };
    }
};

constexpr int32_t MACHINE_CONFIG[4] = {12, 2, 22050, 8};
constexpr int SPEECH_EFFECT = 48;        // category 0
constexpr int MECHANICAL_EFFECT = 290;   // category 1

// init returns 1 on success, and the main device holds 322 effect names. Before allocation there
// are 2 effect channels; allocate_channels(8) makes 8, and the device holds 9 with the stream
// channel.
TEST(HardwareSound, StartsOneDeviceLoadsTheNamedEffectsAndBuildsTheStreamChannel) {
    FAKE_SYSTEM system;
    HARDWARE_SOUND sound(SOUND_OUTPUTS{}, system.factory());
    ASSERT_EQ(sound.init(MACHINE_CONFIG), 1);
    ASSERT_EQ(sound.device_count(), 1u);
    EXPECT_EQ(system.made[0]->samples.size(), 322u);
    EXPECT_EQ(system.made[0]->samples.front(), "sound/sfx/sid_m2crysd1.wav");
    EXPECT_EQ(sound.get_channel_count(), 2u);
    sound.allocate_channels(8);
    EXPECT_EQ(sound.get_channel_count(), 8u);
    EXPECT_EQ(system.made[0]->get_channel_total(), 9u);
}

// init returns 2 when the main device does not start; no effects are loaded, no channels exist,
// and a play on channel 0 is simply ignored.
TEST(HardwareSound, AMainDeviceThatDoesNotStartFailsWithTwo) {
    FAKE_SYSTEM system;
    system.starts = false;
    HARDWARE_SOUND sound(SOUND_OUTPUTS{}, system.factory());
    EXPECT_EQ(sound.init(MACHINE_CONFIG), 2);
    EXPECT_TRUE(system.made[0]->samples.empty());
    EXPECT_EQ(sound.get_channel_count(), 0u);
    sound.play_effect(0, SPEECH_EFFECT, false, 127, 0x10000);  // nothing to play on, nothing breaks
    EXPECT_FALSE(sound.is_channel_playing(0));
}

TEST(HardwareSound, MechanicalSoundsUseThePlayfieldPairOnTheOnlyDevice) {
    FAKE_SYSTEM system;
    // The fourth field sends mechanical effects to pair 3, while speech stays on pair 0 of the one
    // device.
    HARDWARE_SOUND sound(SOUND_OUTPUTS{0, 0, 0, 3}, system.factory());
    ASSERT_EQ(sound.init(MACHINE_CONFIG), 1);
    sound.play_effect_panned(0, MECHANICAL_EFFECT, false, 64, 127, 0x10000);
    sound.play_effect(1, SPEECH_EFFECT, true, 254, 0x8000);
    FAKE_DEVICE& device = *system.made[0];
    ASSERT_EQ(device.channel(0).plays.size(), 1u);
    EXPECT_EQ(device.channel(0).plays[0].name, "sound/sfx/sfx_id_plunge1.wav");
    EXPECT_EQ(device.channel(0).plays[0].pair, 3);
    EXPECT_FLOAT_EQ(device.channel(0).plays[0].pan, 0.5f);
    const FAKE_PLAY& speech = device.channel(1).plays.at(0);
    EXPECT_EQ(speech.pair, 0);
    // A volume of 254 on a 127 scale becomes 2.0, and a rate of 0x8000 against 0x10000 becomes
    // 0.5.
    EXPECT_FLOAT_EQ(speech.volume, 2.0f);  // not limited when playing
    EXPECT_FLOAT_EQ(speech.rate, 0.5f);
    EXPECT_TRUE(speech.loop);
    sound.set_channel_volume(1, -254);  // limited when set
    EXPECT_FLOAT_EQ(device.channel(1).volume, 1.0f);
}

TEST(HardwareSound, ASecondOutputPlaysTheMainDevicesSamples) {
    FAKE_SYSTEM system;
    system.outputs = 2;
    // With two outputs, the third field opens a second device on output 1 for the playfield; it
    // takes the main device as its source and loads no samples of its own.
    HARDWARE_SOUND sound(SOUND_OUTPUTS{0, 0, 1, 0}, system.factory());
    ASSERT_EQ(sound.init(MACHINE_CONFIG), 1);
    ASSERT_EQ(sound.device_count(), 2u);
    FAKE_DEVICE& playfield = *system.made[1];
    EXPECT_EQ(playfield.source, system.made[0]);
    EXPECT_EQ(playfield.output, 1u);
    EXPECT_TRUE(playfield.samples.empty());
    EXPECT_EQ(sound.playfield_device_index(), 1u);

    // A channel moves to the device of what it plays, and the old device's sound stops.
    sound.play_effect(0, SPEECH_EFFECT, false, 127, 0x10000);
    sound.play_effect(0, MECHANICAL_EFFECT, false, 127, 0x10000);
    EXPECT_FALSE(system.made[0]->channel(0).playing);
    EXPECT_TRUE(playfield.channel(0).playing);
    EXPECT_TRUE(sound.is_channel_playing(0));
}

TEST(HardwareSound, APlayfieldOutputOutOfRangeIsLoggedAndLeftOut) {
    FAKE_SYSTEM system;
    system.outputs = 2;
    // A playfield output of 5 with only two outputs is logged with the valid range and no second
    // device is made.
    HARDWARE_SOUND sound(SOUND_OUTPUTS{0, 0, 5, 0}, system.factory());
    testing::internal::CaptureStdout();
    ASSERT_EQ(sound.init(MACHINE_CONFIG), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Playfield sound device index 5 invalid. Expecting value between 0 and 1"),
              std::string::npos);
    EXPECT_EQ(sound.device_count(), 1u);
    // One past the last output is refused; the last one is taken.
    HARDWARE_SOUND at_limit(SOUND_OUTPUTS{0, 0, 2, 0}, system.factory());
    testing::internal::CaptureStdout();
    at_limit.init(MACHINE_CONFIG);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(at_limit.device_count(), 1u);
    HARDWARE_SOUND last(SOUND_OUTPUTS{0, 0, 1, 0}, system.factory());
    last.init(MACHINE_CONFIG);
    EXPECT_EQ(last.device_count(), 2u);
}

TEST(HardwareSound, AnEffectWithoutANameStopsTheChannelAndPlaysNothing) {
    FAKE_SYSTEM system;
    HARDWARE_SOUND sound(SOUND_OUTPUTS{}, system.factory());
    ASSERT_EQ(sound.init(MACHINE_CONFIG), 1);
    sound.play_effect(0, SPEECH_EFFECT, false, 127, 0x10000);
    const int stops = system.made[0]->channel(0).stops;
    // Effect 2 has no name: the channel is stopped and play is still called with the bare folder
    // "sound/sfx/".
    sound.play_effect(0, 2, false, 127, 0x10000);
    EXPECT_GT(system.made[0]->channel(0).stops, stops);
    EXPECT_EQ(system.made[0]->channel(0).plays.back().name, "sound/sfx/");  // which the device cannot find
    // Channel 2 is past the two effect channels, so the device's channel 2 (the stream channel)
    // receives nothing; stop_channel(99) is ignored.
    sound.play_effect(2, SPEECH_EFFECT, false, 127, 0x10000);             // past the channels: nothing
    sound.stop_channel(99);
    EXPECT_EQ(system.made[0]->channel(2).plays.size(), 0u);
}

TEST(HardwareSound, StreamFlagsFollowTheDeviceAtEachUpdate) {
    FAKE_SYSTEM system;
    // The second field sends the stream to pair 2; load_sample passes this music path to the
    // device's load_stream, not to load_sample.
    HARDWARE_SOUND sound(SOUND_OUTPUTS{0, 2, 0, 0}, system.factory());
    ASSERT_EQ(sound.init(MACHINE_CONFIG), 1);
    sound.load_sample("sound/music/intro.wav");
    EXPECT_EQ(system.made[0]->streams.back(), "sound/music/intro.wav");
    sound.play_stream("sound/music/intro.wav", 127, false);
    FAKE_CHANNEL& stream = system.made[0]->channel(2);
    EXPECT_EQ(stream.plays.at(0).pair, 2);
    EXPECT_TRUE(sound.is_stream_playing());
    sound.pause_stream();
    EXPECT_TRUE(sound.is_stream_paused());
    sound.resume_stream();
    EXPECT_FALSE(sound.is_stream_paused());
    // The stream flags are cached: they still say playing until update reads the channel again.
    stream.playing = false;  // it ran out
    EXPECT_TRUE(sound.is_stream_playing());
    sound.update();
    EXPECT_FALSE(sound.is_stream_playing());
}

}  // namespace
