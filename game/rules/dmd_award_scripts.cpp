/*
 * Draws the display scripts for awards, scoring modes and explorations. Each entry point reads the
 * packed script value and timing fields from dmd_effect_state, picks bytes or bit fields out of
 * the value, starts or continues an animation, and queues text lines on the display list.
 * Explorations are table-driven: phase_of_value takes byte 0 as the phase, exploration_phase finds
 * that phase among a member's PHASE rows, runs its animation step and then its status lines. Some
 * phases are handled in code before the table lookup. Many scripts start their animation only on
 * the call where elapsed is zero.
 */
#include "game/rules/dmd_award_scripts.h"

#include <algorithm>

#include "game/machine/machine_world.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/dmd_scripts.h"
#include "game/rules/dmd_text.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_game_flow.h"

namespace {

// The value is read as unsigned so that shifts such as v >> 27 and v >> 31 take the raw bits
// without sign extension.
uint32_t value() { return static_cast<uint32_t>(dmd_effect_state.value); }
// Byte k of v, with 0 the lowest; e.g. byte_of(0x00012A05, 1) is 0x2A, which is 42.
int32_t byte_of(uint32_t v, int32_t k) { return static_cast<int32_t>((v >> (8 * k)) & 0xFFu); }
int32_t elapsed() { return dmd_effect_state.elapsed; }
bool first_drawing() { return dmd_effect_state.elapsed == 0; }

void line(const char* text, int32_t x, int32_t y, int32_t font, int32_t attributes = 0) {
    dmd_list_text(text, x, y, font, attributes);
}
// The weight, clamped to 0..31 and times 8, lands in bits 3..7 of the attribute byte. draw_glyph
// reads it back as (attributes & 0xFF) >> 3. For example, weight 10 gives 80 plus DMD_ATTR_BLEND.
int32_t blend(int32_t weight) { return std::clamp(weight, 0, 31) * 8 + DMD_ATTR_BLEND; }

// Entry 0 is the fallback that text_award_name uses for any award number outside 1..39.
const char* const award_names[40] = {
    "MISSING!",
    "ADVANCE QUICKSHOT",    "ADVANCE AWARDS",    "LIGHT LOCK",          "LIGHT MAGNOSAVE",
    "START EXPLORATION",    "BOOST MULTIPLIERS", "SMALL POINTS",        "ACTIVATE BALL SAVER",
    "SPOT W-A-R-P LETTER",  "ADVANCE TIME DRIVE", "LIGHT EXTRA BALL",   "ULTRA SPINNER",
    "ULTRA JETS",           "ULTRA MAGNOSAVE",   "EXTRA BALL QUICKSHOT", "VERY BIG POINTS",
    "ULTRA BONUS BOOST",    "ULTRA BALL SAVER",  "SPECIAL",             "SECRET VIDEO MODE",
    "FIND THE COW",         "LIGHT ALL QUICKSHOTS", "LIGHT ALL AWARDS", "LIGHT ALL LOCKS",
    "SUPER BONUS BOOST",    "BIG POINTS",        "SUPER BALL SAVER",    "SUPER SPINNER",
    "SUPER JETS",           "SUPER MAGNOSAVE",   "LIGHT TIMEWARP",      "ULTRA SCANNER",
    "ENABLE TIME DRIVE",    "SPOT EMPTY CONTINENTS", "ADVANCE QUORVEX", "MIDNIGHT MADNESS",
    "RAMP RAMPAGE",         "EXTRA BALL",        "LIGHT VIDEO MODE"};

// Builds award k's name in a text buffer and draws it in font 6 at x 128, row y.
void award_name_line(int32_t k, int32_t y, int32_t attributes) {
    DMD_TEXT_BUFFER name;
    name.at = text_award_name(name.at, name.limit(), k);
    name.draw(128, y, 6, attributes);
}

// The current player's score, as the status lines show it.
DMD_TEXT_BUFFER& add_player_score(DMD_TEXT_BUFFER& text) {
    // An out-of-range current_player falls back to player 0, so the index never reads outside
    // player_states.
    const PLAYER_STATE& p = player_states[current_player >= 0 && current_player < PLAYERS ? current_player : 0];
    return text.score(p.score, p.score_carry);
}

// Status lines go on row 24 when at_bottom is nonzero, else on row 1.
int32_t status_row(int32_t at_bottom) { return at_bottom ? 24 : 1; }

// The count of a spinner or jets mode in the corner: b0 less one, 0 for none.
void corner_count_of_b0() {
    // For example, b0 of 4 shows 3. A b0 of 0 shows 0 rather than -1.
    const int32_t b0 = byte_of(value(), 0);
    dmd_show_corner_count(b0 == 0 ? 0 : b0 - 1);
}

// ---- Explorations and modes ----------------------------------------------------------------

enum ANIM_STEP : int8_t { NONE, LOOP, LOOP_MIRRORED, UNTIL_END, UNTIL_END_MIRRORED, HOLD };
// Selects which status lines a phase draws after its animation step.
enum STATUS : int8_t { STATUS_SCORE_PERCENT, STATUS_SCORE_ORDINAL, STATUS_TOTAL, STATUS_NONE };

// One row of an exploration: the phase number matched against byte 0 of the value, how its
// animation plays, and which status lines it draws.
struct PHASE {
    int16_t phase;
    ANIM_STEP step;
    STATUS status;
    int32_t animation;
};

// intro_phase draws the fading three-line title instead of a table row. status_at_bottom is handed
// to the status-line helpers. phase_count must equal the length of phases, because
// exploration_phase walks exactly that many rows.
struct EXPLORATION {
    int32_t intro_phase;
    const char* title;
    const char* line_2;
    const char* line_3;
    int32_t status_at_bottom;
    const PHASE* phases;
    int32_t phase_count;
};

// NONE starts nothing and leaves whatever animation is already playing, so a caller can run its
// own series; channel phase 80 does this.
void run_step(ANIM_STEP step, int32_t animation) {
    switch (step) {
    case LOOP: dmd_effect_anim_loop(animation); break;
    case LOOP_MIRRORED: dmd_effect_anim_loop_mirrored(animation); break;
    case UNTIL_END: dmd_effect_anim_until_end(animation); break;
    case UNTIL_END_MIRRORED: dmd_effect_anim_until_end_mirrored(animation); break;
    case HOLD: dmd_effect_anim_hold(animation); break;
    default: break;
    }
}

// The ordinal line ignores at_bottom and always draws on row 24.
void status_lines(STATUS status, int32_t at_bottom) {
    switch (status) {
    case STATUS_SCORE_PERCENT:
        dmd_show_player_score_line(at_bottom);
        dmd_show_percent_line(at_bottom);
        break;
    case STATUS_SCORE_ORDINAL:
        dmd_show_player_score_line(at_bottom);
        dmd_show_ordinal_line();
        break;
    case STATUS_TOTAL: dmd_show_explore_total(at_bottom); break;
    default: break;
    }
}

// All three lines share one fade value from dmd_fade_in(0), so they appear together.
void intro(const EXPLORATION& x) {
    const int32_t fade = dmd_fade_in(0);
    line(x.title, 128, 3, 6, fade);
    line(x.line_2, 128, 15, 5, fade);
    line(x.line_3, 128, 23, 5, fade);
}

// Draws a member's phase from its table; false when the phase is not in it.
bool exploration_phase(const EXPLORATION& x, int32_t phase) {
    // The intro phase is tested before the table, so a row with the same number would never be
    // reached.
    if (phase == x.intro_phase) {
        intro(x);
        return true;
    }
    // A linear scan in which the first matching row wins.
    for (int32_t i = 0; i < x.phase_count; ++i) {
        const PHASE& p = x.phases[i];
        if (p.phase != phase) continue;
        run_step(p.step, p.animation);
        status_lines(p.status, x.status_at_bottom);
        return true;
    }
    // An unknown phase draws nothing at all, not even status lines.
    return false;
}

int32_t phase_of_value() { return byte_of(value(), 0); }

// In phases that play a series, the next animation starts once the last one has ended.
bool animation_just_gone() { return dmd_effect_state.anim_current == DMD_ANIM_NONE; }

// Phase 80 has step NONE and animation 0. Its series of 2309..2311 is started by
// dmd_show_channel_tunnel before the table is consulted.
constexpr PHASE channel_phases[] = {
    {75, LOOP, STATUS_SCORE_PERCENT, 2304},       {76, UNTIL_END, STATUS_SCORE_PERCENT, 2305},
    {77, LOOP_MIRRORED, STATUS_SCORE_PERCENT, 2306}, {78, UNTIL_END_MIRRORED, STATUS_SCORE_PERCENT, 2307},
    {79, UNTIL_END, STATUS_SCORE_PERCENT, 2308},  {80, NONE, STATUS_SCORE_PERCENT, 0},
    {81, LOOP, STATUS_SCORE_PERCENT, 2310},       {82, LOOP, STATUS_SCORE_PERCENT, 2311},
    {83, UNTIL_END, STATUS_TOTAL, 2312},          {84, UNTIL_END, STATUS_TOTAL, 2313}};
constexpr EXPLORATION channel_tunnel = {74, "CHANNEL TUNNEL", "SHOOT FLASHING SHOTS TO", "INCREASE MINING POWER", 1,
                                        channel_phases, 10};

constexpr PHASE chariot_phases[] = {
    {20, LOOP_MIRRORED, STATUS_SCORE_ORDINAL, 1536}, {21, LOOP, STATUS_SCORE_ORDINAL, 1536},
    {22, LOOP, STATUS_SCORE_ORDINAL, 1537},          {23, LOOP_MIRRORED, STATUS_SCORE_ORDINAL, 1537},
    {24, UNTIL_END, STATUS_SCORE_ORDINAL, 1538},     {25, UNTIL_END_MIRRORED, STATUS_SCORE_ORDINAL, 1538},
    {26, UNTIL_END, STATUS_SCORE_ORDINAL, 1540},     {27, UNTIL_END_MIRRORED, STATUS_SCORE_ORDINAL, 1540},
    {28, UNTIL_END, STATUS_SCORE_ORDINAL, 1539},     {29, UNTIL_END_MIRRORED, STATUS_SCORE_ORDINAL, 1539},
    {30, UNTIL_END, STATUS_SCORE_ORDINAL, 1541},     {31, UNTIL_END_MIRRORED, STATUS_SCORE_ORDINAL, 1541},
    {32, UNTIL_END, STATUS_SCORE_ORDINAL, 1542},     {33, UNTIL_END_MIRRORED, STATUS_SCORE_ORDINAL, 1542},
    {34, UNTIL_END_MIRRORED, STATUS_SCORE_ORDINAL, 1543}, {35, UNTIL_END, STATUS_SCORE_ORDINAL, 1543},
    {36, UNTIL_END, STATUS_TOTAL, 1544},             {37, UNTIL_END, STATUS_TOTAL, 1545}};
constexpr EXPLORATION chariot_race = {19, "CHARIOT RACE", "SHOOT CORRECT SIDE SHOTS", "TO WIN THE RACE", 1,
                                      chariot_phases, 18};

constexpr PHASE dinosaur_phases[] = {
    {65, LOOP, STATUS_SCORE_PERCENT, 768},          {66, LOOP_MIRRORED, STATUS_SCORE_PERCENT, 768},
    {67, LOOP_MIRRORED, STATUS_SCORE_PERCENT, 769}, {68, LOOP, STATUS_SCORE_PERCENT, 769},
    {69, UNTIL_END, STATUS_SCORE_PERCENT, 770},     {70, UNTIL_END, STATUS_SCORE_PERCENT, 771},
    {71, UNTIL_END, STATUS_TOTAL, 772},             {72, UNTIL_END, STATUS_TOTAL, 773},
    {73, UNTIL_END, STATUS_TOTAL, 774}};
// status_at_bottom 0 puts this member's score, percent and total lines on row 1 instead of row 24.
constexpr EXPLORATION dinosaur_stampede = {64, "DINOSAUR STAMPEDE", "SHOOT CORRECT ORBITS TO AVOID",
                                           "STAMPEDING DINOSAURS", 0, dinosaur_phases, 9};

// Phase 7 has no row here; dmd_show_robot_war draws it.
constexpr PHASE robot_phases[] = {
    {1, LOOP, STATUS_SCORE_PERCENT, 3072},      {2, UNTIL_END, STATUS_SCORE_PERCENT, 3075},
    {3, UNTIL_END, STATUS_SCORE_PERCENT, 3076}, {4, UNTIL_END, STATUS_SCORE_PERCENT, 3073},
    {5, UNTIL_END_MIRRORED, STATUS_SCORE_PERCENT, 3073}, {6, UNTIL_END_MIRRORED, STATUS_SCORE_PERCENT, 3074},
    {8, HOLD, STATUS_TOTAL, 3079}};
constexpr EXPLORATION robot_war = {0, "ROBOT WAR", "SHOOT DROP TARGETS TO", "ATTACK AND DESTROY ENEMY", 1,
                                   robot_phases, 7};

constexpr PHASE plant_phases[] = {
    {10, LOOP, STATUS_SCORE_PERCENT, 2816},      {11, HOLD, STATUS_SCORE_PERCENT, 2819},
    {12, HOLD, STATUS_SCORE_PERCENT, 2820},      {13, UNTIL_END_MIRRORED, STATUS_SCORE_PERCENT, 2817},
    {14, UNTIL_END, STATUS_SCORE_PERCENT, 2818}, {15, UNTIL_END, STATUS_SCORE_PERCENT, 2821},
    {16, LOOP, STATUS_SCORE_PERCENT, 2822},      {17, UNTIL_END, STATUS_TOTAL, 2823},
    {18, HOLD, STATUS_TOTAL, 2824}};
constexpr EXPLORATION anti_matter_plant = {9, "ANTI-MATTER PLANT", "SHOOT FOR THE JET BUMPERS",
                                           "TO PENETRATE REACTOR CORE", 1, plant_phases, 9};

constexpr PHASE volcano_phases[] = {
    {39, LOOP, STATUS_SCORE_PERCENT, 512},      {40, LOOP, STATUS_SCORE_PERCENT, 513},
    {41, UNTIL_END, STATUS_SCORE_PERCENT, 514}, {42, UNTIL_END, STATUS_SCORE_PERCENT, 515},
    {43, LOOP, STATUS_SCORE_PERCENT, 516},      {44, UNTIL_END, STATUS_TOTAL, 517},
    {45, UNTIL_END, STATUS_TOTAL, 518}};
constexpr EXPLORATION volcano = {38, "VOLCANO", "SHOOT SPINNER TO COLLECT WATER", "DROP WATER BY SHOOTING RAMPS", 1,
                                 volcano_phases, 7};

// Phases 61 and 62 have no rows here; dmd_show_mount_rushmore handles them.
constexpr PHASE rushmore_phases[] = {
    {54, LOOP, STATUS_SCORE_PERCENT, 2048},      {55, UNTIL_END, STATUS_SCORE_PERCENT, 2049},
    {56, LOOP, STATUS_SCORE_PERCENT, 2050},      {57, UNTIL_END, STATUS_SCORE_PERCENT, 2051},
    {58, LOOP, STATUS_SCORE_PERCENT, 2052},      {59, UNTIL_END, STATUS_SCORE_PERCENT, 2053},
    {60, LOOP, STATUS_SCORE_PERCENT, 2054},      {63, HOLD, STATUS_TOTAL, 2057}};
constexpr EXPLORATION mount_rushmore = {53, "MOUNT RUSHMORE", "SHOOT FLASHING RAMPS TO", "SCALE MOUNT RUSHMORE", 1,
                                        rushmore_phases, 8};

// Phases 47 and 48 have no rows here; dmd_show_pyramid handles them.
constexpr PHASE pyramid_phases[] = {
    {49, LOOP, STATUS_SCORE_PERCENT, 1283}, {50, UNTIL_END, STATUS_SCORE_PERCENT, 1284},
    {51, UNTIL_END, STATUS_TOTAL, 1286},    {52, UNTIL_END, STATUS_TOTAL, 1287}};
constexpr EXPLORATION pyramid = {46, "PYRAMID", "SHOOT FLASHING SHOTS TO", "EXPLORE THE PYRAMID", 1, pyramid_phases, 4};

}  // namespace

// Any k outside 1..39 yields "MISSING!". The return value is text_append's end of text.
char* text_award_name(char* destination, const char* limit, int32_t k) {
    return text_append(destination, limit, award_names[k >= 1 && k <= 39 ? k : 0]);
}
// Assumes destination holds TEXT_SHORT_CAPACITY bytes, which is used as the limit.
void text_award_name(char* destination, int32_t k) {
    text_award_name(destination, destination + TEXT_SHORT_CAPACITY, k);
}

void dmd_show_number_fade_out() { DMD_TEXT_BUFFER().number(dmd_effect_state.value).draw(128, 9, 2, dmd_fade_out(50)); }
// A negative count is drawn as 0.
void dmd_show_corner_count(int32_t n) { DMD_TEXT_BUFFER().number(n < 0 ? 0 : n).draw(254, 1, 5, 0); }
void dmd_show_points_big(int32_t v) { DMD_TEXT_BUFFER().tens(v).draw(128, 6, 4, 0); }

// Bit 8 of the value picks the presentation. When set, animation 12 plays mirrored and the name
// fades out: blend(68 - elapsed) is full until elapsed 37 and gone from 68. When clear, the
// animation plays unmirrored and the name fades in: blend((elapsed - 25) / 2) is 0 until elapsed
// 26 and full at 87.
void dmd_show_award_name() {
    const uint32_t v = value();
    if (v & 0x100u) {
        if (first_drawing()) dmd_anim_start_hold(12, DMD_ANIM_MIRROR);
        award_name_line(byte_of(v, 0), 12, blend(68 - elapsed()));
    } else {
        if (first_drawing()) dmd_anim_start_hold(12, 0);
        award_name_line(byte_of(v, 0), 12, blend((elapsed() - 25) / 2));
    }
}
// The whole value, not just byte 0, is taken as the award number.
void dmd_show_award_name_mirrored() {
    if (first_drawing()) dmd_anim_start_hold(12, DMD_ANIM_MIRROR);
    award_name_line(dmd_effect_state.value, 12, blend(68 - elapsed()));
}
// Byte 0 names the award on row 3, and all bits from 8 up name the award on row 19.
void dmd_show_two_awards() {
    const uint32_t v = value();
    dmd_effect_anim_loop(83);
    award_name_line(byte_of(v, 0), 3, 0);
    award_name_line(static_cast<int32_t>(v >> 8), 19, 0);
}
// The top five bits (v >> 27) choose the animation through dmd_effect_anim_number. The low 27 bits
// are the points, which flash while elapsed is below 150.
void dmd_show_award_points() {
    const uint32_t v = value();
    if (first_drawing()) dmd_anim_start_hold(dmd_effect_anim_number(static_cast<int32_t>(v >> 27)), 0);
    DMD_TEXT_BUFFER().number(v & 0x7FFFFFFu).draw(128, 8, 2, elapsed() < 150 ? DMD_ATTR_FLASH : 0);
}

void dmd_show_frenzy_title() {
    struct TITLE {
        ANIM_STEP step;
        int32_t animation;
        const char* first;
        const char* second;
    };
    static const TITLE titles[9] = {{HOLD, 3849, "END OF TIME", "MACHINE FRENZY"},
                                    {LOOP, 6, "QUICKSHOT MANIA", "IS ACTIVATED"},
                                    {LOOP, 7, "RAMP RAMPAGE", "IS ENABLED"},
                                    {LOOP, 32, "ULTRA JETS", "ARE POWERED UP"},
                                    {LOOP, 33, "ULTRA SPINNER", "IS READY"},
                                    {LOOP, 47, "ULTRA FIND", "THE COW"},
                                    {LOOP, 10, "ULTRA", "TIME WARP FRENZY"},
                                    {LOOP, 11, "GLOBAL DOMINATION", "HAS BEGUN"},
                                    {HOLD, 25, "SCORE 1,000,000,000", "TO LIGHT EXTRA BALL"}};
    const uint32_t v = value();
    // Values above 8 draw nothing, which keeps the index inside titles.
    if (v > 8) return;
    const TITLE& t = titles[v];
    run_step(t.step, t.animation);
    // The titles fade in together and reach full weight 31 at elapsed 62.
    const int32_t fade = blend(std::min(elapsed() / 2, 31));
    line(t.first, 128, 6, 6, fade);
    line(t.second, 128, 18, 6, fade);
}

namespace {
// The name of a bang at one of three places, by the value's low two bits (3: no name).
void bang_name(const char* name, const int32_t (&xs)[3], const int32_t (&ys)[3]) {
    // The low two bits index xs and ys; 3 draws no name.
    const int32_t place = static_cast<int32_t>(value() & 3);
    if (place < 3) line(name, xs[place], ys[place], 6);
}
}  // namespace

// Bits 4..7 pick the name, and only kinds 1..3 have one. Bits 8 and up count thirds of a million:
// n = 4 gives 1 * 1000000 + 1 * 333330 = 1333330.
void dmd_show_bang() {
    const uint32_t v = value();
    if (first_drawing()) dmd_anim_start_hold(75, 0);
    static const char* const names[4] = {nullptr, "BANG!", "BIG BANG!", "MEGABANG!"};
    const uint32_t kind = (v >> 4) & 15;
    if (kind >= 1 && kind <= 3) bang_name(names[kind], {8, 72, 52}, {12, 4, 18});
    const int64_t n = v >> 8;
    DMD_TEXT_BUFFER().number(n / 3 * 1000000 + (n % 3) * 333330, 2).draw(128, 9, 2, dmd_fade_out(25));
}
// The place comes from the low two bits, as in dmd_show_bang. Bits 8 and up times 3,000,000 give
// the points, e.g. 2 shows 6000000.
void dmd_show_ultra_bang() {
    const uint32_t v = value();
    if (first_drawing()) dmd_anim_start_hold(32, 0);
    bang_name("ULTRA BANG!", {8, 56, 44}, {12, 4, 18});
    DMD_TEXT_BUFFER().number(int64_t{v >> 8} * 3000000, 2).draw(128, 9, 2, dmd_fade_out(25));
}

namespace {
// Byte 3 is the kind. Kind 2 shows "EXTRA BALL IS LIT". Any other kind shows the scan count from
// the low 12 bits and the target from bits 12..23, labelled only for kinds 0 and 1. For example, v
// = 0x000C8019 reads "25 SCANS, EXTRA BALL LIT AT 200".
void scanner_ready(const char* title) {
    const uint32_t v = value();
    if (first_drawing()) dmd_anim_start_hold(12, 0);
    line(title, 128, 8, 6, DMD_ATTR_FLASH);
    DMD_TEXT_BUFFER text;
    const int32_t kind = byte_of(v, 3);
    if (kind == 2) {
        text.add("EXTRA BALL IS LIT");
    } else {
        text.number(v & 0xFFF).add(" SCANS, ");
        if (kind == 0) text.add("EXTRA BALL LIT AT ");
        else if (kind == 1) text.add("SUPER SCANNER AT ");
        text.number((v >> 12) & 0xFFF);
    }
    text.draw(128, 20, 5, 0);
}
}  // namespace

void dmd_show_scanner_ready() { scanner_ready("THE SCANNER IS READY"); }
void dmd_show_super_scanner_ready() { scanner_ready("SUPER SCANNER READY"); }

void dmd_show_super_jets_hits() {
    dmd_effect_anim_loop(5);
    DMD_TEXT_BUFFER().number(dmd_effect_state.value).add(" MORE HITS").draw(128, 6, 6, 0);
    line("FOR SUPER JETS", 128, 18, 6);
}

// Animation 77 is started only on the first drawing, and not when 77 is already current, so a
// running 77 is not restarted. Any value of 256 or more adds a second line with byte 1 as the
// extra-ball multiplier.
void dmd_show_bonus_multipliers() {
    const uint32_t v = value();
    if (first_drawing() && dmd_effect_state.anim_current != 77) dmd_anim_start_hold(77, 0);
    line("BONUS MULTIPLIERS", 128, 2, 6);
    DMD_TEXT_BUFFER().add("AT *").number(byte_of(v, 0)).draw(128, 12, 6, 0);
    if (v >= 256) DMD_TEXT_BUFFER().add("EXTRA BALL LIT AT *").number(byte_of(v, 1)).draw(128, 24, 5, 0);
}

// Bits 16..31 times 10,000 are the running total, byte 1 times 10,000 is the value per spin, and
// byte 0 feeds the corner count.
void dmd_show_super_spinner() {
    const uint32_t v = value();
    dmd_effect_anim_loop(29);
    DMD_TEXT_BUFFER().tens(int64_t{v >> 16} * 10000).draw(128, 6, 4, 0);
    DMD_TEXT_BUFFER().tens(int64_t{byte_of(v, 1)} * 10000).add(" POINTS PER SPIN").draw(128, 24, 5, DMD_ATTR_FLASH);
    corner_count_of_b0();
}

namespace {
// The total is v >> 8 times 300,000, and the value per hit is fixed at 3,000,000. Byte 0 feeds the
// corner count.
void ultra_mode(int32_t animation, const char* per) {
    const uint32_t v = value();
    dmd_effect_anim_loop(animation);
    DMD_TEXT_BUFFER().tens(int64_t{v >> 8} * 300000).draw(128, 6, 4, 0);
    DMD_TEXT_BUFFER().number(3000000).add(per).draw(128, 24, 5, DMD_ATTR_FLASH);
    corner_count_of_b0();
}
}  // namespace

void dmd_show_ultra_spinner() { ultra_mode(33, " POINTS PER SPIN"); }
void dmd_show_ultra_jets() { ultra_mode(32, " POINTS PER JET"); }

// Bits 16 and up times 100,000 are the total. Bits 8..11 give the millions for the next ramp and
// bits 12..15 its multiplier. For example, v = 0x00032500 shows 300000 and then 5000000 '*' 2.
// When the millions are 0, the line shows 100000000 with no multiplier.
void dmd_show_ramp_rampage() {
    const uint32_t v = value();
    dmd_effect_anim_loop(7);
    DMD_TEXT_BUFFER().tens(int64_t{v >> 16} * 100000).draw(128, 6, 4, 0);
    const int32_t millions = static_cast<int32_t>((v >> 8) & 15);
    DMD_TEXT_BUFFER next;
    if (millions == 0) next.number(100000000);
    else next.number(int64_t{millions} * 1000000).ch('*').number((v >> 12) & 15);
    next.add(" FOR NEXT SIDE RAMP").draw(128, 24, 5, DMD_ATTR_FLASH);
    corner_count_of_b0();
}

// Bits 8 and up are millions, and byte 0 is the multiplier shown after " *".
void dmd_show_quickshot_value() {
    const uint32_t v = value();
    DMD_TEXT_BUFFER().number(int64_t{v >> 8} * 1000000).add(" *").number(byte_of(v, 0)).draw(128, 12, 1, DMD_ATTR_FLASH);
}

// Bit 31 doubles the value, bits 28..30 are the count c, and the low 27 bits are the base. The big
// number is base times 2 if doubled, times c. For example, base 500000, c 3 and doubled show
// 3000000.
void dmd_show_quickshot() {
    const uint32_t v = value();
    dmd_effect_anim_loop(6);
    const bool doubled = (v >> 31) != 0;
    const int64_t c = (v >> 28) & 7;
    const int64_t q = int64_t{v & 0x7FFFFFFu} * (doubled ? 2 : 1);
    DMD_TEXT_BUFFER().number(q * c).draw(128, 8, 2, 0);
    DMD_TEXT_BUFFER().add(doubled ? "DOUBLE QUICKSHOT*" : "QUICKSHOT*").number(c).draw(128, 24, 5, DMD_ATTR_FLASH);
}

void dmd_show_extra_ball_quickshot() {
    // A negative value is treated as 0. The value splits as v / 100 and v % 100 around a colon, so
    // 1234 shows 12 and 34.
    const int32_t v = std::max(0, dmd_effect_state.value);
    dmd_effect_anim_loop(6);
    line("EXTRA BALL QUICKSHOT", 128, 6, 6);
    DMD_TEXT_BUFFER().number(v / 100, 2).ch(':').number(v % 100, 2).draw(128, 18, 6, 0);
}

void dmd_show_all_switches_10() {
    DMD_TEXT_BUFFER().tens(dmd_effect_state.value).draw(128, 6, 4, 0);
    line("ALL SWITCHES SCORE 10!", 128, 24, 5, DMD_ATTR_FLASH);
}

// A byte 1 of 0 hides the line. Otherwise byte 1 less one is drawn at x 1, and the current
// player's score at x 128, both dimmed.
void dmd_show_player_score_line(int32_t at_bottom) {
    const int32_t b1 = byte_of(value(), 1);
    if (b1 == 0) return;
    const int32_t row = status_row(at_bottom);
    DMD_TEXT_BUFFER().number(b1 - 1).draw(1, row, 5, DMD_ATTR_DIMMED);
    DMD_TEXT_BUFFER score;
    add_player_score(score).draw(128, row, 5, DMD_ATTR_DIMMED);
}
// Hidden when byte 1 is 0, like the score line. The percentage in byte 2 is capped at 99.
void dmd_show_percent_line(int32_t at_bottom) {
    const uint32_t v = value();
    if (byte_of(v, 1) == 0) return;
    DMD_TEXT_BUFFER().number(std::min(byte_of(v, 2), 99)).ch('%').draw(254, status_row(at_bottom), 5, DMD_ATTR_DIMMED);
}
// Byte 2 of 0 reads "4TH", and 3 or more reads "1ST".
void dmd_show_ordinal_line() {
    const uint32_t v = value();
    if (byte_of(v, 1) == 0) return;
    static const char* const places[4] = {"4TH", "3RD", "2ND", "1ST"};
    line(places[std::min(byte_of(v, 2), 3)], 253, 24, 5, DMD_ATTR_DIMMED);
}
void dmd_show_explore_total(int32_t at_bottom) {
    // The whole value goes to exploration_result_points. Its result divided by 10 is passed to
    // tens.
    const int64_t points = exploration_result_points(dmd_effect_state.value);
    DMD_TEXT_BUFFER().add("EXPLORE TOTAL: ").tens(points / 10).draw(128, status_row(at_bottom), 5, DMD_ATTR_DIMMED);
}

void dmd_show_channel_tunnel() {
    const int32_t phase = phase_of_value();
    // Phase 80 starts the next animation of its series only when nothing is playing.
    if (phase == 80 && animation_just_gone()) {
        // 2309, 2310, 2311 in turn, each once the one before has ended.
        const int32_t previous = dmd_effect_state.anim_previous;
        // The previous animation picks the next: 2309 gives 2310, 2310 gives 2311, and anything
        // else, including 2311, gives 2309.
        dmd_anim_start(previous == 2309 ? 2310 : previous == 2310 ? 2311 : 2309, 0);
    }
    // Phase 80 still goes through the table, so its score and percent lines are drawn.
    exploration_phase(channel_tunnel, phase);
}
void dmd_show_chariot_race() { exploration_phase(chariot_race, phase_of_value()); }
void dmd_show_dinosaur_stampede() { exploration_phase(dinosaur_stampede, phase_of_value()); }
void dmd_show_anti_matter_plant() { exploration_phase(anti_matter_plant, phase_of_value()); }
void dmd_show_volcano() { exploration_phase(volcano, phase_of_value()); }

void dmd_show_robot_war() {
    const int32_t phase = phase_of_value();
    // Phase 7 plays 3078 and then 3077 through dmd_effect_anim_then, with the total on row 24.
    if (phase == 7) {
        dmd_effect_anim_then(3078, 3077);
        dmd_show_explore_total(1);
        return;
    }
    exploration_phase(robot_war, phase);
}

void dmd_show_mount_rushmore() {
    const int32_t phase = phase_of_value();
    if (phase == 61) {
        dmd_show_explore_total(1);
        dmd_effect_anim_then(2055, 2056);
        return;
    }
    // A time above 300 plays 2055 to its end. At exactly 300 or 299, 2056 is started. Below 299
    // nothing new is started.
    if (phase == 62) {
        dmd_show_explore_total(1);
        const int32_t left = dmd_effect_state.time;
        if (left > 300) dmd_effect_anim_until_end(2055);
        else if (left >= 299) dmd_anim_start(2056, 0);
        return;
    }
    exploration_phase(mount_rushmore, phase);
}

void dmd_show_pyramid() {
    const int32_t phase = phase_of_value();
    // Both phases draw the score and percent lines on row 1.
    if (phase == 47 || phase == 48) {
        if (phase == 47) {
            dmd_effect_anim_loop(1281);
        } else if (animation_just_gone()) {
            if (dmd_effect_state.anim_previous == 1282) dmd_effect_state.time = 0;
            else dmd_anim_start(1282, 0);
        }
        dmd_show_player_score_line(0);
        dmd_show_percent_line(0);
        return;
    }
    exploration_phase(pyramid, phase);
}

// Byte 0 is the phase, and bits 16 and up times 500,000 are the total. Phases 86, 94, 95 and any
// other phase not listed draw nothing.
void dmd_show_global_domination() {
    const uint32_t v = value();
    const int32_t phase = byte_of(v, 0);
    const int64_t total = int64_t{v >> 16} * 500000;
    if (phase == 85) {
        dmd_effect_anim_loop(11);
        const int32_t fade = dmd_fade_in(0);
        line("GLOBAL DOMINATION", 128, 3, 6, fade);
        line("ALL SWITCHES SCORE", 128, 15, 5, fade);
        line("500,000 * LIT CONTINENTS", 128, 23, 5, fade);
        dmd_show_player_score_line(1);
    } else if ((phase >= 87 && phase <= 93) || phase == 96) {
        dmd_effect_anim_loop(11);
        DMD_TEXT_BUFFER().tens(total).draw(128, 6, 4, 0);
        // The score per switch is phase * 500000 - 43000000: phase 87 gives 500000, 93 gives
        // 3500000 and 96 gives 5000000.
        DMD_TEXT_BUFFER()
            .add("ALL SWITCHES SCORE ")
            .number(int64_t{phase} * 500000 - 43000000)
            .draw(128, 24, 5, DMD_ATTR_FLASH);
        const int32_t b1 = byte_of(v, 1);
        // Byte 1 of 0 gives -1, which dmd_show_corner_count draws as 0.
        dmd_show_corner_count(b1 - 1);
    } else if (phase == 97) {
        dmd_anim_stop();
        // The total is capped at INT32_MAX before it is narrowed for dmd_show_total.
        dmd_show_total(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)), "GLOBAL TOTAL");
    }
}
