/*
 * Loads the collision maps and the moving-patch file through the resource cache and answers the
 * per-pixel lookups that drive the ball: wall bounces, floor height and slope, and the zone the
 * ball is in. A map is a grid of 8 x 8 px cells holding 16-bit tile numbers into its tile block,
 * and loading checks every number so that collision_map_value can index without bounds checks.
 * Zones press mechanism devices, move balls between states and set the per-tick selectors of
 * coils_mechanisms, and moving_patches_update copies the frame each selector picks into its
 * level's wall map. collision_maps_load must run before moving_patches_init, whose checks use the
 * wall maps' tile counts; the free functions reset slot numbers so that lookups read 0 afterward.
 */
#include "game/machine/collision_maps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/machine/ball_physics.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/data_file_table.h"
#include "game/machine/machine_fatal.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"

// The data file rows of each map kind's four levels, and of their tile blocks.
const int32_t collision_map_rows[COLLISION_MAP_KINDS][COLLISION_LEVELS] = {
    {17, 27, 29, 31}, {19, 21, 23, 25}, {33, 35, 37, 39}};
const int32_t collision_tile_rows[COLLISION_MAP_KINDS][COLLISION_LEVELS] = {
    {18, 28, 30, 32}, {20, 22, 24, 26}, {34, 36, 38, 40}};
// The wall-map level each moving patch edits, and its frame count: 8 for each three-target drop
// bank, 4 for the crystal faces, 2 otherwise.
const int32_t moving_patch_levels[MOVING_PATCH_COUNT] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2};
const int32_t moving_patch_frame_counts[MOVING_PATCH_COUNT] = {8, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4};

// The frame last copied into the map for each patch; -1 forces the next update to copy.
int32_t (&patch_applied)[MOVING_PATCH_COUNT] = machine_world.collision.patch_applied;

namespace {

constexpr int32_t PX = FIXED_ONE;
constexpr int32_t MAP_WIDTH_PX = COLLISION_MAP_COLUMNS * 8;
// Map y counts upward: the top row of cells starts at COLLISION_MAP_TOP_Y, and MAP_BOTTOM_Y is the
// lowest pixel row covered.
constexpr int32_t MAP_BOTTOM_Y = COLLISION_MAP_TOP_Y - (COLLISION_MAP_ROWS * 8 - 1);
constexpr int32_t DEVICE_PRESSED = 0x10000;
constexpr int32_t GATE_CENTRE = 0x8000;
// The spinner's speed: 25 bits, signed (1 px a tick is 2^24).
constexpr int32_t SPINNER_VELOCITY_MAX = (1 << 24) - 1;
constexpr int32_t SPINNER_VELOCITY_MIN = -(1 << 24);
// A patch header holds four little-endian 32-bit words: column, row, width and height, in cells.
constexpr int32_t PATCH_HEADER_BYTES = 16;

// The lock tube positions that the proximity test closes, in world units, with their devices.
struct PROXIMITY_POINT {
    float point[3];
    int32_t device;
};
const PROXIMITY_POINT proximity_points[3] = {
    {{-0.28731576f, 0.13683f, 0.0361703f}, 29},
    {{-0.28731576f, 0.13683f, 0.063662097f}, 30},
    {{-0.28731576f, 0.13683f, 0.091154f}, 31},
};
constexpr float BALL_WORLD_RADIUS = 0.01349375f;
constexpr float PROXIMITY_RADIUS = 0.001f;

// Round posts of the lower playfield, centre (153 px + a, 307 px + b) and radius r in 1/256 px.
struct ROUND_POST {
    int32_t a, b, r;
};
const ROUND_POST round_posts[4] = {
    {0, -61079, 666}, {14816, -39973, 1066}, {-14816, -39973, 1066}, {-33780, -36866, 1332}};

COLLISION_STATE& state() { return machine_world.collision; }

// Strict: spheres that only touch do not overlap.
bool spheres_overlap(const float a[3], float ra, const float b[3], float rb) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    const float r = ra + rb;
    return r * r > dx * dx + dy * dy + dz * dz;
}

// The data of a block this part loaded from the row, or null when it is gone (freed by a purge or
// the fatal path, or never loaded).
uint8_t* slot_bytes(int32_t slot, int32_t row) {
    // The block's row is checked as well as its loaded flag, so a stale slot number whose slot now
    // holds another row gives null instead of that row's bytes.
    if (slot < 0 || slot >= RESOURCE_SLOT_COUNT) return nullptr;
    const RESOURCE_SLOT& block = resource_slots[slot];
    if (!(block.flags & RESOURCE_LOADED) || (block.id & 0xFFFF) != row) return nullptr;
    return static_cast<uint8_t*>(block.data);
}

int32_t slot_number(const RESOURCE_SLOT* slot) { return static_cast<int32_t>(slot - resource_slots); }

// Files are read little-endian, byte by byte, whatever the host's byte order or alignment.
uint32_t read_u32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint32_t read_u16(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8;
}

const char* row_path(int32_t row, char* out, size_t capacity) {
    // Falls back to naming the row when the table gives no path, so the error text still says
    // which data failed.
    if (!data_file_path(row, out, capacity)) std::snprintf(out, capacity, "data row %d", row);
    return out;
}

// Reads and checks one map and its tiles; false after a fatal error (which only returns while an
// outer fatal error is shutting down).
bool load_map(int32_t kind, int32_t level) {
    char map_path[DATA_FILE_PATH_CAPACITY];
    char tile_path[DATA_FILE_PATH_CAPACITY];
    const int32_t map_row = collision_map_rows[kind][level];
    const int32_t tile_row = collision_tile_rows[kind][level];

    // Tiles are read first, because the map check needs their count. Every cell's tile number is
    // checked against that count, and slots and counts are recorded only after every check passes.
    RESOURCE_SLOT* tiles = resource_read(tile_row);
    if (!tiles) return false;
    row_path(tile_row, tile_path, sizeof tile_path);
    if (tiles->size <= 0 || tiles->size % COLLISION_TILE_BYTES != 0) {
        error_fatal_format("Bad collision data %s: %d bytes is not a whole number of 64-byte tiles", tile_path,
                           tiles->size);
        return false;
    }
    const int32_t tile_count = tiles->size / COLLISION_TILE_BYTES;

    RESOURCE_SLOT* map = resource_read(map_row);
    if (!map) return false;
    row_path(map_row, map_path, sizeof map_path);
    if (map->size < COLLISION_MAP_BYTES) {
        error_fatal_format("Bad collision data %s: %d bytes, fewer than the %d of 40 x 81 cells", map_path, map->size,
                           COLLISION_MAP_BYTES);
        return false;
    }
    const uint8_t* cells = static_cast<const uint8_t*>(map->data);
    for (int32_t cell = 0; cell < COLLISION_MAP_COLUMNS * COLLISION_MAP_ROWS; ++cell) {
        const int32_t tile = static_cast<int32_t>(read_u16(cells + 2 * cell));
        if (tile >= tile_count) {
            error_fatal_format("Bad collision data %s: tile %d at column %d, row %d is past the %d tiles of %s",
                               map_path, tile, cell % COLLISION_MAP_COLUMNS, cell / COLLISION_MAP_COLUMNS, tile_count,
                               tile_path);
            return false;
        }
    }
    COLLISION_STATE& s = state();
    s.map_slots[kind][level] = slot_number(map);
    s.tile_slots[kind][level] = slot_number(tiles);
    s.tile_counts[kind][level] = tile_count;
    return true;
}

// Reads and checks one patch of the patch file.
bool load_patch(int32_t patch, const uint8_t* file, int32_t size, const char* path) {
    COLLISION_STATE& s = state();
    MOVING_PATCH& p = s.patches[patch];
    // The file opens with one 32-bit offset per patch; moving_patches_init checks that this table
    // fits. Comparing width with COLUMNS - column, instead of adding column + width, keeps the
    // rectangle check free of overflow for large words.
    const int64_t offset = read_u32(file + 4 * patch);
    if (offset + PATCH_HEADER_BYTES > size) {
        error_fatal_format("Bad collision data %s: patch %d starts at %lld, past the end of the file", path, patch,
                           static_cast<long long>(offset));
        return false;
    }
    const uint8_t* header = file + offset;
    const int32_t column = static_cast<int32_t>(read_u32(header));
    const int32_t row = static_cast<int32_t>(read_u32(header + 4));
    const int32_t width = static_cast<int32_t>(read_u32(header + 8));
    const int32_t height = static_cast<int32_t>(read_u32(header + 12));
    if (column < 0 || row < 0 || width < 0 || height < 0 || width > COLLISION_MAP_COLUMNS - column ||
        height > COLLISION_MAP_ROWS - row) {
        error_fatal_format("Bad collision data %s: patch %d at cell (%d, %d), %d x %d cells, falls outside the 40 x 81 map",
                           path, patch, column, row, width, height);
        return false;
    }
    const int32_t frames = moving_patch_frame_counts[patch];
    // Frame offsets count from the start of the frame table, just after the header. Each frame is
    // width * height 16-bit tile numbers, row by row, and each must be below the wall tile count
    // that load_map recorded for the patch's level.
    const int64_t table = offset + PATCH_HEADER_BYTES;
    if (table + 4 * frames > size) {
        error_fatal_format("Bad collision data %s: the frame table of patch %d runs past the end of the file", path,
                           patch);
        return false;
    }
    const int32_t level = moving_patch_levels[patch];
    const int32_t tile_count = s.tile_counts[COLLISION_WALL_MAP][level];
    const int64_t frame_bytes = int64_t{2} * width * height;
    for (int32_t f = 0; f < frames; ++f) {
        const int64_t start = table + read_u32(file + table + 4 * f);
        if (start + frame_bytes > size) {
            error_fatal_format("Bad collision data %s: frame %d of patch %d lies outside the file", path, f, patch);
            return false;
        }
        for (int64_t i = 0; i < width * height; ++i) {
            const int32_t tile = static_cast<int32_t>(read_u16(file + start + 2 * i));
            if (tile >= tile_count) {
                error_fatal_format("Bad collision data %s: frame %d of patch %d uses tile %d, past the %d wall tiles "
                                   "of level %d",
                                   path, f, patch, tile, tile_count, level);
                return false;
            }
        }
        // Stored as an offset from the start of the file, for copy_patch_frame.
        p.frame_offsets[f] = static_cast<int32_t>(start);
    }
    p.column = column;
    p.row = row;
    p.width = width;
    p.height = height;
    return true;
}

// Overwrites the patch's rectangle in its level's wall map inside the cached block, one map row of
// 2 * width bytes at a time; a map row is COLUMNS cells of 2 bytes. Does nothing if the map or
// patch block is gone.
void copy_patch_frame(int32_t patch, int32_t frame) {
    const COLLISION_STATE& s = state();
    const MOVING_PATCH& p = s.patches[patch];
    const int32_t level = moving_patch_levels[patch];
    uint8_t* map = slot_bytes(s.map_slots[COLLISION_WALL_MAP][level], collision_map_rows[COLLISION_WALL_MAP][level]);
    const uint8_t* file = slot_bytes(s.patch_slot, MOVING_PATCH_FILE_ROW);
    if (!map || !file) return;
    const uint8_t* source = file + p.frame_offsets[frame];
    for (int32_t k = 0; k < p.height; ++k) {
        std::memcpy(map + 2 * (COLLISION_MAP_COLUMNS * (p.row + k) + p.column), source + 2 * p.width * k,
                    static_cast<size_t>(2 * p.width));
    }
}

// Marks a device fully pressed; mechanisms_step lets it spring back.
void device_press(int32_t device) { mechanisms.devices[device].position = DEVICE_PRESSED; }

// Starts a standing target falling; a target already falling or down is left alone.
void drop_target_hit(int32_t target) {
    MECHANISM_DEVICE& device = mechanisms.devices[target];
    if (device.position == 0) device.position = 1;
}

// A ramp gate crossed from behind swings open (1) when resting; crossed forward it closes its switch.
void gate_from_behind(int32_t device) {
    // A gate that has already swung goes on to the end on its side. At the centre, a crossing from
    // behind sends it to 1 and a crossing through sends it to DEVICE_PRESSED, and mechanisms_step
    // then returns it to the centre.
    int32_t& position = mechanisms.devices[device].position;
    position = position <= GATE_CENTRE ? 1 : DEVICE_PRESSED;
}

void gate_through(int32_t device) {
    int32_t& position = mechanisms.devices[device].position;
    position = position >= GATE_CENTRE ? DEVICE_PRESSED : 1;
}

// zone is the zone code less 128. ball_zone_step calls this for the ball's zone each time it runs,
// so a ball staying in a zone holds its device fully pressed. The jet bumper zones also lower the
// bumper's patch selector, which mechanisms_step raises again.
void zone_press(int32_t n, int32_t zone) {
    BALL_STATE& b = balls[n];
    switch (zone) {
    case 1: case 2: case 3: case 4: case 5: case 6: device_press(zone + 5); break;
    case 7: device_press(20); break;
    case 8: case 9: case 10: device_press(zone + 21); break;
    case 11: case 13: case 15: case 17: device_press(32 + (zone - 11) / 2); break;
    case 19: case 20: device_press(zone - 7); break;
    case 21: gate_from_behind(36); break;
    case 25: gate_from_behind(37); break;
    case 33: gate_from_behind(38); break;
    case 59: case 60: case 61: gate_through(36 + zone - 59); break;
    case 22: device_press(21); break;
    case 23: case 24: device_press(zone - 9); break;
    case 26: device_press(22); break;
    case 27: case 28: case 29: case 30: case 31: case 32: drop_target_hit(zone - 27); break;
    case 34: device_press(23); break;
    case 35: device_press(16); break;
    case 36: device_press(24); break;
    case 37:
    case 51:
        patch_selectors[PATCH_SELECTOR_JET_BUMPER_0 + 2] = 0;
        device_press(47);
        device_press(17);
        break;
    case 38: {
        MECHANISM_DEVICE& spinner = mechanisms.devices[39];
        // Each pass sets the spinner a quarter turn (0x200000 of its 0x800000) round and replaces
        // its speed with the ball's vy.
        spinner.position = 0x200000;
        // The spinner's speed is a 25-bit signed value. Cutting the ball's speed down to its low
        // bits would wrap a ball faster than 1 px a tick round to a slow or backward spin (a harder
        // shot spinning less); held at the range's ends instead, a hard shot spins the most.
        spinner.velocity = std::clamp(b.vy, SPINNER_VELOCITY_MIN, SPINNER_VELOCITY_MAX);
        break;
    }
    case 39: case 40: device_press(zone - 21); break;
    case 41: case 42: case 43: device_press(zone - 1); break;
    case 44: case 45: case 46: case 47: device_press(zone - 19); break;
    case ZONE_DRAIN:
        b.ticks_in_state = 0;
        ball_set_state(n, BALL_DRAINED);
        sound_ball_event(n, 17, 255, 0);
        break;
    // Switches 52 and 53 count only a ball crossing them leftward (vx < 0) or rightward (vx > 0).
    case 52:
        if (b.vx < 0) device_press(43);
        break;
    case 53:
        if (b.vx > 0) device_press(44);
        break;
    // Only a ball moving left, or stopped, passes to the trough.
    case ZONE_TO_TROUGH:
        if (b.vx <= 0) ball_set_state(n, BALL_TO_TROUGH);
        break;
    case 55:
        patch_selectors[PATCH_SELECTOR_JET_BUMPER_0] = 0;
        device_press(45);
        break;
    case 57:
        patch_selectors[PATCH_SELECTOR_JET_BUMPER_0 + 1] = 0;
        device_press(46);
        break;
    // Marks a ball over a diverter, so that its coil's stroke completing this tick leaves the
    // diverter unmoved.
    case 62: diverter_blocked[DIVERTER_LOW] = 1; break;
    case 63: diverter_blocked[DIVERTER_HIGH] = 1; break;
    default: break;  // 12, 14, 16, 18, 49, 50, 56, 58
    }
}

// The ball has no surface under it and none around it: it drops into the hole.
void hole_drop(int32_t n) {
    BALL_STATE& b = balls[n];
    // Only downward vz is kept. Left of 200 px, half of a positive vy is added to the fall; to the
    // right, half the sum of |vx| and |vy| is. lifted 2 marks the drop, so ball_map_lookup stops
    // testing the hole's edge.
    const int64_t down = b.vz < 0 ? b.vz : 0;
    if (b.x < 200 * PX) {
        int64_t vz = down;
        if (b.vy > 0) vz -= b.vy / 2;
        b.vz = static_cast<int32_t>(vz);
    } else {
        const int64_t vx = b.vx < 0 ? -static_cast<int64_t>(b.vx) : b.vx;
        const int64_t vy = b.vy < 0 ? -static_cast<int64_t>(b.vy) : b.vy;
        b.vz = static_cast<int32_t>(down - (vx + vy) / 2);
    }
    b.lifted = 2;
    b.vx = b.vy = b.ax = b.ay = 0;
    sound_ball_event(n, 16, 255, 0);
}

}  // namespace

// Out-of-range kinds, levels or pixels, and maps not loaded, all read 0. Cell rows run downward
// from COLLISION_MAP_TOP_Y. For example, x = 13 and y = COLLISION_MAP_TOP_Y - 10 give cell row 1,
// column 1, and byte 8 * 2 + 5 = 21 within that cell's tile.
int32_t collision_map_value(int32_t kind, int32_t level, int32_t x, int32_t y) {
    if (kind < 0 || kind >= COLLISION_MAP_KINDS || level < 0 || level >= COLLISION_LEVELS) return 0;
    if (x < 0 || x >= MAP_WIDTH_PX || y > COLLISION_MAP_TOP_Y || y < MAP_BOTTOM_Y) return 0;
    const COLLISION_STATE& s = state();
    const uint8_t* map = slot_bytes(s.map_slots[kind][level], collision_map_rows[kind][level]);
    const uint8_t* tiles = slot_bytes(s.tile_slots[kind][level], collision_tile_rows[kind][level]);
    if (!map || !tiles) return 0;
    const int32_t down = COLLISION_MAP_TOP_Y - y;
    const int32_t cell = COLLISION_MAP_COLUMNS * (down >> 3) + (x >> 3);
    const uint32_t tile = read_u16(map + 2 * cell);
    return tiles[COLLISION_TILE_BYTES * tile + 8 * (down & 7) + (x & 7)];
}

// Loads kind by kind, then level by level, and stops at the first failure, leaving the remaining
// maps unread.
void collision_maps_load() {
    for (int32_t kind = 0; kind < COLLISION_MAP_KINDS; ++kind)
        for (int32_t level = 0; level < COLLISION_LEVELS; ++level)
            if (!load_map(kind, level)) return;
}

// Slot numbers go to -1 and counts to 0, so lookups read 0 until the maps are loaded again.
void collision_maps_free() {
    COLLISION_STATE& s = state();
    for (int32_t kind = 0; kind < COLLISION_MAP_KINDS; ++kind) {
        for (int32_t level = 0; level < COLLISION_LEVELS; ++level) {
            if (s.map_slots[kind][level] >= 0) resource_release(&resource_slots[s.map_slots[kind][level]]);
            if (s.tile_slots[kind][level] >= 0) resource_release(&resource_slots[s.tile_slots[kind][level]]);
            s.map_slots[kind][level] = -1;
            s.tile_slots[kind][level] = -1;
            s.tile_counts[kind][level] = 0;
        }
    }
}

void ball_map_lookup(int32_t ball, int32_t x, int32_t y) {
    BALL_STATE& b = balls[ball];
    const int32_t level = b.level;
    int32_t zone = 0, h = 0, slope_x = 0, slope_y = 0;
    if (level == 0) {
        zone = collision_map_value(COLLISION_ZONE_MAP, 0, x, y);
        h = collision_map_value(COLLISION_HEIGHT_MAP, 0, x, y);
        // On level 0, a height of 0 under a ball that is not already dropping and is not above the
        // floor means a hole. The heights 7 px left, right, above and below decide. Floor only to
        // the left, with none above, makes a lip sloped (5, 5). No floor left, right or above but
        // floor below makes a lip sloped (0, 5). No floor on any side drops the ball. Other cases
        // change nothing.
        if (h == 0 && b.lifted != 2 && b.z <= 0) {
            // The edge of a hole: the neighbours 7 px away decide between a lip and a drop.
            const int32_t left = collision_map_value(COLLISION_HEIGHT_MAP, 0, x - 7, y);
            const int32_t right = collision_map_value(COLLISION_HEIGHT_MAP, 0, x + 7, y);
            const int32_t up = collision_map_value(COLLISION_HEIGHT_MAP, 0, x, y + 7);
            const int32_t down = collision_map_value(COLLISION_HEIGHT_MAP, 0, x, y - 7);
            if (left || right) {
                if (!up && left && !right) {
                    slope_x = 5;
                    slope_y = 5;
                    h = 1;
                }
            } else if (!up) {
                if (down) {
                    slope_y = 5;
                    h = 1;
                } else {
                    hole_drop(ball);
                }
            }
        }
        // A lifted ball rides at floor 0, whatever the map says.
        if (b.lifted == 1) h = 1;
    } else {
        zone = collision_map_value(COLLISION_ZONE_MAP, level, x, y);
        h = collision_map_value(COLLISION_HEIGHT_MAP, level, x, y);
        // On the higher levels, the slope comes from heights 3 px away on the diagonals: x from
        // the left pair minus the right pair, and y from the two right-hand samples only.
        auto height = [&](int32_t dx, int32_t dy) { return collision_map_value(COLLISION_HEIGHT_MAP, level, x + dx, y + dy); };
        slope_x = height(-3, -3) + height(-3, 3) - height(3, -3) - height(3, 3);
        slope_y = height(3, -3) - height(3, 3);
    }
    // Height 1 is floor 0, and each step above 1 adds 0x4E0000 / 255, so 52 gives 51 * 0x4E0000 /
    // 255 = 1022361. Height 0 keeps the old floor and flattens the slope, and slopes outside ±31
    // leave the previous ones in place.
    if (h == 1) {
        b.floor = 0;
    } else if (h > 1) {
        b.floor = static_cast<int32_t>(static_cast<int64_t>(h - 1) * 0x4E0000 / 255);
    } else {
        slope_x = 0;
        slope_y = 0;
    }
    if (slope_x >= -31 && slope_x <= 31 && slope_y >= -31 && slope_y <= 31) {
        b.slope_x = slope_x;
        b.slope_y = slope_y;
    }
    // A new zone restarts zone_ticks, which ball_zone_step counts toward a capture.
    if (zone != b.zone) {
        b.zone = zone;
        b.zone_ticks = 0;
    }
}

void ball_post_collide(int32_t ball, int32_t a, int32_t b, int32_t r) {
    BALL_STATE& ball_state = balls[ball];
    // Works in 1/256 px: dx and dy run from the ball to the post centre, and reach is the post
    // radius plus 7 px. The box test rejects distant balls before the squared-distance test. A
    // ball in reach bounces off the direction to the centre, with hop contact and the rubber's
    // factors.
    const int64_t dx = a + 153 * 256 - (ball_state.x >> 8);
    const int64_t dy = b + 307 * 256 - (ball_state.y >> 8);
    const int64_t reach = r + 7 * 256;
    if (dx < reach && dx > -reach && dy < reach && dy > -reach && dx * dx + dy * dy < reach * reach) {
        ball_state.contact = CONTACT_HOP;
        ball_bounce(ball, trig_atan2(static_cast<int32_t>(dx), static_cast<int32_t>(dy)), 0x9999, 0xA8F5);
    }
}

void ball_walls_collide(int32_t ball) {
    BALL_STATE& b = balls[ball];
    if (b.state != BALL_ON_PLAYFIELD) return;
    b.contact = CONTACT_NONE;
    bool pushed = false;
    int32_t m = 0;
    // At most two passes: a push-out code moves the ball one pixel across an edge of its cell, and
    // the map is read again. The second reading decides the bounce, even when it is another
    // push-out code.
    for (;;) {
        const int32_t x = b.x >> 16, y = b.y >> 16;
        m = collision_map_value(COLLISION_WALL_MAP, b.level, x, y);
        // Level 0 below y 181 px also checks the round posts: the single post under y 97 px, and
        // above y 135 px the post chosen by x.
        if (b.level == 0 && y < 181) {
            if (y < 97) {
                ball_post_collide(ball, round_posts[0].a, round_posts[0].b, round_posts[0].r);
            } else if (y > 135) {
                const ROUND_POST& post = x > 152 ? round_posts[1] : x > 64 ? round_posts[2] : round_posts[3];
                ball_post_collide(ball, post.a, post.b, post.r);
            }
        }
        if (b.level >= 2) b.spin = 0;
        if (m < WALL_PUSH_OUT_FIRST || m > WALL_PUSH_OUT_LAST || pushed) break;
        // Push the ball out of the cell across the edge the code names, then look again.
        pushed = true;
        // v goes round the eight edges and corners: 0 steps down in y, 2 left in x, 4 up and 6
        // right, while the odd codes step both ways, so 1 is down and left.
        const int32_t v = m - WALL_PUSH_OUT_FIRST;
        if (v == 0 || v == 1 || v == 7) b.y = (y << 16) - 1;
        if (v == 1 || v == 2 || v == 3) b.x = (x << 16) - 1;
        if (v == 3 || v == 4 || v == 5) b.y = (y + 1) << 16;
        if (v == 5 || v == 6 || v == 7) b.x = (x + 1) << 16;
    }

    // Wall values pick the contact and bounce: 191 and up are hard, 128..190 rubber, 64..127 metal
    // (with 0x3333 instead of 0x147A on levels above 1) and 32..63 hops. The low six bits (five
    // for hops) give the wall's direction in steps of 0x400 (0x800), so m = 200 faces 8 << 10 =
    // 0x2000. Values 1 to 4 use fixed directions.
    if (m >= 191) {
        b.contact = CONTACT_HARD;
        ball_bounce(ball, (m & 63) << 10, 0x4000, 0x23D7);
    } else if (m >= 128) {
        b.contact = CONTACT_RUBBER;
        ball_bounce(ball, (m & 63) << 10, 0x9999, 0xA8F5);
    } else if (m >= 64) {
        int32_t grip = 0x147A;
        if (b.level == 1) {
            b.contact = CONTACT_METAL_LOWER_RAMP;
        } else if (b.level == 0) {
            b.contact = CONTACT_METAL;
        } else {
            b.contact = CONTACT_METAL_UPPER_RAMP;
            grip = 0x3333;
        }
        ball_bounce(ball, (m & 63) << 10, 0x1999, grip);
    } else if (m >= 32) {
        b.contact = CONTACT_HOP;
        ball_bounce(ball, (m & 31) << 11, 0x547A, 0x8000);
    } else if (m == 1 || m == 3) {
        b.contact = m == 1 ? CONTACT_HARD : CONTACT_GUIDE;
        ball_bounce(ball, 0x98E4, 0x4000, 0x23D7);
    } else if (m == 2 || m == 4) {
        b.contact = m == 2 ? CONTACT_HARD : CONTACT_GUIDE;
        ball_bounce(ball, 0x671C, 0x4000, 0x23D7);
    } else if (m == WALL_LEVEL_TO_3) {
        b.map_x = 0;
        if (b.level == 2) {
            sound_ball_event(ball, 11, 255, 0);
            b.z = b.floor;
            b.vz = 0;
        }
        b.level = 3;
    } else if (m == WALL_LEVEL_TO_2) {
        b.map_x = 0;
        b.level = 2;
    } else if (m == WALL_LEVEL_TO_1) {
        b.map_x = 0;
        b.level = 1;
    } else if (m == WALL_LEVEL_TO_0) {
        b.map_x = 0;
        if (b.level == 2) {
            b.vz = 0;
            b.lifted = 1;
            b.floor = 0;
        } else if (b.level == 3 && b.y > 400 * PX) {
            b.vx /= 2;
            b.vy = 0;
            b.vz = 0;
            b.lifted = 1;
            b.floor = 0;
        }
        b.level = 0;
        if (b.y < 282 * PX) {
            // The ball drops from the ramp's end.
            if (b.x > 32 * PX) {
                b.vy /= (machine_rand() % 4) + 8;
                b.vx /= (machine_rand() % 4) + 8;
                b.spin = ((machine_rand() & 511) - 256) * 32;
            }
            b.vz = 0;
            b.lifted = 1;
            b.floor = 0;
        }
    }
}

void ball_zone_step(int32_t ball) {
    BALL_STATE& b = balls[ball];
    const int32_t zone = b.zone;
    // Switch zones carry 128 plus the zone number, and zones 192..195 hit two neighbouring drop
    // targets at once.
    if (zone >= ZONE_SWITCH_FIRST && zone <= ZONE_SWITCH_LAST) {
        zone_press(ball, zone - 128);
    } else if (zone == 192) {
        drop_target_hit(0);
        drop_target_hit(1);
    } else if (zone == 193) {
        drop_target_hit(1);
        drop_target_hit(2);
    } else if (zone == 194) {
        drop_target_hit(4);
        drop_target_hit(5);
    } else if (zone == 195) {
        drop_target_hit(3);
        drop_target_hit(4);
    }
    b.zone_ticks += 1;
    // A ball that stays in a capture zone longer than ZONE_CAPTURE_TICKS is locked in its time
    // zone, or sent into the top scoop when that lock already holds a ball. Clearing its zone
    // makes the next lookup restart the count.
    if (b.zone_ticks > ZONE_CAPTURE_TICKS && b.zone >= ZONE_CAPTURE_FIRST && b.zone <= ZONE_CAPTURE_LAST) {
        const int32_t lock = BALL_TIME_ZONE_ALPHA + (b.zone - ZONE_CAPTURE_FIRST);
        ball_set_state(ball, ball_find_in_state(lock) < 0 ? lock : BALL_ENTERING_TOP_SCOOP);
        b.zone = 0;
    }
}

void ball_proximity_switches(int32_t ball) {
    const BALL_STATE& b = balls[ball];
    float position[3];
    // Tested in world space against a small sphere at each lock tube place; an overlap presses
    // that place's device, which mechanisms_step lets spring back.
    ball_machine_to_world(b.x, b.y, b.z, position);
    for (const PROXIMITY_POINT& point : proximity_points)
        if (spheres_overlap(position, BALL_WORLD_RADIUS, point.point, PROXIMITY_RADIUS))
            mechanisms.devices[point.device].position = DEVICE_PRESSED;
}

// --- moving patches ---

int32_t moving_patch_frame(int32_t patch) {
    // Each drop bank's frame packs its three fallen targets as bits: on bank 0, targets 0 and 2
    // down give 2 + 4 = 6. The other patches use their selector as the frame.
    const int32_t* sel = patch_selectors;
    auto down = [&](int32_t target) { return sel[PATCH_SELECTOR_DROP_TARGET_0 + target] != 0 ? 1 : 0; };
    switch (patch) {
    case 0: return down(1) + 2 * down(0) + 4 * down(2);
    case 1: return down(4) + 2 * down(3) + 4 * down(5);
    case 2: case 3: case 4: return sel[PATCH_SELECTOR_JET_BUMPER_0 + patch - 2];
    case 5: return sel[PATCH_SELECTOR_MIDDLE_RAMP_DOWN];
    case 6: return sel[PATCH_SELECTOR_LOW_DIVERTER];
    case 7: return sel[PATCH_SELECTOR_HIGH_DIVERTER];
    case 8: case 9: case 10: case 11: return sel[PATCH_SELECTOR_LOCK_GATE_ALPHA + patch - 8];
    case 12: return sel[PATCH_SELECTOR_CRYSTAL_FACE];
    default: return 0;
    }
}

void moving_patches_init() {
    COLLISION_STATE& s = state();
    // collision_maps_load must run first, since load_patch checks tiles against the wall maps'
    // counts. The slot is kept only when every patch passes, and marking all patches unapplied
    // makes the update copy each current frame in.
    RESOURCE_SLOT* slot = resource_read(MOVING_PATCH_FILE_ROW);
    if (!slot) return;
    char path[DATA_FILE_PATH_CAPACITY];
    row_path(MOVING_PATCH_FILE_ROW, path, sizeof path);
    const uint8_t* file = static_cast<const uint8_t*>(slot->data);
    if (slot->size < 4 * MOVING_PATCH_COUNT) {
        error_fatal_format("Bad collision data %s: %d bytes, too short for the offsets of %d patches", path,
                           slot->size, MOVING_PATCH_COUNT);
        return;
    }
    for (int32_t patch = 0; patch < MOVING_PATCH_COUNT; ++patch)
        if (!load_patch(patch, file, slot->size, path)) return;
    s.patch_slot = slot_number(slot);
    for (int32_t& applied : patch_applied) applied = -1;
    moving_patches_update();
}

void moving_patches_update() {
    // Does nothing without the patch file. Only patches whose frame changed since the last copy
    // are rewritten, so the wall maps follow the selectors set by coils_mechanisms.
    if (!slot_bytes(state().patch_slot, MOVING_PATCH_FILE_ROW)) return;
    for (int32_t patch = 0; patch < MOVING_PATCH_COUNT; ++patch) {
        const int32_t frame = moving_patch_frame(patch);
        if (frame == patch_applied[patch]) continue;
        patch_applied[patch] = frame;
        // A selector outside its frames leaves the map as it is.
        if (frame >= 0 && frame < moving_patch_frame_counts[patch]) copy_patch_frame(patch, frame);
    }
}

void moving_patches_free() {
    COLLISION_STATE& s = state();
    // With the slot at -1, moving_patches_update does nothing until the file is loaded again.
    if (s.patch_slot >= 0) resource_release(&resource_slots[s.patch_slot]);
    s.patch_slot = -1;
}
