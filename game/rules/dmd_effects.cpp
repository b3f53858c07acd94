/*
 * Plays the dot-matrix effects and the attract pages by appending text, animation and page items
 * to the display list once per tick. dmd_effect_tick draws the current effect through draw_effect,
 * counts its time down by 2 centiseconds, and on expiry promotes the follower that the queue calls
 * stored; the set, request and queue calls are the only writers of the id, time and value. The
 * animation and fade helpers read dmd_effect_state.elapsed and the animation numbers sampled at
 * the start of the tick, so they only work when called from inside a drawing. dmd_attract_tick
 * plays the same part for the attract cycle: it keeps each page dark for its first few ticks, then
 * lets draw_page draw or hand over. dmd_attract_page_time advances the page on timeout or on a
 * flipper press.
 */
#include "game/rules/dmd_effects.h"

#include <algorithm>

#include "game/machine/cabinet_input.h"
#include "game/machine/game_data.h"
#include "game/machine/machine_clock.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_award_scripts.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_scripts.h"
#include "game/rules/dmd_text.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/video_mode.h"

namespace {

// Effects that only play an animation: held from the first drawing, or looped.
enum EffectAnimKind : int32_t { ANIM_HOLD, ANIM_LOOP, ANIM_UNTIL_END };
// One table row: the effect id, which EffectAnimKind helper plays it, and the animation number
// handed to that helper.
struct EffectAnim {
    int16_t id;
    int16_t kind;
    int32_t number;
};
// Searched in order by draw_animation_only before the switch in draw_effect is reached, so an id
// listed here never gets to that switch.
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

// Returns true after calling the helper for the row that matches id, and false when no row matches
// so the caller goes on to its own drawing; ANIM_UNTIL_END is taken by the final else.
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
    // For example, 70000 is 0x00011170, so byte 0 is 112, byte 1 is 17 and byte 2 is 1.
    return static_cast<int32_t>((static_cast<uint32_t>(value) >> (8 * k)) & 0xFFu);
}
// A logical shift, so a negative value gives a large positive result: -1 shifted by 16 gives 65535
// rather than -1.
int32_t value_shifted(int32_t value, int32_t bits) { return static_cast<int32_t>(static_cast<uint32_t>(value) >> bits); }

// "SS:HH" of a time in centiseconds.
DMD_TEXT_BUFFER& add_clock(DMD_TEXT_BUFFER& line, int32_t centiseconds) {
    // Negative times show as zero; 1234 splits into 12 and 34, each printed with a minimum width
    // of 2, and anything from 10000 up gives a first part longer than two digits.
    const int32_t cs = centiseconds < 0 ? 0 : centiseconds;
    return line.number(cs / 100, 2).ch(':').number(cs % 100, 2);
}

// Appends the text item exactly as given, with no buffer in between.
void text_line(const char* text, int32_t x, int32_t y, int32_t font, int32_t attributes) {
    dmd_list_text(text, x, y, font, attributes);
}

// The current player's score as the status lines show it.
DMD_TEXT_BUFFER& add_player_score(DMD_TEXT_BUFFER& line) {
    // An out-of-range current_player falls back to player 0's state, so the index into
    // player_states always stays in range.
    const PLAYER_STATE& p = player_states[current_player >= 0 && current_player < PLAYERS ? current_player : 0];
    return line.score(p.score, p.score_carry);
}

// The value packs the clock in its top 16 bits and one multiplier per row in bytes 0 and 1. When
// both multipliers are zero the mode title and its clock are shown; otherwise each row shows its
// own figure over the dimmed animation.
void draw_quickshot_mania(int32_t value) {
    const int32_t time = value_shifted(value, 16);
    // Bytes 0 and 1 both zero: only the title screen with the clock in the middle.
    if (value_byte(value, 0) == 0 && value_byte(value, 1) == 0) {
        dmd_effect_anim_loop(6);
        text_line("QUICKSHOT MANIA", 128, 0, 6, 0);
        DMD_TEXT_BUFFER line;
        add_clock(line, time).draw(128, 10, 2, 0);
        text_line("DROPS LIGHT QUICKSHOTS", 128, 24, 5, DMD_ATTR_FLASH);
        return;
    }
    dmd_effect_anim_loop(83);
    // The dim item goes into the list before the two figures.
    dmd_list_dim(10);
    const int32_t rows[2] = {17, 1};
    // Byte 1 is drawn first, on row 1, and byte 0 on row 17. For example, time 300 with byte 1 = 2
    // and byte 0 = 0 gives tens(2 * (300000 + random part)) on top and the clock for 300 below it.
    for (int32_t b = 1; b >= 0; --b) {
        const int32_t k = value_byte(value, b);
        DMD_TEXT_BUFFER line;
        // Multiplier 10 shows a fixed figure instead of a product.
        if (k == 10) line.number(100000000);
        // A fresh random part every tick: the figure flickers while it counts.
        else if (k != 0) line.tens(int64_t{k} * (int64_t{time} * 1000 + machine_rand() % 1000));
        else add_clock(line, time);
        line.draw(128, rows[b], 2, 0);
    }
}

// The top 16 bits hold the middle-shot value in units of 100000, and the low 16 bits hold the
// clock; m = 25, for example, shows "MIDDLE SHOT = " followed by tens(2500000).
void draw_frenzy_clock(int32_t value) {
    const int32_t m = value_shifted(value, 16);
    const int32_t t = value & 0xFFFF;
    // m of 0 or 750 selects one looping animation, and any other m selects the other.
    dmd_effect_anim_loop(m == 0 || m == 750 ? 3330 : 3333);
    if (m == 0) text_line("VORLASKIN! FRENZY", 128, 6, 6, 0);
    DMD_TEXT_BUFFER clock;
    // With no middle-shot line, the clock moves down to row 18, under the title.
    add_clock(clock, t).draw(128, m == 0 ? 18 : 10, 6, 0);
    if (m != 0) DMD_TEXT_BUFFER().add("MIDDLE SHOT = ").tens(int64_t{m} * 100000).draw(128, 24, 5, DMD_ATTR_FLASH);
}

// Effects 111..118: a mode's running total.
const char* const mode_total_titles[] = {"SUPER SPINNER TOTAL",   "ULTRA SPINNER TOTAL", "ULTRA JETS TOTAL",
                                         "QUICKSHOT MANIA TOTAL", "RAMP RAMPAGE TOTAL",  "MIDNIGHT TOTAL",
                                         "TIME WARP TOTAL",       "REVERSE FRENZY TOTAL"};

// Checks are made in a fixed order: ids outside 0..DMD_EFFECT_LAST draw nothing, then the id 30
// special case, then the animation-only table, then the running totals, then the switch. Ids
// reached by none of these draw nothing.
void draw_effect(int32_t id) {
    DMD_EFFECT_STATE& e = dmd_effect_state;
    const int32_t v = e.value;
    if (id < 0 || id > DMD_EFFECT_LAST) return;
    if (id == 30) {
        // The value picks the held animation, offset by 17; value 4, for example, holds animation
        // 21.
        dmd_effect_anim_hold(v + 17);
        return;
    }
    if (draw_animation_only(id)) return;
    // The title comes from mode_total_titles[id - 111]; id 114, for example, gives "QUICKSHOT
    // MANIA TOTAL".
    if (id >= 111 && id <= 118) {
        dmd_anim_stop();
        dmd_show_total(v, mode_total_titles[id - 111]);
        return;
    }
    switch (id) {
    case 0:
        dmd_effect_anim_loop(5);
        dmd_show_scores();
        break;
    case 1:
        dmd_anim_stop();
        // With the animation stopped, a fill with 0 is the only item added.
        dmd_list_fill(0);
        break;
    case 2: dmd_show_super_spinner(); break;
    case 3: dmd_show_ultra_spinner(); break;
    case 4: dmd_show_ultra_jets(); break;
    case 6: dmd_show_award_name(); break;
    case 7: dmd_show_award_name_mirrored(); break;
    case 8: dmd_show_two_awards(); break;
    case 9: {
        DMD_TEXT_BUFFER line;
        // text_award_name returns the new write position, which is stored in at so that later
        // appends would continue after the award name.
        line.at = text_award_name(line.at, line.limit(), v);
        line.draw(128, 12, 1, 0);
        break;
    }
    case 10: dmd_show_scanner_ready(); break;
    case 11: dmd_show_super_scanner_ready(); break;
    case 13:
        dmd_effect_anim_until_end(23);
        // The figure fades in from the effect's first drawing while animation 23 plays once.
        DMD_TEXT_BUFFER().number(5000000).draw(128, 9, 2, dmd_fade_in(0));
        break;
    case 14:
        dmd_effect_anim_hold(78);
        // The value counts millions: 3 shows 3000000.
        DMD_TEXT_BUFFER().number(int64_t{v} * 1000000).draw(128, 9, 2, dmd_fade_in(0));
        break;
    case 15:
        dmd_effect_anim_loop(79);
        text_line("TIME DRIVE POWER", 128, 2, 6, 0);
        DMD_TEXT_BUFFER().number(v, 2).ch('%').draw(128, 16, 2, 0);
        break;
    case 16: dmd_show_super_jets_hits(); break;
    case 17: {
        // Alternates between two award pictures every 24 centiseconds.
        const int32_t k = value_byte(v, e.elapsed % 48 < 24 ? 0 : 1);
        dmd_anim_start_hold(dmd_effect_anim_number(k), 0);
        break;
    }
    case 18:
        dmd_effect_anim_loop(5);
        // The title fades in and out from the start; the figure does the same 50 centiseconds
        // later.
        text_line("PARADOX AWARD", 128, 2, 6, dmd_fade_in_out(0));
        DMD_TEXT_BUFFER().tens(v).draw(128, 14, 2, dmd_fade_in_out(50));
        break;
    case 19:
        dmd_effect_anim_loop(5);
        text_line("LUCKY!!!", 128, 6, 6, 0);
        DMD_TEXT_BUFFER().number(5000000).draw(128, 18, 6, DMD_ATTR_FLASH);
        break;
    case 20: dmd_show_bang(); break;
    case 21: dmd_show_ultra_bang(); break;
    case 22:
    case 66: {
        // Bits 4..7 of the value offset the looping animation (0x23 gives 6 + 2 = 8), bits 0..3
        // are the multiplier after '*', byte 1 is the add-a-ball time, and bits 16 and up are the
        // jackpot in units of 10000.
        dmd_effect_anim_loop(6 + ((v >> 4) & 15));
        DMD_TEXT_BUFFER top;
        // A nonzero add-a-ball time replaces the player's score on the top line.
        if (value_byte(v, 1) != 0) top.add("ADD-A-BALL TIME ").number(value_byte(v, 1));
        else add_player_score(top);
        top.draw(128, 1, 5, DMD_ATTR_DIMMED);
        DMD_TEXT_BUFFER()
            .add("WARP JACKPOT = ")
            .number(int64_t{value_shifted(v, 16)} * 10000)
            .ch('*')
            .number(v & 15)
            .draw(128, 23, 5, DMD_ATTR_DIMMED);
        break;
    }
    case 26:
        dmd_effect_anim_hold(26);
        // The value is given in whole seconds and " SECOND" is added the same way for every value.
        DMD_TEXT_BUFFER().number(v).add(" SECOND").draw(128, 6, 6, 0);
        text_line("BALL SAVER!", 128, 18, 6, 0);
        break;
    case 27:
        dmd_anim_stop();
        // Printed with a minimum width of 2, in font 1, flashing.
        DMD_TEXT_BUFFER().number(v, 2).draw(128, 12, 1, DMD_ATTR_FLASH);
        break;
    case 28:
        dmd_anim_stop();
        text_line("VIDEO MODE", 128, 12, 1, DMD_ATTR_FLASH);
        break;
    case 29: dmd_show_bonus_multipliers(); break;
    case 32:
        // The value is given in centiseconds; 3000 shows "30 SECOND".
        DMD_TEXT_BUFFER().number(v / 100).add(" SECOND").draw(128, 6, 6, dmd_fade_in(0));
        text_line("TIMEWARP IS READY", 128, 18, 6, dmd_fade_in(0));
        dmd_effect_anim_hold(20);
        break;
    case 35: {
        dmd_effect_anim_until_end(73);
        // Byte 1 counts the continents, bit 16 chooses the extra-ball wording and byte 0 gives the
        // target. 0x10305, for example, shows "3 CONTINENTS" and "EXTRA BALL LIT AT 5", both
        // fading out from 75.
        const int32_t n = value_byte(v, 1);
        DMD_TEXT_BUFFER().number(n).add(n == 1 ? " CONTINENT" : " CONTINENTS").draw(128, 6, 6, dmd_fade_out(75));
        DMD_TEXT_BUFFER()
            .add((v >> 16) & 1 ? "EXTRA BALL LIT AT " : "BIG POINTS AT ")
            .number(v & 255)
            .draw(128, 18, 5, dmd_fade_out(75));
        break;
    }
    case 36: {
        dmd_effect_anim_loop(81);
        // Bits 8 and up are points in units of 100000, capped at INT32_MAX. v = 10250 is 40 << 8 |
        // 8 | 2, so it shows 4000000 and "2 MORE SHOTS FOR EXTRA BALL".
        dmd_show_points_big(static_cast<int32_t>(std::min<int64_t>(int64_t{value_shifted(v, 8)} * 100000, INT32_MAX)));
        const int32_t shots = v & 7;
        DMD_TEXT_BUFFER()
            .number(shots)
            .add(shots == 1 ? " MORE SHOT FOR" : " MORE SHOTS FOR")
            .add(v & 8 ? " EXTRA BALL" : " VERY BIG POINTS")
            .draw(128, 24, 5, DMD_ATTR_FLASH);
        break;
    }
    case 37:
        dmd_effect_anim_loop(4096);
        text_line("SELECT NEW TIME-ZONE", 128, 4, 6, 0);
        text_line("USING THE FLIPPER CONTROLS", 128, 16, 5, 0);
        text_line("AND LAUNCH BUTTON", 128, 24, 5, 0);
        break;
    case 41: dmd_show_ramp_rampage(); break;
    case 42:
        dmd_effect_anim_loop(4);
        dmd_show_all_switches_10();
        break;
    case 43: dmd_show_quickshot(); break;
    case 44: dmd_show_award_points(); break;
    case 45: dmd_show_extra_ball_quickshot(); break;
    case 56:
    case 144:
        // The animation is held stopped up to elapsed 24, and animation 14 starts on exactly that
        // tick. elapsed only takes even values (0 or 2 at the start, then steps of 2), so 24 is
        // always hit.
        if (e.elapsed < 24) dmd_anim_stop();
        else if (e.elapsed == 24) dmd_anim_start_hold(14, 0);
        DMD_TEXT_BUFFER().number(v).draw(128, 9, 2, dmd_fade_out(25));
        break;
    case 57: draw_quickshot_mania(v); break;
    case 58:
        dmd_effect_anim_loop(7);
        dmd_show_quickshot_value();
        break;
    case 59:
        dmd_effect_anim_loop(15);
        text_line("THE TIME DRIVE", 128, 2, 6, 0);
        text_line("IS READY!", 128, 12, 6, 0);
        text_line("LOCK BALLS TO TRAVEL", 128, 24, 5, DMD_ATTR_FLASH);
        break;
    case 64: {
        dmd_effect_anim_loop(3848);
        static const char* const kinds[4] = {"JACKPOT = ", "SUPER JACKPOT = ", "ULTRA JACKPOT = ", "JACKPOT = "};
        // The low two bits pick the jackpot name, and the figure has its low three bits cleared.
        // 1000002, for example, shows "ULTRA JACKPOT = 1000000".
        DMD_TEXT_BUFFER().add(kinds[v & 3]).number(v & ~7).draw(128, 23, 5, DMD_ATTR_DIMMED);
        DMD_TEXT_BUFFER top;
        add_player_score(top).draw(128, 1, 5, DMD_ATTR_DIMMED);
        break;
    }
    case 65:
        dmd_effect_anim_loop(3850);
        // The value is shown as a clock only while it is nonzero; 4507 shows "45:07".
        if (v != 0) DMD_TEXT_BUFFER().number(v / 100, 2).ch(':').number(v % 100, 2).draw(128, 8, 2, DMD_ATTR_DIMMED);
        break;
    // Cases 68 to 76 differ only in the animation they hold before the number fades out.
    case 68: dmd_effect_anim_hold(3840); dmd_show_number_fade_out(); break;
    case 69: dmd_effect_anim_hold(3841); dmd_show_number_fade_out(); break;
    case 70: dmd_effect_anim_hold(3842); dmd_show_number_fade_out(); break;
    case 71: dmd_effect_anim_hold(80); dmd_show_number_fade_out(); break;
    case 74: dmd_effect_anim_hold(3843); dmd_show_number_fade_out(); break;
    case 75: dmd_effect_anim_hold(3851); dmd_show_number_fade_out(); break;
    case 76: dmd_effect_anim_hold(3844); dmd_show_number_fade_out(); break;
    case 86: dmd_show_robot_war(); break;
    case 87: dmd_show_anti_matter_plant(); break;
    case 88: dmd_show_chariot_race(); break;
    case 89: dmd_show_pyramid(); break;
    case 90: dmd_show_channel_tunnel(); break;
    case 91: dmd_show_dinosaur_stampede(); break;
    case 92: dmd_show_mount_rushmore(); break;
    case 93: dmd_show_volcano(); break;
    case 94: dmd_show_global_domination(); break;
    case 98:
        dmd_anim_stop();
        DMD_TEXT_BUFFER().number(v).draw(128, 13, 5, dmd_fade_in(0));
        break;
    case 99:
        dmd_anim_stop();
        text_line("VERY SMALL POINTS", 128, 8, 5, DMD_ATTR_FLASH);
        DMD_TEXT_BUFFER().tens(v).draw(128, 16, 5, 0);
        break;
    case 100:
    case 101:
        dmd_effect_anim_hold(id == 100 ? 3 : 21);
        DMD_TEXT_BUFFER().number(v).draw(128, 8, 2, dmd_fade_in(75));
        break;
    case 108:
        dmd_effect_anim_loop(5);
        text_line("HA HA!!!", 128, 12, 6, 0);
        break;
    case 109:
        dmd_effect_anim_loop(5);
        dmd_show_status_report();
        break;
    case 110:
        // Only a fresh effect starts at elapsed 0, so a queued 110 (which starts at 2) never
        // starts this animation. When it does start, machine_rand decides the mirroring.
        if (e.elapsed == 0) dmd_anim_start_hold(86, (machine_rand() & 1) ? DMD_ANIM_MIRROR : 0);
        DMD_TEXT_BUFFER().tens(v).draw(128, 9, 2, dmd_fade_in(125));
        break;
    case 119: draw_frenzy_clock(v); break;
    case 121:
        dmd_effect_anim_hold(3334);
        // The figure appears once elapsed reaches 200 and stays, flashing, from then on.
        if (e.elapsed >= 200) DMD_TEXT_BUFFER().number(v).draw(128, 9, 2, DMD_ATTR_FLASH);
        break;
    case 122:
        dmd_effect_anim_hold(3332);
        // The total replaces the texts from elapsed 900; up to elapsed 600, only the held
        // animation shows.
        if (e.elapsed > 600 && e.elapsed < 900) {
            text_line("UNIVERSE DESTROYED!", 128, 2, 6, 0);
            text_line("00", 128, 14, 4, DMD_ATTR_FLASH);
        } else if (e.elapsed >= 900) {
            dmd_show_total(v, "DAWN OF TIME TOTAL");
        }
        break;
    case 123: dmd_show_frenzy_title(); break;
    case 124:
        dmd_anim_stop();
        text_line("THE END OF TIME", 128, 2, 6, DMD_ATTR_FLASH);
        // Bits 8 and up are points in units of 1000, and the low byte minus one goes to the corner
        // count; 0x503 gives tens(5000) and a corner count of 2.
        DMD_TEXT_BUFFER().tens(int64_t{value_shifted(v, 8)} * 1000).draw(128, 14, 4, 0);
        dmd_show_corner_count((v & 255) - 1);
        break;
    case 126:
        dmd_effect_anim_hold(3853);
        if (e.elapsed > 200) DMD_TEXT_BUFFER().number(50000000).draw(128, 9, 2, DMD_ATTR_FLASH);
        break;
    case 131:
        dmd_effect_anim_hold(3331);
        // Between 1000 and 1600 a fixed total is shown under "UNIVERSE SAVED!", and after that the
        // effect's own value under the dawn-of-time title.
        if (e.elapsed > 1000 && e.elapsed < 1600) dmd_show_total(750000000, "UNIVERSE SAVED!");
        else if (e.elapsed >= 1600) dmd_show_total(v, "DAWN OF TIME TOTAL");
        break;
    case 132:
        dmd_effect_anim_loop_mirrored(3330);
        dmd_show_credits_roll();
        break;
    case 133: dmd_show_time_zone_select(); break;
    case 134: {
        // Both lines flash for the first 100 centiseconds and are then steady.
        const int32_t a = e.elapsed < 100 ? DMD_ATTR_FLASH : 0;
        text_line("SHOOT THE CRYSTAL", 128, 6, 6, a);
        text_line("TO TIME TRAVEL!", 128, 18, 6, a);
        dmd_effect_anim_loop(4096);
        break;
    }
    case 136:
        dmd_anim_stop();
        dmd_show_skill_choice();
        break;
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
    case 141:
        dmd_effect_anim_loop(5);
        dmd_show_replay();
        break;
    case 142:
        dmd_effect_anim_loop(5);
        dmd_show_top_score();
        break;
    case 143:
        dmd_effect_anim_loop(5);
        dmd_show_secret_skill_shot();
        break;
    case 145:
        dmd_anim_stop();
        // The video mode draws its picture in two passes; texts come with the second.
        video_mode_draw_pass(2);
        video_mode_draw_pass(1);
        break;
    case 147:
        dmd_anim_stop();
        // Value 0 shows two lines, 1 shows "DANGER!!", and any other value shows "WARNING!".
        if (v == 0) {
            text_line("DANGER!!!", 128, 6, 1, 0);
            text_line("DANGER!!!", 128, 18, 1, 0);
        } else {
            text_line(v == 1 ? "DANGER!!" : "WARNING!", 128, 12, 1, 0);
        }
        break;
    case 148:
        dmd_anim_stop();
        text_line("TILT", 128, 12, 1, DMD_ATTR_FLASH);
        break;
    case 149:
        dmd_anim_stop();
        dmd_show_total(v, "END OF TIME TOTAL");
        break;
    case 151: dmd_show_bonus(); break;
    case 152:
        dmd_anim_stop();
        dmd_show_buy_in_offer();
        break;
    case 153: dmd_show_high_score_award(); break;
    case 154:
        dmd_anim_stop();
        dmd_show_initials_entry();
        break;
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

// The id is also the priority that the request calls compare against.
int32_t dmd_effect_current() { return dmd_effect_state.id; }

void dmd_effect_tick() {
    DMD_EFFECT_STATE& e = dmd_effect_state;
    // anim_previous keeps the animation seen on the previous tick, so dmd_effect_anim_then can
    // tell which animation just finished.
    e.anim_previous = e.anim_current;
    e.anim_current = dmd_anim_current();
    draw_effect(e.id);
    // The time is counted after drawing, so every effect is drawn at least once.
    bool ends = false;
    // A negative time never runs out; the effect lasts until a set or a request replaces it.
    if (e.time < 0) {
        e.elapsed += 2;
    } else if (e.time == 0) {
        ends = true;
    } else {
        // Time 6 gives three drawings, at elapsed 0, 2 and 4, and then ends.
        e.time -= 2;
        if (e.time > 0) e.elapsed += 2;
        else ends = true;
    }
    if (!ends) return;
    // With nothing queued, next_id and next_time are 0, so the display falls back to effect 0 with
    // time 0. That effect ends after every drawing, so it is redrawn each tick with elapsed held
    // at 2.
    e.id = e.next_id;
    e.time = e.next_time;
    // Only next_id and next_time are cleared afterwards; next_value keeps its last value for the
    // next promotion.
    e.value = e.next_value;
    e.next_id = 0;
    e.next_time = 0;
    // A follower starts past its first drawing, so first-drawing helpers leave it alone.
    e.elapsed = 2;
}
// The attract pages restart on a page: its timer and the flipper hold counters from 0.
void dmd_attract_from_page(int32_t page) {
    // hold_fire is left as it is; only the page, its timer, the direction and the three flipper
    // counters start again.
    DMD_ATTRACT_STATE& a = dmd_attract_state;
    a.page = page;
    a.page_timer = 0;
    a.direction = 1;
    a.hold_both_flippers = 0;
    a.hold_right_flipper = 0;
    a.hold_left_flipper = 0;
}
// Page 1 is the first page of the cycle.
void dmd_attract_from_first_page() { dmd_attract_from_page(1); }
// The attract mode after a game opens on the page of the last scores and "GAME OVER".
void dmd_attract_from_game_over() { dmd_attract_from_page(DMD_ATTRACT_PAGE_GAME_OVER); }
// Jumps straight to the locating-balls page, which draw_page handles apart from the cycle.
void dmd_attract_from_locating_balls() { dmd_attract_from_page(DMD_ATTRACT_PAGE_LOCATING_BALLS); }

// A request takes effect when its id is at least the current one; a set always does. Either
// restarts the effect with nothing queued. The effect id doubles as its priority.
void dmd_effect_set_value(int32_t id, int32_t time, int32_t value) {
    // Only next_id is cleared, so an old next_time and next_value still go with the id 0 fallback
    // when this effect ends.
    dmd_effect_state.id = id;
    dmd_effect_state.time = time;
    dmd_effect_state.value = value;
    // elapsed 0 marks the first drawing, which lets the first-drawing helpers start their
    // animations again.
    dmd_effect_state.elapsed = 0;
    dmd_effect_state.next_id = 0;
}
// Keeps the current value; only the id and time change.
void dmd_effect_set(int32_t id, int32_t time) { dmd_effect_set_value(id, time, dmd_effect_state.value); }
void dmd_effect_request_value(int32_t id, int32_t time, int32_t value) {
    // An equal id restarts too: a request for 57 while 57 runs starts it again from elapsed 0,
    // while a request for 56 is ignored.
    if (id >= dmd_effect_state.id) dmd_effect_set_value(id, time, value);
}
void dmd_effect_request(int32_t id, int32_t time) {
    if (id >= dmd_effect_state.id) dmd_effect_set_value(id, time, dmd_effect_state.value);
}
// The follower starts when the current effect ends.
void dmd_effect_queue_value(int32_t id, int32_t time, int32_t value) {
    // Overwrites any earlier follower, and no priority check is made.
    dmd_effect_state.next_id = id;
    dmd_effect_state.next_time = time;
    dmd_effect_state.next_value = value;
}
void dmd_effect_queue(int32_t id, int32_t time) { dmd_effect_queue_value(id, time, dmd_effect_state.value); }
int32_t dmd_effect_value() { return dmd_effect_state.value; }
// Changes the value only while id is the running effect, leaving elapsed alone, and returns the
// running id so the caller can tell whether the change applied.
int32_t dmd_effect_update_value(int32_t id, int32_t value) {
    if (dmd_effect_state.id == id) dmd_effect_state.value = value;
    return dmd_effect_state.id;
}
void dmd_effect_anim_hold(int32_t n) {
    // Runs only on a fresh effect's first drawing; a promoted follower starts at elapsed 2 and
    // skips it.
    if (dmd_effect_state.elapsed == 0) dmd_anim_start_hold(n, 0);
}
void dmd_effect_anim_hold_mirrored(int32_t n) {
    if (dmd_effect_state.elapsed == 0) dmd_anim_start_hold(n, DMD_ANIM_MIRROR);
}
void dmd_effect_anim_loop(int32_t n) {
    // Compares against the animation sampled at the start of the tick, so an animation that ended
    // or was replaced is started again on the next drawing.
    if (dmd_effect_state.anim_current != n) dmd_anim_start(n, 0);
}
void dmd_effect_anim_loop_mirrored(int32_t n) {
    if (dmd_effect_state.anim_current != n) dmd_anim_start(n, DMD_ANIM_MIRROR);
}
namespace {
// The first drawing starts the animation. On later drawings, once anything other than n is
// current, time is forced to 0 so the effect ends after this tick. A follower starting at elapsed
// 2 therefore ends at once unless n is already playing.
void anim_until_end(int32_t n, int32_t flags) {
    if (dmd_effect_state.elapsed == 0) dmd_anim_start(n, flags);
    else if (dmd_effect_state.anim_current != n) dmd_effect_state.time = 0;
}
}  // namespace
void dmd_effect_anim_until_end(int32_t n) { anim_until_end(n, 0); }
void dmd_effect_anim_until_end_mirrored(int32_t n) { anim_until_end(n, DMD_ANIM_MIRROR); }
// Plays a, then b, then ends. When no animation is running, the animation seen on the previous
// tick decides: if it was a, b starts; otherwise the effect ends, which includes the tick after b
// finishes.
void dmd_effect_anim_then(int32_t a, int32_t b) {
    DMD_EFFECT_STATE& e = dmd_effect_state;
    if (e.elapsed == 0) {
        dmd_anim_start(a, 0);
    } else if (e.anim_current == DMD_ANIM_NONE) {
        if (e.anim_previous == a) dmd_anim_start(b, 0);
        else e.time = 0;
    }
}
// Numbers 0..19 map to animations 53..72 (7 gives 60); any other number passes through unchanged.
int32_t dmd_effect_anim_number(int32_t k) { return k >= 0 && k <= 19 ? 53 + k : k; }

namespace {
// Puts the weight in bits 3..7 beside the blend bit; weight 31 gives 250.
int32_t blend_attribute(int32_t weight) { return weight * 8 + DMD_ATTR_BLEND; }
// One step per 2 centiseconds past start, truncated toward zero, so it is negative before start.
int32_t fade_step(int32_t start) { return (dmd_effect_state.elapsed - start) / 2; }
}  // namespace
int32_t dmd_fade_in(int32_t start) {
    const int32_t s = fade_step(start);
    // The weight is 0 until start and then rises by one per 2 centiseconds, reaching 31 at start +
    // 62; at elapsed 20 with start 0 it is 10, giving attribute 82.
    return blend_attribute(s < 0 ? 0 : s < 32 ? s : 31);
}
int32_t dmd_fade_out(int32_t start) {
    const int32_t s = fade_step(start);
    // The weight is 31 until start and falls to 0 by start + 62.
    return blend_attribute(s < 0 ? 31 : s < 32 ? 31 - s : 0);
}
int32_t dmd_fade_in_out(int32_t start) {
    // Fades in from start, then out from start + 75, reaching 0 at start + 137.
    if (dmd_effect_state.elapsed < start + 75) return dmd_fade_in(start);
    return dmd_fade_out(start + 75);
}
// Fades in over the first 62 centiseconds, stays at full weight until 400, then fades out.
int32_t dmd_fade_in_out_long() { return dmd_effect_state.elapsed < 100 ? dmd_fade_in(0) : dmd_fade_out(400); }

void dmd_show_total(int32_t value, const char* title) {
    // The title is centred in font 6 at row 2; the value is printed with a minimum width of 2,
    // flashing, in font 4 at row 14.
    dmd_list_text(title, 128, 2, 6, 0);
    DMD_TEXT_BUFFER().number(value, 2).draw(128, 14, 4, DMD_ATTR_FLASH);
}
void dmd_show_total(int32_t value, int32_t title) {
    static const char* const titles[] = {"SUPER SPINNER TOTAL", "ULTRA SPINNER TOTAL",   "ULTRA JETS TOTAL",
                                         "QUICKSHOT MANIA TOTAL", "RAMP RAMPAGE TOTAL", "MIDNIGHT TOTAL",
                                         "TIME WARP TOTAL",     "REVERSE FRENZY TOTAL", "END OF TIME TOTAL",
                                         "DAWN OF TIME TOTAL",  "GLOBAL TOTAL",         "UNIVERSE SAVED!"};
    // Any index outside the 12 titles is given an empty title.
    const bool known = title >= 0 && title < static_cast<int32_t>(sizeof titles / sizeof titles[0]);
    dmd_show_total(value, known ? titles[title] : "");
}

// The write position starts at the beginning of the buffer, over an empty string.
DMD_TEXT_BUFFER::DMD_TEXT_BUFFER() : at(text) { text[0] = 0; }
DMD_TEXT_BUFFER& DMD_TEXT_BUFFER::add(const char* piece) {
    // text_append is bounded by limit() and returns the new end, which every builder keeps in at.
    at = text_append(at, limit(), piece);
    return *this;
}
DMD_TEXT_BUFFER& DMD_TEXT_BUFFER::ch(char c) {
    const char piece[2] = {c, 0};
    return add(piece);
}
namespace {
// Negative values become 0 and anything above INT32_MAX is capped, so 3000000000 prints as
// 2147483647.
int32_t saturated(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
}
}  // namespace
DMD_TEXT_BUFFER& DMD_TEXT_BUFFER::number(int64_t value, int32_t min_width) {
    at = text_number(at, limit(), saturated(value), min_width);
    return *this;
}
DMD_TEXT_BUFFER& DMD_TEXT_BUFFER::tens(int64_t value) {
    at = text_tens(at, limit(), saturated(value));
    return *this;
}
DMD_TEXT_BUFFER& DMD_TEXT_BUFFER::score(int32_t low, int32_t high) {
    // Both halves are passed through without the clamp used by number and tens.
    at = text_score(at, limit(), low, high);
    return *this;
}
void DMD_TEXT_BUFFER::draw(int32_t x, int32_t y, int32_t font, int32_t attributes) const {
    // Appends the whole buffer as one text item.
    dmd_list_text(text, x, y, font, attributes);
}

// The initials come from the game-data file: at most three, each printable or shown as a space.
DMD_TEXT_BUFFER& add_initials(DMD_TEXT_BUFFER& line, const HIGH_SCORE_ENTRY& entry) {
    // Stops at the first zero or after three characters, whichever comes first.
    for (int32_t i = 0; i < 3 && entry.initials[i] != 0; ++i) {
        const char c = entry.initials[i];
        line.ch(c >= 32 && c < 127 ? c : ' ');
    }
    return line;
}

void dmd_score_line(DMD_TEXT_BUFFER& line, const HIGH_SCORE_ENTRY& entry, int32_t rank) {
    // The rank prefix appears only for a positive rank and an entry with no billions part; rank 2
    // for ABC gives "2) ABC " followed by the score.
    if (rank > 0 && entry.billions == 0) line.number(rank).add(") ");
    add_initials(line, entry).ch(' ').score(entry.score, entry.billions);
}

// ---- The attract pages ----------------------------------------------------------------------

namespace {

// Indices into game_data.adjustments.
enum : int32_t {
    ADJ_SHOW_DATE_AND_TIME = 11,
    ADJ_TOURNAMENT_MODE = 12,
    ADJ_ATTRACT_MODE_AUDIO = 10,
    ADJ_EUROPEAN_SCORE_FORMAT = 15,
    ADJ_ALLOW_BUY_IN = 21,
    ADJ_ENABLE_HIGH_SCORES = 41,
    ADJ_DISPLAY_TODAYS_SCORES = 42
};
// Hold counters gain 2 per tick, so 150 is reached after 75 ticks.
constexpr int32_t SHORTCUT_HOLD_CS = 150;
// While a page's timer is below this value, the display stays dark.
constexpr int32_t PAGE_DARK_GAP_CS = 13;
constexpr int32_t SOUND_SHORTCUT = 693;
constexpr int32_t MUSIC_ATTRACT = 30;
constexpr int32_t PAGE_SCORE_CODES = 24;
constexpr int32_t PAGE_CHALLENGE_READY = 37;
constexpr int32_t PAGE_TOURNAMENT_READY = 38;
constexpr int32_t PAGE_SETTINGS_ENABLED = 39;
// The cycle runs over pages 1..22; page 23 wraps back to page 1, and pages 24 and up are reached
// only by shortcut or by hand-over.
constexpr int32_t PAGE_CYCLE_LAST = 22;
constexpr int32_t PAGE_CYCLE_END = 23;
constexpr int32_t PAGE_NOTICE = 3;
// A page can hand over to another in the same tick; more than this many hand-overs is a loop.
constexpr int32_t PAGE_REDIRECT_LIMIT = 8;

int32_t live_adjustment(int32_t n) { return game_data.adjustments[n]; }
// Factory tables are used when the adjustments are at factory values or when the player has
// switched to factory settings.
bool factory_view() { return adjust_are_factory() || play_factory_settings != 0; }
int32_t table_category() { return factory_view() ? 1 : 0; }

void two_lines(const char* first, const char* second) {
    // Both lines are centred, since x of 128 centres, in font 1 at rows 6 and 18.
    dmd_list_text(first, 128, 6, 1, 0);
    dmd_list_text(second, 128, 18, 1, 0);
}
void entry_lines(const HIGH_SCORE_ENTRY& first, int32_t first_rank, const HIGH_SCORE_ENTRY& second, int32_t second_rank) {
    DMD_TEXT_BUFFER a;
    dmd_score_line(a, first, first_rank);
    DMD_TEXT_BUFFER b;
    dmd_score_line(b, second, second_rank);
    two_lines(a.text, b.text);
}
void titled_entry(const char* title, const HIGH_SCORE_ENTRY& entry) {
    DMD_TEXT_BUFFER line;
    // Rank 0 leaves out the rank prefix.
    dmd_score_line(line, entry, 0);
    two_lines(title, line.text);
}

void shortcut(int32_t page) {
    // Jumps without changing direction; the page timer is reset to 0, so the new page starts after
    // the dark gap.
    sound_stop_all();
    sound_play(SOUND_SHORTCUT, 0, 32, SOUND_GROUP_ANY);
    dmd_attract_state.page = page;
    dmd_attract_state.page_timer = 0;
}

void attract_shortcuts() {
    DMD_ATTRACT_STATE& a = dmd_attract_state;
    const int32_t held = machine_buttons.held;
    // Holding fire toggles play_factory_settings; this shortcut is ignored while the adjustments
    // are at factory values.
    if ((held & CABINET_FIRE) && !adjust_are_factory()) {
        a.hold_fire += 2;
        if (a.hold_fire >= SHORTCUT_HOLD_CS) {
            a.hold_fire = 0;
            play_factory_settings ^= 1;
            shortcut(PAGE_SETTINGS_ENABLED);
            return;
        }
    } else {
        a.hold_fire = 0;
    }
    const int32_t flippers = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    // While both flippers are held, the single-flipper counters are not advanced, so a two-flipper
    // hold never also fires one of the single-flipper shortcuts.
    if ((held & flippers) == flippers) {
        a.hold_both_flippers += 2;
        // The score-code jump also needs player 0 to have taken part; until then the counter keeps
        // growing.
        if (a.hold_both_flippers >= SHORTCUT_HOLD_CS && dmd_player_took_part(0)) {
            a.hold_both_flippers = 0;
            shortcut(PAGE_SCORE_CODES);
        }
        return;
    }
    a.hold_both_flippers = 0;
    // The single-flipper shortcuts need the tournament adjustment to be 0; otherwise both of their
    // counters are held at 0.
    const bool special_modes = live_adjustment(ADJ_TOURNAMENT_MODE) == 0;
    a.hold_right_flipper = special_modes && (held & CABINET_RIGHT_FLIPPER) ? a.hold_right_flipper + 2 : 0;
    a.hold_left_flipper = special_modes && (held & CABINET_LEFT_FLIPPER) ? a.hold_left_flipper + 2 : 0;
    // The right flipper is checked first, so it wins when both counters reach the limit on the
    // same tick.
    if (a.hold_right_flipper >= SHORTCUT_HOLD_CS) {
        a.hold_right_flipper = 0;
        shortcut(PAGE_TOURNAMENT_READY);
    } else if (a.hold_left_flipper >= SHORTCUT_HOLD_CS) {
        a.hold_left_flipper = 0;
        shortcut(PAGE_CHALLENGE_READY);
    }
}

// Also needs no music playing, so the clips do not cut across a tune.
bool attract_audio_allowed() { return live_adjustment(ADJ_ATTRACT_MODE_AUDIO) != 0 && music_current() == 0; }
// The timer is reset to 0 and raised by 2 before drawing, so the first tick past the dark gap of
// 13 sees 14; 13 is accepted as well.
bool first_drawing() { return dmd_attract_state.page_timer == 13 || dmd_attract_state.page_timer == 14; }

// A page that offers a way out: a new press of these buttons restarts at the notice page.
bool cancelled(int32_t buttons) {
    // Reacts only to a new press, not to buttons held since the page appeared.
    if (!(machine_buttons.pressed & buttons)) return false;
    dmd_attract_from_page(PAGE_NOTICE);
    return true;
}

enum PAGE_RESULT : int32_t { PAGE_DRAWN, PAGE_MOVED };

// Moves past a page that has nothing to show, the way the cycle was going.
PAGE_RESULT skip_page() {
    DMD_ATTRACT_STATE& a = dmd_attract_state;
    // Wraps within 1..22 in both directions: going back from 1 lands on 22, and going forward from
    // 22 lands on 1.
    a.page += a.direction < 0 ? -1 : 1;
    if (a.direction < 0 && (a.page <= 0 || a.page == PAGE_CYCLE_END)) a.page = PAGE_CYCLE_LAST;
    if (a.direction >= 0 && (a.page == PAGE_CYCLE_END || a.page >= 36)) a.page = 1;
    return PAGE_MOVED;
}
PAGE_RESULT go_to(int32_t page) {
    dmd_attract_state.page = page;
    return PAGE_MOVED;
}

void special_mode_ready(bool tournament) {
    dmd_list_text(tournament ? "TOURNAMENT MODE" : "CHALLENGE MODE", 128, 3, 1, 0);
    dmd_list_text("IS READY", 128, 12, 1, 0);
    dmd_list_text("PRESS START", 128, 22, 1, DMD_ATTR_FLASH);
    dmd_list_border(15);
    // The flag is cleared by dmd_attract_tick at the start of every tick, so it is set only on
    // ticks that draw this page.
    if (tournament) dmd_attract_state.attract_tournament_ready = 1;
    else dmd_attract_state.attract_challenge_ready = 1;
}

DMD_TEXT_BUFFER& add_hundredths(DMD_TEXT_BUFFER& line, int32_t centiseconds) {
    const int32_t cs = centiseconds < 0 ? 0 : centiseconds;
    // The separator follows the European score format adjustment: 1234 shows "12.34", or "12,34".
    return line.number(cs / 100).ch(live_adjustment(ADJ_EUROPEAN_SCORE_FORMAT) == 1 ? ',' : '.').number(cs % 100, 2);
}

// Returns PAGE_MOVED when the page changed without drawing, so that dmd_attract_tick draws the new
// page in the same tick. Pages 8..22 break out to the shared 250 centisecond timer.
PAGE_RESULT draw_page(int32_t page) {
    DMD_ATTRACT_STATE& a = dmd_attract_state;
    const int32_t c = table_category();
    const bool high_scores = live_adjustment(ADJ_ENABLE_HIGH_SCORES) == 1;
    const bool buy_ins = live_adjustment(ADJ_ALLOW_BUY_IN) != 0;
    const bool todays = live_adjustment(ADJ_DISPLAY_TODAYS_SCORES) == 1;
    const HIGH_SCORE_ENTRY* main = game_data.main_tables[c];
    const HIGH_SCORE_ENTRY* bought = game_data.buy_in_tables[c];
    const HIGH_SCORE_ENTRY* today = game_data_state.todays_best;
    switch (page) {
    case 1:
        dmd_anim_start_hold(3584, 0);
        dmd_attract_page_time(200);
        return PAGE_DRAWN;
    case 2:
        if (first_drawing()) {
            if (attract_audio_allowed()) {
                sound_stop_all();
                sound_attract_clip_b(96);
            }
            dmd_anim_start_hold(3585, 0);
        }
        dmd_attract_page_time(600);
        return PAGE_DRAWN;
    case 3:
        if (first_drawing()) {
            // On page 3, dmd_effect_state.elapsed is reused as the page's own clock, reset on the
            // first drawing, so that dmd_fade_in(1000) brings the notice in late in the page.
            dmd_effect_state.elapsed = 0;
            if (attract_audio_allowed()) {
                sound_stop_all();
                sound_attract_clip_a(96);
            }
            dmd_anim_start_hold(3586, 0);
        }
        dmd_effect_state.elapsed += 2;
        dmd_list_text(DMD_MAKERS_NOTICE, 128, 24, 5, dmd_fade_in(1000));
        dmd_attract_page_time(1400);
        return PAGE_DRAWN;
    case 4: {
        if (attract_audio_allowed() && !sound_speech_busy()) {
            sound_stop_all();
            music_play(MUSIC_ATTRACT);
        }
        // x 2 left-aligns and x 254 right-aligns on column 126, putting the scores of players who
        // took part in the four corners.
        static const int32_t xs[PLAYERS] = {2, 254, 2, 254};
        static const int32_t ys[PLAYERS] = {2, 2, 24, 24};
        for (int32_t n = 0; n < PLAYERS; ++n) {
            if (!dmd_player_took_part(n)) continue;
            DMD_TEXT_BUFFER().score(player_states[n].score, player_states[n].score_carry).draw(xs[n], ys[n], 5, 0);
        }
        dmd_list_text("GAME OVER", 128, 12, 6, 0);
        dmd_attract_page_time(700);
        return PAGE_DRAWN;
    }
    case 5: {
        // Custom settings add a '!' and a line saying which settings are enabled.
        const bool custom = !adjust_are_factory();
        DMD_TEXT_BUFFER line;
        line.add("CREDITS ").number(game_data.credits);
        if (custom) line.ch('!');
        line.draw(128, 12, 6, 0);
        if (custom)
            dmd_list_text(play_factory_settings ? "(FACTORY SETTINGS ARE ENABLED)" : "(CUSTOM SETTINGS ARE ENABLED)", 128,
                          24, 5, 0);
        dmd_attract_page_time(250);
        return PAGE_DRAWN;
    }
    case 6: {
        DMD_TEXT_BUFFER replay;
        // Read as unsigned; tens then caps it at INT32_MAX.
        replay.tens(static_cast<uint32_t>(game_data.audits[AUDIT_REPLAY_LEVEL]));
        two_lines("REPLAY AT", replay.text);
        dmd_attract_page_time(250);
        return PAGE_DRAWN;
    }
    case 7: {
        if (live_adjustment(ADJ_SHOW_DATE_AND_TIME) == 0) return skip_page();
        const int32_t now = game_data.stamps[STAMP_CURRENT_TIME];
        DMD_TEXT_BUFFER time;
        time.at = text_time_of_day(time.at, time.limit(), now, game_data.clock_stamp_seconds);
        DMD_TEXT_BUFFER date;
        date.at = text_date_long(date.at, date.limit(), now);
        two_lines(time.text, date.text);
        dmd_attract_page_time(350);
        return PAGE_DRAWN;
    }
    case 8:
        // With high scores off, pages 8..22 are skipped by jumping to the cycle end, which
        // restarts at page 1.
        if (!high_scores) return go_to(PAGE_CYCLE_END);
        if (adjust_are_factory()) return skip_page();
        two_lines("HIGH SCORE TABLES", play_factory_settings ? "FOR FACTORY SETTINGS" : "FOR CUSTOM SETTINGS");
        break;
    case 9: titled_entry("GRAND CHAMPION", main[0]); break;
    case 10: {
        const HIGH_SCORE_ENTRY& e = game_data.master_of_time[c];
        DMD_TEXT_BUFFER line;
        add_initials(line, e).ch(' ');
        add_hundredths(line, e.score).add(" SECONDS");
        two_lines("MASTER OF TIME", line.text);
        break;
    }
    case 11: {
        const HIGH_SCORE_ENTRY& e = game_data.ramp_champion[c];
        DMD_TEXT_BUFFER line;
        add_initials(line, e).ch(' ').number(e.score).add("-WAY");
        two_lines("RAMP CHAMP", line.text);
        break;
    }
    case 12: two_lines("ALL TIME", "HIGH SCORES"); break;
    case 13: entry_lines(main[1], 1, main[2], 2); break;
    case 14: entry_lines(main[3], 3, main[4], 4); break;
    case 15: titled_entry("TOP TOURNAMENT SCORE", game_data.top_tournament[c]); break;
    case 16: titled_entry("TOP CHALLENGE SCORE", game_data.top_challenge[c]); break;
    case 17:
        // With buy-ins off, the cycle goes straight to today's scores; going backward from 20
        // instead, page 19 hands over to 16.
        if (!buy_ins) return go_to(20);
        two_lines("ALL TIME BUY-IN", "HIGH SCORES");
        break;
    case 18: entry_lines(bought[1], 1, bought[2], 2); break;
    case 19:
        if (!(high_scores && buy_ins)) return go_to(16);
        entry_lines(bought[3], 3, bought[4], 4);
        break;
    case 20:
        if (!todays) return go_to(PAGE_CYCLE_END);
        two_lines("TODAY'S", "HIGH SCORES");
        break;
    case 21: entry_lines(today[0], 1, today[1], 2); break;
    case 22:
        // Going backward from page 1, the cycle wraps to 22, which hands over to 19 or, with high
        // scores off, to 8, which in turn ends the cycle.
        if (!(todays && high_scores)) return go_to(high_scores ? 19 : 8);
        entry_lines(today[2], 3, today[3], 4);
        break;
    case PAGE_CYCLE_END:
        // The end of the cycle: on to the first page at once.
        a.page = 1;
        a.direction = 1;
        a.page_timer = 0;
        return PAGE_MOVED;
    case 24:
    case 27:
    case 30:
    case 33:
        // Each player has three pages in a row: 24, 27, 30 and 33 for score codes, 25.. for
        // records and 26.. for statistics; page 30 belongs to player 2.
        dmd_show_score_code((page - 24) / 3);
        if (a.page != page) return PAGE_MOVED;  // nobody played: back to the notice
        dmd_attract_page_time(6000);
        return PAGE_DRAWN;
    case 25:
    case 28:
    case 31:
    case 34:
        dmd_show_player_records((page - 25) / 3);
        dmd_attract_page_time(2000);
        return PAGE_DRAWN;
    case 26:
    case 29:
    case 32:
    case 35:
        dmd_show_player_statistics((page - 26) / 3);
        dmd_attract_page_time(2000);
        return PAGE_DRAWN;
    case PAGE_CHALLENGE_READY:
    case PAGE_TOURNAMENT_READY:
        special_mode_ready(page == PAGE_TOURNAMENT_READY);
        // Once cancelled, the page has already moved to the notice page with its timer at 0, so
        // the timer must not run here.
        if (cancelled(CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER)) return PAGE_DRAWN;
        dmd_attract_page_time(750);
        return PAGE_DRAWN;
    case PAGE_SETTINGS_ENABLED:
        dmd_list_text(play_factory_settings ? "FACTORY SETTINGS" : "CUSTOM SETTINGS", 128, 6, 1, 0);
        dmd_list_text("HAVE BEEN ENABLED", 128, 18, 1, 0);
        dmd_list_border(15);
        if (cancelled(CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER | CABINET_FIRE)) return PAGE_DRAWN;
        dmd_attract_page_time(500);
        return PAGE_DRAWN;
    case DMD_ATTRACT_PAGE_LOCATING_BALLS:
        dmd_list_text("LOCATING BALLS...", 128, 12, 1, DMD_ATTR_FLASH);
        if (cancelled(CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER | CABINET_FIRE)) return PAGE_DRAWN;
        dmd_attract_page_time(300);
        return PAGE_DRAWN;
    default: return PAGE_DRAWN;
    }
    // The high-score pages all show for the same time.
    dmd_attract_page_time(250);
    return PAGE_DRAWN;
}

}  // namespace

bool dmd_player_took_part(int32_t player) {
    // Needs a valid index, a place in the game and a nonzero ball number.
    if (player < 0 || player >= PLAYERS) return false;
    return player_states[player].in_game != 0 && player_states[player].ball_number != 0;
}

void dmd_attract_tick() {
    DMD_ATTRACT_STATE& a = dmd_attract_state;
    a.page_timer += 2;
    // Cleared on every tick, so only a ready page drawn on this tick can leave either flag set.
    a.attract_tournament_ready = 0;
    a.attract_challenge_ready = 0;
    // The shortcuts are checked only on the cycle pages below 23.
    if (a.page < PAGE_CYCLE_END) attract_shortcuts();
    // After any reset the timer reads 2..12 for six ticks, during which the animation is stopped
    // and nothing is drawn.
    if (a.page_timer < PAGE_DARK_GAP_CS) {
        dmd_anim_stop();
        return;
    }
    // Pages with nothing to show hand over within the tick; a chain of hand-overs ends dark.
    for (int32_t i = 0; i < PAGE_REDIRECT_LIMIT; ++i) {
        if (draw_page(a.page) == PAGE_DRAWN) return;
        // A hand-over that reset the timer, as page 23 does, ends the tick so that the new page
        // starts after the dark gap. If eight hand-overs still draw nothing, the tick ends with
        // nothing drawn.
        if (a.page_timer < PAGE_DARK_GAP_CS) return;
    }
}

void dmd_attract_page_time(int32_t t) {
    DMD_ATTRACT_STATE& a = dmd_attract_state;
    const int32_t pressed = machine_buttons.pressed;
    // A new left-flipper press on pages below 36 steps back and turns the direction backward. From
    // page 24 this gives 23, which is replaced by 22, and from page 1 it gives 22.
    if (a.page < 36 && (pressed & CABINET_LEFT_FLIPPER)) {
        a.direction = -1;
        a.page_timer = 0;
        a.page -= 1;
        if (a.page <= 0 || a.page == PAGE_CYCLE_END) a.page = PAGE_CYCLE_LAST;
        return;
    }
    // A timeout or a new right-flipper press steps forward. From 22 or 35 this wraps to page 1,
    // and from a ready page such as 37 it also goes to page 1, since 38 is at least 36.
    if (a.page_timer >= t || (pressed & CABINET_RIGHT_FLIPPER)) {
        a.page += 1;
        a.direction = 1;
        if (a.page == PAGE_CYCLE_END || a.page >= 36) a.page = 1;
        a.page_timer = 0;
    }
}
