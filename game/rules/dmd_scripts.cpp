/*
 * Draws the display pages for individual effects and screens by adding text lines, borders and
 * images to the display list. Most pages unpack dmd_effect_state.value into bytes or bit fields
 * that choose the page variant and the numbers shown. Player data is read from player_states,
 * game_data and rules_flow. Lines are assembled in DMD_TEXT_BUFFER and drawn straight away, so the
 * order of draw calls is the order in which they enter the list.
 */
#include "game/rules/dmd_scripts.h"

#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_world.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/dmd_text.h"
#include "game/rules/rules_game_flow.h"

namespace {

// Indexes into the adjustment tables; a tilt-warnings setting of 11 is shown as tilt disabled, and
// IMAGE_PULSE is an overlay image drawn over maps.
enum : int32_t { ADJ_TILT_WARNINGS = 2, ADJ_NOVICE_MODE_TIME = 14, ADJ_EUROPEAN_SCORE_FORMAT = 15 };
constexpr int32_t TILT_DISABLED = 11;
constexpr int32_t IMAGE_PULSE = 8;

// Read as unsigned so that right shifts bring in zeros and byte 3 comes out as 0..255 even when
// the top bit is set.
uint32_t value() { return static_cast<uint32_t>(dmd_effect_state.value); }
// byte_of(0x01020304, 0) gives 4, and byte_of(0x01020304, 3) gives 1.
int32_t byte_of(uint32_t v, int32_t k) { return static_cast<int32_t>((v >> (8 * k)) & 0xFFu); }

const PLAYER_STATE& record_of(int32_t player) {
    // An out-of-range player number falls back to player 0, so lookups stay inside player_states.
    return player_states[player >= 0 && player < PLAYERS ? player : 0];
}
const PLAYER_STATE& current_record() { return record_of(current_player); }

void line(const char* text, int32_t x, int32_t y, int32_t font, int32_t attributes = 0) {
    dmd_list_text(text, x, y, font, attributes);
}
void two_lines(const char* first, const char* second, int32_t font = 6, int32_t attributes = 0) {
    // Rows 6 and 18, both at x 128.
    line(first, 128, 6, font, attributes);
    line(second, 128, 18, font, attributes);
}

// "1 THING", "3 THINGS", "NO THINGS".
DMD_TEXT_BUFFER& add_count(DMD_TEXT_BUFFER& text, int32_t n, const char* one, const char* many) {
    // The plural piece begins with a space, so zero reads "NO EXTRA BALLS".
    if (n == 0) return text.add("NO").add(many);
    return text.number(n).add(n == 1 ? one : many);
}

// A game's decimal mark for times: the comma with the European format.
char decimal_mark() { return game_data.adjustments[ADJ_EUROPEAN_SCORE_FORMAT] == 1 ? ',' : '.'; }

// Reads the adjustment snapshot rather than game_data.adjustments.
int32_t snapshot_adjustment(int32_t n) { return game_data_state.adjust_snapshot[n]; }

// Characters of the initials entry as the display shows them: rub-out '<', end '.', space '\'.
char initials_character(int32_t code) {
    // Codes outside the printable range 32..126 show as a space.
    switch (code) {
    case '[': return '<';
    case '\\': return '.';
    case ']': return '\\';
    default: return code >= 32 && code < 127 ? static_cast<char>(code) : ' ';
    }
}

// Indexed by souvenir number 0..19; plurals start with a space because a count is printed before
// them.
const char* const souvenir_names[20] = {
    "A T-REX TOOTH",   "THE FIRST WHEEL", "A DINOSAUR EGG", "A BABY PTERODACTYL",   "AN ASTEROID",
    "A BRONZE SWORD",  "A TYRIAN TOGA",   "A DEATH MASK",   "A PAPYRUS SCROLL",     "AN ANKH",
    "A MAGNET",        "A PINBALL",       "A MOBILE PHONE", "A COUCH POTATO",       "A PINT OF MILK",
    "A ROCKET BOARD",  "A HOLOGRAM PROJECTOR", "A RAY GUN", "A RED KNIGHT 3000",    "AN ANTI-MATTER BATTERY"};
const char* const souvenir_plurals[20] = {
    " TREX TEETH",     " FIRST WHEELS",   " DINOSAUR EGGS", " BABY PTERODACTYLS",   " ASTEROIDS",
    " BRONZE SWORDS",  " TYRIAN TOGAS",   " DEATH MASKS",   " PAPYRUS SCROLLS",     " ANKHS",
    " MAGNETS",        " PINBALLS",       " MOBILE PHONES", " COUCH POTATOS",       " PINTS OF MILK",
    " ROCKET BOARDS",  " HOLOGRAM PROJECTORS", " RAY GUNS", " RED KNIGHT 3000S",    " ANTI-MATTER BATTERYS"};

// The page number selects a layout, and n, m and k are the page's own numbers. Pages that fill a
// and b fall through to two_lines at the end; pages with another layout draw their own lines and
// return.
void status_page(int32_t page, int32_t n, int32_t m, int32_t k) {
    DMD_TEXT_BUFFER a;
    DMD_TEXT_BUFFER b;
    switch (page) {
    case 1:
        a.add("--- VORLASKIN! ---");
        b.add("PLAYER ").number(n + 1).add(" STATUS");
        break;
    case 2: {
        static const char* const firsts[6] = {"YOU ARE AT THE", "YOU ARE IN THE", "YOU ARE AT THE",
                                              "YOU ARE IN",     "YOU ARE IN THE", "YOU ARE IN THE"};
        static const char* const zones[6] = {"DAWN OF TIME", "FUTURE", "END OF TIME", "ANCIENT ROME", "PREHISTORIC AGE",
                                             "PRESENT"};
        // A zone outside 0..5 draws nothing.
        if (n < 0 || n > 5) return;
        a.add(firsts[n]);
        b.add(zones[n]);
        break;
    }
    case 3:
        a.add("ULTRA JACKPOT AT");
        // Bytes 1..3 of the value, in millions: a value of 0x503 is page 3 with 5, which shows
        // 5000000.
        b.number(static_cast<int64_t>(value() >> 8) * 1000000);
        break;
    case 4:
        add_count(a, n, " EXTRA BALL", " EXTRA BALLS");
        add_count(b, m, " LIT EXTRA BALL", " LIT EXTRA BALLS");
        break;
    case 5:
        line("BONUS MULTIPLIERS", 128, 2, 6);
        a.add("ARE AT *").number(n);
        if (m != 0) a.add(" AND HELD");
        a.draw(128, 12, 6, 0);
        // The third row appears only when an extra-ball target k is set.
        if (k != 0) DMD_TEXT_BUFFER().add("EXTRA BALL LIT AT *").number(k).draw(128, 24, 5, 0);
        return;
    case 6:
        add_count(a, n, " SCANNER", " SCANNERS").draw(128, 6, 6, 0);
        // While n is below m, the extra-ball target is shown; once it is reached, the super
        // scanner target k is shown instead.
        if (n < m) b.add("EXTRA BALL LIT AT ").number(m);
        else b.add("SUPER SCANNER LIT AT ").number(k);
        b.draw(128, 18, 5, 0);
        return;
    case 7:
        add_count(a, n, " CONTINENT", " CONTINENTS");
        // When the target is met, the count alone is drawn one row lower, at 12.
        if (n >= m) {
            a.draw(128, 12, 6, 0);
        } else {
            a.draw(128, 6, 6, 0);
            b.add("EXTRA BALL LIT AT ").number(m).draw(128, 18, 5, 0);
        }
        return;
    case 8:
        // A level of 0 means super jets are not reached yet, so the remaining hits k are shown.
        if (n != 0) {
            a.add("SUPER JETS ARE AT");
            b.add("LEVEL ").number(n);
            if (m != 0) b.add(" AND HELD");
        } else {
            a.number(k).add(" MORE HITS");
            if (m != 0) a.add(" (HELD)");
            b.add("FOR SUPER JETS");
        }
        break;
    case 9:
        add_count(a, n, " PIECE OF", " PIECES OF");
        b.add("TACHYONIUM");
        break;
    case 10:
        // A snapshot tilt-warnings setting of 11 replaces the warning count.
        if (snapshot_adjustment(ADJ_TILT_WARNINGS) == TILT_DISABLED) a.add("TILT DISABLED");
        else add_count(a, n, " TILT WARNING", " TILT WARNINGS");
        a.draw(128, 12, 6, 0);
        return;
    case 11:
    case 12:
    case 13:
    case 14: {
        static const char* const eras[4] = {"THE PREHISTORIC AGE", "ANCIENT ROME", "THE PRESENT", "THE DISTANT FUTURE"};
        dmd_show_zone_map(n, m);
        // Pages 11..14 map to eras 0..3; the fade value from dmd_fade_out is used as the attribute
        // byte.
        line(eras[page - 11], 128, 11, 6, dmd_fade_out(50));
        return;
    }
    case 15: {
        line("SOUVENIRS COLLECTED", 128, 2, 6);
        const int32_t counts[3] = {n, m, k};
        const int32_t rows[3] = {12, 18, 24};
        for (int32_t i = 0; i < 3; ++i) {
            // Each byte packs a count in its low three bits and a souvenir number above them: 0x2B
            // is three of souvenir 5, giving "3 BRONZE SWORDS". A count of 0 leaves its row empty.
            const int32_t c = counts[i] & 7;
            if (c == 0) continue;
            DMD_TEXT_BUFFER s;
            if (c == 1) {
                // The text helpers write from s.at and return the new end, so the buffer's pen is
                // moved by hand.
                s.at = text_souvenir_name(s.at, s.limit(), counts[i] >> 3);
            } else {
                s.number(c);
                s.at = text_souvenir_plural(s.at, s.limit(), counts[i] >> 3);
            }
            s.draw(128, rows[i], 5, 0);
        }
        return;
    }
    default: return;
    }
    // Only pages 1 to 4, 8 and 9 reach this point.
    two_lines(a.text, b.text);
}

// The lines of a special game's selection page.
void selected_page(const char* mode, const char* detail) {
    // Shared by the novice, challenge and tournament selection screens, each of which supplies its
    // own mode name and detail line.
    dmd_list_border(15);
    line(mode, 128, 3, 1);
    line("HAS BEEN SELECTED", 128, 12, 1);
    line(detail, 128, 23, 3, DMD_ATTR_FLASH);
}

// Index 0 is empty so the page number indexes the table directly; null entries are used only where
// a page has a single heading.
struct CREDITS_PAGE {
    const char* heading_1;
    const char* name_1;
    const char* heading_2;
    const char* name_2;
};
constexpr const char* TEAM = "THE QUORVEX TEAM";
// Page 1 is a single heading and name; pages 2..10 have two of each.
const CREDITS_PAGE credits_pages[11] = {
    {nullptr, nullptr, nullptr, nullptr},
    {"A PINBALL BY", TEAM, nullptr, nullptr},
    {"GAME DESIGN", TEAM, "RULES", TEAM},
    {"TABLE LAYOUT", TEAM, "BALL PHYSICS", TEAM},
    {"DOT-MATRIX DISPLAY", TEAM, "ANIMATIONS", TEAM},
    {"PROGRAMMING", TEAM, "TOOLS", TEAM},
    {"SOUND EFFECTS", TEAM, "MUSIC", TEAM},
    {"TABLE ART", TEAM, "LIGHTING", TEAM},
    {"FRONT END", TEAM, "ONLINE SCORES", TEAM},
    {"TESTING", TEAM, "MORE TESTING", TEAM},
    {"SPECIAL THANKS", "EVERY PLAYER", "AND YOU", "FOR PLAYING"},
};

}  // namespace

void dmd_show_scores() {
    // The player count is clamped to 1..PLAYERS, and the current player is clamped into range for
    // indexing.
    const int32_t count = player_count < 1 ? 1 : player_count > PLAYERS ? PLAYERS : player_count;
    const int32_t up = current_player >= 0 && current_player < PLAYERS ? current_player : 0;
    if (count == 1) {
        const PLAYER_STATE& p = player_states[0];
        // A single player gets one large flashing score.
        DMD_TEXT_BUFFER().score(p.score, p.score_carry).draw(128, 6, 4, DMD_ATTR_FLASH);
    } else {
        static const int32_t xs[PLAYERS] = {2, 254, 2, 254};
        for (int32_t n = 0; n < count; ++n) {
            const PLAYER_STATE& p = player_states[n];
            DMD_TEXT_BUFFER score;
            score.score(p.score, p.score_carry);
            // Players 0 and 1 sit on the top row and players 2 and 3 on the bottom, alternating
            // left and right edges.
            const bool bottom = n >= 2;
            if (n == up) {
                // The current player flashes; a score of 100000000 or more, compared as unsigned,
                // switches to font 7, and a bottom-row player is drawn two rows higher than the
                // dimmed scores.
                const int32_t font = static_cast<uint32_t>(p.score) >= 100000000u ? 7 : 6;
                score.draw(xs[n], bottom ? 13 : 1, font, DMD_ATTR_FLASH);
            } else {
                score.draw(xs[n], bottom ? 15 : 1, 5, DMD_ATTR_DIMMED);
            }
        }
    }
    const PLAYER_STATE& p = player_states[up];
    DMD_TEXT_BUFFER bottom;
    // The novice timer shows as whole units once it passes 200: a timer of 1450 prints "NOVICE
    // MODE (12)".
    if (novice_selection == 1) {
        if (p.buy_ins != 0) bottom.add("NOVICE BUY-IN ").number(p.buy_ins);
        else if (rules_flow.novice_timer > 200) bottom.add("NOVICE MODE (").number((rules_flow.novice_timer - 200) / 100).ch(')');
        else bottom.add("NOVICE MODE");
    } else if (p.buy_ins != 0) {
        bottom.add("BUY-IN ").number(p.buy_ins);
    } else {
        bottom.add("BALL ").number(p.ball_number);
    }
    bottom.add("   ");
    // The credits status is appended after the ball or buy-in text at the buffer's pen, cut at its
    // limit.
    bottom.at = text_credits_status(bottom.at, bottom.limit());
    bottom.draw(128, 24, 5, DMD_ATTR_DIMMED);
}

// The mode name, or the credit count, followed by "!" unless the game is a factory game and either
// the adjustments are at factory values or play_factory_settings is set.
char* text_credits_status(char* destination, const char* limit) {
    char* at;
    if (tournament_game) {
        at = text_append(destination, limit, "TOURNAMENT MODE");
    } else if (challenge_game) {
        at = text_append(destination, limit, "CHALLENGE MODE");
    } else {
        at = text_append(destination, limit, "CREDITS ");
        at = text_number(at, limit, game_data.credits, 1);
    }
    if (!factory_game || (!adjust_are_factory() && !play_factory_settings)) at = text_append(at, limit, "!");
    return at;
}
// Bounded by TEXT_SHORT_CAPACITY, so the destination must hold at least that many bytes.
void text_credits_status(char* destination) { text_credits_status(destination, destination + TEXT_SHORT_CAPACITY); }

void dmd_show_status_report() {
    const uint32_t v = value();
    // Byte 0 is the page; bytes 1..3 are its n, m and k.
    status_page(byte_of(v, 0), byte_of(v, 1), byte_of(v, 2), byte_of(v, 3));
}

void dmd_show_zone_map(int32_t flags, int32_t pulse) {
    // Continents 0..7 in the order of the explored-mask bits.
    static const int32_t continent_images[8] = {9, 1, 2, 3, 6, 7, 4, 5};
    // Stops any animation and clears the screen before base image 0 is drawn with one overlay per
    // explored continent; bit 0 draws image 9, bit 1 image 1, and so on.
    dmd_anim_stop();
    dmd_list_fill(0);
    dmd_list_image(0);
    for (int32_t bit = 0; bit < 8; ++bit)
        if (flags & (1 << bit)) dmd_list_image(continent_images[bit]);
    if (pulse != 0) dmd_list_image(IMAGE_PULSE);
}

char* text_souvenir_name(char* destination, const char* limit, int32_t k) {
    // Numbers outside 0..19 append nothing.
    return text_append(destination, limit, k >= 0 && k < 20 ? souvenir_names[k] : "");
}
char* text_souvenir_plural(char* destination, const char* limit, int32_t k) {
    return text_append(destination, limit, k >= 0 && k < 20 ? souvenir_plurals[k] : "");
}
void text_souvenir_name(char* destination, int32_t k) {
    text_souvenir_name(destination, destination + TEXT_SHORT_CAPACITY, k);
}
void text_souvenir_plural(char* destination, int32_t k) {
    text_souvenir_plural(destination, destination + TEXT_SHORT_CAPACITY, k);
}

void dmd_show_player_zone() {
    const uint32_t v = value();
    DMD_TEXT_BUFFER first;
    first.add("PLAYER ").number(byte_of(v, 0) + 1).add(" IS IN").draw(128, 6, 6, 0);
    const char* zone;
    // Bits 8 and up select the zone; any value not listed repeats the first line.
    switch (v >> 8) {
    case 0: zone = "THE DAWN OF TIME"; break;
    case 1: zone = "THE FUTURE"; break;
    case 3: zone = "ANCIENT ROME"; break;
    case 4: zone = "THE PREHISTORIC AGE"; break;
    case 5: zone = "THE PRESENT"; break;
    default: zone = first.text; break;
    }
    line(zone, 128, 18, 6);
}

void dmd_show_replay() {
    line("REPLAY AT", 128, 6, 6);
    // The value is points kept in units of ten.
    DMD_TEXT_BUFFER().tens(value()).draw(128, 18, 6, DMD_ATTR_FLASH);
}

void dmd_show_top_score() {
    // The factory game reads the second column of each table.
    const int32_t c = factory_game ? 1 : 0;
    const HIGH_SCORE_ENTRY* entry;
    const char* title;
    switch (value()) {
    case 0: title = "HIGHEST SCORE"; entry = &game_data.main_tables[c][0]; break;
    case 1: title = "HIGHEST BUYIN SCORE"; entry = &game_data.buy_in_tables[c][1]; break;
    case 2: title = "TOP TOURNAMENT SCORE"; entry = &game_data.top_tournament[c]; break;
    case 3: title = "TOP CHALLENGE SCORE"; entry = &game_data.top_challenge[c]; break;
    default: return;
    }
    line(title, 128, 6, 6);
    DMD_TEXT_BUFFER().score(entry->score, entry->billions).draw(128, 18, 6, DMD_ATTR_FLASH);
}

void dmd_show_skill_choice() {
    line("CHOOSE SKILL LEVEL", 128, 3, 3);
    line("< NOVICE", 4, 11, 1, DMD_ATTR_FLASH);
    line("OR", 58, 12, 3);
    line("REGULAR >", 252, 11, 1, DMD_ATTR_FLASH);
    line("WITH THE FLIPPERS", 128, 22, 3);
    dmd_list_border(15);
}
void dmd_show_novice_selected() {
    DMD_TEXT_BUFFER detail;
    detail.number(snapshot_adjustment(ADJ_NOVICE_MODE_TIME)).add(" SECONDS OF GUARANTEED PLAY");
    selected_page("NOVICE MODE", detail.text);
}
void dmd_show_challenge_selected() { selected_page("CHALLENGE MODE", "ALL FEATURES ARE SHARED"); }
void dmd_show_tournament_selected() { selected_page("TOURNAMENT MODE", "NO EXTRABALLS OR RANDOM AWARDS"); }
void dmd_show_secret_skill_shot() {
    line("SECRET SKILL SHOT", 128, 2, 6);
    line("IS ENABLED", 128, 12, 6);
    line("SHOOT FOR THE 'A' DROP TARGET", 128, 23, 5, DMD_ATTR_FLASH);
}

void dmd_show_time_zone_select() {
    const uint32_t v = value();
    // Bit 16 adds the pulse overlay on top of the looping animation.
    dmd_effect_anim_loop(4096);
    if (v & (1u << 16)) dmd_list_image(IMAGE_PULSE);
    static const char* const names[6] = {"THE DAWN OF TIME", "THE DISTANT FUTURE", "THE END OF TIME",
                                         "ANCIENT ROME",     "THE PREHISTORIC AGE", "THE PRESENT DAY"};
    const int32_t zone = byte_of(v, 0);
    const char* name = zone < 6 ? names[zone] : "";
    // For the end of time, any value of 512 or more hides the name: a prompt byte of 2 or more, or
    // any higher bit such as the pulse bit.
    if (zone == 2 && v >= 512) name = "??? UNKNOWN ???";
    struct PROMPT {
        const char* first;
        const char* second;
        int32_t attributes;
    };
    static const PROMPT prompts[5] = {
        {"COLLECT TACHYONIUM FROM", "EXPLORATIONS TO ENABLE ZONE!", DMD_ATTR_DIMMED},
        {"PRESS LAUNCH TO SELECT", "THIS DESTINATION", DMD_ATTR_FLASH},
        {"PRESS LAUNCH TO REMAIN", "IN THIS ZONE", DMD_ATTR_FLASH},
        {"COLLECT CRYSTAL FRAGMENTS", "TO ENABLE THIS ZONE!", DMD_ATTR_DIMMED},
        {"SAVE THE UNIVERSE", "TO ENABLE THIS ZONE!", DMD_ATTR_DIMMED}};
    const int32_t prompt = byte_of(v, 1);
    // Prompt bytes above 4 show the name alone, dimmed.
    if (prompt > 4) {
        line(name, 128, 4, 6, DMD_ATTR_DIMMED);
        return;
    }
    const PROMPT& p = prompts[prompt];
    // A dimmed prompt dims the name with it; a flashing prompt leaves the name plain.
    line(name, 128, 4, 6, p.attributes == DMD_ATTR_DIMMED ? DMD_ATTR_DIMMED : 0);
    line(p.first, 128, 16, 5, p.attributes);
    line(p.second, 128, 24, 5, p.attributes);
}

void dmd_show_initials_entry() {
    const uint32_t v = value();
    // Bits 25..27 hold the cursor, bits 28..29 the player, bytes 0..2 the three characters, and
    // bit 24 the arrow direction.
    const int32_t cursor = static_cast<int32_t>((v >> 25) & 7);
    const int32_t player = static_cast<int32_t>((v >> 28) & 3);
    // Each 50-count period of machine_clock_cs has 26 counts in the blank phase, during which the
    // character under the cursor is hidden.
    const bool blink = machine_clock_cs % 50 <= 25;
    DMD_TEXT_BUFFER().add("PLAYER ").number(player + 1).draw(128, 3, 1, 0);
    line("ENTER YOUR INITIALS", 128, 12, 1);
    DMD_TEXT_BUFFER entry;
    entry.ch(' ');
    entry.ch(cursor == 0 && blink ? ' ' : initials_character(byte_of(v, 0)));
    entry.ch(cursor == 1 && blink ? ' ' : initials_character(byte_of(v, 1)));
    // Cursor 2 hides both the third character and the arrow slot; two spaces keep the line the
    // same width.
    if (cursor == 2 && blink) {
        entry.add("  ");
    } else {
        entry.ch(initials_character(byte_of(v, 2)));
        // The arrow stays lit at cursor 7, and at cursor 3 it blinks.
        const bool arrow = cursor == 7 || (cursor == 3 && !blink);
        entry.ch(arrow ? (byte_of(v, 3) & 1 ? '>' : '<') : ' ');
    }
    entry.draw(128, 22, 1, 0);
    dmd_list_border(15);
}

void dmd_show_initials() {
    const uint32_t v = value();
    DMD_TEXT_BUFFER initials;
    for (int32_t i = 0; i < 3; ++i) initials.ch(initials_character(byte_of(v, i)));
    initials.draw(128, 12, 1, DMD_ATTR_FLASH);
}

void dmd_show_high_score_award() {
    const uint32_t v = value();
    DMD_TEXT_BUFFER().add("PLAYER ").number((v & 3) + 1).draw(128, 3, 1, DMD_ATTR_FLASH);
    static const char* const lines[8][2] = {
        {"YOU ARE THE NEW", "MASTER OF TIME!"},      {"YOU ARE THE NEW", "RAMP CHAMPION!"},
        {"YOU HAVE A NEW", "HIGH SCORE!"},           {"YOU HAVE A NEW", "BUYIN HIGH SCORE!"},
        {"YOU HAVE ONE OF", "TODAY'S BEST SCORES!"}, {"YOU ARE THE NEW", "GRAND CHAMPION!"},
        {"YOU HAVE THE TOP", "TOURNAMENT SCORE!"},   {"YOU HAVE THE TOP", "CHALLENGE SCORE!"}};
    // Bits 0..1 are the player and bits 8 and up the award kind; a kind of 8 or more prints
    // "WHOOPS!" and its number.
    const uint32_t kind = v >> 8;
    if (kind < 8) {
        line(lines[kind][0], 128, 13, 1);
        line(lines[kind][1], 128, 22, 1);
        return;
    }
    line("WHOOPS!", 128, 13, 1);
    DMD_TEXT_BUFFER().number(kind).draw(128, 22, 1, 0);
}

void dmd_show_buy_in_offer() {
    const uint32_t v = value();
    line("PRESS START TO", 128, 4, 1);
    line("BUY AN EXTRA BALL", 128, 14, 1);
    const PLAYER_STATE& p = current_record();
    // Bits 8 and up are the credits, and the low four bits are a countdown drawn at both left and
    // right.
    DMD_TEXT_BUFFER().score(p.score, p.score_carry).add(" CREDITS:").number(v >> 8).draw(128, 24, 3, 0);
    DMD_TEXT_BUFFER countdown;
    countdown.number(v & 15);
    countdown.draw(4, 4, 1, 0);
    countdown.draw(119, 4, 1, 0);
    dmd_list_border(15);
}

void dmd_show_bonus() {
    const uint32_t v = value();
    // Byte 0 is the step, byte 1 the count, and bits 16..31 the bonus unit.
    const int32_t step = byte_of(v, 0);
    const int32_t c = byte_of(v, 1);
    const int64_t unit = v >> 16;
    // Every step except 7 holds animation 76; steps above 7 stop after the hold.
    if (step != 7) dmd_effect_anim_hold(76);
    if (step > 7) return;
    DMD_TEXT_BUFFER first;
    int64_t amount = 0;
    switch (step) {
    case 0: line("END OF BALL BONUS", 128, 12, 6); return;
    // Counts are paid at fixed rates: 12 scanners give 300000.
    case 1: first.number(c, 2).add(" SCANNERS"); amount = c * 25000; break;
    case 2: first.number(c).add(" RAMP WAYS"); amount = c * 50000; break;
    case 3: first.number(c).add(" CONTINENTS"); amount = c * 100000; break;
    case 4: first.number(c).add(" SOUVENIRS"); amount = c * 250000; break;
    case 5:
        if (c == 0) first.add("BONUS");
        else first.add("BONUS X").number(c);
        // A multiplier of 0 counts as 1: a unit of 50 with multiplier 3 gives 150000.
        amount = unit * (c == 0 ? 1 : c) * 1000;
        break;
    default: first.add("TOTAL BONUS"); amount = c * unit * 1000; break;
    }
    DMD_TEXT_BUFFER second;
    second.number(amount, 2);
    two_lines(first.text, second.text);
}

void dmd_show_match(int32_t with_winners) {
    const int32_t digit = dmd_effect_state.value;
    static const int32_t xs[PLAYERS] = {2, 254, 2, 254};
    static const int32_t ys[PLAYERS] = {2, 2, 23, 23};
    bool matched = false;
    for (int32_t n = 0; n < PLAYERS; ++n) {
        if (!dmd_player_took_part(n)) continue;
        // Taken as unsigned so a score with the top bit set still gives a digit 0..9.
        const int32_t last = static_cast<int32_t>(static_cast<uint32_t>(player_states[n].score) % 10u);
        const bool winner = last == digit;
        matched = matched || winner;
        // Only players that took part get a corner, and they flash only when winners are shown and
        // their digit equals the match digit.
        DMD_TEXT_BUFFER().tens(last).draw(xs[n], ys[n], 6, with_winners && winner ? DMD_ATTR_FLASH : 0);
    }
    line("MATCH", 128, 6, 6);
    DMD_TEXT_BUFFER().tens(digit).draw(128, 18, 6, with_winners && matched ? DMD_ATTR_FLASH : 0);
}

void dmd_show_score_code(int32_t player) {
    // A player who did not take part makes the attract loop move on to page 3.
    if (!dmd_player_took_part(player)) {
        dmd_attract_from_page(3);
        return;
    }
    uint32_t words[4];
    rules_score_code_build(words, player);
    DMD_TEXT_BUFFER().add("PLAYER ").number(player + 1).add(" CODE").draw(128, 3, 1, 0);
    for (int32_t row = 0; row < 2; ++row) {
        DMD_TEXT_BUFFER code;
        // The four words show as two rows of two joined by '-'.
        code.at = text_score_code(code.at, code.limit(), static_cast<int32_t>(words[row * 2]), 1);
        code.ch('-');
        code.at = text_score_code(code.at, code.limit(), static_cast<int32_t>(words[row * 2 + 1]), 1);
        code.draw(128, row == 0 ? 13 : 22, 1, 0);
    }
    dmd_list_border(15);
}

void dmd_show_game_kind(int32_t player) {
    const PLAYER_STATE& p = record_of(player);
    DMD_TEXT_BUFFER kind;
    kind.add(p.factory_flag ? "FACTORY " : "CUSTOMISED ");
    if (p.tournament_flag) kind.add("TOURNAMENT GAME");
    else if (p.challenge_flag) kind.add("CHALLENGE GAME");
    else if (p.novice_flag && p.buy_ins) kind.add("NOVICE BUY-IN GAME");
    else if (p.novice_flag) kind.add("NOVICE GAME");
    else if (p.buy_ins) kind.add("BUY-IN GAME");
    else kind.add("REGULAR GAME");
    kind.draw(128, 3, 3, 0);
}

void dmd_show_player_records(int32_t player) {
    const PLAYER_STATE& p = record_of(player);
    dmd_show_game_kind(player);
    DMD_TEXT_BUFFER().score(p.score, p.score_carry).draw(128, 10, 1, 0);
    DMD_TEXT_BUFFER().add("RAMP CHAMP: ").number(p.best_ways).add("-WAY").draw(128, 19, 3, 0);
    // A negative best time counts as 0; the time is in hundredths, so 1234 prints 12, the decimal
    // mark, then 34.
    const int32_t time = p.best_save_time < 0 ? 0 : p.best_save_time;
    DMD_TEXT_BUFFER()
        .add("MASTER OF TIME: ")
        .number(time / 100)
        .ch(decimal_mark())
        .number(time % 100, 2)
        .add(" SECS")
        .draw(128, 25, 3, 0);
    dmd_list_border(15);
}

void dmd_show_player_statistics(int32_t player) {
    const PLAYER_STATE& p = record_of(player);
    // Fewer than two balls, including zero, uses the singular wording.
    DMD_TEXT_BUFFER().number(p.balls_played).add(p.balls_played < 2 ? " BALL WAS PLAYED" : " BALLS WERE PLAYED").draw(128, 4, 3, 0);
    // Seconds print as minutes and remaining seconds: 754 prints 12, the decimal mark, then 34.
    const int32_t seconds = p.play_seconds < 0 ? 0 : p.play_seconds;
    DMD_TEXT_BUFFER()
        .add("FOR ")
        .number(seconds / 60, 2)
        .ch(decimal_mark())
        .number(seconds % 60, 2)
        .add(" MINUTES")
        .draw(128, 10, 3, 0);
    DMD_TEXT_BUFFER()
        .number(p.continents_explored)
        .add(p.continents_explored == 1 ? " CONTINENT  " : " CONTINENTS  ")
        .number(p.souvenirs)
        .add(p.souvenirs == 1 ? " SOUVENIR" : " SOUVENIRS")
        .draw(128, 18, 3, 0);
    DMD_TEXT_BUFFER()
        .number(p.ramp_ways)
        .add(p.ramp_ways == 1 ? " WAY  " : " WAYS  ")
        .number(p.scanners)
        .add(p.scanners == 1 ? " SCAN" : " SCANS")
        .draw(128, 24, 3, 0);
    dmd_list_border(15);
}

void dmd_show_credits_page(const char* heading_1, const char* name_1, const char* heading_2, const char* name_2) {
    // All four lines share one fade attribute, so they fade together.
    const int32_t fade = dmd_fade_in_out_long();
    line(heading_1, 128, 0, 5, fade);
    line(name_1, 128, 7, 6, fade);
    line(heading_2, 128, 16, 5, fade);
    line(name_2, 128, 23, 6, fade);
}
void dmd_show_credits_page() {
    const uint32_t page = value();
    // Only pages 2..10 have two headings; the credits roll draws pages 0, 1 and 11 itself.
    if (page < 2 || page > 10) return;
    const CREDITS_PAGE& c = credits_pages[page];
    dmd_show_credits_page(c.heading_1, c.name_1, c.heading_2, c.name_2);
}

void dmd_show_credits_roll() {
    const uint32_t page = value();
    const int32_t fade = dmd_fade_in_out_long();
    // Page 0 is the title, page 1 the single heading, pages 2..10 come from the table, and page 11
    // closes with the maker's notice; any later page draws nothing.
    if (page == 0) {
        line("VORLASKIN! CREDITS", 128, 11, 6, fade);
    } else if (page == 1) {
        line(credits_pages[1].heading_1, 128, 4, 5, fade);
        line(credits_pages[1].name_1, 128, 16, 6, fade);
    } else if (page <= 10) {
        dmd_show_credits_page();
    } else if (page == 11) {
        line("VORLASKIN!", 128, 4, 6, fade);
        line(DMD_MAKERS_NOTICE, 128, 19, 5, fade);
    }
}
