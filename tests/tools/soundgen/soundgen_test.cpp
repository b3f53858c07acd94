// The tool's own pieces: the WAV reader's refusals, the lists' error reports, and the clear
// error when the speech synthesiser is missing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/soundgen/sequencer.h"
#include "tools/soundgen/speech.h"
#include "tools/soundgen/synth.h"
#include "tools/soundgen/wav_file.h"

namespace {

using namespace soundgen;

// Builds a 44-byte header: RIFF, a 16-byte fmt chunk with one channel, 44100 Hz, 88200 bytes/s,
// block align 2 and the given format and bits, then a data chunk. The chunk declares data_size,
// but only data_present bytes of 0x10 follow it. minimal_wav(1, 16, 8, 8) is 52 bytes holding 4
// samples.
std::vector<uint8_t> minimal_wav(uint16_t format, uint16_t bits, uint32_t data_size, size_t data_present) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
    // Values are written little-endian, low byte first.
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
    u16(format), u16(1), u32(44100), u32(88200), u16(2), u16(bits);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data_size);
    b.resize(b.size() + data_present, 0x10);
    return b;
}

// Keeps the first size bytes. Cutting at 28 leaves 8 of the fmt chunk's 16 body bytes, which start
// at offset 20.
std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

struct PARSE_CASE {
    const char* label;
    std::vector<uint8_t> bytes;
    bool accepted;
    size_t samples;
};

class WavParse : public testing::TestWithParam<PARSE_CASE> {};

// Accepted files must yield the expected sample count; refused ones must set an error message.
TEST_P(WavParse, AcceptsOnlySixteenBitPcm) {
    WAV_DATA wav;
    std::string error;
    EXPECT_EQ(wav_parse(GetParam().bytes, &wav, &error), GetParam().accepted) << error;
    if (GetParam().accepted) {
        EXPECT_EQ(wav.samples.size(), GetParam().samples);
    } else {
        EXPECT_FALSE(error.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavParse,
    testing::Values(PARSE_CASE{"Pcm16", minimal_wav(1, 16, 8, 8), true, 4},
                    // A streamed writer leaves the data size open: take what is there.
                    PARSE_CASE{"OpenDataSize", minimal_wav(1, 16, 0x7FFFFFFF, 6), true, 3},
                    PARSE_CASE{"EightBit", minimal_wav(1, 8, 8, 8), false, 0},
                    PARSE_CASE{"Float", minimal_wav(3, 32, 8, 8), false, 0},
                    PARSE_CASE{"NotRiff", std::vector<uint8_t>{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0},
                    PARSE_CASE{"FormatCut", truncated(minimal_wav(1, 16, 0, 0), 28), false, 0}),
    [](const testing::TestParamInfo<PARSE_CASE>& info) { return std::string(info.param.label); });

TEST(SoundLists, ErrorsNameTheLine) {
    std::vector<EFFECT_RECIPE> effects;
    std::string error;
    // The error names the line number, then the recipe name, then the unknown key.
    EXPECT_FALSE(effects_parse("1 sfx_a | w=sine\n2 sfx_b | w=sine colour=red\n", &effects, &error));
    EXPECT_EQ(error, "line 2: sfx_b: unknown layer key 'colour'");
    // A slip in a time would ask for an endless or negative buffer: refused, at the bound too.
    effects.clear();
    // dur=60 and t=60 pass but dur=60.01 fails, so 60 itself is inside the bound. A negative t and
    // f=0 are refused with the same message.
    EXPECT_TRUE(effects_parse("1 sfx_a | dur=60 t=60\n", &effects, &error)) << error;
    EXPECT_FALSE(effects_parse("1 sfx_a | dur=60.01\n", &effects, &error));
    EXPECT_FALSE(effects_parse("1 sfx_a | dur=0.1 t=-0.5\n", &effects, &error));
    EXPECT_FALSE(effects_parse("1 sfx_a | f=0\n", &effects, &error));
    EXPECT_EQ(error, "line 1: sfx_a: frequencies must be above 0 and times not negative");

    MUSIC music;
    EXPECT_FALSE(music_parse("inst a hold | w=sine\ntrack 1 t bpm=120 steps=16\na C4 H9\n", &music, &error));
    EXPECT_EQ(error, "line 3: not a note: 'H9'");
    // bpm=400 and steps=4096 are accepted, while one past either is refused, as is this echo
    // value.
    EXPECT_TRUE(music_parse("track 1 t bpm=400 steps=4096\n", &music, &error)) << error;
    EXPECT_FALSE(music_parse("track 1 t bpm=401 steps=16\n", &music, &error));
    EXPECT_FALSE(music_parse("track 1 t bpm=120 steps=4097\n", &music, &error));
    EXPECT_FALSE(music_parse("track 1 t bpm=120 steps=16 echo=2.5:0.3:0.2\n", &music, &error));

    std::vector<SPEECH_LINE> lines;
    EXPECT_FALSE(speech_parse("5 sid_x Jackpot\n", &lines, &error));
    EXPECT_EQ(error, "line 1: unknown option 'Jackpot'");
}

TEST(SoundLists, NotesAndSharpsAreNotComments) {
    // Numbering follows MIDI: A4 is 69, C#4 is 61 and Bb2 is 46. "H4" is not a note and gives -1.
    EXPECT_EQ(note_parse("A4"), 69);
    EXPECT_EQ(note_parse("C#4"), 61);
    EXPECT_EQ(note_parse("Bb2"), 46);
    EXPECT_EQ(note_parse("H4"), -1);
    MUSIC music;
    std::string error;
    // A '#' after a space starts a comment on the inst line, yet "F#3" in a step stays a note and
    // is kept as its text.
    ASSERT_TRUE(music_parse("inst a hold | w=sine # a comment\ntrack 1 t bpm=120 steps=4\na F#3 - . x\n", &music, &error)) << error;
    ASSERT_EQ(music.tracks.size(), 1u);
    EXPECT_EQ(music.tracks[0].voices[0].steps[0], "F#3");
}

TEST(SoundSpeech, AMissingSynthesiserIsAClearError) {
    // PATH is saved, pointed at a folder that does not exist so the lookup fails, then restored
    // before any expectation. An unset PATH comes back as an empty one.
    const char* saved = std::getenv("PATH");
    std::string old = saved ? saved : "";
    setenv("PATH", "/nonexistent", 1);
    std::string error;
    std::string found = speech_find_synthesiser(&error);
    setenv("PATH", old.c_str(), 1);
    EXPECT_EQ(found, "");
    // The error must point to the setup script and name espeak-ng.
    EXPECT_NE(error.find("scripts/setup"), std::string::npos) << error;
    EXPECT_NE(error.find("espeak-ng"), std::string::npos) << error;
}

}  // namespace
