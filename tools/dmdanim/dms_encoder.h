#pragma once
// Writer of display animation banks (".dms"): frames of 128 by 32 dots, levels 0..15, encoded as
// packed or compressed frames, whichever is smaller, behind a full table of 256 offsets.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

constexpr int DMS_FRAME_DOTS = 128 * 32;
constexpr int DMS_FRAME_PAIRS = DMS_FRAME_DOTS / 2;
constexpr int DMS_TABLE_ENTRIES = 256;

using DMS_FRAME = std::array<uint8_t, DMS_FRAME_DOTS>;

struct DMS_ANIMATION {
    std::vector<DMS_FRAME> frames;
};

// Opcode 1 and 2048 bytes, two dots a byte, high nibble first.
void dms_encode_packed(const DMS_FRAME& frame, std::vector<uint8_t>& out);

// Opcode 2, four escape bytes and tokens. `previous` is what the decoder's work frame holds
// before this frame (the animation's previous frame), or null when that is unknown (the first
// frame), in which case nothing refers to it. False (nothing written) when fewer than four byte
// values are free to serve as escapes.
bool dms_encode_compressed(const DMS_FRAME& frame, const DMS_FRAME* previous, std::vector<uint8_t>& out);

// The smaller of the two.
void dms_encode_frame(const DMS_FRAME& frame, const DMS_FRAME* previous, std::vector<uint8_t>& out);

// A whole bank: the offset table (unused entries point at an empty animation), then each
// animation's header (frame count, two zero bytes), its frames and the end opcode. Dots above 15
// are written as 15.
std::vector<uint8_t> dms_write_bank(const std::map<int, DMS_ANIMATION>& animations);
