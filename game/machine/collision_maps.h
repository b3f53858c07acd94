#pragma once
// Collision maps, switch zones and the moving patches of the wall maps.
//
// For each of the four playfield levels there is a zone map, a wall map and a height map, each 40 x
// 81 cells of 8 x 8 pixel tiles (a ".map" of 16-bit tile numbers and a ".set" of 64-byte tiles).
// The maps are checked when they load, so a lookup never reads outside its blocks; the patches of
// "movecoll.zmp" are copied into the wall maps whenever the mechanism that owns them changes.
#include <cstdint>

constexpr int32_t COLLISION_LEVELS = 4;
constexpr int32_t COLLISION_MAP_COLUMNS = 40;
constexpr int32_t COLLISION_MAP_ROWS = 81;
constexpr int32_t COLLISION_MAP_BYTES = COLLISION_MAP_COLUMNS * COLLISION_MAP_ROWS * 2;
constexpr int32_t COLLISION_TILE_BYTES = 64;
// Row 0 of a map holds the pixel rows y = 645 down to 638.
constexpr int32_t COLLISION_MAP_TOP_Y = 645;
constexpr int32_t MOVING_PATCH_COUNT = 13;
constexpr int32_t MOVING_PATCH_MAX_FRAMES = 8;

enum COLLISION_MAP_KIND : int32_t {
    COLLISION_ZONE_MAP = 0,
    COLLISION_WALL_MAP = 1,
    COLLISION_HEIGHT_MAP = 2,
    COLLISION_MAP_KINDS = 3
};

// Wall codes.
constexpr int32_t WALL_LEVEL_TO_3 = 12;
constexpr int32_t WALL_LEVEL_TO_2 = 13;
constexpr int32_t WALL_LEVEL_TO_1 = 14;
constexpr int32_t WALL_LEVEL_TO_0 = 15;
constexpr int32_t WALL_PUSH_OUT_FIRST = 16;  // 16 + v: 0 down, 2 left, 4 up, 6 right, odd diagonal
constexpr int32_t WALL_PUSH_OUT_LAST = 23;
// Zone codes.
constexpr int32_t ZONE_SWITCH_FIRST = 129;  // zone number = code - 128
constexpr int32_t ZONE_SWITCH_LAST = 191;
constexpr int32_t ZONE_CAPTURE_FIRST = 172;  // ALPHA..DELTA capture a resting ball
constexpr int32_t ZONE_CAPTURE_LAST = 175;
constexpr int32_t ZONE_DROP_PAIR_FIRST = 192;
constexpr int32_t ZONE_DROP_PAIR_LAST = 195;
constexpr int32_t ZONE_DRAIN = 48;  // a zone number
constexpr int32_t ZONE_TO_TROUGH = 54;  // an outlane's return: a ball moving back down goes to the trough
constexpr int32_t ZONE_CAPTURE_TICKS = 525;

// Data-file rows of the maps, by kind and level, and of the patch file.
extern const int32_t collision_map_rows[COLLISION_MAP_KINDS][COLLISION_LEVELS];
extern const int32_t collision_tile_rows[COLLISION_MAP_KINDS][COLLISION_LEVELS];
constexpr int32_t MOVING_PATCH_FILE_ROW = 41;
// The wall map's level of each patch, and how many frames its selector can choose.
extern const int32_t moving_patch_levels[MOVING_PATCH_COUNT];
extern const int32_t moving_patch_frame_counts[MOVING_PATCH_COUNT];

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct MOVING_PATCH {
    int32_t column, row, width, height;
    // Byte offsets of the frames in the patch file.
    int32_t frame_offsets[MOVING_PATCH_MAX_FRAMES];
};

struct COLLISION_STATE {
    // Resource slots of the maps and their tiles, -1 while not loaded.
    int32_t map_slots[COLLISION_MAP_KINDS][COLLISION_LEVELS] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
    int32_t tile_slots[COLLISION_MAP_KINDS][COLLISION_LEVELS] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
    int32_t tile_counts[COLLISION_MAP_KINDS][COLLISION_LEVELS];
    int32_t patch_slot = -1;
    int32_t patch_applied[MOVING_PATCH_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    MOVING_PATCH patches[MOVING_PATCH_COUNT];
};
#pragma GCC diagnostic pop

extern int32_t (&patch_applied)[MOVING_PATCH_COUNT];

void collision_maps_load();
void collision_maps_free();
// The byte of a map at a whole pixel; 0 outside the 40 x 81 cells or while the map isn't loaded.
int32_t collision_map_value(int32_t kind, int32_t level, int32_t x, int32_t y);

void ball_map_lookup(int32_t ball, int32_t x, int32_t y);
void ball_walls_collide(int32_t ball);
void ball_post_collide(int32_t ball, int32_t a, int32_t b, int32_t r);
void ball_zone_step(int32_t ball);
void ball_proximity_switches(int32_t ball);

void moving_patches_init();
void moving_patches_update();
void moving_patches_free();
// The frame the mechanisms choose for a patch now.
int32_t moving_patch_frame(int32_t patch);
