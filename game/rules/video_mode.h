#pragma once
// Display video mode.
#include <cstdint>

#include "game/rules/dmd_display.h"
#include "game/rules/player_state.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct VIDEO_MODE_STATE {
    int32_t level_offset;  // added to the level number shown; 1 when the player has already finished all three levels (the third
    int32_t phase;  // 0 intro, 1 playing, 2 out of lives, 3 level result, 4 final result
    int32_t secret;  // secret video mode
    int32_t timer;  // countdown of the result phases, in steps
    int32_t flawless;  // the level ended with every award collected and no life lost
    int32_t perfect;  // the level ended with every award collected
    int32_t extra_ball_section;  // the section now loaded carries extra-ball awards
    int32_t extra_ball_taken;  // an extra-ball award was collected in this level; mines are harmless from then on
    int32_t lives_at_start;  // lives at the start of the level (5)
    int32_t lives;  // lives left (5 at level start)
    int32_t hit_flash;  // steps left of the mine flash
    int32_t collect_flash;  // steps left of the award flash
    int32_t shake;  // ship spin after a mine hit, ±200, decaying by 2 per step towards 0
    int32_t awards_offered;  // awards offered in the whole video mode
    int32_t awards_collected;  // awards collected in the whole video mode
    int32_t level_awards;  // awards offered so far in this level
    int32_t level_collected;  // awards collected in this level
    int32_t section_awards;  // awards in the current section
    int32_t section_collected;  // awards collected in the current section
    int32_t total_score;  // points of the whole video mode
    int32_t level_score;  // points of this level
    int32_t frame;  // step counter inside the current section, 0..575; negative during the intro (starts at -350)
    int32_t level;  // current level 0..2
    int32_t section;  // sections loaded in this level, 0..6
    int32_t pattern;  // pattern of the current section, -1 when the next section is to be loaded
    int32_t start_level;  // level at which this video mode began
    int32_t levels_played;  // levels begun in this video mode
    int32_t mirrored;  // the current section's pattern is mirrored
    int32_t exit_side;  // 1 when the ship was on the upper half of the turn (angle above 0x7FFF) at step 444 of the section
    int32_t fall_counter;  // steps since the last life was lost (phase 2)
    int32_t ship_angle;  // ship position around the tunnel, 16-bit angle kept in 0..0xFFFF; 0 is the bottom
    int32_t ship_speed;  // signed angular speed, added to ship_angle every step, limited to ±1024
    int32_t scroll;  // vertical view offset in half rows, 0..48, moved one unit per drawing pass towards its target
};
#pragma GCC diagnostic pop

constexpr int32_t VIDEO_MODE_SECTIONS = 18;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct VIDEO_MODE_GLOBALS {
    VIDEO_MODE_STATE video_mode_state;  // cleared by each start
    int32_t video_mode_sections[VIDEO_MODE_SECTIONS];
    int32_t intro_fade_counter;
};
#pragma GCC diagnostic pop

extern VIDEO_MODE_STATE& video_mode_state;
// video_mode_active is the display engine's flag (dmd_display.h), the one both read.
extern int32_t (&video_mode_sections)[VIDEO_MODE_SECTIONS];


void video_mode_start(int32_t secret);
void rules_start_video_mode();
void rules_start_secret_video_mode();
int32_t video_mode_step();
void video_mode_draw();
void video_mode_shuffle_level(int32_t l);
void video_mode_section_speech(int32_t level, int32_t section);
