#pragma once
// Display video mode.
#include <cstdint>

#include "game/rules/dmd_display.h"
#include "game/rules/player_state.h"

constexpr int32_t VIDEO_MODE_ITEMS = 32;
enum VIDEO_ITEM_TYPE : int32_t { VIDEO_ITEM_NONE = 0, VIDEO_ITEM_MINE = 1, VIDEO_ITEM_AWARD = 2, VIDEO_ITEM_EXTRA_BALL = 3 };
enum VIDEO_MODE_PHASE : int32_t {
    VIDEO_PHASE_INTRO = 0,
    VIDEO_PHASE_PLAYING = 1,
    VIDEO_PHASE_OUT_OF_LIVES = 2,
    VIDEO_PHASE_LEVEL_RESULT = 3,
    VIDEO_PHASE_FINAL_RESULT = 4
};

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
    // The items of the section now loaded.
    int32_t item_distance[VIDEO_MODE_ITEMS];  // section step at which the item reaches the ship
    int32_t item_angle[VIDEO_MODE_ITEMS];     // around the tunnel, 16-bit angle (0x10000 stands for 0)
    int32_t item_type[VIDEO_MODE_ITEMS];      // VIDEO_ITEM_*
};
#pragma GCC diagnostic pop

constexpr int32_t VIDEO_MODE_SECTIONS = 18;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct VIDEO_MODE_GLOBALS {
    VIDEO_MODE_STATE video_mode_state;  // cleared by each start
    int32_t video_mode_sections[VIDEO_MODE_SECTIONS];
    int32_t intro_fade_counter;
    int32_t draw_pass_next;  // the pass of the next video_mode_draw call: 2, then 1
    int32_t reserved;
};
#pragma GCC diagnostic pop

extern VIDEO_MODE_STATE& video_mode_state;
// video_mode_active is the display engine's flag (dmd_display.h), the one both read.
extern int32_t (&video_mode_sections)[VIDEO_MODE_SECTIONS];


// The video bank: "tunnel.bin" (frames of 128 x 56 dots) followed by "sprites.bin" (a table of
// offsets, the ship's 17 frames of 24 x 24, the items of kinds 1..4 at sizes 2..32).
constexpr int32_t VIDEO_TUNNEL_WIDTH = 128;
constexpr int32_t VIDEO_TUNNEL_HEIGHT = 56;
constexpr int32_t VIDEO_TUNNEL_FRAME_SIZE = VIDEO_TUNNEL_WIDTH * VIDEO_TUNNEL_HEIGHT;
constexpr int32_t VIDEO_TUNNEL_FRAMES = 38;
constexpr int32_t VIDEO_SHIP_SIZE = 24;
constexpr int32_t VIDEO_SHIP_FRAMES = 17;
constexpr int32_t VIDEO_SPRITE_KINDS = 4;  // 1 mine, 2 award, 3 extra-ball award, 4 cow
constexpr int32_t VIDEO_SPRITE_MIN_SIZE = 2;
constexpr int32_t VIDEO_SPRITE_MAX_SIZE = 32;
constexpr int32_t VIDEO_SPRITE_TABLE_ENTRIES = VIDEO_SPRITE_KINDS * 31 + VIDEO_SPRITE_MAX_SIZE - 32 + 1;
// The table entry of an item kind drawn at a size.
constexpr int32_t video_sprite_entry(int32_t kind, int32_t size) { return kind * 31 + size - 32; }

// Checks the video bank as it lies in memory: `tunnel_size` bytes of "tunnel.bin", then
// "sprites.bin" up to `size`. Returns the data-file row of the file at fault (the tunnel's for a
// film shorter than its 38 frames, the sprites' for a table or picture reaching past the file's
// end), or -1 when both are sound.
int32_t video_bank_fault(const uint8_t* bank, int32_t tunnel_size, int32_t size);
// Loads the video bank and checks it; a damaged file ends the machine with a fatal error naming it.
// False when there is no bank to draw from (a machine run without its display).
bool video_bank_load();

void video_mode_start(int32_t secret);
void rules_start_video_mode();
void rules_start_secret_video_mode();
// One step, twice per machine tick while it returns 1; 0 on the step that ends the video mode.
int32_t video_mode_step();
// Display effect 145 calls it twice per tick: the first call draws pass 2, the second pass 1.
void video_mode_draw();
// One picture into the back page; texts only in pass 1.
void video_mode_draw_pass(int32_t pass);
void video_mode_draw_lives();
void video_mode_shuffle_level(int32_t l);
void video_mode_section_speech(int32_t level, int32_t section);
void video_mode_perfect_speech();
void video_mode_collect_sound();
