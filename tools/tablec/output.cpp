// Writing the compiled maps in the machine's formats: ".map" files of 40 x 81 little-endian tile
// numbers (row 0 at the top of the playfield), ".set" files of 64-byte tiles, and "movecoll.zmp"
// with the moving patches. Equal tiles are stored once; tile 0 is the empty tile.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "tablec.h"

#ifdef QUORVEX_TABLEC_PNG
#include <png.h>
#endif

namespace tablec {

namespace {

using Tile = std::array<uint8_t, 64>;

// Numbers distinct 8 x 8 tiles in the order they are first added. The constructor adds the
// all-zero tile first, so it is always number 0.
class TileSet {
public:
    TileSet() { add(Tile{}); }
    // A tile already present returns its old number. For example, adding A, B, A to a fresh set
    // gives 1, 2, 1.
    int add(const Tile& tile) {
        const auto found = index_.find(tile);
        if (found != index_.end()) return found->second;
        const int number = static_cast<int>(tiles_.size());
        tiles_.push_back(tile);
        index_.emplace(tile, number);
        return number;
    }
    const std::vector<Tile>& tiles() const { return tiles_; }

private:
    std::vector<Tile> tiles_;
    // Kept in step with tiles_: each stored tile maps to its position in tiles_, and std::array's
    // ordering serves as the map key order.
    std::map<Tile, int> index_;
};

// Tile row j of cell row `row` is image row MAP_TOP_Y - (8 * row + j). For example, row 2, j 3
// reads y = MAP_TOP_Y - 19. Rows that fall below 0 or at or above HEIGHT are read as 0.
Tile cut_tile(const Image& image, int column, int row) {
    Tile tile{};
    for (int j = 0; j < 8; ++j) {
        const int y = MAP_TOP_Y - (8 * row + j);
        for (int i = 0; i < 8; ++i) tile[static_cast<size_t>(8 * j + i)] = (y >= 0 && y < HEIGHT) ? image.at(8 * column + i, y) : 0;
    }
    return tile;
}

// Writes the low byte first; 0x1234 becomes 0x34, 0x12. Only 16 bits are written, which is why the
// tile count is checked against 65536 further on.
void put_u16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Writes four bytes, low byte first.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// The stream's state is checked only after close, so a failed open, write or flush all give the
// same message. trunc replaces any earlier file.
bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Indexed by map kind. For example, map_file(1, 2, ".set") gives "col_02a.set" and map_file(0, 3,
// ".map") gives "phy_03.map".
const char* const map_prefix[MAP_KINDS] = {"phy_0", "col_0", "hei_0"};
const char* const map_suffix[MAP_KINDS] = {"", "a", "a"};

std::string map_file(int kind, int level, const char* extension) {
    return std::string(map_prefix[kind]) + std::to_string(level) + map_suffix[kind] + extension;
}

}  // namespace

// For each map kind and level, the map is cut into tiles with one TileSet, and the map and its
// .set are written. On the wall maps, the tiles of each patch frame on that level are added to the
// same set, so frame tile numbers index that level's wall .set. movecoll.zmp is written last, from
// the tile numbers gathered on the way.
bool write_collision_files(const Compiled& compiled, const std::string& root, std::string& error) {
    const std::filesystem::path folder = std::filesystem::path(root) / "dat" / "gen" / "collide";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }

    // Frame tile numbers of each patch, row by row.
    std::vector<std::vector<int>> frame_tiles[PATCHES];
    for (int kind = 0; kind < MAP_KINDS; ++kind) {
        for (int level = 0; level < LEVELS; ++level) {
            TileSet set;
            std::vector<uint8_t> map;
            // Each map holds MAP_COLUMNS * MAP_ROWS 16-bit numbers, row by row from cell row 0,
            // column by column within a row.
            map.reserve(MAP_COLUMNS * MAP_ROWS * 2);
            for (int row = 0; row < MAP_ROWS; ++row)
                for (int column = 0; column < MAP_COLUMNS; ++column)
                    put_u16(map, set.add(cut_tile(compiled.maps[kind][level], column, row)));
            // Frame tiles are added only after the whole map, so they never change the map's
            // numbers. A frame tile equal to one already in the map reuses its number.
            if (kind == WALL) {
                for (int patch = 0; patch < PATCHES; ++patch) {
                    // patch_levels decides which level's wall set holds a patch. A patch with zero
                    // width or height still records an empty tile list for each of its frames.
                    if (patch_levels[patch] != level) continue;
                    const PatchOut& p = compiled.patches[patch];
                    for (const Image& frame : p.frames) {
                        std::vector<int> tiles;
                        for (int r = p.row; r < p.row + p.height; ++r)
                            for (int c = p.column; c < p.column + p.width; ++c) tiles.push_back(set.add(cut_tile(frame, c, r)));
                        frame_tiles[patch].push_back(tiles);
                    }
                }
            }
            // Checked after the frames are added, because frame tiles count toward the set too.
            // Numbers 0..65535 are all that 16 bits can hold.
            if (set.tiles().size() > 65536) {
                error = map_file(kind, level, ".set") + ": more than 65536 different tiles";
                return false;
            }
            std::vector<uint8_t> tiles;
            for (const Tile& tile : set.tiles()) tiles.insert(tiles.end(), tile.begin(), tile.end());
            // The .set is written before its .map. A failure stops at once, and the files already
            // written stay.
            if (!write_file(folder / map_file(kind, level, ".set"), tiles, error) ||
                !write_file(folder / map_file(kind, level, ".map"), map, error))
                return false;
        }
    }

    // movecoll.zmp: 13 offsets, then per patch its cells, its frame offsets (counted from the end
    // of the four cell words) and the frames.
    std::vector<uint8_t> zmp(4 * PATCHES, 0);
    // The table at the start holds, for each patch, the byte offset of its record from the start
    // of the file. Each entry is filled in as that record begins, so patch 0's record starts at 4
    // * PATCHES.
    for (int patch = 0; patch < PATCHES; ++patch) {
        const PatchOut& p = compiled.patches[patch];
        const uint32_t offset = static_cast<uint32_t>(zmp.size());
        for (int i = 0; i < 4; ++i) zmp[static_cast<size_t>(4 * patch + i)] = static_cast<uint8_t>((offset >> (8 * i)) & 0xFF);
        put_u32(zmp, static_cast<uint32_t>(p.column));
        put_u32(zmp, static_cast<uint32_t>(p.row));
        put_u32(zmp, static_cast<uint32_t>(p.width));
        put_u32(zmp, static_cast<uint32_t>(p.height));
        // The frame count is the number of frames recorded while the patch's level was cut.
        const size_t frames = frame_tiles[patch].size();
        const uint32_t frame_bytes = static_cast<uint32_t>(2 * p.width * p.height);
        // Frame f starts 4 * frames + f * 2 * width * height bytes after the cell words, that is,
        // past the offset list. For example, 3 frames of a 2 x 3 patch give offsets 12, 24 and 36.
        for (size_t f = 0; f < frames; ++f) put_u32(zmp, static_cast<uint32_t>(4 * frames + f * frame_bytes));
        for (const std::vector<int>& tiles : frame_tiles[patch])
            for (int tile : tiles) put_u16(zmp, tile);
    }
    return write_file(folder / "movecoll.zmp", zmp, error);
}

#ifdef QUORVEX_TABLEC_PNG

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Turns HSV into RGB. turns wraps into [0, 1), and its sixths pick the sector. For example,
// hue(0.5, 1, 1) gives h 3, sector 3 and f 0, which yields (0, 255, 255).
Rgb hue(double turns, double saturation, double value) {
    const double h = (turns - std::floor(turns)) * 6.0;
    // The % 6 keeps the sector within 0..5.
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = value; g = t; b = p; break;
    case 1: r = q; g = value; b = p; break;
    case 2: r = p; g = value; b = t; break;
    case 3: r = p; g = q; b = value; break;
    case 4: r = t; g = p; b = value; break;
    default: r = value; g = p; b = q; break;
    }
    // Channels are truncated, not rounded: 0.95 * 255 = 242.25 becomes 242.
    return Rgb{static_cast<uint8_t>(r * 255), static_cast<uint8_t>(g * 255), static_cast<uint8_t>(b * 255)};
}

// Zones: a colour per code. Walls: the direction into the wall as a hue, the kind as brightness.
// Heights: grey by height, holes dark red.
Rgb colour(int kind, int value) {
    // Heights use integer grey: 1 gives 40, 128 gives 147 and 255 gives 255.
    if (kind == HEIGHT_MAP) {
        if (value == 0) return Rgb{96, 0, 0};
        const uint8_t grey = static_cast<uint8_t>(40 + value * 215 / 255);
        return Rgb{grey, grey, grey};
    }
    if (value == 0) return Rgb{0, 0, 0};
    // Multiples of the golden ratio spread nearby codes over the hue circle: code 1 lands at 0.618
    // turns and code 2 at 0.236.
    if (kind == ZONE) return hue(value * 0.618033988749895, 0.7, 0.95);
    // The tests run from high to low, so each range is what is left below the one before. Hard,
    // rubber and metal take their hue from the low 6 bits, and hop from the low 5.
    if (value >= 191) return hue((value & 63) / 64.0, 0.9, 0.55);   // hard
    if (value >= 128) return hue((value & 63) / 64.0, 0.9, 1.0);    // rubber
    if (value >= 64) return hue((value & 63) / 64.0, 0.35, 0.8);    // metal
    if (value >= 32) return hue((value & 31) / 32.0, 0.6, 0.7);     // hop
    if (value >= 16 && value <= 23) return Rgb{255, 230, 0};         // push-out
    if (value >= 12 && value <= 15) return Rgb{static_cast<uint8_t>(120 + 40 * (value - 12)), 0, 200};  // level change
    // Values 1 to 11 and 24 to 31 end here.
    return Rgb{255, 255, 255};  // fixed guides
}

// Builds each row in one RGB buffer. If libpng fails, control returns to the setjmp, where the
// structs are destroyed and the file is closed.
bool write_png(const std::string& path, int kind, const Image& image, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(WIDTH) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "cannot encode " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, WIDTH, HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The picture row is filled from image.at with the same x, so only the vertical order is
    // flipped.
    for (int y = HEIGHT - 1; y >= 0; --y) {  // the top of the playfield at the top of the picture
        for (int x = 0; x < WIDTH; ++x) {
            const Rgb c = colour(kind, image.at(x, y));
            row[static_cast<size_t>(3 * x)] = c.r;
            row[static_cast<size_t>(3 * x + 1)] = c.g;
            row[static_cast<size_t>(3 * x + 2)] = c.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The fclose result is checked because buffered bytes may only fail to reach the disk there.
    if (std::fclose(file) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

// Writes zone_N, wall_N and height_N for levels 0..3, then patchP_frameF for each frame, drawn in
// wall colours. Patches with no cells are skipped even though their frames exist.
bool write_pictures(const Compiled& compiled, const std::string& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    static const char* const names[MAP_KINDS] = {"zone", "wall", "height"};
    for (int kind = 0; kind < MAP_KINDS; ++kind)
        for (int level = 0; level < LEVELS; ++level)
            if (!write_png(folder + "/" + names[kind] + "_" + std::to_string(level) + ".png", kind,
                           compiled.maps[kind][level], error))
                return false;
    for (int patch = 0; patch < PATCHES; ++patch) {
        const PatchOut& p = compiled.patches[patch];
        if (p.width == 0 || p.height == 0) continue;
        for (size_t f = 0; f < p.frames.size(); ++f)
            if (!write_png(folder + "/patch" + std::to_string(patch) + "_frame" + std::to_string(f) + ".png", WALL,
                           p.frames[f], error))
                return false;
    }
    return true;
}

#else

// Without libpng this always fails. main calls it only for --png, after the collision files are
// already written.
bool write_pictures(const Compiled&, const std::string&, std::string& error) {
    error = "this tablec was built without libpng; install libpng-dev and rebuild to draw pictures";
    return false;
}

#endif

}  // namespace tablec
