/*
 * Writes the table-art generator's outputs in the layouts the game reads: offset-table files,
 * fixed-size sprite frame records, the seven sprite database files, depth and mask images, and
 * PVR3 textures. All numbers go out little-endian through the put helpers. write_file gives a file
 * its real name only after it has been fully written.
 */
#include "game/presentation/writers/table_art_writers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace table_art {

namespace {

// Low byte first, as for every writer here.
void put_u16(BYTES& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t(value >> 8));
}

void put_u32(BYTES& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t((value >> shift) & 0xFF));
}

// Stores the float's own four bytes, so the value reads back bit for bit.
void put_f32(BYTES& out, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put_u32(out, bits);
}

BYTES u32_array(const std::vector<std::uint32_t>& values) {
    BYTES out;
    for (std::uint32_t value : values) put_u32(out, value);
    return out;
}

// The terminating zero makes each name entry one byte longer than its text.
BYTES c_string(const std::string& text) {
    BYTES out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

void set_error(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

}  // namespace

// One offset per entry plus a closing one, counted from the file's start, so the first offset
// equals the header's size and the last the file's length. For example, entries of 3 and 5 bytes
// give offsets 12, 15 and 20. No entries give just the offset 4.
BYTES offset_table_file(const std::vector<BYTES>& entries) {
    BYTES out;
    std::uint32_t offset = std::uint32_t(4 * (entries.size() + 1));
    for (const BYTES& entry : entries) {
        put_u32(out, offset);
        offset += std::uint32_t(entry.size());
    }
    put_u32(out, offset);
    for (const BYTES& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

// Sixteen header bytes zero-padded to 432, then 8 per vertex and 2 per index. A quad's 4 vertices
// and 6 indices make 476 bytes.
BYTES sprite_frame_record(const SPRITE_FRAME& frame) {
    BYTES out;
    put_u32(out, frame.sheet);
    put_u32(out, std::uint32_t(frame.vertices.size()));
    put_u32(out, std::uint32_t(frame.indices.size()));
    put_f32(out, frame.value);
    out.resize(432, 0);  // fields no reader looks at
    for (const SPRITE_VERTEX& vertex : frame.vertices) {
        // The cast keeps the signed value's two's-complement bits, so -3 is stored as 0xFFFD.
        put_u16(out, std::uint16_t(vertex.x));
        put_u16(out, std::uint16_t(vertex.y));
        put_u16(out, vertex.u);
        put_u16(out, vertex.v);
    }
    for (std::uint16_t index : frame.indices) put_u16(out, index);
    return out;
}

// The first five files hold one entry per sprite and the last two one per sheet name, so one index
// reads the matching entry in each.
std::vector<NAMED_FILE> sprite_database_files(const SPRITE_DATABASE_DESCRIPTION& database) {
    std::vector<BYTES> names, infos, actions, frames, sheets;
    for (const SPRITE_DESCRIPTION& sprite : database.sprites) {
        names.push_back(c_string(sprite.name));
        infos.push_back(u32_array({sprite.left, sprite.top, sprite.width, sprite.height}));
        BYTES action_bytes;
        for (const SPRITE_ACTION& action : sprite.actions) {
            put_u32(action_bytes, action.first_frame);
            put_u32(action_bytes, action.direction_count);
            put_u32(action_bytes, action.frames_per_direction);
            put_u32(action_bytes, action.mirrored ? 1u : 0u);
            put_u32(action_bytes, action.wraps ? 1u : 0u);
            // Six words, 24 bytes, per action; the last is always zero.
            put_u32(action_bytes, 0);
        }
        actions.push_back(action_bytes);
        BYTES frame_bytes;
        for (const SPRITE_FRAME& frame : sprite.frames) {
            const BYTES record = sprite_frame_record(frame);
            frame_bytes.insert(frame_bytes.end(), record.begin(), record.end());
        }
        frames.push_back(frame_bytes);
        sheets.push_back(u32_array(sprite.sheets));
    }
    std::vector<BYTES> sheet_names, pixel_formats;
    for (const std::string& name : database.sheet_names) sheet_names.push_back(c_string(name));
    for (std::size_t i = 0; i < database.sheet_names.size(); ++i) {
        // A sheet without a listed format gets 0, and surplus formats are dropped, so both sheet
        // files have the same entry count.
        const std::uint32_t format = i < database.sheet_pixel_formats.size() ? database.sheet_pixel_formats[i] : 0;
        pixel_formats.push_back(u32_array({format}));
    }
    return {
        {"sprite_name.bin", offset_table_file(names)},
        {"sprite_info.bin", offset_table_file(infos)},
        {"action_info.bin", offset_table_file(actions)},
        {"frame_data.bin", offset_table_file(frames)},
        {"spritesheet_info.bin", offset_table_file(sheets)},
        {"spritesheet_filenames.bin", offset_table_file(sheet_names)},
        {"spritesheet_pixel_formats.bin", offset_table_file(pixel_formats)},
    };
}

// Vertices are in half pixels: a 64-wide sprite spans x from -64 to 64 around its centre. Texture
// coordinates use the full 0..65535 range, and the indices form two triangles sharing the 1-2
// edge.
SPRITE_DESCRIPTION quad_sprite(const std::string& name, std::uint32_t left, std::uint32_t top, std::uint32_t width,
                               std::uint32_t height, std::uint32_t sheet_number) {
    SPRITE_DESCRIPTION sprite;
    sprite.name = name;
    sprite.left = left;
    sprite.top = top;
    sprite.width = width;
    sprite.height = height;
    sprite.sheets = {sheet_number};
    sprite.actions = {SPRITE_ACTION{}};
    SPRITE_FRAME frame;
    const auto half_w = std::int16_t(width);  // half pixels: pixels x 2, halved
    const auto half_h = std::int16_t(height);
    frame.vertices = {{std::int16_t(-half_w), std::int16_t(-half_h), 0, 0},
                      {half_w, std::int16_t(-half_h), 65535, 0},
                      {std::int16_t(-half_w), half_h, 0, 65535},
                      {half_w, half_h, 65535, 65535}};
    frame.indices = {0, 1, 2, 2, 1, 3};
    sprite.frames = {frame};
    return sprite;
}

// A 16-byte header of size and depth range, then the texels as given, with no count check.
BYTES z_buffer_file(std::uint32_t width, std::uint32_t height, float depth_min, float depth_max,
                    const std::vector<std::uint8_t>& texels) {
    BYTES out;
    put_u32(out, width);
    put_u32(out, height);
    put_f32(out, depth_min);
    put_f32(out, depth_max);
    out.insert(out.end(), texels.begin(), texels.end());
    return out;
}

// Position and size in 16 bytes, then the values as given.
BYTES mask_file(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                const std::vector<std::uint8_t>& values) {
    BYTES out;
    put_u32(out, x);
    put_u32(out, y);
    put_u32(out, width);
    put_u32(out, height);
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

// Every level is checked before anything is written, halving width and height down to 1. For
// example, 256 by 128 at 32 bits needs 131072 then 32768 bytes. Any failure returns an empty
// result with the error set.
BYTES pvr3_file(const PVR3_FORMAT& format, std::uint32_t width, std::uint32_t height,
                const std::vector<BYTES>& levels, bool premultiplied, std::string* error) {
    if (width == 0 || height == 0 || levels.empty() || levels.size() > 16) {
        set_error(error, "a PVR file needs a size and 1 to 16 levels");
        return {};
    }
    std::uint32_t w = width, h = height;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::uint64_t expected = std::uint64_t(w) * h * format.bits_per_pixel / 8;
        if (levels[i].size() != expected) {
            set_error(error, "level " + std::to_string(i) + " holds " + std::to_string(levels[i].size()) +
                                 " bytes, not " + std::to_string(expected));
            return {};
        }
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    BYTES out;
    // A 52-byte header of thirteen words, with height before width, followed by the levels largest
    // first.
    put_u32(out, 0x03525650u);
    put_u32(out, premultiplied ? 0x02u : 0u);
    put_u32(out, format.low);
    put_u32(out, format.high);
    put_u32(out, 0);  // colour space
    put_u32(out, 0);  // channel type
    put_u32(out, height);
    put_u32(out, width);
    put_u32(out, 1);  // depth
    put_u32(out, 1);  // surfaces
    put_u32(out, 1);  // faces
    put_u32(out, std::uint32_t(levels.size()));
    put_u32(out, 0);  // metadata length
    for (const BYTES& level : levels) out.insert(out.end(), level.begin(), level.end());
    return out;
}

// Renames only after the write, flush and close all succeed; on any failure the temporary is
// removed. The file is closed even after a failed write. Empty bytes still produce an empty file.
bool write_file(const std::string& path, const BYTES& bytes, std::string* error) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        set_error(error, "cannot create " + temporary + ": " + std::strerror(errno));
        return false;
    }
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        set_error(error, "cannot write " + temporary);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        set_error(error, "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Stops at the first file that fails, with its error; files written before it stay on disk.
bool write_sprite_database(const std::string& folder, const SPRITE_DATABASE_DESCRIPTION& database,
                           std::string* error) {
    for (const NAMED_FILE& file : sprite_database_files(database)) {
        if (!write_file(folder + "/" + file.name, file.bytes, error)) return false;
    }
    return true;
}

}  // namespace table_art
