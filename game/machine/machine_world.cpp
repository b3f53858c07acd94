/*
 * Holds the machine's single MACHINE_WORLD object and binds, at static initialisation, every name
 * the rest of the machine uses (machine_state, switch_levels, dmd_pages, sound_state and the
 * others) as a reference to a field inside it, so writing through those names writes into the
 * aggregate. machine_power_up_reset empties and reinitialises the resource cache, then copies a
 * value-initialised image over the live aggregate. machine_state_hash folds the aggregate's raw
 * bytes, each resource slot's size, id and flags, and three cache globals into one FNV-1a value.
 */
#include "game/machine/machine_world.h"

#include "game/machine/resource_cache.h"

// Copy assignment overwrites this object in place, so every reference bound to its fields below
// stays valid after a reset.
MACHINE_WORLD machine_world;

MACHINE_FRAME_STATE& machine_frame = machine_world.frame;
int32_t (&tick_phase_counters)[TICK_PHASE_COUNT] = machine_world.frame.tick_phase_counters;
int32_t& machine_state = machine_world.frame.machine_state;
int32_t& machine_clock_cs = machine_world.frame.machine_clock_cs;
MACHINE_BUTTONS& machine_buttons = machine_world.frame.machine_buttons;
int32_t& knocker_pending = machine_world.frame.knocker_pending;
int32_t& knocker_timer = machine_world.frame.knocker_timer;
int32_t& game_abort_hold_cs = machine_world.frame.game_abort_hold_cs;
int32_t& dmd_overlay_flag = machine_world.frame.dmd_overlay_flag;
int32_t& dmd_overlay_timer = machine_world.frame.dmd_overlay_timer;

int32_t (&switch_levels)[SWITCH_COUNT] = machine_world.switches.switch_levels;
int32_t (&switch_edges)[SWITCH_COUNT] = machine_world.switches.switch_edges;
int32_t (&switch_scripted_levels)[SWITCH_COUNT] = machine_world.switches.scripted_levels;

CABINET_INPUT_STATE& cabinet_input_state = machine_world.input;
CABINET_INPUT_WORDS& cabinet_input = machine_world.input.words;

int32_t (&lamp_outputs)[LAMP_COUNT] = machine_world.lamps.lamp_outputs;
int32_t (&flasher_requests)[FLASHER_COUNT] = machine_world.lamps.flasher_requests;
int32_t& backbox_light = machine_world.lamps.backbox_light;
int32_t& gi_level = machine_world.lamps.gi_level;

MACHINE_GAME_DATA& game_data = machine_world.game_data.record;
GAME_DATA_STATE& game_data_state = machine_world.game_data;

int32_t& start_button_mode = machine_world.rules.fast.start_button_mode;
int32_t& crystal_target_face = machine_world.rules.fast.crystal_target_face;
int32_t& crystal_run_command = machine_world.rules.fast.crystal_run_command;
int32_t& crystal_hold_timer = machine_world.rules.fast.crystal_hold_timer;
int32_t& arm_down_request = machine_world.rules.fast.arm_down_request;
int32_t& magnet_lock_sequence = machine_world.rules.fast.magnet_lock_sequence;
DMD_EFFECT_STATE& dmd_effect_state = machine_world.rules.effect;
DMD_ATTRACT_STATE& dmd_attract_state = machine_world.rules.attract;
int32_t& play_factory_settings = machine_world.rules.attract.play_factory_settings;
uint8_t (&dmd_pages)[2][DMD_PAGE_SIZE] = machine_world.rules.display.pages;
int32_t& dmd_front_index = machine_world.rules.display.front_index;
int32_t& dmd_back_index = machine_world.rules.display.back_index;
int32_t& dmd_frame_counter = machine_world.rules.display.frame_counter;
uint8_t (&dmd_display_list)[DMD_LIST_CAPACITY] = machine_world.rules.display.list;
int32_t& video_mode_active = machine_world.rules.display.video_mode_active;
uint8_t (&dmd_work_frame)[DMD_PAGE_SIZE] = machine_world.rules.anim.work_frame;
int32_t& dmd_anim_mirror = machine_world.rules.anim.mirror;
int32_t& video_sprites_offset = machine_world.rules.anim.video_sprites_offset;

SOUND_STATE& sound_state = machine_world.sound;

namespace {

// The power-up image: the aggregate's own initial values (the phase counters at 525, the rest 0).
const MACHINE_WORLD power_up_world{};

// The standard 64-bit FNV-1a offset basis and prime.
constexpr uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr uint64_t FNV_PRIME = 1099511628211ull;

// FNV-1a per byte: XOR the byte in, then multiply by the prime. Passing a previous result as hash
// continues it, which lets machine_state_hash chain several buffers into one value.
uint64_t hash_bytes(uint64_t hash, const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= FNV_PRIME;
    }
    return hash;
}

}  // namespace

// The cache is freed before it is reinitialised, so initialisation starts with no resources still
// held.
void machine_power_up_reset() {
    resource_free_all();
    resource_cache_init();
    // Copies the const power-up image member by member into the live world; nothing inside the
    // aggregate is allocated, so a plain copy resets all of it.
    machine_world = power_up_world;
}

uint64_t machine_state_hash() {
    // Hashes the aggregate as raw bytes. The -Wpadded error around MACHINE_WORLD's declaration
    // rejects padding between its members, so no unset gap bytes between them enter the hash.
    uint64_t hash = hash_bytes(FNV_OFFSET, &machine_world, sizeof machine_world);
    for (int32_t i = 0; i < RESOURCE_SLOT_COUNT; ++i) {
        const RESOURCE_SLOT& slot = resource_slots[i];
        // Only these three fields are copied into a fixed local array and hashed, so the rest of
        // each slot does not affect the result.
        const int32_t fields[3] = {slot.size, slot.id, slot.flags};
        hash = hash_bytes(hash, fields, sizeof fields);
    }
    const int32_t cache_fields[3] = {resource_free_hint, data_file_variant_a, data_file_variant_b};
    return hash_bytes(hash, cache_fields, sizeof cache_fields);
}
