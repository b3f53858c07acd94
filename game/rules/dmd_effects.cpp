#include "game/rules/dmd_effects.h"

#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_award_scripts.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_scripts.h"

namespace {

// Effects that only play an animation: held from the first drawing, or looped.
enum EffectAnimKind : int32_t { ANIM_HOLD, ANIM_LOOP, ANIM_UNTIL_END };
struct EffectAnim {
    int16_t id;
    int16_t kind;
    int32_t number;
};
constexpr EffectAnim effect_anims[] = {
    {5, ANIM_HOLD, 13},      {12, ANIM_HOLD, 22},     {23, ANIM_HOLD, 34},     {24, ANIM_HOLD, 35},
    {25, ANIM_HOLD, 36},     {38, ANIM_HOLD, 39},     {39, ANIM_HOLD, 40},     {40, ANIM_HOLD, 74},
    {46, ANIM_HOLD, 42},     {47, ANIM_HOLD, 45},     {48, ANIM_HOLD, 32},     {49, ANIM_HOLD, 33},
    {50, ANIM_HOLD, 47},     {51, ANIM_HOLD, 49},     {52, ANIM_HOLD, 50},     {53, ANIM_HOLD, 51},
    {54, ANIM_HOLD, 48},     {55, ANIM_HOLD, 37},     {60, ANIM_LOOP, 5},      {61, ANIM_HOLD, 3845},
    {62, ANIM_LOOP, 3846},   {63, ANIM_HOLD, 3847},   {67, ANIM_HOLD, 3849},   {77, ANIM_HOLD, 2561},
    {78, ANIM_HOLD, 2560},   {79, ANIM_HOLD, 1025},   {80, ANIM_HOLD, 1024},   {81, ANIM_HOLD, 1793},
    {82, ANIM_HOLD, 257},    {83, ANIM_HOLD, 1792},   {84, ANIM_HOLD, 256},    {85, ANIM_LOOP, 11},
    {96, ANIM_LOOP, 28},     {97, ANIM_LOOP, 27},     {102, ANIM_HOLD, 0},     {103, ANIM_HOLD, 1},
    {104, ANIM_HOLD, 2},     {105, ANIM_HOLD, 30},    {106, ANIM_HOLD, 31},    {107, ANIM_HOLD, 85},
    {120, ANIM_UNTIL_END, 3328}, {125, ANIM_LOOP, 3852}, {127, ANIM_HOLD, 24}, {128, ANIM_HOLD, 25},
    {129, ANIM_HOLD, 3854},  {130, ANIM_HOLD, 82},    {135, ANIM_HOLD, 84},    {146, ANIM_UNTIL_END, 26},
    {150, ANIM_HOLD, 3854},
};

bool draw_animation_only(int32_t id) {
    for (const EffectAnim& row : effect_anims) {
        if (row.id != id) continue;
        if (row.kind == ANIM_HOLD) dmd_effect_anim_hold(row.number);
        else if (row.kind == ANIM_LOOP) dmd_effect_anim_loop(row.number);
        else dmd_effect_anim_until_end(row.number);
        return true;
    }
    return false;
}

// The value's byte k, read unsigned so that packed values with the top bit set decode alike.
int32_t value_byte(int32_t value, int32_t k) {
    return static_cast<int32_t>((static_cast<uint32_t>(value) >> (8 * k)) & 0xFFu);
}

void draw_effect(int32_t id) {
    const DMD_EFFECT_STATE& e = dmd_effect_state;
    if (id < 0 || id > DMD_EFFECT_LAST) return;
    if (id == 30) {
        dmd_effect_anim_hold(e.value + 17);
        return;
    }
    if (draw_animation_only(id)) return;
    switch (id) {
    case 0: dmd_effect_anim_loop(5); break;
    case 2: dmd_show_super_spinner(); break;
    case 3: dmd_show_ultra_spinner(); break;
    case 4: dmd_show_ultra_jets(); break;
    case 6: dmd_show_award_name(); break;
    case 7: dmd_show_award_name_mirrored(); break;
    case 8: dmd_show_two_awards(); break;
    case 10: dmd_show_scanner_ready(); break;
    case 11: dmd_show_super_scanner_ready(); break;
    case 16: dmd_show_super_jets_hits(); break;
    case 17: {
        // Alternates between two award pictures every 24 centiseconds.
        const int32_t k = value_byte(e.value, e.elapsed % 48 < 24 ? 0 : 1);
        dmd_anim_start_hold(dmd_effect_anim_number(k), 0);
        break;
    }
    case 20: dmd_show_bang(); break;
    case 21: dmd_show_ultra_bang(); break;
    case 29: dmd_show_bonus_multipliers(); break;
    case 41: dmd_show_ramp_rampage(); break;
    case 42:
        dmd_effect_anim_loop(4);
        dmd_show_all_switches_10();
        break;
    case 43: dmd_show_quickshot(); break;
    case 44: dmd_show_award_points(); break;
    case 45: dmd_show_extra_ball_quickshot(); break;
    case 58:
        dmd_effect_anim_loop(7);
        dmd_show_quickshot_value();
        break;
    case 86: dmd_show_robot_war(); break;
    case 87: dmd_show_anti_matter_plant(); break;
    case 88: dmd_show_chariot_race(); break;
    case 89: dmd_show_pyramid(); break;
    case 90: dmd_show_channel_tunnel(); break;
    case 91: dmd_show_dinosaur_stampede(); break;
    case 92: dmd_show_mount_rushmore(); break;
    case 93: dmd_show_volcano(); break;
    case 94: dmd_show_global_domination(); break;
    case 109: dmd_effect_anim_loop(5); break;
    case 123: dmd_show_frenzy_title(); break;
    case 132: dmd_effect_anim_loop_mirrored(3330); break;
    case 137:
        dmd_effect_anim_loop(5);
        dmd_show_novice_selected();
        break;
    case 138: dmd_show_challenge_selected(); break;
    case 139: dmd_show_tournament_selected(); break;
    case 140:
        dmd_effect_anim_loop(5);
        dmd_show_player_zone();
        break;
    case 141: dmd_show_replay(); break;
    case 142: dmd_show_top_score(); break;
    case 143: dmd_show_secret_skill_shot(); break;
    case 155:
        dmd_anim_stop();
        dmd_show_initials();
        break;
    case 156: dmd_anim_stop(); dmd_show_match(0); break;
    case 157: dmd_anim_stop(); dmd_show_match(1); break;
    default: break;
    }
}

}  // namespace

int32_t dmd_effect_current() { return dmd_effect_state.id; }

void dmd_effect_tick() {
    DMD_EFFECT_STATE& e = dmd_effect_state;
    e.anim_previous = e.anim_current;
    e.anim_current = dmd_anim_current();
    draw_effect(e.id);
    // The time is counted after drawing, so every effect is drawn at least once.
    bool ends = false;
    if (e.time < 0) {
        e.elapsed += 2;
    } else if (e.time == 0) {
        ends = true;
    } else {
        e.time -= 2;
        if (e.time > 0) e.elapsed += 2;
        else ends = true;
    }
    if (!ends) return;
    e.id = e.next_id;
    e.time = e.next_time;
    e.value = e.next_value;
    e.next_id = 0;
    e.next_time = 0;
    // A follower starts past its first drawing, so first-drawing helpers leave it alone.
    e.elapsed = 2;
}
void dmd_attract_tick() {}
void dmd_attract_from_first_page() {}
// The attract mode after a game opens on the page of the last scores and "GAME OVER".
void dmd_attract_from_game_over() {
    dmd_attract_state.page = DMD_ATTRACT_PAGE_GAME_OVER;
    dmd_attract_state.page_timer = 0;
    dmd_attract_state.direction = 1;
}
void dmd_attract_from_locating_balls() {}

// A request takes effect when its id is at least the current one; a set always does. Either
// restarts the effect with nothing queued. The effect id doubles as its priority.
void dmd_effect_set_value(int32_t id, int32_t time, int32_t value) {
    dmd_effect_state.id = id;
    dmd_effect_state.time = time;
    dmd_effect_state.value = value;
    dmd_effect_state.elapsed = 0;
    dmd_effect_state.next_id = 0;
}
void dmd_effect_set(int32_t id, int32_t time) { dmd_effect_set_value(id, time, dmd_effect_state.value); }
void dmd_effect_request_value(int32_t id, int32_t time, int32_t value) {
    if (id >= dmd_effect_state.id) dmd_effect_set_value(id, time, value);
}
void dmd_effect_request(int32_t id, int32_t time) {
    if (id >= dmd_effect_state.id) dmd_effect_set_value(id, time, dmd_effect_state.value);
}
// The follower starts when the current effect ends.
void dmd_effect_queue_value(int32_t id, int32_t time, int32_t value) {
    dmd_effect_state.next_id = id;
    dmd_effect_state.next_time = time;
    dmd_effect_state.next_value = value;
}
void dmd_effect_queue(int32_t id, int32_t time) { dmd_effect_queue_value(id, time, dmd_effect_state.value); }
int32_t dmd_effect_value() { return dmd_effect_state.value; }
int32_t dmd_effect_update_value(int32_t id, int32_t value) {
    if (dmd_effect_state.id == id) dmd_effect_state.value = value;
    return dmd_effect_state.id;
}
void dmd_attract_page_time(int32_t t) {}
void dmd_effect_anim_hold(int32_t n) {
    if (dmd_effect_state.elapsed == 0) dmd_anim_start_hold(n, 0);
}
void dmd_effect_anim_hold_mirrored(int32_t n) {
    if (dmd_effect_state.elapsed == 0) dmd_anim_start_hold(n, DMD_ANIM_MIRROR);
}
void dmd_effect_anim_loop(int32_t n) {
    if (dmd_effect_state.anim_current != n) dmd_anim_start(n, 0);
}
void dmd_effect_anim_loop_mirrored(int32_t n) {
    if (dmd_effect_state.anim_current != n) dmd_anim_start(n, DMD_ANIM_MIRROR);
}
namespace {
void anim_until_end(int32_t n, int32_t flags) {
    if (dmd_effect_state.elapsed == 0) dmd_anim_start(n, flags);
    else if (dmd_effect_state.anim_current != n) dmd_effect_state.time = 0;
}
}  // namespace
void dmd_effect_anim_until_end(int32_t n) { anim_until_end(n, 0); }
void dmd_effect_anim_until_end_mirrored(int32_t n) { anim_until_end(n, DMD_ANIM_MIRROR); }
void dmd_effect_anim_then(int32_t a, int32_t b) {
    DMD_EFFECT_STATE& e = dmd_effect_state;
    if (e.elapsed == 0) {
        dmd_anim_start(a, 0);
    } else if (e.anim_current == DMD_ANIM_NONE) {
        if (e.anim_previous == a) dmd_anim_start(b, 0);
        else e.time = 0;
    }
}
int32_t dmd_effect_anim_number(int32_t k) { return k >= 0 && k <= 19 ? 53 + k : k; }

namespace {
int32_t blend_attribute(int32_t weight) { return weight * 8 + DMD_ATTR_BLEND; }
int32_t fade_step(int32_t start) { return (dmd_effect_state.elapsed - start) / 2; }
}  // namespace
int32_t dmd_fade_in(int32_t start) {
    const int32_t s = fade_step(start);
    return blend_attribute(s < 0 ? 0 : s < 32 ? s : 31);
}
int32_t dmd_fade_out(int32_t start) {
    const int32_t s = fade_step(start);
    return blend_attribute(s < 0 ? 31 : s < 32 ? 31 - s : 0);
}
int32_t dmd_fade_in_out(int32_t start) {
    if (dmd_effect_state.elapsed < start + 75) return dmd_fade_in(start);
    return dmd_fade_out(start + 75);
}
int32_t dmd_fade_in_out_long() { return dmd_effect_state.elapsed < 100 ? dmd_fade_in(0) : dmd_fade_out(400); }
void dmd_show_total(int32_t value, int32_t title) {}
void dmd_show_skill_choice() {}
