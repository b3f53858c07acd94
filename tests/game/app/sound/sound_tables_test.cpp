/*
 * Checks the sound lookup tables: the effect name table and the file paths built from it, the bank
 * row search by bank, rate and flag, and the speaker pair masks with how a layout mask maps a
 * speaker to an output channel index. Each test calls the table functions directly with fixed
 * inputs and compares the results against known values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/app/sound/sound_tables.h"

namespace {

TEST(SoundTables, EffectNamesAndFileNames) {
    // Every named id must start with one of the two prefixes: 289 speech names plus 33 effect
    // names make the 322 named entries, so a name with any other prefix would break the sum.
    int named = 0, speech = 0, effects = 0;
    for (int id = 0; id < SOUND_EFFECT_NAME_COUNT; ++id) {
        const char* name = sound_effect_name(id);
        if (name == nullptr) continue;
        ++named;
        speech += std::strncmp(name, "sid_", 4) == 0;
        effects += std::strncmp(name, "sfx_id_", 7) == 0;
    }
    EXPECT_EQ(named, 322);
    EXPECT_EQ(speech, 289);
    EXPECT_EQ(effects, 33);
    EXPECT_EQ(sound_effect_file_name(0), "sound/sfx/sid_m2crysd1.wav");
    EXPECT_EQ(sound_effect_file_name(896), "sound/sfx/sid_s2meot1.wav");
    // Ids with no name, and -1, give the folder prefix with nothing appended.
    EXPECT_EQ(sound_effect_file_name(2), "sound/sfx/");
    EXPECT_EQ(sound_effect_file_name(959), "sound/sfx/");
    EXPECT_EQ(sound_effect_file_name(960), "sound/sfx/");
    EXPECT_EQ(sound_effect_file_name(-1), "sound/sfx/");
}

TEST(SoundTables, BankRows) {
    // A row of -1 means no file for that combination. The same bank can differ by rate or flag:
    // bank 3 has a row at 44100 only with the flag set, and bank 40 only at 22050.
    const struct { int bank, rate; bool flag; int row; } cases[] = {
        {19, 22050, false, 75}, {19, 22050, true, 67}, {40, 22050, true, 174}, {40, 44100, true, -1},
        {3, 44100, true, 70},   {22, 5512, true, 129}, {23, 5512, true, 169}, {36, 22050, true, 170},
        {67, 22050, true, 201}, {68, 22050, true, -1}, {3, 44100, false, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(sound_bank_file_row(c.bank, c.rate, c.flag), c.row) << c.bank << " " << c.rate;
}

TEST(SoundTables, SpeakerPairsOnASixChannelOutput) {
    EXPECT_STREQ(speaker_pair_name(1), "Front left/right of centre");
    EXPECT_STREQ(speaker_pair_name(6), "Unknown");
    EXPECT_EQ(speaker_pair_left_mask(-1), 0x1u);
    EXPECT_EQ(speaker_pair_right_mask(5), 0x20000u);
    // Front left and right, centre, LFE, back left and right.
    const uint32_t mask = 0x3F;
    // In 0x3F the first pair's sides map to outputs 0 and 1 and the third pair's sides to 4 and 5.
    // Pair 3's left has no bit in this mask and gives -1.
    EXPECT_EQ(speaker_output_index(mask, speaker_pair_left_mask(0)), 0);
    EXPECT_EQ(speaker_output_index(mask, speaker_pair_right_mask(0)), 1);
    EXPECT_EQ(speaker_output_index(mask, speaker_pair_left_mask(2)), 4);
    EXPECT_EQ(speaker_output_index(mask, speaker_pair_right_mask(2)), 5);
    EXPECT_EQ(speaker_output_index(mask, speaker_pair_left_mask(3)), -1);
    // SDL's channel orders.
    EXPECT_EQ(speaker_mask_for_channels(2), 0x3u);
    EXPECT_EQ(speaker_output_index(speaker_mask_for_channels(6), speaker_pair_right_mask(3)), 5);
    EXPECT_EQ(speaker_output_index(speaker_mask_for_channels(8), speaker_pair_left_mask(2)), 4);
    EXPECT_EQ(speaker_output_index(speaker_mask_for_channels(8), speaker_pair_left_mask(3)), 6);
    // With four channels the third pair's left lands at index 2, so that mask holds only two
    // speakers before it.
    EXPECT_EQ(speaker_output_index(speaker_mask_for_channels(4), speaker_pair_left_mask(2)), 2);
}

}  // namespace
