// The sound effects' decoder thread: whatever order the files are wanted in, each comes back
// whole, missing and broken files come back empty, and a decoder dropped with work queued ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/sound/sample_decoder.h"
#include "tests/game/app/sound/sound_test_support.h"
#include "tests/support/TempDir.h"

namespace {

using namespace sound_test;

TEST(SampleDecoderTest, EveryFileComesBackWholeInAnyOrderAndBrokenOnesEmpty) {
    quorvex_test::TempDir dir;
    SAMPLE_DECODER decoder;
    std::vector<std::vector<int16_t>> expected;
    std::vector<std::shared_ptr<SAMPLE_DECODER::JOB>> jobs;
    for (int i = 0; i < 12; ++i) {
        const std::string path = dir.file("tone" + std::to_string(i) + ".wav");
        expected.push_back(tone(220.0 + 40.0 * i, 0.05 + 0.02 * i, 44100, 12000.0));
        write_file(path, wav_file(WAV_FORMAT{}, pcm_bytes(expected.back())));
        jobs.push_back(decoder.add(path));
    }
    write_file(dir.file("broken.wav"), {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k'});
    auto broken = decoder.add(dir.file("broken.wav"));
    auto missing = decoder.add(dir.file("missing.wav"));

    // The last first: most are not reached by the worker yet and are decoded here.
    for (int i = 11; i >= 0; --i) {
        WAV_SAMPLE wav;
        ASSERT_TRUE(decoder.take(jobs[std::size_t(i)], wav)) << i;
        EXPECT_EQ(wav.samples, expected[std::size_t(i)]) << i;
        EXPECT_EQ(wav.rate, 44100u);
    }
    WAV_SAMPLE wav;
    EXPECT_FALSE(decoder.take(broken, wav));
    EXPECT_TRUE(wav.samples.empty());
    EXPECT_FALSE(decoder.take(missing, wav));
    // Taken once: a second take gives nothing.
    EXPECT_FALSE(decoder.take(jobs[0], wav));
    EXPECT_TRUE(wav.samples.empty());
}

TEST(SampleDecoderTest, ADecoderDroppedWithWorkQueuedEnds) {
    quorvex_test::TempDir dir;
    const std::string path = dir.file("long.wav");
    write_file(path, wav_file(WAV_FORMAT{}, pcm_bytes(tone(440.0, 2.0, 44100, 12000.0))));
    {
        SAMPLE_DECODER decoder;
        for (int i = 0; i < 50; ++i) decoder.add(path);
    }
    SUCCEED();
}

}  // namespace
