#pragma once
// Display effects in a game and the attract pages outside one.
#include <cstdint>

#include "game/machine/game_data.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct DMD_EFFECT_STATE {
    int32_t id;  // 0 is the score display, the resting effect of a game
    int32_t time;
    int32_t value;
    int32_t elapsed;
    int32_t next_id;
    int32_t next_time;
    int32_t next_value;
    int32_t anim_current;   // the animation seen by this tick
    int32_t anim_previous;  // and by the one before, so an ending shows as n then -1
};

struct DMD_ATTRACT_STATE {
    int32_t page_timer;
    int32_t page;
    int32_t direction;
    int32_t hold_fire;
    int32_t hold_both_flippers;
    int32_t hold_right_flipper;
    int32_t hold_left_flipper;
    int32_t attract_tournament_ready;
    int32_t attract_challenge_ready;
    int32_t play_factory_settings;
};
#pragma GCC diagnostic pop

constexpr int32_t DMD_ATTRACT_PAGE_GAME_OVER = 4;
constexpr int32_t DMD_ATTRACT_PAGE_LOCATING_BALLS = 40;
// The maker's line under the title picture and at the end of the credits.
constexpr const char* DMD_MAKERS_NOTICE = "QUORVEX BY THE QUORVEX TEAM";
constexpr int32_t DMD_EFFECT_SCORES = 0;
constexpr int32_t DMD_EFFECT_LAST = 157;

extern DMD_EFFECT_STATE& dmd_effect_state;
extern DMD_ATTRACT_STATE& dmd_attract_state;
extern int32_t& play_factory_settings;

int32_t dmd_effect_current();
void dmd_effect_tick();
void dmd_attract_tick();
void dmd_attract_from_first_page();
void dmd_attract_from_game_over();
void dmd_attract_from_locating_balls();

// The rest of this unit's interface; the bodies are filled as its rules are built.
void dmd_effect_request(int32_t id, int32_t time);
void dmd_effect_request_value(int32_t id, int32_t time, int32_t value);
void dmd_effect_set(int32_t id, int32_t time);
void dmd_effect_set_value(int32_t id, int32_t time, int32_t value);
void dmd_effect_queue(int32_t id, int32_t time);
void dmd_effect_queue_value(int32_t id, int32_t time, int32_t value);
int32_t dmd_effect_value();
int32_t dmd_effect_update_value(int32_t id, int32_t value);
void dmd_attract_page_time(int32_t t);
void dmd_effect_anim_hold(int32_t n);
void dmd_effect_anim_hold_mirrored(int32_t n);
void dmd_effect_anim_loop(int32_t n);
void dmd_effect_anim_loop_mirrored(int32_t n);
void dmd_effect_anim_until_end(int32_t n);
void dmd_effect_anim_until_end_mirrored(int32_t n);
void dmd_effect_anim_then(int32_t a, int32_t b);
int32_t dmd_effect_anim_number(int32_t k);
int32_t dmd_fade_in(int32_t start);
int32_t dmd_fade_out(int32_t start);
int32_t dmd_fade_in_out(int32_t start);
int32_t dmd_fade_in_out_long();
// Total screens by number: 0..7 the totals of effects 111..118, 8 "END OF TIME TOTAL", 9 "DAWN OF
// TIME TOTAL", 10 "GLOBAL TOTAL", 11 "UNIVERSE SAVED!"; other numbers draw the value alone.
void dmd_show_total(int32_t value, int32_t title);
void dmd_show_skill_choice();

// The title at the top, the value (at least two digits) flashing below it.
void dmd_show_total(int32_t value, const char* title);
void dmd_attract_from_page(int32_t page);

// A line of display text built piece by piece, then appended to the display list. Every piece is
// cut at the buffer's end, so a line can never run past it; numbers wider than an int are shown at
// its largest value.
struct DMD_TEXT_BUFFER {
    static constexpr int32_t CAPACITY = 128;
    char text[CAPACITY];
    char* at;

    DMD_TEXT_BUFFER();
    DMD_TEXT_BUFFER& add(const char* piece);
    DMD_TEXT_BUFFER& ch(char c);
    DMD_TEXT_BUFFER& number(int64_t value, int32_t min_width = 1);
    // Points kept in units of ten.
    DMD_TEXT_BUFFER& tens(int64_t value);
    DMD_TEXT_BUFFER& score(int32_t low, int32_t high);
    const char* limit() const { return text + CAPACITY; }
    void draw(int32_t x, int32_t y, int32_t font, int32_t attributes) const;
};

// A high-score entry: with a rank (1..) and no billions, "3) "; then the initials and the score.
void dmd_score_line(DMD_TEXT_BUFFER& line, const HIGH_SCORE_ENTRY& entry, int32_t rank);

DMD_TEXT_BUFFER& add_initials(DMD_TEXT_BUFFER& line, const HIGH_SCORE_ENTRY& entry);
// A player of the last (or current) game: joined, with a ball count.
bool dmd_player_took_part(int32_t player);

// Attributes of a dimmed line.
constexpr int32_t DMD_ATTR_DIMMED = 194;
