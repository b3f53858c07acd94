/*
 * Tests the WAV loader on byte images built with the test support helpers: wav_parse on memory and
 * wav_load_file on disk. Good files check the decoded format and samples. A parameterized table of
 * broken images must each be refused with a log line naming the file, leaving the sample empty.
 * Disk tests check the missing flag, and that a path which is not a regular file is refused
 * without waiting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "game/app/sound/wav_loader.h"
#include "tests/game/app/sound/sound_test_support.h"
#include "tests/support/TempDir.h"
#include "tests/support/fifo_guard.h"

namespace {

using namespace sound_test;

// Four 16-bit samples make 8 data bytes and a 52-byte image, with the data size field at offset
// 40.
std::vector<uint8_t> mono_file() { return wav_file(WAV_FORMAT{}, pcm_bytes({100, -200, 300, -400})); }

TEST(WavLoader, ReadsMonoAndStereoPcm) {
    WAV_SAMPLE sample;
    const std::vector<uint8_t> mono = mono_file();
    ASSERT_TRUE(wav_parse(mono.data(), mono.size(), "mono.wav", sample));
    EXPECT_EQ(sample.channels, 1u);
    EXPECT_EQ(sample.rate, 44100u);
    EXPECT_EQ(sample.samples, (std::vector<int16_t>{100, -200, 300, -400}));

    WAV_FORMAT stereo_format;
    stereo_format.channels = 2;
    stereo_format.rate = 22050;
    // Five samples across two channels make two whole frames; the odd sample is left out of the
    // frame count.
    const std::vector<uint8_t> stereo = wav_file(stereo_format, pcm_bytes({1, 2, 3, 4, 5}));  // half a frame over
    ASSERT_TRUE(wav_parse(stereo.data(), stereo.size(), "stereo.wav", sample));
    EXPECT_EQ(sample.channels, 2u);
    EXPECT_EQ(sample.frame_count(), 2u);
}

TEST(WavLoader, SkipsOtherChunksAndTheirPadByte) {
    const std::vector<uint8_t> plain = mono_file();
    // An odd-sized chunk before the format chunk.
    std::vector<uint8_t> file(plain.begin(), plain.begin() + 12);
    put_tag(file, "LIST");
    put_u32(file, 3);
    for (uint8_t byte : {'a', 'b', 'c', '\0'}) file.push_back(byte);
    for (size_t i = 12; i < plain.size(); ++i) file.push_back(plain[i]);
    // The inserted chunk makes the file longer, so the RIFF size is patched again.
    const uint32_t riff = static_cast<uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    WAV_SAMPLE sample;
    ASSERT_TRUE(wav_parse(file.data(), file.size(), "list.wav", sample));
    EXPECT_EQ(sample.samples.size(), 4u);
}

struct BAD_FILE {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
};

// Lets gtest print a case by its name.
void PrintTo(const BAD_FILE& c, std::ostream* out) { *out << c.name; }

std::vector<uint8_t> with_format(WAV_FORMAT format) { return wav_file(format, pcm_bytes({1, 2, 3, 4})); }

std::vector<uint8_t> data_size_set(uint32_t size) {
    std::vector<uint8_t> file = mono_file();
    // The size field sits just before the 8 data bytes.
    const size_t at = file.size() - 8 - 4;  // the data chunk's size field
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(size >> (8 * i));
    return file;
}

// Each image breaks one rule. 11 bytes end inside the 12-byte header, and 30 end inside the format
// chunk. Offset 8 is the first byte of the WAVE tag and offset 36 the first byte of the data tag.
// A data size of 9 claims one byte more than the 8 present.
const BAD_FILE bad_files[] = {
    {"EmptyFile", [] { return std::vector<uint8_t>{}; }},
    {"TruncatedHeader", [] { auto f = mono_file(); f.resize(11); return f; }},
    {"TruncatedInTheFormatChunk", [] { auto f = mono_file(); f.resize(30); return f; }},
    {"TruncatedInTheData", [] { auto f = mono_file(); f.resize(f.size() - 1); return f; }},
    {"DataChunkOneByteOverTheFile", [] { return data_size_set(9); }},
    {"DataChunkOfFourGigabytes", [] { return data_size_set(0xFFFFFFFFu); }},
    {"NotWave", [] { auto f = mono_file(); f[8] = 'A'; return f; }},
    {"EightBitData", [] { WAV_FORMAT f; f.bits = 8; return with_format(f); }},
    {"FloatData", [] { WAV_FORMAT f; f.tag = 3; f.bits = 32; return with_format(f); }},
    {"ThreeChannels", [] { WAV_FORMAT f; f.channels = 3; return with_format(f); }},
    {"BadBlockAlign", [] { WAV_FORMAT f; f.block_align = 3; return with_format(f); }},
    {"RateBelowTheRange", [] { WAV_FORMAT f; f.rate = 999; return with_format(f); }},
    {"RateAboveTheRange", [] { WAV_FORMAT f; f.rate = 192001; return with_format(f); }},
    {"NoDataChunk", [] { auto f = mono_file(); f[36] = 'x'; return f; }},
};

class WavLoaderRefuses : public ::testing::TestWithParam<BAD_FILE> {};

TEST_P(WavLoaderRefuses, WithALogLineNamingTheFile) {
    const std::vector<uint8_t> file = GetParam().make();
    WAV_SAMPLE sample;
    testing::internal::CaptureStdout();
    // Standard output is captured because the refusal is reported there, and the line must contain
    // the name given to wav_parse.
    EXPECT_FALSE(wav_parse(file.data(), file.size(), "bad_file.wav", sample));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("bad_file.wav"), std::string::npos);
    EXPECT_TRUE(sample.samples.empty());
    EXPECT_EQ(sample.channels, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WavLoaderRefuses, ::testing::ValuesIn(bad_files),
                         [](const ::testing::TestParamInfo<BAD_FILE>& info) { return std::string(info.param.name); });

TEST(WavLoader, TheRateRangeIsInclusive) {
    // Both ends of the accepted range load, while 999 and 192001 in the table are refused.
    for (uint32_t rate : {1000u, 192000u}) {
        WAV_FORMAT format;
        format.rate = rate;
        const std::vector<uint8_t> file = with_format(format);
        WAV_SAMPLE sample;
        EXPECT_TRUE(wav_parse(file.data(), file.size(), "rate.wav", sample)) << rate;
    }
}

TEST(WavLoader, AMissingFileIsSkippedQuietly) {
    quorvex_test::TempDir dir;
    WAV_SAMPLE sample;
    bool missing = false;
    testing::internal::CaptureStdout();
    // A file that does not exist is not logged and sets missing.
    EXPECT_FALSE(wav_load_file(dir.file("none.wav").c_str(), sample, &missing));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(missing);

    // The data chunk claims 1000 bytes but holds 8; the file exists, so missing is false.
    write_file(dir.file("short.wav"), data_size_set(1000));
    EXPECT_FALSE(wav_load_file(dir.file("short.wav").c_str(), sample, &missing));
    EXPECT_FALSE(missing);
    write_file(dir.file("good.wav"), mono_file());
    EXPECT_TRUE(wav_load_file(dir.file("good.wav").c_str(), sample, &missing));
    EXPECT_EQ(sample.samples.size(), 4u);
}

// A pack or a player can put anything in a sound's place: the start-up must go on without it.
TEST(WavLoader, ANamedPipeOrAFolderInASoundsPlaceIsRefusedByNameWithoutWaiting) {
    quorvex_test::TempDir dir;
    const std::string pipe = dir.file("sfx_id_plunge1.wav");
    // Opening a FIFO for reading waits for a writer, so each call runs under a guard that checks
    // it returns.
    ASSERT_TRUE(quorvex_test::make_fifo(pipe));
    ASSERT_EQ(::mkdir(dir.file("folder.wav").c_str(), 0700), 0);
    for (const std::string& path : {pipe, dir.file("folder.wav")}) {
        WAV_SAMPLE sample;
        bool missing = true;
        bool loaded = true;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(quorvex_test::returns_without_blocking(
            pipe, [&] { loaded = wav_load_file(path.c_str(), sample, &missing); }))
            << path;
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(loaded);
        // Both paths exist, so missing stays false even though loading fails.
        EXPECT_FALSE(missing);
        EXPECT_NE(logged.find("Sound file " + path + " refused: not a regular file"), std::string::npos) << logged;
    }
}

}  // namespace
