#pragma once
// The block of machine state the presentation reads once per rendered frame (balls in world units,
// lamp, flasher and light levels, display positions of the moving parts, table shake), and the
// accessors that apply the light sliders to it.
//
// The block is a snapshot taken between machine steps and never read back by the machine, so it
// lives outside the machine's state aggregate and its hash.
#include <cstdint>

#include "game/machine/machine_ids.h"

constexpr int32_t RENDER_MECH_POSITION_COUNT = 66;
// World units per playfield pixel (float bits 0x3AFBE8B2), and the world origin in pixels.
constexpr float WORLD_UNITS_PER_PIXEL = 0.0019219129f;
constexpr int32_t WORLD_ORIGIN_X_PX = 153;
constexpr int32_t WORLD_ORIGIN_Y_PX = 156;
constexpr int32_t WORLD_ORIGIN_Z_PX = -7;

enum LIGHT_GROUP : int32_t {
    LIGHT_GROUP_AMBIENT = 0,
    LIGHT_GROUP_GI = 1,
    LIGHT_GROUP_DMD = 2,
    LIGHT_GROUP_BACKBOX = 3,
};

struct BALL_RENDER_STATE {
    int32_t visible;  // 1 shown; the rest is left as it was while 0
    float x, y, z;    // world units
    float axis_forward[3];
    float axis_side[3];
};

struct RENDER_EXPORT {
    int32_t lamps[LAMP_COUNT];        // 0..256
    int32_t flashers[FLASHER_COUNT];  // 0..256; only the brightest allowed ones
    int32_t gi;                       // 0..256
    int32_t backbox;                  // 0..256
    int32_t shake_x, shake_y;         // 0..256 around 128
    float lamp_gamma;                 // 4 on a linear screen, else 1
    int32_t flashers_lighting_objects;
    float dmd_brightness;  // average dot of the page on show, 0..1
};

extern RENDER_EXPORT render_export;
extern BALL_RENDER_STATE render_balls[BALL_COUNT];
extern int32_t render_mech_positions[RENDER_MECH_POSITION_COUNT];  // 0..256
// 0..255 along each flipper's stroke. Nothing writes them until the flippers report their display
// positions, so they read 0 (at rest).
extern int32_t render_flipper_positions[FLIPPER_COUNT];

// At the game scene's start: clears the block and takes the lamp gamma and the number of flashers
// that may light objects from the settings.
void render_export_init();
// Once per rendered frame, after the frame's machine steps.
void render_export_update();

// Light levels for drawing, 0..1 times the slider factors. Numbers out of range are logged and
// read 0.
float lamp_intensity(int32_t lamp);
float flasher_intensity(int32_t flasher);
float light_group_intensity(int32_t group);
// Entry n of the display positions, 0..1.
float mech_display_position(int32_t n);
// The table's shake, -1..1.
float table_shake_x();
float table_shake_y();

// A ball's position in world units, straight from its record (false, and nothing written, for a
// ball number out of range).
bool render_ball_position(int32_t ball, float out[3]);
// World units back to 16.16 playfield pixels; false for a point that is not finite or lies beyond
// the 16.16 range.
bool render_world_to_playfield(const float world[3], int32_t out[3]);
