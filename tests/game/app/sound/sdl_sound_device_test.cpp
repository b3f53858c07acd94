// The SDL outputs with SDL's own headless drivers: "disk" writes the mix into a file, "dummy"
// consumes it in real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "game/app/sound/machine_sound_output.h"
#include "game/app/sound/sdl_sound_device.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "tests/game/app/sound/sound_test_support.h"
#include "tests/support/TempDir.h"

namespace {

using namespace sound_test;

// The peak of every test tone; a whole number of sine periods at this peak has an RMS of
// 16000/sqrt(2), about 11314.
constexpr double TONE_AMPLITUDE = 16000.0;

class SdlAudioTest : public ::testing::Test {
protected:
    // The driver choice lives in the environment, so it is cleared to keep it from reaching later
    // tests.
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    void use_disk_driver() {
        // These must be set before a device opens, since SDL reads them when it starts the audio
        // driver; the 1 overwrites earlier values.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw_path().c_str(), 1);
    }
    std::string raw_path() const { return dir.file("output.raw"); }
    std::string write_tone(const std::string& name, double seconds) {
        const std::string path = dir.file(name);
        // A mono 440 Hz tone at 44100 Hz in the default WAV format.
        write_file(path, wav_file(WAV_FORMAT{}, pcm_bytes(tone(440.0, seconds, 44100, TONE_AMPLITUDE))));
        return path;
    }
    // The disk driver's file: interleaved stereo 16-bit frames.
    std::vector<int16_t> written() const {
        std::ifstream in(raw_path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (bytes[2 * i + 1] << 8));
        return samples;
    }
    static void wait_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    quorvex_test::TempDir dir;
};

struct LEVELS {
    double left_rms = 0;
    double right_rms = 0;
    int right_peak = 0;
    size_t frames = 0;
};

// Levels over the frames from the first to the last one that carries sound.
LEVELS levels_of(const std::vector<int16_t>& samples) {
    // f indexes the left sample of each stereo frame. first and last mark the first and last
    // frames with any sound, and right_peak covers the whole file.
    LEVELS levels;
    size_t first = samples.size(), last = 0;
    for (size_t f = 0; f + 1 < samples.size(); f += 2) {
        levels.right_peak = std::max(levels.right_peak, std::abs(static_cast<int>(samples[f + 1])));
        if (samples[f] != 0 || samples[f + 1] != 0) {
            first = std::min(first, f);
            last = f;
        }
    }
    // Silence everywhere leaves first at the size and last at 0, so zero levels are returned.
    if (first > last) return levels;
    double left = 0, right = 0;
    for (size_t f = first; f <= last; f += 2) {
        left += static_cast<double>(samples[f]) * samples[f];
        right += static_cast<double>(samples[f + 1]) * samples[f + 1];
    }
    // first and last are sample indices two apart per frame; for example, first 0 and last 4 give
    // 3 frames.
    levels.frames = (last - first) / 2 + 1;
    levels.left_rms = std::sqrt(left / static_cast<double>(levels.frames));
    levels.right_rms = std::sqrt(right / static_cast<double>(levels.frames));
    return levels;
}

TEST_F(SdlAudioTest, AToneOnTheLeftOfTheFrontPairReachesTheLeftChannelOnly) {
    use_disk_driver();
    const std::string tone_path = write_tone("tone.wav", 0.2);  // 88 whole periods
    {
        // The scope closes the device before written() reads the file; output 0, with no source
        // device.
        SDL_SOUND_DEVICE device(2, 22050, 8, 0, nullptr);
        ASSERT_TRUE(device.is_initialised());
        ASSERT_EQ(device.output_channels(), 2);
        device.load_sample(tone_path.c_str());
        // A pan of -1.0 puts the tone fully on the left of pair 0.
        device.get_channel(0)->play(tone_path.c_str(), 1.0f, -1.0f, 1.0f, false, 0);
        wait_ms(500);
        EXPECT_FALSE(device.get_channel(0)->is_playing());
    }
    const LEVELS levels = levels_of(written());
    // 0.2 s is 8820 frames at 44100 Hz, with 2 frames of slack; the RMS equals 16000/sqrt(2)
    // within 1%, and the right peak of 0 shows nothing leaked right.
    EXPECT_NEAR(static_cast<double>(levels.frames), 0.2 * 44100, 2.0);
    EXPECT_NEAR(levels.left_rms, TONE_AMPLITUDE / std::sqrt(2.0), TONE_AMPLITUDE * 0.01);
    EXPECT_EQ(levels.right_peak, 0);
}

TEST_F(SdlAudioTest, AFinishedSoundIsReapedAndALoopKeepsPlaying) {
    // The dummy driver consumes the mix in real time, so the 0.01 s tone really ends; the wait
    // allows up to 200 × 5 ms = 1 s.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string tone_path = write_tone("short.wav", 0.01);
    SDL_SOUND_DEVICE device(2, 22050, 8, 0, nullptr);
    ASSERT_TRUE(device.is_initialised());
    device.load_sample(tone_path.c_str());
    auto* once = static_cast<SDL_SOUND_CHANNEL*>(device.get_channel(0));
    auto* looping = static_cast<SDL_SOUND_CHANNEL*>(device.get_channel(1));
    once->play(tone_path.c_str(), 1.0f, 0.0f, 1.0f, false, 0);
    looping->play(tone_path.c_str(), 1.0f, 0.0f, 1.0f, true, 0);
    ASSERT_GE(once->voice_slot(), 0);
    for (int i = 0; i < 200 && once->is_playing(); ++i) wait_ms(5);
    EXPECT_FALSE(once->is_playing());
    // Reaping frees the finished channel's mixer voice (slot -1) but leaves the looping channel
    // playing.
    device.reap_channels();
    EXPECT_EQ(once->voice_slot(), -1);
    EXPECT_TRUE(looping->is_playing());
    // Paused, it keeps its place and stays queued.
    looping->pause();
    // A paused channel counts as playing, so reaping keeps its voice.
    device.reap_channels();
    EXPECT_TRUE(looping->is_playing());
    EXPECT_TRUE(looping->is_paused());
    looping->stop();
    EXPECT_FALSE(looping->is_playing());
}

TEST_F(SdlAudioTest, AnUnknownSampleOrAMissingPairPlaysNothingAndTheLineIsLoggedOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string tone_path = write_tone("tone.wav", 0.5);
    SDL_SOUND_DEVICE device(2, 22050, 8, 0, nullptr);
    ASSERT_TRUE(device.is_initialised());
    device.load_sample(tone_path.c_str());
    auto* channel = static_cast<SDL_SOUND_CHANNEL*>(device.get_channel(0));
    // A name never loaded plays nothing.
    channel->play("never_loaded.wav", 1.0f, 0.0f, 1.0f, false, 0);
    EXPECT_FALSE(channel->is_playing());
    testing::internal::CaptureStdout();
    // Pair 3 does not exist on a two-channel output; the channel still plays, but its voice's
    // first matrix row is all zero, so it is silent.
    channel->play(tone_path.c_str(), 1.0f, 0.0f, 1.0f, true, 3);  // no side speakers on two channels
    channel->play(tone_path.c_str(), 1.0f, 0.0f, 1.0f, true, 3);
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string line = "Asked to play sound on speaker pair 3 which is not available";
    const size_t at = log.find(line);
    // The line may have been printed by an earlier test in this process, so zero occurrences also
    // pass; two never do.
    EXPECT_TRUE(at == std::string::npos || log.find(line, at + 1) == std::string::npos);  // once per process
    EXPECT_TRUE(channel->is_playing());
    const MIXER_VOICE voice = device.mixer()->voice(channel->voice_slot());
    for (int o = 0; o < MIXER_MAX_OUTPUTS; ++o) EXPECT_EQ(voice.matrix[0][o], 0.0f);
}

TEST_F(SdlAudioTest, AnOutputPastTheLastOneFallsBackToTheDefault) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::internal::CaptureStdout();
    // Output 5 is past the devices found, so the log names the count and the device opens output 0
    // anyway.
    SDL_SOUND_DEVICE device(2, 22050, 8, 5, nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    const unsigned count = device.get_device_count();
    ASSERT_LE(count, 5u);
    EXPECT_NE(log.find("Sound device 5 requested but only " + std::to_string(count) +
                       " devices found. Defaulting to device 0"),
              std::string::npos);
    EXPECT_TRUE(device.is_initialised());
    EXPECT_EQ(device.get_output_index(), 0u);
    EXPECT_EQ(device.get_channel_total(), 3u);
}

TEST_F(SdlAudioTest, ASecondDeviceWithASourcePlaysItsSamples) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string tone_path = write_tone("tone.wav", 0.5);
    SDL_SOUND_DEVICE main(2, 22050, 8, 0, nullptr);
    main.load_sample(tone_path.c_str());
    testing::internal::CaptureStdout();
    // A device given &main as source finds main's samples at the same memory; its own load_sample
    // of "ignored.wav" adds nothing it can find.
    SDL_SOUND_DEVICE second(2, 22050, 8, 0, &main);  // the dummy driver opens its output once only
    testing::internal::GetCapturedStdout();
    second.load_sample("ignored.wav");
    EXPECT_NE(second.find_sample(tone_path).data, nullptr);
    EXPECT_EQ(second.find_sample(tone_path).data, main.find_sample(tone_path).data);
}

TEST_F(SdlAudioTest, MusicTracksAreReadWhenTheyPlayAndOnlyOneIsHeld) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string first = write_tone("first.wav", 0.5);
    const std::string second = write_tone("second.wav", 0.5);
    SDL_SOUND_DEVICE device(2, 22050, 8, 0, nullptr);
    device.load_stream(first.c_str());
    device.load_stream(second.c_str());
    EXPECT_EQ(device.stream_bytes_held(), 0u);
    // 0.5 s is 22050 samples at 2 bytes each, 44100 bytes; after the switch, still just one
    // track's bytes are held.
    const size_t track_bytes = static_cast<size_t>(0.5 * 44100) * 2;
    device.play_stream(first.c_str(), 1.0f, true, 0);
    EXPECT_TRUE(device.is_stream_playing());
    EXPECT_EQ(device.stream_bytes_held(), track_bytes);
    device.play_stream(second.c_str(), 1.0f, true, 0);
    EXPECT_TRUE(device.is_stream_playing());
    EXPECT_EQ(device.stream_bytes_held(), track_bytes);
    device.stop_stream();
    EXPECT_FALSE(device.is_stream_playing());
}

TEST_F(SdlAudioTest, EffectsAreReadWhenTheyFirstPlayAndBrokenOrMissingOnesStaySilent) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string short_tone = write_tone("short.wav", 0.25);
    const std::string long_tone = write_tone("long.wav", 0.5);
    const std::string broken = dir.file("broken.wav");
    write_file(broken, {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k'});
    const std::string missing = dir.file("missing.wav");
    SDL_SOUND_DEVICE device(2, 22050, 8, 0, nullptr);
    ASSERT_TRUE(device.is_initialised());
    // load_sample only registers the names here, so nothing is read and no bytes are held until a
    // first play.
    for (const std::string* name : {&short_tone, &long_tone, &broken, &missing}) device.load_sample(name->c_str());
    EXPECT_EQ(device.effect_bytes_held(), 0u);

    auto* channel = static_cast<SDL_SOUND_CHANNEL*>(device.get_channel(0));
    channel->play(long_tone.c_str(), 1.0f, 0.0f, 1.0f, false, 0);
    EXPECT_TRUE(channel->is_playing());
    // 0.5 s is 22050 mono 16-bit samples, 44100 bytes; data.size counts bytes, hence
    // expected.size() * 2.
    const size_t long_bytes = static_cast<size_t>(0.5 * 44100) * 2;
    EXPECT_EQ(device.effect_bytes_held(), long_bytes);
    const std::vector<int16_t> expected = tone(440.0, 0.5, 44100, TONE_AMPLITUDE);
    const SDL_SAMPLE_DATA data = device.find_sample(long_tone);
    ASSERT_EQ(data.size, expected.size() * 2);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data.data));
    // Kept once read: played again it is the same memory.
    channel->play(long_tone.c_str(), 1.0f, 0.0f, 1.0f, false, 0);
    EXPECT_EQ(device.find_sample(long_tone).data, data.data);
    EXPECT_EQ(device.effect_bytes_held(), long_bytes);

    // A broken or missing file plays nothing and leaves no data, and it adds no bytes to what the
    // device holds.
    for (const std::string* name : {&broken, &missing}) {
        channel->play(name->c_str(), 1.0f, 0.0f, 1.0f, false, 0);
        EXPECT_FALSE(channel->is_playing()) << *name;
        EXPECT_EQ(device.find_sample(*name).data, nullptr) << *name;
    }

    EXPECT_NE(device.find_sample(short_tone).data, nullptr);
    // find_sample reads the short tone: 0.25 s is 11025 samples, 22050 bytes, so 66150 bytes are
    // held in all.
    EXPECT_EQ(device.effect_bytes_held(), long_bytes + static_cast<size_t>(0.25 * 44100) * 2);
}

TEST_F(SdlAudioTest, NoAudioDriverLeavesTheMachineSilentAndRunning) {
    // No such driver: the machine still powers up, sound_state.disabled is 1, there is no output
    // sound, and the later play, music and query calls change nothing.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    HEADLESS_MACHINE headless;
    headless.host.quiet = true;
    MACHINE_SOUND_OUTPUT output{SOUND_OUTPUTS{}};
    MACHINE_SERVICES services;
    // The headless host and settings stand in for the program's; quiet keeps the host from
    // printing.
    services.host = &headless.host;
    services.settings = &headless.settings;
    services.sound = &output;
    machine_services_install(services);
    machine_power_up_reset();
    sound_init();
    sound_setup(1);
    sound_play(48, 0, 100, 666);
    music_play(1);
    EXPECT_EQ(sound_state.disabled, 1);
    EXPECT_EQ(output.sound(), nullptr);
    EXPECT_FALSE(sound_is_playing(-2, -2));
    sound_device_close();
    machine_services_uninstall();
}

TEST_F(SdlAudioTest, TheMachinesSpeechPlaysThroughTheOutput) {
    use_disk_driver();
    // The machine's effect files, found through the search paths.
    std::filesystem::create_directories(dir.file("sound/sfx"));
    write_file(dir.file("sound/sfx/sid_nltb1.wav"),
               wav_file(WAV_FORMAT{}, pcm_bytes(tone(440.0, 0.2, 44100, TONE_AMPLITUDE))));
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    files->addSearchPath(dir.path());
    {
        HEADLESS_MACHINE headless;
        headless.host.quiet = true;
        MACHINE_SOUND_OUTPUT output{SOUND_OUTPUTS{}};
        MACHINE_SERVICES services;
        services.host = &headless.host;
        services.settings = &headless.settings;
        services.sound = &output;
        machine_services_install(services);
        machine_power_up_reset();
        sound_init();
        sound_setup(1);
        ASSERT_NE(output.sound(), nullptr);
        ASSERT_EQ(output.get_channel_count(), 16);
        sound_speech(48);  // volume 64, pan 0: both sides at 64/127 x sqrt(0.5)
        EXPECT_TRUE(sound_is_playing(48, 666));
        // The wait covers the 0.2 s tone, and the update lets the machine notice that it ended.
        wait_ms(500);
        sound_update();
        EXPECT_FALSE(sound_is_playing(48, 666));
        sound_device_close();
        output.close();
        machine_services_uninstall();
    }
    // Removes the temporary folder from the shared search paths so later tests do not look in it.
    files->removeSearchPath(dir.path());
    const LEVELS levels = levels_of(written());
    // 16000/sqrt(2) × 64/127 × sqrt(0.5) comes to about 4031 on each side, within 2%.
    const double expected = TONE_AMPLITUDE / std::sqrt(2.0) * 64.0 / 127.0 * std::sqrt(0.5);
    EXPECT_NEAR(levels.left_rms, expected, expected * 0.02);
    EXPECT_NEAR(levels.right_rms, expected, expected * 0.02);
}

// The rules start a track again, or the next one, when they see the last one has ended, and they
// look once a frame. With frames made slow on purpose (150 ms), the music recorded through the
// disk driver still runs on without a silent gap, across a restart of one track and a change to
// another.
TEST_F(SdlAudioTest, MusicRunsOnWithoutAGapAcrossSlowFrames) {
    use_disk_driver();
    std::filesystem::create_directories(dir.file("sound/music"));
    // Five plays of 0.7 s each should fill 3.5 s of recorded music.
    const double track_seconds = 0.7;
    write_file(dir.file(std::string("sound/music/") + music_track_names[1] + ".wav"),
               wav_file(WAV_FORMAT{}, pcm_bytes(tone(440.0, track_seconds, 44100, TONE_AMPLITUDE))));
    write_file(dir.file(std::string("sound/music/") + music_track_names[2] + ".wav"),
               wav_file(WAV_FORMAT{}, pcm_bytes(tone(660.0, track_seconds, 44100, TONE_AMPLITUDE))));
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    files->addSearchPath(dir.path());
    int plays = 0;
    {
        HEADLESS_MACHINE headless;
        headless.host.quiet = true;
        MACHINE_SOUND_OUTPUT output{SOUND_OUTPUTS{}};
        MACHINE_SERVICES services;
        services.host = &headless.host;
        services.settings = &headless.settings;
        services.sound = &output;
        machine_services_install(services);
        machine_power_up_reset();
        sound_init();
        sound_setup(1);
        ASSERT_NE(output.sound(), nullptr);
        // Three plays of the first track, then the second: about 2.8 s of music.
        for (int frame = 0; frame < 40 && plays < 5; ++frame) {
            sound_update();
            if (music_current() == 0) music_play(++plays <= 3 ? 1 : 2);
            wait_ms(150);
        }
        // After the fifth play, updates keep coming every 20 ms, for up to 2 s, until the last
        // track ends.
        for (int i = 0; i < 100 && sound_stream_is_playing(); ++i) {
            wait_ms(20);
            sound_update();
        }
        wait_ms(500);  // the last lead plays out
        sound_device_close();
        output.close();
        machine_services_uninstall();
    }
    files->removeSearchPath(dir.path());
    ASSERT_EQ(plays, 5);
    const std::vector<int16_t> samples = written();
    // first and last are frame indices of the first and last nonzero left samples.
    size_t first = samples.size(), last = 0;
    for (size_t f = 0; f + 1 < samples.size(); f += 2)
        if (samples[f] != 0) {
            first = std::min(first, f / 2);
            last = f / 2;
        }
    ASSERT_LT(first, last);
    // The silent stretches inside: a tone crosses zero now and then on a single frame, no more.
    size_t longest = 0, run = 0;
    // run counts consecutive zero left samples, and longest keeps the largest run.
    for (size_t frame = first; frame <= last; ++frame) {
        run = samples[2 * frame] == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 2u) << "a silent gap of " << longest << " frames inside the music";
    // 5 × 0.7 × 44100 is 154350 frames, with 882 frames (20 ms) of slack.
    EXPECT_NEAR(static_cast<double>(last - first + 1), 5 * track_seconds * 44100, 0.02 * 44100);
}

}  // namespace
