/*
 * Runs the flipper-steered tunnel video mode, in which a ship circles a tunnel, loses lives on
 * mines and scores on awards over up to three levels of six sections. video_mode_start clears
 * video_mode_state and picks the first level from the secret flag or the player's progress. Each
 * video_mode_step then moves the phase through intro, playing, out of lives, level result and
 * final result, and returns 0 once the mode is over. While playing, load_section copies one
 * PATTERNS row into the item arrays, ordered by video_mode_sections. video_mode_draw alternates
 * two passes that read the same state, drawing the tunnel film, items, ship, flashes and text from
 * the video bank, which is checked by video_bank_fault and loaded again whenever another bank has
 * taken its buffer.
 */
#include "game/rules/video_mode.h"

#include <algorithm>
#include <cstdlib>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/data_file_table.h"
#include "game/machine/game_data.h"
#include "game/machine/lamp_shows.h"
#include "game/machine/machine_fatal.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/dmd_text.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_game_flow.h"

// Named aliases into the machine_world record, so the rest of the rules reach the mode's state and
// section order without the record path.
VIDEO_MODE_STATE& video_mode_state = machine_world.rules.video_mode.video_mode_state;
int32_t (&video_mode_sections)[VIDEO_MODE_SECTIONS] = machine_world.rules.video_mode.video_mode_sections;

namespace {

VIDEO_MODE_GLOBALS& globals() { return machine_world.rules.video_mode; }

// video_mode_start sets frame to -STEPS_INTRO, so the intro runs 350 steps unless skipped. Each
// result screen counts STEPS_RESULT steps down.
constexpr int32_t STEPS_INTRO = 350;
constexpr int32_t STEPS_RESULT = 250;
constexpr int32_t LIVES = 5;
constexpr int32_t LEVELS = 3;
constexpr int32_t SECTIONS_PER_LEVEL = 6;
// A section lasts 576 steps, after which frame wraps to 0. Item distances run from 96 (step 0) to
// 96 + 16 * 18 = 384 (step 16), all inside the touch window.
constexpr int32_t SECTION_STEPS = 576;
constexpr int32_t SECTION_TOUCH_END = 384;   // items are touched only before this step
constexpr int32_t SECTION_EXIT = 444;        // the bend is chosen and the next section loads
constexpr int32_t SECTION_PULL_FIRST = 456;  // the ship is pulled into the bend, the buttons ignored
constexpr int32_t SECTION_PULL_LAST = 495;
constexpr int32_t SECTION_PREVIEW = 540;  // the next section's items show from here
// Level end is tested only once section has reached 6, that is, while the sixth loaded section is
// running.
constexpr int32_t LEVEL_END_FIRST = 288;  // step range of the sixth section in which the level ends
constexpr int32_t LEVEL_END_LAST = 383;
constexpr int32_t ITEM_FIRST_STEP = 96;
constexpr int32_t ITEM_STEP_FRAMES = 18;
constexpr int32_t TOUCH_DEPTH = 23;
// Angles are 65536 units per turn, so 40 / 360 * 65536 = 7281.7, truncated.
constexpr int32_t TOUCH_ANGLE = 7281;  // 40 degrees
constexpr int32_t FLASH_STEPS = 5;
constexpr int32_t SHAKE = 200;

// Steering.
constexpr int32_t SPEED_DAMPING = 32;
// ship_pan's >>24 yields -127..127, which puts the sine's full scale at 1 << 24. The restoring
// pull is then at most 4 * 16777216 / 2097152 = 32 units per step, next to STEER's 25 per held
// button.
constexpr int32_t PULL_DIVISOR = 2097152;
constexpr int32_t STEER = 25;
constexpr int32_t SPEED_LIMIT = 1024;
constexpr int32_t PULL_SIN = 4;
constexpr int32_t PULL_SIN2 = 0;

// Indexed by level 0..2. The final table is paid only in the sixth section (section == 6 in
// touch_award).
constexpr int32_t AWARD_POINTS[LEVELS] = {1000000, 1000000, 2000000};
constexpr int32_t FINAL_AWARD_POINTS[LEVELS] = {10000000, 20000000, 80000000};

// Sounds, speech, music, audits and the award the video mode gives.
constexpr int32_t SPEECH_START = 288;
constexpr int32_t SPEECH_SECRET_START = 464;
constexpr int32_t SPEECH_LAST_LIFE = 391;
constexpr int32_t SPEECH_COMPLETED = 529;
constexpr int32_t SPEECH_EXTRA_BALL_SECTION = 444;
constexpr int32_t SOUND_HUM = 66;
constexpr int32_t SOUND_MINE = 623;
constexpr int32_t SOUND_BEND = 615;
constexpr int32_t SOUND_COLLECT = 55;
constexpr int32_t SOUND_COLLECT_COW = 718;
constexpr int32_t MUSIC_VIDEO_MODE = 26;
constexpr int32_t LAMP_SHOW_VIDEO_MODE = 2;
constexpr int32_t LAMP_SHOW_CS = 12000;
constexpr int32_t AUDIT_VIDEO_MODES = 107;
constexpr int32_t AUDIT_VIDEO_MODES_COMPLETED = 108;
constexpr int32_t AUDIT_VIDEO_MODE_EXTRA_BALLS = 109;
constexpr int32_t AWARD_EXTRA_BALL = 38;

struct PATTERN_ITEM {
    int32_t type;
    int32_t step;
    int32_t degrees;
};
// Short names, used only to keep the table below readable.
constexpr int32_t M = VIDEO_ITEM_MINE;
constexpr int32_t A = VIDEO_ITEM_AWARD;

// Sections of the tunnel: what comes down it and where. Level 1 plays patterns 0-5, level 2 6-11,
// level 3 12-17.
constexpr PATTERN_ITEM PATTERNS[VIDEO_MODE_SECTIONS][VIDEO_MODE_ITEMS] = {
    {{A, 2, 30}, {A, 6, 300}, {A, 10, 90}, {A, 14, 310}, {M, 16, 120}},
    {{A, 1, 300}, {A, 5, 90}, {M, 5, 330}, {M, 6, 270}, {M, 6, 330}, {M, 11, 20}, {M, 12, 80}, {A, 13, 270}},
    {{M, 0, 250}, {A, 4, 310}, {A, 7, 50}, {M, 7, 270}, {A, 10, 310}, {M, 10, 90}, {A, 13, 50}, {M, 16, 30},
     {M, 16, 330}},
    {{A, 3, 70}, {M, 3, 350}, {M, 3, 290}, {M, 3, 230}, {A, 8, 260}, {M, 8, 340}, {M, 8, 40}, {M, 8, 100},
     {M, 15, 30}, {M, 15, 330}, {M, 15, 270}},
    {{A, 0, 310}, {M, 0, 50}, {M, 2, 0}, {M, 5, 310}, {M, 10, 50}, {M, 12, 0}, {M, 15, 310}, {A, 16, 50}},
    {{M, 3, 50}, {M, 3, 310}, {A, 7, 0}},
    {{A, 7, 290}, {M, 7, 0}, {M, 7, 60}, {A, 8, 290}, {A, 9, 290}, {A, 10, 290}, {A, 14, 120}, {M, 14, 50},
     {M, 14, 350}, {A, 15, 120}, {A, 16, 120}},
    {{A, 0, 90}, {M, 0, 270}, {A, 5, 250}, {M, 5, 35}, {A, 8, 110}, {M, 8, 325}, {A, 11, 250}, {M, 11, 35},
     {A, 14, 110}, {M, 14, 325}},
    {{A, 2, 70}, {M, 2, 315}, {A, 5, 270}, {A, 9, 60}, {M, 9, 240}, {A, 10, 120}, {A, 11, 180}, {M, 11, 0},
     {A, 15, 0}},
    {{M, 1, 340}, {A, 1, 70},   {M, 1, 160},  {M, 1, 220},  {M, 1, 280},  {M, 5, 210},  {A, 5, 300},
     {M, 5, 30},  {M, 5, 90},   {M, 5, 150},  {M, 10, 195}, {M, 10, 255}, {M, 10, 315}, {M, 10, 15},
     {A, 10, 105}, {A, 15, 330}, {A, 15, 30}, {M, 15, 90}, {M, 15, 150}, {M, 15, 210}, {M, 15, 270}},
    {{M, 0, 270}, {A, 7, 0}, {A, 8, 60}, {A, 9, 120}, {A, 10, 180}, {A, 11, 240}, {M, 11, 0}, {A, 12, 300},
     {A, 13, 0}},
    {{M, 7, 0}, {M, 7, 60}, {M, 7, 300}, {A, 7, 180}},
    {{A, 13, 180}, {M, 14, 0},   {M, 14, 50},  {M, 14, 310}, {M, 14, 260}, {M, 14, 100}, {A, 14, 180},
     {M, 15, 0},   {M, 15, 50},  {M, 15, 310}, {M, 15, 260}, {M, 15, 100}, {A, 15, 180}, {M, 16, 0},
     {M, 16, 50},  {M, 16, 310}, {M, 16, 260}, {M, 16, 100}, {A, 16, 180}},
    {{M, 0, 200},  {M, 0, 260},  {M, 0, 320},  {M, 5, 340},  {M, 5, 40},   {M, 5, 80},   {M, 5, 140},
     {A, 5, 200},  {A, 5, 260},  {A, 10, 100}, {A, 10, 160}, {M, 10, 200}, {M, 10, 260}, {M, 10, 320},
     {M, 10, 20},  {M, 15, 340}, {M, 15, 40},  {M, 15, 80},  {M, 15, 140}, {A, 15, 190}, {A, 15, 250}},
    {{A, 0, 300},  {A, 3, 110},  {A, 4, 110},  {M, 4, 350},  {A, 5, 110},  {M, 5, 350},  {A, 10, 230},
     {A, 11, 190}, {A, 12, 150}, {M, 16, 60},  {M, 16, 300}, {M, 16, 120}, {M, 16, 240}, {M, 16, 180},
     {A, 16, 0}},
    {{M, 1, 0},    {A, 1, 60},   {M, 1, 120},  {M, 1, 180},  {M, 1, 240},  {M, 1, 300},  {M, 5, 210},
     {A, 5, 270},  {M, 5, 330},  {M, 5, 30},   {M, 5, 90},   {M, 5, 150},  {A, 10, 135}, {M, 10, 195},
     {M, 10, 255}, {M, 10, 315}, {M, 10, 15},  {M, 10, 75},  {M, 15, 270}, {A, 15, 330}, {M, 15, 30},
     {M, 15, 90},  {M, 15, 150}, {M, 15, 210}},
    {{A, 4, 0},    {A, 5, 60},   {A, 6, 120},  {A, 7, 180},  {A, 8, 240},  {A, 9, 300},  {A, 10, 0},
     {A, 11, 60},  {A, 12, 120}, {A, 13, 180}, {M, 13, 0},   {A, 14, 240}, {A, 15, 300}, {A, 16, 0}},
    {{M, 5, 40},  {M, 5, 320}, {M, 6, 100}, {M, 6, 260}, {M, 7, 0},   {M, 7, 60},  {M, 7, 120}, {M, 7, 240},
     {M, 7, 300}, {M, 8, 0},   {M, 8, 60},  {M, 8, 120}, {M, 8, 240}, {M, 8, 300}, {A, 8, 180}},
};

// Gives 0 for n <= 0, so no modulo by zero is taken.
int32_t random_below(int32_t n) { return n > 0 ? machine_rand() % n : 0; }

// Pan of a sound by the ship's place around the tunnel, -127..127.
int32_t ship_pan() { return static_cast<int32_t>((int64_t{trig_sin(video_mode_state.ship_angle)} * 127) >> 24); }

// A nonzero result ends the intro or a result screen early.
int32_t video_mode_skip() { return rules_skip_pressed(); }


// The bank as it lies in its buffer, when it is loaded and sound.
struct VIDEO_BANK {
    // A null data pointer means no usable bank, and every drawing path tests it before reading.
    const uint8_t* data = nullptr;
    int32_t size = 0;
    // The tunnel film occupies the bytes before this offset. The sprite table and pictures follow
    // it.
    int32_t sprites = 0;  // offset of "sprites.bin"
};

// Returns an empty bank when the buffer now holds another bank, the slot index is out of range,
// the slot has no data, or video_bank_fault finds a fault. It measures over the smaller of the
// buffer's data size and the slot size.
VIDEO_BANK loaded_bank() {
    const int32_t buffer = dmd_anim_buffer_of_bank(DMD_ANIM_BANK_VIDEO);
    if (dmd_anim_buffer_bank(buffer) != DMD_ANIM_BANK_VIDEO) return {};
    const int32_t slot_index = machine_world.rules.anim.buffer_slots[buffer];
    if (slot_index < 0 || slot_index >= RESOURCE_SLOT_COUNT) return {};
    const RESOURCE_SLOT& slot = resource_slots[slot_index];
    if (!slot.data) return {};
    const int32_t size = std::min(machine_world.rules.anim.buffer_data_size[buffer], slot.size);
    const uint8_t* data = static_cast<const uint8_t*>(slot.data);
    if (video_bank_fault(data, video_sprites_offset, size) >= 0) return {};
    return {data, size, video_sprites_offset};
}

// The top byte is widened to unsigned before the 24-bit shift, so it never shifts into an int's
// sign bit.
uint32_t read_le32(const uint8_t* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// The start of a picture of `bytes` bytes named by table entry `entry`, checked against the file.
const uint8_t* sprite_at(const uint8_t* sprites, int32_t sprites_size, int32_t entry, int32_t bytes) {
    // Entry e occupies table bytes 4e..4e+3, so it fits only when (e + 1) * 4 <= sprites_size.
    if (entry < 0 || (entry + 1) * 4 > sprites_size) return nullptr;
    const uint32_t offset = read_le32(sprites + entry * 4);
    // Compared by subtraction so that offset + bytes cannot overflow. For example, size 1000,
    // offset 990 and 16 bytes give 10 < 16, which returns null.
    if (offset > static_cast<uint32_t>(sprites_size) || static_cast<uint32_t>(sprites_size) - offset < static_cast<uint32_t>(bytes))
        return nullptr;
    return sprites + offset;
}

// Starts a level: the first step of playing it follows in the same step.
void level_start() {
    VIDEO_MODE_STATE& v = video_mode_state;
    rules_play_music(MUSIC_VIDEO_MODE);
    // On the level the mode began with, the scroll built up while the intro drew is kept. Later
    // levels start from row 0.
    if (v.level != v.start_level) v.scroll = 0;
    v.frame = 0;
    v.levels_played += 1;
    v.pattern = -1;
    v.phase = VIDEO_PHASE_PLAYING;
    v.level_score = 0;
    v.level_collected = 0;
    v.level_awards = 0;
    v.ship_angle = 0;
    v.ship_speed = 0;
    // Each level grants 5 lives. lives_at_start is what level_end compares against to decide
    // whether the level was flawless.
    v.lives = v.lives_at_start = LIVES;
    v.flawless = 0;
    v.perfect = 0;
    v.extra_ball_taken = 0;
    // The looped hum is stopped by sound_stop_group667, both in level_end and when the last life
    // goes.
    sound_play_group667_looped(SOUND_HUM, 32);
}

// Fills the item arrays from one pattern and then advances section, so during play section runs
// 1..6 and names the section on screen.
void load_section() {
    VIDEO_MODE_STATE& v = video_mode_state;
    v.extra_ball_section = 0;
    // The last section of level index 2, or of index 1 outside secret mode, turns its awards into
    // extra balls. This happens only if every award offered so far in the level was collected.
    const bool last = v.section == SECTIONS_PER_LEVEL - 1;
    const bool level_carries = v.level == 2 || (v.level == 1 && !v.secret);
    if (last && level_carries && v.level_collected == v.level_awards) v.extra_ball_section = 1;
    // For example, level 1, section 3 reads video_mode_sections[9]. Both the index and the stored
    // pattern are clamped into the tables.
    const int32_t index = std::clamp(v.level, 0, LEVELS - 1) * SECTIONS_PER_LEVEL + std::clamp(v.section, 0, 5);
    v.pattern = std::clamp(video_mode_sections[index], 0, VIDEO_MODE_SECTIONS - 1);
    v.mirrored = machine_rand() & 1;
    v.section_awards = 0;
    v.section_collected = 0;
    for (int32_t i = 0; i < VIDEO_MODE_ITEMS; ++i) {
        const PATTERN_ITEM& item = PATTERNS[v.pattern][i];
        int32_t type = item.type;
        if (type == VIDEO_ITEM_AWARD) {
            if (v.extra_ball_section) type = VIDEO_ITEM_EXTRA_BALL;
            v.awards_offered += 1;
            v.level_awards += 1;
            v.section_awards += 1;
        }
        v.item_type[i] = type;
        // For example, step 5 gives 5 * 18 + 96 = 186, the frame the item reaches the ship.
        v.item_distance[i] = item.step * ITEM_STEP_FRAMES + ITEM_FIRST_STEP;
        const int32_t angle = item.degrees * 65536 / 360;
        // Mirroring reflects the angle, so 90 degrees (16384) becomes 49152 (270 degrees). 0
        // becomes 0x10000, which playing_step's 16-bit difference treats as 0.
        v.item_angle[i] = v.mirrored ? 0x10000 - angle : angle;
    }
    v.section += 1;
}

// Called once per level, when the sixth section reaches step 288. Its phase change keeps it from
// running again.
void level_end() {
    VIDEO_MODE_STATE& v = video_mode_state;
    sound_stop_group667();
    // A level is perfect when every award it offered was collected. Flawless also needs no life
    // lost, and then the level score is added to the points a second time and doubled in
    // level_score.
    if (v.level_collected == v.level_awards) {
        v.perfect = 1;
        if (v.lives == v.lives_at_start) {
            v.flawless = 1;
            rules_add_points(v.level_score);
            v.level_score *= 2;
            if (!v.extra_ball_taken) video_mode_perfect_speech();
        } else if (!v.extra_ball_taken) {
            sound_speech(SPEECH_COMPLETED);
        }
        // Progress is only recorded outside secret mode. Completing level index 2 stores 3, which
        // video_mode_start turns into the fourth shown level.
        if (!v.secret) player().video_mode_progress = v.level + 1;
        audit_count_game(AUDIT_VIDEO_MODES_COMPLETED);
    }
    v.total_score += v.level_score;
    v.timer = STEPS_RESULT;
    // For example, in normal mode a perfect first level (levels_played 1) gets a level result and
    // goes on. After the second level, levels_played is 2, so by_levels gives a level result
    // followed by the final result.
    const int32_t by_levels = v.levels_played <= 1 ? VIDEO_PHASE_FINAL_RESULT : VIDEO_PHASE_LEVEL_RESULT;
    if (!v.secret)
        v.phase = v.perfect && v.level < 2 && v.levels_played < 2 ? VIDEO_PHASE_LEVEL_RESULT : by_levels;
    else
        v.phase = v.level < 2 ? VIDEO_PHASE_LEVEL_RESULT : by_levels;
}

// Once an extra ball has been taken in this level, mines do nothing and stay in place.
void touch_mine(int32_t i) {
    VIDEO_MODE_STATE& v = video_mode_state;
    if (v.extra_ball_taken) return;
    // The shake's sign is random. playing_step decays it by 2 per step, so 200 lasts 100 steps.
    v.shake = (machine_rand() & 1) ? SHAKE : -SHAKE;
    v.hit_flash = FLASH_STEPS;
    v.lives -= 1;
    if (v.lives == 0) {
        rules_music_stop();
        sound_stop_group667();
        // fall_counter starts the fall. video_mode_step raises it each out-of-lives step, and
        // drawing uses it for both the ship's turn and the film's rewind.
        v.fall_counter = 1;
        v.phase = VIDEO_PHASE_OUT_OF_LIVES;
        v.timer = STEPS_RESULT;
    } else if (v.lives == 1) {
        sound_speech(SPEECH_LAST_LIFE);
    }
    v.item_type[i] = VIDEO_ITEM_NONE;
    sound_play_group669_panned(SOUND_MINE, 127, ship_pan());
}

// Awards count for nothing once the lives have run out.
void touch_award(int32_t i) {
    VIDEO_MODE_STATE& v = video_mode_state;
    if (v.lives <= 0) return;
    if (v.item_type[i] == VIDEO_ITEM_EXTRA_BALL) {
        rules_award(AWARD_EXTRA_BALL);
        audit_count_game(AUDIT_VIDEO_MODE_EXTRA_BALLS);
        v.extra_ball_taken = 1;
    }
    v.awards_collected += 1;
    v.level_collected += 1;
    v.section_collected += 1;
    v.collect_flash = FLASH_STEPS;
    v.item_type[i] = VIDEO_ITEM_NONE;
    const int32_t level = std::clamp(v.level, 0, LEVELS - 1);
    // For example, level index 2 pays 80,000,000 in the sixth section and 2,000,000 elsewhere.
    const int32_t value = v.section == SECTIONS_PER_LEVEL ? FINAL_AWARD_POINTS[level] : AWARD_POINTS[level];
    rules_add_points(value);
    v.level_score += value;
    video_mode_collect_sound();
    // Fires when the section's last award is taken. section - 1 turns the 1-based running section
    // back into 0..5.
    if (v.section_collected == v.section_awards) video_mode_section_speech(v.level, v.section - 1);
}

// Adds damping, a restoring pull and the buttons to ship_speed, then moves the angle by it.
void steer(int32_t buttons) {
    VIDEO_MODE_STATE& v = video_mode_state;
    // In play, the pull settles the ship at angle 0, where its sine is zero on a rising slope.
    // While pulled, it settles at 0x4000 for exit side 0 and at 0xC000 for side 1.
    const bool pulled = v.frame >= SECTION_PULL_FIRST && v.frame <= SECTION_PULL_LAST;
    int32_t y = 0;
    int32_t x = 0;
    if (!pulled) {
        y = trig_sin(v.ship_angle);
        x = trig_sin(2 * v.ship_angle);
    } else if (v.exit_side == 0) {
        y = trig_sin(v.ship_angle - 0x4000);
        x = trig_sin(2 * (v.ship_angle - 0x4000));
    } else {
        y = trig_sin(v.ship_angle - 0xC000);
        x = trig_sin(2 * (v.ship_angle + 0x4000));
    }
    // Damping removes 1/32 of the speed each step. For example, speed 1024 at angle 0 drops by 32,
    // to 992.
    v.ship_speed -= v.ship_speed / SPEED_DAMPING + (PULL_SIN * y + PULL_SIN2 * x) / PULL_DIVISOR;
    if (buttons & CABINET_LEFT_FLIPPER) v.ship_speed -= STEER;
    if (buttons & CABINET_RIGHT_FLIPPER) v.ship_speed += STEER;
    // Limited to ±1024 units per step, so a full turn takes at least 64 steps.
    v.ship_speed = std::clamp(v.ship_speed, -SPEED_LIMIT, SPEED_LIMIT);
    // The mask wraps the angle into 0..0xFFFF.
    v.ship_angle = (v.ship_angle + v.ship_speed) & 0xFFFF;
}

// One playing step: touches before step 384, then the bend and section wrap, then steering and
// shake decay.
void playing_step() {
    VIDEO_MODE_STATE& v = video_mode_state;
    v.frame += 1;
    if (v.frame < SECTION_TOUCH_END) {
        for (int32_t i = 0; i < VIDEO_MODE_ITEMS; ++i) {
            const int32_t type = v.item_type[i];
            if (type == VIDEO_ITEM_NONE) continue;
            // An item is near enough only when it lies 0..23 steps ahead of the ship.
            const int32_t ahead = v.item_distance[i] - v.frame;
            if (ahead < 0 || ahead > TOUCH_DEPTH) continue;
            // The 16-bit cast gives the signed shortest difference. For example, item 65000 and
            // ship 500 differ by 64500, which becomes -1036 and so touches.
            const int32_t apart = static_cast<int16_t>(static_cast<uint16_t>(v.item_angle[i] - v.ship_angle));
            if (std::abs(apart) >= TOUCH_ANGLE) continue;
            if (type == VIDEO_ITEM_MINE)
                touch_mine(i);
            else
                touch_award(i);
        }
    } else {
        // At step 444 the ship's half of the circle picks the bend side. pattern = -1 makes the
        // next step load the next section, whose items stay hidden until SECTION_PREVIEW.
        if (v.frame == SECTION_EXIT) {
            v.exit_side = v.ship_angle > 0x7FFF ? 1 : 0;
            sound_play_group668_panned(SOUND_BEND, 100, ship_pan());
            v.pattern = -1;
        }
        // The extra-ball speech plays when the section loaded with extra balls begins running.
        if (v.frame >= SECTION_STEPS) {
            v.frame = 0;
            if (v.extra_ball_section) {
                sound_speech(SPEECH_EXTRA_BALL_SECTION);
                v.extra_ball_section = 0;
            }
        }
        sound_set_pan(SOUND_BEND, SOUND_GROUP_RULES_B, ship_pan());
    }
    sound_set_pan(SOUND_HUM, SOUND_GROUP_RULES_A, ship_pan());
    // The buttons count for nothing while the bend pulls the ship; the shared word stays as it is.
    const bool pulled = v.frame >= SECTION_PULL_FIRST && v.frame <= SECTION_PULL_LAST;
    steer(pulled ? 0 : machine_buttons.held);
    // Decays the shake toward 0 by 2 per step from either sign, without crossing 0.
    if (v.shake > 0) v.shake = std::max(0, v.shake - 2);
    if (v.shake < 0) v.shake = std::min(0, v.shake + 2);
}

// Writes before, then the level number, then after into text, each append bounded by limit.
void format_level(char* text, const char* limit, const char* before, int32_t level, const char* after) {
    char* at = text_append(text, limit, before);
    at = text_number(at, limit, level, 1);
    text_append(at, limit, after);
}

// The tail word follows flawless, then perfect with lives left, else the plain total. The final
// text uses the perfect wording only when one level was played.
void draw_results(int32_t shown_level) {
    const VIDEO_MODE_STATE& v = video_mode_state;
    char title[48];
    const char* const limit = title + sizeof title;
    if (v.phase == VIDEO_PHASE_LEVEL_RESULT) {
        const char* tail = v.flawless ? " PERFECT!" : v.perfect && v.lives > 0 ? " COMPLETED" : " TOTAL";
        format_level(title, limit, "LEVEL ", shown_level, tail);
        dmd_show_total(v.level_score, title);
        return;
    }
    const char* text = v.levels_played == 1 && v.flawless ? "PERFECT!"
                       : v.levels_played == 1 && v.perfect ? "VIDEO MODE COMPLETED"
                                                           : "VIDEO MODE TOTAL";
    dmd_show_total(v.total_score, text);
}

// Copies a square picture of `size` dots to the back page at (left, top), flipped as asked;
// dots off the page and dots of 16 or more are left out.
void blit(const uint8_t* picture, int32_t size, int32_t left, int32_t top, bool flip_rows, bool flip_columns) {
    uint8_t* page = dmd_back_page();
    for (int32_t r = 0; r < size; ++r) {
        const int32_t y = top + r;
        if (y < 0 || y >= DMD_HEIGHT) continue;
        // Flipping both rows and columns turns the picture half a turn.
        const uint8_t* row = picture + (flip_rows ? size - 1 - r : r) * size;
        for (int32_t c = 0; c < size; ++c) {
            const int32_t x = left + c;
            if (x < 0 || x >= DMD_WIDTH) continue;
            const uint8_t dot = row[flip_columns ? size - 1 - c : c];
            // Dots not below DMD_TRANSPARENT leave the page as it was.
            if (dot < DMD_TRANSPARENT) page[y * DMD_WIDTH + x] = dot;
        }
    }
}

// The tables list items by rising step, so drawing from the last entry puts nearer items over
// farther ones.
void draw_items(const VIDEO_BANK& bank, int32_t t, int32_t row_offset) {
    const VIDEO_MODE_STATE& v = video_mode_state;
    const uint8_t* sprites = bank.data + bank.sprites;
    const int32_t sprites_size = bank.size - bank.sprites;
    for (int32_t i = VIDEO_MODE_ITEMS - 1; i >= 0; --i) {
        const int32_t type = v.item_type[i];
        if (type == VIDEO_ITEM_NONE) continue;
        // A passed item is shown only from step 540, as the next section's item one section ahead.
        // For example, distance 96 at step 540 gives 96 - 540 + 576 = 132.
        int32_t off = v.item_distance[i] - t;
        if (off < 0) {
            if (v.frame < SECTION_PREVIEW) continue;
            off += SECTION_STEPS;
        }
        if (off < 0 || off >= 256) continue;
        // Nearer items are larger. off 0 gives w 31 and 1984 / 31 = 64 before the cap, while off
        // 100 gives w 256 and size 7.
        const int32_t w = off * 9 / 4 + 31;
        const int32_t size = std::min(1984 / w, VIDEO_SPRITE_MAX_SIZE);
        if (size < VIDEO_SPRITE_MIN_SIZE) continue;
        int32_t sine = 0;
        int32_t cosine = 0;
        trig_sincos(v.item_angle[i], sine, cosine);
        // The offset from the centre (64, 28) has radius 1984 / w dots at full-scale sine, the
        // same figure that sizes the picture. Angle 0 lies at the bottom, as for the ship.
        const int32_t left = 64 + (int64_t{sine} * 31 / w) / (1 << 18) - size / 2;
        const int32_t top = 28 + (int64_t{cosine} * 31 / w) / (1 << 18) - size / 2 - row_offset;
        if (left >= DMD_WIDTH || top >= DMD_HEIGHT || left + size <= 0 || top + size <= 0) continue;
        // Awards in secret mode use picture kind 4 in place of their own type.
        const int32_t kind = type == VIDEO_ITEM_AWARD && v.secret ? 4 : type;
        const uint8_t* picture = sprite_at(sprites, sprites_size, video_sprite_entry(kind, size), size * size);
        if (picture) blit(picture, size, left, top, false, false);
    }
}

void draw_ship(const VIDEO_BANK& bank, int32_t t, int32_t sx, int32_t sy, int32_t row_offset) {
    const VIDEO_MODE_STATE& v = video_mode_state;
    // The picture index combines a ±2 wobble, the shake, the angle in 64 steps per turn and the
    // fall, all taken mod 64.
    const int32_t o = (trig_cos(t * 1024) / (1 << 23) + v.shake + v.ship_angle / 1024 + v.fall_counter) & 63;
    int32_t frame = o;
    bool flip_rows = false;
    bool flip_columns = false;
    // Only indices 0..16 are stored. For example, o = 20 draws picture 12 with rows flipped, and o
    // = 40 draws picture 8 turned by half.
    switch (o & 48) {
    case 16:
        frame = 32 - o;
        flip_rows = true;
        break;
    case 32:
        frame = o - 32;
        flip_rows = flip_columns = true;
        break;
    case 48:
        frame = 64 - o;
        flip_columns = true;
        break;
    default: break;
    }
    constexpr int32_t frame_bytes = VIDEO_SHIP_SIZE * VIDEO_SHIP_SIZE;
    const uint8_t* frames = sprite_at(bank.data + bank.sprites, bank.size - bank.sprites, 0,
                                      VIDEO_SHIP_FRAMES * frame_bytes);
    if (!frames) return;
    blit(frames + frame * frame_bytes, VIDEO_SHIP_SIZE, 52 + sx, 16 + sy - row_offset, flip_rows, flip_columns);
}

}  // namespace

// Returns the data-file row naming the faulty part, or -1 when the tunnel film is large enough and
// the ship frames plus every kind at every size fit inside the file.
int32_t video_bank_fault(const uint8_t* bank, int32_t tunnel_size, int32_t size) {
    if (!bank || tunnel_size < VIDEO_TUNNEL_FRAMES * VIDEO_TUNNEL_FRAME_SIZE || tunnel_size > size)
        return DMD_ANIM_ROW_TUNNEL;
    const uint8_t* sprites = bank + tunnel_size;
    const int32_t sprites_size = size - tunnel_size;
    if (sprites_size < VIDEO_SPRITE_TABLE_ENTRIES * 4) return DMD_ANIM_ROW_SPRITES;
    constexpr int32_t ship_bytes = VIDEO_SHIP_FRAMES * VIDEO_SHIP_SIZE * VIDEO_SHIP_SIZE;
    if (!sprite_at(sprites, sprites_size, 0, ship_bytes)) return DMD_ANIM_ROW_SPRITES;
    for (int32_t kind = 1; kind <= VIDEO_SPRITE_KINDS; ++kind)
        for (int32_t s = VIDEO_SPRITE_MIN_SIZE; s <= VIDEO_SPRITE_MAX_SIZE; ++s)
            if (!sprite_at(sprites, sprites_size, video_sprite_entry(kind, s), s * s)) return DMD_ANIM_ROW_SPRITES;
    return -1;
}

// Returns true when the bank loads and passes video_bank_fault. Any other outcome returns false,
// and a fault also reports a fatal error.
bool video_bank_load() {
    dmd_anim_bank_load(DMD_ANIM_BANK_VIDEO);
    const int32_t buffer = dmd_anim_buffer_of_bank(DMD_ANIM_BANK_VIDEO);
    if (dmd_anim_buffer_bank(buffer) != DMD_ANIM_BANK_VIDEO) return false;
    const int32_t slot_index = machine_world.rules.anim.buffer_slots[buffer];
    const RESOURCE_SLOT& slot = resource_slots[slot_index];
    const int32_t size = std::min(machine_world.rules.anim.buffer_data_size[buffer], slot.size);
    const int32_t row = video_bank_fault(static_cast<const uint8_t*>(slot.data), video_sprites_offset, size);
    if (row < 0) return true;
    char path[DATA_FILE_PATH_CAPACITY] = "";
    data_file_path(row, path, sizeof path);
    // Forget the bank, so that nothing draws from it should the fatal error return.
    resource_slots[slot_index].id = DMD_ANIM_BUFFER_EMPTY;
    machine_world.rules.anim.buffer_data_size[buffer] = 0;
    error_fatal_format("File %s is damaged: %s", path,
                       row == DMD_ANIM_ROW_TUNNEL ? "the tunnel needs 38 frames of 128 x 56 dots"
                                                  : "a picture lies outside the file");
    return false;
}

// Resets the whole state. The first draw takes pass 2 because draw_pass_next starts at 2.
void video_mode_start(int32_t secret) {
    VIDEO_MODE_STATE& v = video_mode_state;
    audit_count_game(AUDIT_VIDEO_MODES);
    v = VIDEO_MODE_STATE{};
    video_mode_active = 1;
    // Starts with sections in table order. Shuffling then reorders only within levels.
    for (int32_t i = 0; i < VIDEO_MODE_SECTIONS; ++i) video_mode_sections[i] = i;
    globals().intro_fade_counter = 0;
    globals().draw_pass_next = 2;
    v.secret = secret ? 1 : 0;
    v.frame = -STEPS_INTRO;
    v.lives = v.lives_at_start = LIVES;
    v.phase = VIDEO_PHASE_INTRO;
    v.level_offset = 0;
    video_bank_load();
    // Secret mode starts at level 0 with all three levels shuffled. Progress 3 replays level index
    // 2 shuffled, shown as level 2 + 1 + 1 = 4.
    if (v.secret) {
        v.level = 0;
        for (int32_t l = 0; l < LEVELS; ++l) video_mode_shuffle_level(l);
    } else {
        switch (player().video_mode_progress) {
        case 1: v.level = 1; break;
        case 2: v.level = 2; break;
        case 3:
            v.level = 2;
            v.level_offset = 1;
            video_mode_shuffle_level(2);
            break;
        default: v.level = 0; break;
        }
    }
    v.start_level = v.level;
    v.levels_played = 0;
}

void rules_start_video_mode() {
    video_mode_start(0);
    sound_speech(SPEECH_START);
    video_mode_active = 1;
    lampshow_start(LAMP_SHOW_VIDEO_MODE, LAMP_SHOW_CS, 0);
    // The flipper buttons steer the ship during the mode.
    flippers_enabled = 0;
}

void rules_start_secret_video_mode() {
    video_mode_start(1);
    video_mode_active = 1;
    lampshow_start(LAMP_SHOW_VIDEO_MODE, LAMP_SHOW_CS, 0);
    sound_speech(SPEECH_SECRET_START);
    flippers_enabled = 0;
}

// Each of the level's positions 1..4 swaps with a random one of those four. For example, level 1
// shuffles indices 7..10, and positions 0 and 5 stay fixed.
void video_mode_shuffle_level(int32_t l) {
    if (l < 0 || l >= LEVELS) return;
    for (int32_t i = 0; i < 4; ++i) std::swap(video_mode_sections[l * 6 + 1 + i], video_mode_sections[l * 6 + 1 + random_below(4)]);
}

// Returns 1 while the mode runs and 0 on the step it ends. After intro or a level change, the
// first playing step runs in the same call.
int32_t video_mode_step() {
    VIDEO_MODE_STATE& v = video_mode_state;
    switch (v.phase) {
    case VIDEO_PHASE_OUT_OF_LIVES:
        v.fall_counter += 1;
        v.timer -= 1;
        if (v.timer <= 0) {
            v.timer = STEPS_RESULT;
            v.phase = v.levels_played <= 1 ? VIDEO_PHASE_FINAL_RESULT : VIDEO_PHASE_LEVEL_RESULT;
            v.total_score += v.level_score;
        }
        return 1;
    case VIDEO_PHASE_LEVEL_RESULT:
        v.timer -= 1;
        if (v.timer > 0 && !video_mode_skip()) return 1;
        // Another level follows only with lives left and below level index 2, and then in secret
        // mode, or after a perfect level unless two have been played.
        if (v.lives > 0 && v.level != 2 && (v.secret || (v.perfect && v.levels_played != 2))) {
            v.level += 1;
            v.section = 0;
            v.frame = 0;
            level_start();
            break;
        }
        v.phase = VIDEO_PHASE_FINAL_RESULT;
        v.timer = STEPS_RESULT;
        v.section = 0;
        return 1;
    case VIDEO_PHASE_FINAL_RESULT:
        v.timer -= 1;
        if (v.timer > 0 && !video_mode_skip()) return 1;
        video_mode_active = 0;
        return 0;
    case VIDEO_PHASE_INTRO:
        // When skipped, the intro ends at once, because level_start sets frame to 0.
        if (v.frame < 0) {
            v.frame += 1;
            if (v.frame < 0 && !video_mode_skip()) return 1;
        }
        level_start();
        break;
    default: break;
    }
    if (v.pattern < 0) load_section();
    // During steps 288..383 of the sixth section, the level ends instead of playing.
    if (v.section == SECTIONS_PER_LEVEL && v.frame >= LEVEL_END_FIRST && v.frame <= LEVEL_END_LAST)
        level_end();
    else
        playing_step();
    return 1;
}

// Text appears only on pass 1, while the film, items and ship are drawn on every pass.
void video_mode_draw() {
    int32_t& next = globals().draw_pass_next;
    const int32_t pass = next == 1 ? 1 : 2;
    next = pass == 2 ? 1 : 2;
    video_mode_draw_pass(pass);
}

void video_mode_draw_pass(int32_t pass) {
    VIDEO_MODE_STATE& v = video_mode_state;
    const int32_t sx = static_cast<int32_t>(int64_t{trig_sin(v.ship_angle)} * 25 / TRIG_ONE);
    const int32_t sy = static_cast<int32_t>(int64_t{trig_cos(v.ship_angle)} * 25 / TRIG_ONE);
    // sy runs -25..25, so target runs 0..48 and the scroll moves 1 per draw toward it. For
    // example, a ship at angle 0 has sy 25, which scrolls the film down to row 24.
    const int32_t target = 2 * std::clamp(sy + 12, 0, 24);
    if (v.scroll < target) v.scroll += 1;
    if (v.scroll > target) v.scroll -= 1;
    const int32_t row_offset = v.scroll / 2;

    // During a fall, t runs the film back one step per step, for up to 64 steps.
    const int32_t t = v.frame - std::min(v.fall_counter, 64);
    const int32_t quarter = t / 4;
    // t from 432 to 559 plays the bend frames 6..37, around the exit at step 444. Otherwise,
    // frames 0..5 cycle every 4 steps, with frame 0 before the start.
    const int32_t tunnel_frame = quarter >= 108 && quarter <= 139 ? quarter - 102 : t < 0 ? 0 : quarter % 6;

    // Another bank may have taken the buffer since the start: load the video bank again.
    VIDEO_BANK bank = loaded_bank();
    if (!bank.data && video_mode_active && video_bank_load()) bank = loaded_bank();
    if (bank.data) {
        const uint8_t* film = bank.data + tunnel_frame * VIDEO_TUNNEL_FRAME_SIZE + row_offset * VIDEO_TUNNEL_WIDTH;
        uint8_t* page = dmd_back_page();
        for (int32_t y = 0; y < DMD_HEIGHT; ++y)
            for (int32_t x = 0; x < DMD_WIDTH; ++x)
                page[y * DMD_WIDTH + x] = film[y * VIDEO_TUNNEL_WIDTH + (v.exit_side ? DMD_WIDTH - 1 - x : x)];
    }

    // A 1-based level number, raised by level_offset for the replayed last level.
    const int32_t shown_level = v.level + 1 + v.level_offset;
    if (v.phase == VIDEO_PHASE_LEVEL_RESULT || v.phase == VIDEO_PHASE_FINAL_RESULT) {
        if (pass == 1) draw_results(shown_level);
        return;
    }
    if (v.phase == VIDEO_PHASE_INTRO && v.frame < 0) {
        int32_t& counter = globals().intro_fade_counter;
        counter += 1;
        if (pass == 2) return;
        // Brightness rises one level every two draws, to at most 31. For example, counter 10 gives
        // 5 * 8 plus the blend flag.
        const int32_t attributes = std::min(counter / 2, 31) * 8 + DMD_ATTR_BLEND;
        char title[48];
        if (v.secret)
            text_append(title, title + sizeof title, "SECRET VIDEO MODE");
        else
            format_level(title, title + sizeof title, "VIDEO MODE LEVEL ", shown_level, "");
        dmd_list_text(title, DMD_X_CENTRED, 3, 6, attributes);
        dmd_list_text(v.secret ? "COLLECT COWS AND AVOID MINES" : "COLLECT AWARDS AND AVOID MINES", DMD_X_CENTRED,
                      15, 5, attributes);
        dmd_list_text("USE FLIPPER BUTTONS TO STEER", DMD_X_CENTRED, 23, 5, attributes);
    }

    if (bank.data) {
        draw_items(bank, t, row_offset);
        draw_ship(bank, t, sx, sy, row_offset);
    }
    // The flashes count down once per draw, so FLASH_STEPS lasts 5 draws, whichever pass each draw
    // is.
    if (v.hit_flash > 0) {
        dmd_page_fill(15);
        v.hit_flash -= 1;
    }
    if (v.collect_flash > 0) {
        dmd_page_fill(7);
        v.collect_flash -= 1;
    }
    if (pass == 1 && (v.phase == VIDEO_PHASE_PLAYING || v.phase == VIDEO_PHASE_OUT_OF_LIVES)) {
        char score[40];
        const PLAYER_STATE& p = player();
        text_score(score, score + sizeof score, p.score, p.score_carry);
        dmd_list_text(score, 1, 24, 5, 194);
        video_mode_draw_lives();
    }
}

void video_mode_draw_lives() {
    // Shows the lives beyond the current one, at most 5. For example, 5 lives draw marks at x 121,
    // 114, 107 and 100.
    const int32_t spare = std::min(video_mode_state.lives - 1, 5);
    for (int32_t i = 0; i < spare; ++i) dmd_list_text("#", 121 - 7 * i, 24, 5, 192);
}

void video_mode_section_speech(int32_t level, int32_t section) {
    // Section 5, the sixth, is silent. The fifth section of levels 1 and 2 has its own speech, and
    // other sections choose between two at random.
    if (section == 5) return;
    if (level == 1 && section == 4)
        sound_speech(382);
    else if (level == 2 && section == 4)
        sound_speech(516);
    else
        sound_speech(random_below(2) ? 381 : 3);
}

void video_mode_perfect_speech() {
    // Level index 2 always gives the first speech. Lower levels choose between two at random.
    if (video_mode_state.level >= 2)
        sound_speech(197);
    else
        sound_speech(random_below(2) ? 197 : 516);
}

void video_mode_collect_sound() {
    // Secret mode uses SOUND_COLLECT_COW at volume 127, and otherwise SOUND_COLLECT at 50, both
    // panned by the ship's place.
    if (video_mode_state.secret)
        sound_play_group668_panned(SOUND_COLLECT_COW, 127, ship_pan());
    else
        sound_play_group668_panned(SOUND_COLLECT, 50, ship_pan());
}
