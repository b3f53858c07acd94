#pragma once
// Writers of the table-art files the presentation reads: the seven sprite database files, the
// depth image "z_buffer.bin", the display masks and PVR version 3 textures. The table-art
// generator builds a pack with them, and the readers' tests make their fixtures with them. Plain
// C++ with no engine or GL: every writer returns the file's bytes, and write_file puts them on disk.
#include <cstdint>
#include <string>
#include <vector>

namespace table_art {

using BYTES = std::vector<std::uint8_t>;

// One mesh vertex: position relative to the sprite's centre in half pixels (y up), texture
// coordinate 0..65535 over the sheet.
struct SPRITE_VERTEX {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t u = 0;
    std::uint16_t v = 0;
};

struct SPRITE_FRAME {
    std::uint32_t sheet = 0;  // position in the sprite's own sheet list
    float value = 1.0f;
    std::vector<SPRITE_VERTEX> vertices;
    std::vector<std::uint16_t> indices;  // three per triangle
};

struct SPRITE_ACTION {
    std::uint32_t first_frame = 0;
    std::uint32_t direction_count = 1;
    std::uint32_t frames_per_direction = 1;
    bool mirrored = false;
    bool wraps = false;
};

struct SPRITE_DESCRIPTION {
    std::string name;
    // The sprite's rectangle on the full table image, pixels from its top-left corner.
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint32_t> sheets;  // sheet numbers into the database's sheet names
    std::vector<SPRITE_ACTION> actions;
    std::vector<SPRITE_FRAME> frames;  // in action order
};

struct SPRITE_DATABASE_DESCRIPTION {
    std::vector<SPRITE_DESCRIPTION> sprites;
    std::vector<std::string> sheet_names;  // base names, without suffix or ".pvr"
    // One entry per sheet; nothing reads them, the generator notes the engine pixel format.
    std::vector<std::uint32_t> sheet_pixel_formats;
};

// The seven files by name ("sprite_name.bin", ...), in a fixed order.
struct NAMED_FILE {
    std::string name;
    BYTES bytes;
};

// The file container: an offset table of little-endian u32 (one more than the entries) followed by
// the entries back to back.
BYTES offset_table_file(const std::vector<BYTES>& entries);

// One frame record: 432 bytes of header, then the vertices and the indices.
BYTES sprite_frame_record(const SPRITE_FRAME& frame);

std::vector<NAMED_FILE> sprite_database_files(const SPRITE_DATABASE_DESCRIPTION& database);

// A plain sprite: one frame, one quad over the whole sheet, centred on the sprite's rectangle.
SPRITE_DESCRIPTION quad_sprite(const std::string& name, std::uint32_t left, std::uint32_t top, std::uint32_t width,
                               std::uint32_t height, std::uint32_t sheet_number);

// "z_buffer.bin": width, height, depth_min, depth_max, then width x height bytes, rows top first.
BYTES z_buffer_file(std::uint32_t width, std::uint32_t height, float depth_min, float depth_max,
                    const std::vector<std::uint8_t>& texels);

// A display mask: its place (x, y from the top-left of the table image), size, then the values.
BYTES mask_file(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                const std::vector<std::uint8_t>& values);

// PVR version 3 pixel formats (the low and high halves of the 64-bit format word).
struct PVR3_FORMAT {
    std::uint32_t low;
    std::uint32_t high;
    unsigned bits_per_pixel;
};
inline constexpr PVR3_FORMAT PVR3_RGBA8888{0x61626772u, 0x08080808u, 32};
inline constexpr PVR3_FORMAT PVR3_RGB888{0x00626772u, 0x00080808u, 24};
inline constexpr PVR3_FORMAT PVR3_RGB565{0x00626772u, 0x00050605u, 16};
inline constexpr PVR3_FORMAT PVR3_L8{0x0000006Cu, 0x00000008u, 8};
inline constexpr PVR3_FORMAT PVR3_RGB9E5{19u, 0u, 32};
inline constexpr PVR3_FORMAT PVR3_RGB16F{0x00626772u, 0x00101010u, 48};
inline constexpr PVR3_FORMAT PVR3_RGBA16F{0x61626772u, 0x10101010u, 64};

// A PVR version 3 file of one surface and face; levels largest first, each exactly the size of its
// level (width and height halving, at least 1) at the format's bits per pixel. Empty (and the
// reason in *error) when a level's size does not fit.
BYTES pvr3_file(const PVR3_FORMAT& format, std::uint32_t width, std::uint32_t height,
                const std::vector<BYTES>& levels, bool premultiplied, std::string* error = nullptr);

// Writes through a temporary file renamed into place; false (with the reason) on any failure.
bool write_file(const std::string& path, const BYTES& bytes, std::string* error = nullptr);
// Writes the seven database files into the folder (which must exist).
bool write_sprite_database(const std::string& folder, const SPRITE_DATABASE_DESCRIPTION& database,
                           std::string* error = nullptr);

}  // namespace table_art
