#pragma once
// The sound manager's constant tables: the effects' file names, the sample banks' data-file rows
// and the speaker pairs an output can play on.
#include <cstdint>

#include "game/app/templates/game_string.h"

constexpr int SOUND_EFFECT_NAME_COUNT = 960;

// The effect's file base name (lower-case, no extension), or null for an id without one.
const char* sound_effect_name(int effect);
// "sound/sfx/" + the effect's name + ".wav"; "sound/sfx/" alone for an id without a name.
STRING sound_effect_file_name(int effect);
// The data-file row of a sample bank at a rate, -1 when no row matches.
int sound_bank_file_row(int bank, int sample_rate, bool flag);

// Speaker pairs: 0 "Front", 1 "Front left/right of centre", 2 "Back", 3 "Side", 4 "Top front",
// 5 "Top back"; any other number is "Unknown" on the front pair's speakers.
constexpr int SPEAKER_PAIR_COUNT = 6;
const char* speaker_pair_name(int pair);
uint32_t speaker_pair_left_mask(int pair);
uint32_t speaker_pair_right_mask(int pair);
// The position of a speaker among an output's channels: the mask bits below the speaker's bit,
// or -1 when the output has no such speaker.
int speaker_output_index(uint32_t output_mask, uint32_t speaker);
// The speakers of an output with this many channels, in SDL's channel order.
uint32_t speaker_mask_for_channels(int channels);
