#pragma once
// The sprite database: the table's pre-rendered imagery cut into named sprites, read from seven
// files of the current view and resolution (each a table of little-endian u32 offsets followed by
// its entries). The files are read whole and used in place. They come from downloaded packs, so
// every offset, count and index is checked when they are loaded; a file that fails any check is
// refused with a log line and the database stays empty. Main thread only.
#include <cstdint>

#include "engine/base/CCGeometry.h"

// One action of a sprite (a 24-byte record of its file).
struct SPRITE_ACTION_RECORD {
    std::uint32_t first_frame;
    std::uint32_t direction_count;
    std::uint32_t frames_per_direction;
    std::uint32_t mirrored;
    std::uint32_t wraps;
};

// One frame record: the header fields that are read, and where its vertices (8 bytes each: i16 x,
// i16 y, u16 u, u16 v) and indices (u16) lie.
struct SPRITE_FRAME_RECORD {
    static constexpr unsigned HEADER_SIZE = 432;
    std::uint32_t sheet;
    std::uint32_t vertex_count;
    std::uint32_t index_count;
    float value;
    const unsigned char* vertices;
    const unsigned char* indices;
    // Bytes from this record's start to the next one's.
    std::uint64_t size() const { return HEADER_SIZE + 8ull * vertex_count + 2ull * index_count; }
    std::int16_t vertex_x(unsigned i) const;
    std::int16_t vertex_y(unsigned i) const;
    std::uint16_t vertex_u(unsigned i) const;
    std::uint16_t vertex_v(unsigned i) const;
    std::uint16_t index(unsigned i) const;
};

// The record at the address (checked when the file was loaded).
SPRITE_FRAME_RECORD sprite_frame_record_at(const unsigned char* record);

class SPRITE_INFO {
public:
    SPRITE_INFO(const unsigned char* actions, int action_count, const unsigned char* frames,
                const unsigned char* sheets, int sheet_count, float left, float top, float width, float height);

    int get_action_count() const { return action_count; }
    SPRITE_ACTION_RECORD get_action(int action) const;
    int get_sheet_count() const { return sheet_count; }
    std::uint32_t get_sheet(int position) const;
    // The first frame record; the others follow it back to back.
    const unsigned char* get_frames() const { return frames; }

    q2d::CCPoint get_centre() const;
    int get_frame_count() const;
    // The frame and mirror flag of an action seen from a direction (angle in 2^28 units a turn);
    // an action past the list leaves both untouched.
    void get_frame(int action, std::uint32_t angle, float progress, int* frame, bool* mirrored) const;

    float left, top, width, height;

private:
    const unsigned char* actions;
    int action_count;
    const unsigned char* frames;
    const unsigned char* sheets;
    int sheet_count;
};

// The frame within a run of n frames for a progress (its fractional part is used).
int sprite_frame_from_progress(int frame_count, bool wraps, float progress);

// Entries of a loaded file: off[0] / 4 - 1.
int sprite_offset_table_entry_count(const unsigned char* buffer);

// Loads the five per-sprite files (those not in memory yet); the database stays empty when any is
// missing or malformed. True when the database holds them afterwards.
bool sprite_database_load();
void sprite_database_unload();
void sprite_database_set_flip_height(int height);
int sprite_database_get_flip_height();
// The sheet names and pixel formats; nothing loaded when either is missing or malformed.
bool sprite_database_load_spritesheets();
void sprite_database_unload_spritesheets();

int sprite_database_get_sprite_count();
int sprite_database_find_sprite(const char* name);
bool sprite_database_has_sprite(const char* name);
// Built on first request and owned by the database until the next unload; null past the count.
SPRITE_INFO* sprite_database_get_sprite_info(int index);
const char* sprite_database_get_spritesheet_filename(std::uint32_t sheet);
int sprite_database_get_spritesheet_count();
