#pragma once
// Display animation banks and their decoder: three buffers share the eighteen banks, and one
// animation at a time plays, decoded a quarter frame per display step, one frame per page.
//
// An animation number is bank * 256 + index. A bank file (".dms") starts with a table of 32-bit
// offsets, one per animation; an animation is a 4-byte header (16-bit frame count, two bytes
// playback does not read) and its frames, each an opcode: 1 packed (2048 bytes, two dots a byte,
// high nibble first), 2 compressed (four escape bytes, then tokens), 255 the end.
#include <cstdint>

#include "game/rules/dmd_display.h"

constexpr int32_t DMD_ANIM_BANK_COUNT = 18;  // 0..16 bank files, 17 the video mode's data
constexpr int32_t DMD_ANIM_BANK_VIDEO = 17;
constexpr int32_t DMD_ANIM_BANK_ATTRACT = 14;
constexpr int32_t DMD_ANIM_BUFFER_COUNT = 3;
constexpr int32_t DMD_ANIM_PER_BANK = 256;
constexpr int32_t DMD_ANIM_TABLE_SIZE = DMD_ANIM_PER_BANK * 4;
constexpr int32_t DMD_ANIM_HEADER_SIZE = 4;
constexpr int32_t DMD_ANIM_BUFFER_EMPTY = -22;  // buffer id while it holds no bank
constexpr int32_t DMD_ANIM_BUFFER_LOADED = 234;  // buffer id: bank * 256 + 234
constexpr int32_t DMD_ANIM_NONE = -1;
constexpr int32_t DMD_ANIM_STOP = -2;

// Frame opcodes and the flags of a start.
constexpr uint8_t DMD_FRAME_PACKED = 1;
constexpr uint8_t DMD_FRAME_COMPRESSED = 2;
constexpr uint8_t DMD_FRAME_END = 255;
constexpr int32_t DMD_PACKED_FRAME_SIZE = DMD_PAGE_SIZE / 2;
constexpr int32_t DMD_ANIM_MIRROR = 1 << 0;
constexpr int32_t DMD_ANIM_HOLD = 1 << 1;

// Data-file rows of the banks.
constexpr int32_t DMD_ANIM_ROW_BANK = 15;     // "anims%d.dms", the bank number as variant byte
constexpr int32_t DMD_ANIM_ROW_TUNNEL = 233;  // bank 17: "tunnel.bin" followed by "sprites.bin"
constexpr int32_t DMD_ANIM_ROW_SPRITES = 232;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct DMD_ANIM_STATE {
    uint8_t work_frame[DMD_PAGE_SIZE] = {};
    int32_t mirror = 0;
    int32_t requested = DMD_ANIM_NONE;  // -2 a stop
    int32_t requested_flags = 0;
    int32_t current = DMD_ANIM_NONE;
    int32_t current_flags = 0;
    int32_t frame_count = 0;
    int32_t frames_started = 1;
    int32_t read_position = -1;  // offset into the current animation's buffer, -1 none
    int32_t opcode = 0;
    int32_t escapes[4] = {0, 0, 0, 0};
    int32_t write_position = 0;  // dots from the frame's start
    int32_t current_buffer = -1;  // buffer the current animation is read from
    // Resource slot of each buffer (-1 before the banks exist) and the size of the bank it holds.
    int32_t buffer_slots[DMD_ANIM_BUFFER_COUNT] = {-1, -1, -1};
    int32_t buffer_data_size[DMD_ANIM_BUFFER_COUNT] = {0, 0, 0};
    int32_t video_sprites_offset = 0;
    int32_t damaged_animations = 0;  // animations ended because their data was damaged
};
#pragma GCC diagnostic pop

extern uint8_t (&dmd_work_frame)[DMD_PAGE_SIZE];
extern int32_t& dmd_anim_mirror;
extern int32_t& video_sprites_offset;

// The buffer (0..2) that holds a bank.
int32_t dmd_anim_buffer_of_bank(int32_t bank);

void dmd_anim_banks_create();
void dmd_anim_banks_destroy();
void dmd_anim_bank_load(int32_t bank);
void dmd_anim_forget_bank(int32_t buffer, int32_t bank);
// The bank currently in a buffer, -1 when it is empty.
int32_t dmd_anim_buffer_bank(int32_t buffer);
// The start of an animation's header, loading its bank on demand; null when the bank's table has
// no such animation inside the file.
const uint8_t* dmd_anim_data(int32_t number);

void dmd_anim_start(int32_t number, int32_t flags);
void dmd_anim_start_hold(int32_t number, int32_t flags);
void dmd_anim_start_mirrored(int32_t number, int32_t flags);
void dmd_anim_stop();
// The pending request (DMD_ANIM_STOP for a stop) until the next frame start takes it; then the
// current animation while frames remain; else DMD_ANIM_NONE.
int32_t dmd_anim_current();
void dmd_anim_init();
// Decodes quarter q (0..3) of the current frame into the work frame; the animation number, or -1
// when none is showing.
int32_t dmd_anim_decode(int32_t quarter);
