/*
 * Each frame, copies the machine's state into the render-side arrays and the render_export record,
 * mostly on a 0..256 scale, and serves the renderer floats computed from those values.
 * render_export_init clears every output and sets the lamp gamma, the cap on flashers that may
 * light objects, and centred shake. render_export_update then fills the visible balls, flipper
 * positions, lamps, brightest flashers, GI and backbox levels, one position per mechanism slot
 * through a fixed source table, shake and DMD brightness. The query functions log an index out of
 * range and answer 0 or false. render_ball_position and render_world_to_playfield work from live
 * ball data and fixed constants rather than the exported record.
 */
#include "game/machine/render_export.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/machine/ball_physics.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_services.h"
#include "game/rules/dmd_display.h"

RENDER_EXPORT render_export;
BALL_RENDER_STATE render_balls[BALL_COUNT];
int32_t render_mech_positions[RENDER_MECH_POSITION_COUNT];
int32_t render_flipper_positions[FLIPPER_COUNT];

namespace {

constexpr int32_t TRAVEL = 0x10000;  // full travel of a coil or mechanism
constexpr int32_t SHAKE_CENTRE = 128;
constexpr int32_t NUDGE_FULL = 0x80000;
constexpr int32_t SPINNER_TURN = 0x800000;
// Normalises the DMD sum, so the average brightness is 1.0 when every byte of the page is 15.
constexpr float DMD_FULL_SUM = static_cast<float>(DMD_PAGE_SIZE * 15);

// Where a mechanism slot's position comes from: a coil, a device, or one of the special movers
// below. MECH_ZERO slots always export 0.
enum MECH_SOURCE : int32_t {
    MECH_ZERO,
    MECH_COIL,
    MECH_COIL_INVERTED,  // 256 minus the coil's position
    MECH_DEVICE,
    MECH_SPINNER,
    MECH_NUDGE_FORWARD,
    MECH_CRYSTAL,
    MECH_ARM,
};

struct MECH_ENTRY {
    MECH_SOURCE source;
    int32_t index;
};

// Short builders that keep each row of the table below compact.
constexpr MECH_ENTRY C(int32_t coil) { return {MECH_COIL, coil}; }
constexpr MECH_ENTRY CI(int32_t coil) { return {MECH_COIL_INVERTED, coil}; }
constexpr MECH_ENTRY D(int32_t device) { return {MECH_DEVICE, device}; }
constexpr MECH_ENTRY ZERO{MECH_ZERO, 0};

// One entry per render mechanism slot. Each trailing number is the slot index of the first entry
// on its row. The spinner slot reads device 39 on its own full-turn scale.
constexpr MECH_ENTRY mech_entries[RENDER_MECH_POSITION_COUNT] = {
    C(COIL_LEFT_SLINGSHOT), C(COIL_RIGHT_SLINGSHOT),                                                  // 0
    C(COIL_LEFT_JET_BUMPER), C(COIL_RIGHT_JET_BUMPER), C(COIL_BOTTOM_JET_BUMPER),                      // 2
    D(0), D(1), D(2), D(3), D(4), D(5),                                                               // 5
    CI(COIL_LOCK_RELEASE_1), CI(COIL_LOCK_RELEASE_2), CI(COIL_LOCK_RELEASE_3),                        // 11
    // Not in coil order: DELTA before GAMMA.
    C(COIL_LOCK_RELEASE_ALPHA), C(COIL_LOCK_RELEASE_BETA), C(COIL_LOCK_RELEASE_DELTA),                // 14
    C(COIL_LOCK_RELEASE_GAMMA),                                                                       // 17
    CI(COIL_MIDDLE_RAMP_DOWN),                                                                        // 18
    C(COIL_HIGH_DIVERTER), C(COIL_LOW_DIVERTER), C(COIL_MIDDLE_SCOOP_RETRACT),                        // 19
    D(6), D(7), D(8), D(9), D(10), D(11),                                                             // 22
    D(32), D(33), D(34), D(35),                                                                       // 28
    D(12), D(13), D(36), D(21), D(14), D(15),                                                         // 32
    D(37), D(22), D(38), ZERO,                                                                        // 38
    D(16), D(24), D(47), {MECH_SPINNER, 39},                                                          // 42
    D(18), D(19), ZERO, ZERO, ZERO,                                                                   // 46
    D(45), D(46), ZERO, D(20), ZERO,                                                                  // 51
    D(29), D(30), D(31), ZERO, ZERO, ZERO, ZERO,                                                      // 56
    {MECH_NUDGE_FORWARD, 0}, {MECH_CRYSTAL, 0}, {MECH_ARM, 0},                                        // 63
};

// Multiplies in 64 bits before dividing so value * to cannot overflow, and truncates toward zero;
// e.g. coil position 0x8000 of TRAVEL 0x10000 scaled to 256 gives 128.
int32_t scaled(int64_t value, int64_t full, int64_t to) { return static_cast<int32_t>(value * to / full); }

// The nudge offsets count as 24-bit signed values.
int32_t offset_24(int32_t offset) { return static_cast<int32_t>(static_cast<uint32_t>(offset) << 8) >> 8; }

// Maps one table entry to 0..256. Worked cases: an inverted coil at full travel gives 0. The
// crystal uses only the low 16 bits of its angle, so it wraps every turn. Forward nudge 0x40000
// gives 128 - 64 = 64. The arm at 0xC000 folds to 0x4000 and gives 128, so it rises 0..256 over
// 0..0x8000 and falls back by 0x10000.
int32_t mech_position(const MECH_ENTRY& entry) {
    switch (entry.source) {
    case MECH_COIL: return scaled(coils[entry.index].position, TRAVEL, 256);
    case MECH_COIL_INVERTED: return 256 - scaled(coils[entry.index].position, TRAVEL, 256);
    case MECH_DEVICE: return scaled(mechanisms.devices[entry.index].position, TRAVEL, 256);
    case MECH_SPINNER: return scaled(mechanisms.devices[entry.index].position, SPINNER_TURN, 256);
    case MECH_NUDGE_FORWARD: return SHAKE_CENTRE - scaled(offset_24(nudge_state.forward_offset), NUDGE_FULL, 128);
    case MECH_CRYSTAL: return scaled(crystal_angle & 0xFFFF, TRAVEL, 256);
    case MECH_ARM: {
        const int32_t p = arm_position > 0x8000 ? TRAVEL - arm_position : arm_position;
        return scaled(p, 0x8000, 256);
    }
    case MECH_ZERO: break;
    }
    return 0;
}

// Relies on every state from BALL_LOCK_TUBE_1 to BALL_KICKED_UP having consecutive values; balls
// in those states count as visible too.
bool ball_visible(int32_t state) {
    return state == BALL_ON_PLAYFIELD || (state >= BALL_LOCK_TUBE_1 && state <= BALL_KICKED_UP);
}

void export_balls() {
    for (int32_t n = 0; n < BALL_COUNT; ++n) {
        const BALL_STATE& ball = balls[n];
        BALL_RENDER_STATE& out = render_balls[n];
        // A hidden ball keeps its last exported position and axes; only visible is cleared.
        if (!ball_visible(ball.state)) {
            out.visible = 0;
            continue;
        }
        out.visible = 1;
        float world[3];
        ball_machine_to_world(ball.x, ball.y, ball.z, world);
        out.x = world[0];
        out.y = world[1];
        out.z = world[2];
        std::copy(std::begin(ball.axis_forward), std::end(ball.axis_forward), out.axis_forward);
        std::copy(std::begin(ball.axis_side), std::end(ball.axis_side), out.axis_side);
    }
}

// Only the brightest flashers light the table's objects; equal ones go in flasher order.
void export_flashers() {
    // An insertion sort: stable, and nothing allocated.
    int32_t order[FLASHER_COUNT];
    for (int32_t f = 0; f < FLASHER_COUNT; ++f) {
        int32_t i = f;
        // The strict < moves a flasher only past dimmer ones, so equal intensities keep flasher
        // order; e.g. intensities {10, 30, 30} sort to order {1, 2, 0}.
        for (; i > 0 && flasher_intensities[order[i - 1]] < flasher_intensities[f]; --i) order[i] = order[i - 1];
        order[i] = f;
    }
    for (int32_t rank = 0; rank < FLASHER_COUNT; ++rank) {
        const int32_t f = order[rank];
        // Flashers ranked below the cap export 0 even while lit: with a cap of 2 in the example
        // above, flasher 0 reports 0.
        render_export.flashers[f] = rank < render_export.flashers_lighting_objects ? flasher_intensities[f] : 0;
    }
}

float dmd_average_brightness() {
    const uint8_t* page = dmd_front_page();
    int32_t sum = 0;
    for (int32_t i = 0; i < DMD_PAGE_SIZE; ++i) sum += page[i];
    return static_cast<float>(sum) / DMD_FULL_SUM;
}

// Logs the caller's name and the bad index; callers then return their neutral value.
bool in_range(const char* what, int32_t n, int32_t count) {
    if (n >= 0 && n < count) return true;
    machine_log("%s: no number %d", what, n);
    return false;
}

}  // namespace

void render_export_init() {
    render_export = RENDER_EXPORT{};
    for (BALL_RENDER_STATE& ball : render_balls) ball = BALL_RENDER_STATE{};
    for (int32_t& position : render_mech_positions) position = 0;
    for (int32_t& position : render_flipper_positions) position = 0;
    MACHINE_SETTINGS& settings = machine_settings();
    // A gamma of 4 in linear screen mode darkens mid levels in lamp_intensity; 1 leaves them
    // linear.
    render_export.lamp_gamma = settings.is_linear_screen_mode() ? 4.0f : 1.0f;
    const int32_t allowed = settings.max_flashers_lighting_objects();
    if (allowed < 0 || allowed > FLASHER_COUNT)
        machine_log("render export: %d flashers may light objects, taking 0..8", allowed);
    // An out-of-range setting is logged and clamped, not rejected, so a negative value lets no
    // flasher light objects.
    render_export.flashers_lighting_objects = std::clamp<int32_t>(allowed, 0, FLASHER_COUNT);
    // Centred shake makes table_shake_x and table_shake_y read 0 before the first update.
    render_export.shake_x = SHAKE_CENTRE;
    render_export.shake_y = SHAKE_CENTRE;
}

void render_export_update() {
    export_balls();
    for (int32_t n = 0; n < FLIPPER_COUNT; ++n) render_flipper_positions[n] = flipper_display_position(n);
    std::copy(std::begin(lamp_intensities), std::end(lamp_intensities), render_export.lamps);
    export_flashers();
    // GI and backbox levels are copied raw and scaled to floats only in light_group_intensity.
    render_export.gi = lamps_state.gi_intensity;
    render_export.backbox = lamps_state.backbox_intensity;
    for (int32_t n = 0; n < RENDER_MECH_POSITION_COUNT; ++n) render_mech_positions[n] = mech_position(mech_entries[n]);
    // Side and forward nudge offsets map to 128 plus or minus 128 at NUDGE_FULL; e.g. side offset
    // 0x40000 gives 192.
    render_export.shake_x = scaled(offset_24(nudge_state.side_offset), NUDGE_FULL, 128) + SHAKE_CENTRE;
    render_export.shake_y = scaled(offset_24(nudge_state.forward_offset), NUDGE_FULL, 128) + SHAKE_CENTRE;
    render_export.dmd_brightness = dmd_average_brightness();
}

float lamp_intensity(int32_t lamp) {
    if (!in_range("lamp_intensity", lamp, LAMP_COUNT)) return 0.0f;
    // Raises the 0..1 level to the gamma before the slider applies; e.g. 128 with gamma 4 gives
    // 0.5^4 = 0.0625.
    const float level = static_cast<float>(render_export.lamps[lamp]) / 256.0f;
    return std::pow(level, render_export.lamp_gamma) * machine_presentation().slider_controls_table_lights_intensity();
}

float flasher_intensity(int32_t flasher) {
    if (!in_range("flasher_intensity", flasher, FLASHER_COUNT)) return 0.0f;
    return static_cast<float>(render_export.flashers[flasher]) / 256.0f *
           machine_presentation().slider_controls_table_lights_intensity();
}

float light_group_intensity(int32_t group) {
    MACHINE_PRESENTATION& presentation = machine_presentation();
    switch (group) {
    case LIGHT_GROUP_AMBIENT: return presentation.slider_controls_ambient_intensity();
    case LIGHT_GROUP_GI:
        return static_cast<float>(render_export.gi) / 256.0f * presentation.slider_controls_gi_intensity();
    // The DMD counts at a quarter of its average brightness before its slider.
    case LIGHT_GROUP_DMD: return render_export.dmd_brightness * 0.25f * presentation.slider_controls_dmd_intensity();
    case LIGHT_GROUP_BACKBOX:
        return static_cast<float>(render_export.backbox) / 256.0f * presentation.slider_controls_backbox_intensity();
    default: return 0.0f;
    }
}

float mech_display_position(int32_t n) {
    if (!in_range("mech_display_position", n, RENDER_MECH_POSITION_COUNT)) return 0.0f;
    // The 0.999999 factor keeps a full-travel 256 just under 1.0.
    return static_cast<float>(render_mech_positions[n]) * 0.999999f / 256.0f;
}

// X is negated and Y is not: an exported 192 gives -0.5 on x and 0.5 on y.
float table_shake_x() { return static_cast<float>(render_export.shake_x - SHAKE_CENTRE) * (-1.0f / 128.0f); }
float table_shake_y() { return static_cast<float>(render_export.shake_y - SHAKE_CENTRE) * (1.0f / 128.0f); }

// Reads the live ball record, not the export, so it answers for hidden balls too and reflects
// changes made since the last update.
bool render_ball_position(int32_t ball, float out[3]) {
    if (!in_range("render_ball_position", ball, BALL_COUNT)) return false;
    ball_machine_to_world(balls[ball].x, balls[ball].y, balls[ball].z, out);
    return true;
}

bool render_world_to_playfield(const float world[3], int32_t out[3]) {
    static constexpr int32_t origin[3] = {WORLD_ORIGIN_X_PX * FIXED_ONE, WORLD_ORIGIN_Y_PX * FIXED_ONE,
                                          WORLD_ORIGIN_Z_PX * FIXED_ONE};
    int32_t result[3];
    for (int32_t axis = 0; axis < 3; ++axis) {
        // World units become 16.16 pixel units, truncated toward zero and offset by the world
        // origin.
        const float units = world[axis] / WORLD_UNITS_PER_PIXEL * 65536.0f;
        const double p = std::trunc(static_cast<double>(units)) + origin[axis];
        // A NaN or infinite input, or a result outside int32, fails; out is written only after all
        // three axes pass, so a failure leaves it untouched.
        if (!std::isfinite(units) || p < INT32_MIN || p > INT32_MAX) return false;
        result[axis] = static_cast<int32_t>(p);
    }
    std::copy(std::begin(result), std::end(result), out);
    return true;
}
