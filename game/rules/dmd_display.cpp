/*
 * Composes each display page. dmd_frame_step is called five times per page: four calls copy one
 * quarter each of the decoded animation frame into the back page, mirrored when dmd_anim_mirror is
 * set. The fifth call interprets the display list onto the page and swaps the front and back
 * pages. The list is a zero-terminated byte stream of codes with a one-byte argument, position
 * codes with x and y, and printable characters drawn in the pen's font; the dmd_list_* functions
 * append to it. Fonts and the image sheet are resource slots found by dmd_fonts_load. Glyph and
 * image bytes at or above DMD_TRANSPARENT are skipped, and drawn levels are clamped to 0..15.
 */
#include "game/rules/dmd_display.h"

#include <cstring>

#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_anim.h"

// Index f - 1 describes font f, the 1-based number the list's font code carries. Font 8 is the
// image sheet read by dmd_draw_image.
const DMD_FONT_INFO dmd_font_table[DMD_FONT_COUNT] = {
    {10, 6, 8, 6},        // 1 "6x8.bit"
    {13, 12, 15, 11},     // 2 "12x15s.bit"
    {9, 4, 6, 4},         // 3 "4x6.bit"
    {12, 10, 15, 9},      // 4 "10x15s.bit"
    {7, 5, 8, 4},         // 5 "5x8s.bit"
    {11, 7, 10, 6},       // 6 "7x10s.bit"
    {8, 5, 10, 4},        // 7 "5x10s.bit"
    {14, 128, 32, 128},   // 8 "maps.bit"
};

namespace {

// Glyphs cover the 96 printable codes 32..127, laid out 16 to a sheet row, which makes six sheet
// rows.
constexpr int32_t GLYPH_FIRST = 32;
constexpr int32_t GLYPH_LAST = 127;
constexpr int32_t GLYPH_SHEET_COLUMNS = 16;
// The image whose blend weight swings with draw_counter.
constexpr int32_t PULSING_IMAGE = 8;

DMD_DISPLAY_STATE& display() { return machine_world.rules.display; }

struct FONT_DATA {
    const uint8_t* data;
    int32_t size;
};

// The loaded bytes of font f (1..8); null when it is not loaded.
FONT_DATA font_data(int32_t f) {
    if (f < 1 || f > DMD_FONT_COUNT) return {nullptr, 0};
    const int32_t slot = display().font_slots[f - 1];
    if (slot < 0 || slot >= RESOURCE_SLOT_COUNT) return {nullptr, 0};
    const RESOURCE_SLOT& s = resource_slots[slot];
    if (!(s.flags & RESOURCE_LOADED) || !s.data) return {nullptr, 0};
    return {static_cast<const uint8_t*>(s.data), s.size};
}

uint8_t clamp_level(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 15 ? 15 : v)); }

// Appends `count` bytes and a terminator, or nothing when they would not fit.
void list_put(const uint8_t* bytes, int32_t count) {
    DMD_DISPLAY_STATE& d = display();
    if (d.list_position < 0 || d.list_position >= DMD_LIST_CAPACITY) d.list_position = 0;
    if (d.list_position + count + 1 > DMD_LIST_CAPACITY) {
        if (d.list_overflows++ == 0)
            machine_log("Display list full: dropped an item of %d bytes at %d", count, d.list_position);
        d.list[d.list_position] = 0;
        return;
    }
    std::memcpy(d.list + d.list_position, bytes, static_cast<size_t>(count));
    d.list_position += count;
    d.list[d.list_position] = 0;
}

// The argument is cut to one byte. dmd_list_interpret reads it back as signed, so -1 round-trips
// as 255 and then -1.
void list_code(uint8_t code, int32_t argument) {
    const uint8_t bytes[2] = {code, static_cast<uint8_t>(argument)};
    list_put(bytes, 2);
}

// Length of a zero-terminated text, looking no further than the list could hold.
int32_t bounded_length(const char* text) {
    if (!text) return 0;
    int32_t n = 0;
    while (n < DMD_LIST_CAPACITY && text[n]) ++n;
    return n;
}

struct PEN {
    int32_t x;
    int32_t y;
    int32_t font;
    int32_t attributes;
};

// A glyph's origin is its sheet row, (ch - 32) / 16, times stride * height, plus its column ch %
// 16 times width. For example, 'A' (65) is sheet row 2, column 1. With blending, the weight w
// mixes the old and new levels: w 16, dot 10 and glyph 4 give (16 * 10 + 16 * 4) / 32 = 7. Without
// blending, the glyph level overwrites the dot.
void draw_glyph(uint8_t* page, const PEN& pen, int32_t ch) {
    const DMD_FONT_INFO& info = dmd_font_table[pen.font - 1];
    const FONT_DATA font = font_data(pen.font);
    if (!font.data) return;
    const int32_t stride = GLYPH_SHEET_COLUMNS * info.width;
    const int64_t origin = static_cast<int64_t>((ch - GLYPH_FIRST) / GLYPH_SHEET_COLUMNS) * stride * info.height +
                           static_cast<int64_t>(ch % GLYPH_SHEET_COLUMNS) * info.width;
    const bool blend = (pen.attributes & DMD_ATTR_BLEND) != 0;
    const int32_t w = (pen.attributes & 0xFF) >> 3;
    for (int32_t r = 0; r < info.height; ++r) {
        const int32_t y = pen.y + r;
        if (y < 0 || y >= DMD_HEIGHT) continue;
        for (int32_t c = 0; c < info.width; ++c) {
            const int32_t x = pen.x + c;
            if (x < 0 || x >= DMD_WIDTH) continue;
            // A glyph reaching past the file (a short file, or text in the image font) is transparent there.
            const int64_t at = origin + static_cast<int64_t>(r) * stride + c;
            if (at < 0 || at >= font.size) continue;
            const int32_t g = font.data[at];
            if (g >= DMD_TRANSPARENT) continue;
            uint8_t& dot = page[y * DMD_WIDTH + x];
            dot = blend ? clamp_level(((32 - w) * dot + w * g) / 32) : static_cast<uint8_t>(g);
        }
    }
}

// Where code 31 puts the pen's x for the run of characters that follows it.
int32_t aligned_x(int32_t x, const uint8_t* list, int32_t size, int32_t at, int32_t font) {
    if (x < DMD_X_CENTRED) return x;
    int32_t n = 0;
    while (at + n < size && list[at + n] >= GLYPH_FIRST && list[at + n] <= GLYPH_LAST) ++n;
    const DMD_FONT_INFO& info = dmd_font_table[font - 1];
    const int32_t width = (n - 1) * info.advance + info.width;
    if (x == DMD_X_CENTRED) return 64 - width / 2;
    return (x - DMD_X_CENTRED) + 1 - width;
}

}  // namespace

// Makes page 0 the front and page 1 the back. dmd_list_init also loads the fonts.
void dmd_pages_init() {
    DMD_DISPLAY_STATE& d = display();
    d.frame_counter = 0;
    d.quarter = 0;
    d.front_index = 0;
    d.back_index = 1;
    dmd_list_init();
    std::memset(d.pages, 0, sizeof d.pages);
}

void dmd_exit() { dmd_fonts_release(); }

void dmd_frame_step() {
    DMD_DISPLAY_STATE& d = display();
    // A quarter outside 0..4 restarts the page at quarter 0.
    if (d.quarter < 0 || d.quarter > 4) d.quarter = 0;
    uint8_t* back = dmd_back_page();
    // Four calls copy a quarter each; the fifth draws the list and shows the page.
    if (d.quarter < 4) {
        const int32_t q = d.quarter;
        uint8_t* rows = back + q * DMD_QUARTER_ROWS * DMD_WIDTH;
        // dmd_anim_decode returns -1 when no animation shows. The quarter is then cleared unless
        // video mode is active, in which case the back page's rows keep what is already there.
        if (dmd_anim_decode(q) >= 0) {
            const uint8_t* source = dmd_work_frame + q * DMD_QUARTER_ROWS * DMD_WIDTH;
            if (dmd_anim_mirror) {
                for (int32_t r = 0; r < DMD_QUARTER_ROWS; ++r)
                    for (int32_t c = 0; c < DMD_WIDTH; ++c)
                        rows[r * DMD_WIDTH + c] = source[r * DMD_WIDTH + (DMD_WIDTH - 1 - c)];
            } else {
                std::memcpy(rows, source, DMD_QUARTER_ROWS * DMD_WIDTH);
            }
        } else if (!d.video_mode_active) {
            std::memset(rows, 0, DMD_QUARTER_ROWS * DMD_WIDTH);
        }
        d.quarter = q + 1;
        return;
    }
    // The list is drawn over the four copied quarters before the swap, so text sits on top of the
    // animation.
    dmd_list_draw();
    const int32_t front = d.front_index;
    d.front_index = d.back_index;
    d.back_index = front;
    // The counter is added as unsigned so it wraps instead of overflowing a signed int.
    d.frame_counter = static_cast<int32_t>(static_cast<uint32_t>(d.frame_counter) + 1u);
    d.quarter = 0;
}

int32_t dmd_frame_count() { return display().frame_counter; }

void dmd_frame_count_increment() {
    display().frame_counter = static_cast<int32_t>(static_cast<uint32_t>(display().frame_counter) + 1u);
}

void dmd_list_reset() {
    display().list_position = 0;
    display().list[0] = 0;
}

// Each item is the font code and font, the attributes code and attributes, the position code with
// x and y, then the text. x and y are cut to one byte each. The local buffer holds the 7 header
// bytes plus up to DMD_LIST_CAPACITY text bytes.
void dmd_list_text(const char* text, int32_t x, int32_t y, int32_t font, int32_t attributes) {
    uint8_t bytes[DMD_LIST_CAPACITY + 8];
    const int32_t length = bounded_length(text);
    bytes[0] = DMD_CODE_FONT;
    bytes[1] = static_cast<uint8_t>(font);
    bytes[2] = DMD_CODE_ATTRIBUTES;
    bytes[3] = static_cast<uint8_t>(attributes);
    bytes[4] = DMD_CODE_POSITION;
    bytes[5] = static_cast<uint8_t>(x);
    bytes[6] = static_cast<uint8_t>(y);
    if (length > 0) std::memcpy(bytes + 7, text, static_cast<size_t>(length));
    list_put(bytes, 7 + length);
}

void dmd_list_append(const char* text) {
    list_put(reinterpret_cast<const uint8_t*>(text ? text : ""), bounded_length(text));
}

void dmd_list_fill(int32_t n) { list_code(DMD_CODE_FILL, n); }
void dmd_list_dim(int32_t n) { list_code(DMD_CODE_DIM, n); }
void dmd_list_border(int32_t n) { list_code(DMD_CODE_BORDER, n); }
void dmd_list_attributes(int32_t a) { list_code(DMD_CODE_ATTRIBUTES, a); }

// The image number is checked as a byte, so -1 (255) is refused like any other number at or above
// DMD_IMAGE_COUNT.
void dmd_list_image(int32_t n) {
    if (static_cast<uint8_t>(n) >= DMD_IMAGE_COUNT) {
        // Nothing appended, but the list stays terminated where it was.
        display().list[display().list_position] = 0;
        return;
    }
    list_code(DMD_CODE_IMAGE, n);
}

void dmd_list_init() {
    DMD_DISPLAY_STATE& d = display();
    d.draw_counter = 0;
    d.list_overflows = 0;
    dmd_list_reset();
    // The slots are cleared before loading, so a font whose resource is missing stays at -1 and
    // font_data refuses it.
    for (int32_t& slot : d.font_slots) slot = -1;
    dmd_fonts_load();
    dmd_list_reset();
}

void dmd_list_draw() {
    DMD_DISPLAY_STATE& d = display();
    // The draw counter drives flashing text and the pulsing image.
    d.draw_counter = static_cast<int32_t>(static_cast<uint32_t>(d.draw_counter) + 1u);
    dmd_list_interpret(d.list, DMD_LIST_CAPACITY);
}

// The pen starts at (0, 0) with font 1 and no attributes on every call. Interpretation stops at
// the end code, or when an argument would run past size. Bytes that are not codes or printable
// characters are skipped.
void dmd_list_interpret(const uint8_t* list, int32_t size) {
    DMD_DISPLAY_STATE& d = display();
    uint8_t* page = dmd_back_page();
    PEN pen{0, 0, 1, 0};
    int32_t at = 0;
    while (at < size) {
        const int32_t b = list[at++];
        if (b == DMD_CODE_END) return;
        if (b >= DMD_CODE_IMAGE && b <= DMD_CODE_ATTRIBUTES) {
            if (at >= size) return;
            // Arguments are signed bytes, so 255 becomes -1.
            const int32_t argument = static_cast<int8_t>(list[at++]);
            switch (b) {
            case DMD_CODE_IMAGE: dmd_draw_image(argument); break;
            case DMD_CODE_DIM: dmd_page_dim(argument); break;
            case DMD_CODE_FILL: dmd_page_fill(argument); break;
            case DMD_CODE_BORDER: dmd_page_border(argument); break;
            case DMD_CODE_FONT:
                // A font outside 1..8 is refused: the pen keeps the font it has.
                if (argument >= 1 && argument <= DMD_FONT_COUNT) pen.font = argument;
                break;
            case DMD_CODE_ATTRIBUTES: pen.attributes = argument & 0xFF; break;
            default: break;
            }
        } else if (b == DMD_CODE_POSITION) {
            if (at + 2 > size) return;
            const int32_t x = list[at];
            const int32_t y = list[at + 1];
            at += 2;
            pen.x = aligned_x(x, list, size, at, pen.font);
            pen.y = y;
        } else if (b >= GLYPH_FIRST && b <= GLYPH_LAST) {
            int32_t ch = b;
            // Flashing text is blanked when bits 1 and 2 of draw_counter are both zero, which is 2
            // draws in every 8. A space is drawn in place of the character.
            if ((pen.attributes & DMD_ATTR_FLASH) && (d.draw_counter & 6) == 0) ch = ' ';
            if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
            draw_glyph(page, pen, ch);
            // The pen advances even when the font is not loaded and nothing was drawn.
            pen.x += dmd_font_table[pen.font - 1].advance;
        }
    }
}

// A missing resource leaves the slot at -1. A size mismatch is only logged, and the font stays in
// use; draw_glyph skips dots past the file's end.
void dmd_fonts_load() {
    DMD_DISPLAY_STATE& d = display();
    for (int32_t i = 0; i < DMD_FONT_COUNT; ++i) {
        RESOURCE_SLOT* slot = resource_read(dmd_font_table[i].row);
        if (!slot) continue;
        d.font_slots[i] = static_cast<int32_t>(slot - resource_slots);
        const DMD_FONT_INFO& info = dmd_font_table[i];
        // The image sheet holds DMD_IMAGE_COUNT full pages. A glyph font holds 6 sheet rows of 16
        // glyphs, each width by height bytes.
        const int32_t expected = i + 1 == DMD_FONT_MAPS ? DMD_IMAGE_COUNT * DMD_PAGE_SIZE
                                                        : 6 * GLYPH_SHEET_COLUMNS * info.width * info.height;
        if (slot->size != expected)
            machine_log("Display font %d has %d bytes where %d were expected", i + 1, slot->size, expected);
    }
}

void dmd_fonts_release() {
    for (int32_t& slot : display().font_slots) {
        if (slot >= 0 && slot < RESOURCE_SLOT_COUNT) resource_release(&resource_slots[slot]);
        slot = -1;
    }
}

void dmd_page_fill(int32_t n) { std::memset(dmd_back_page(), clamp_level(n), DMD_PAGE_SIZE); }

// A level times 8 stays below 256 for levels 0..15, so the modulo leaves it unchanged. n 8 keeps
// levels as they are, and n 16 halves them: 15 becomes 7.
void dmd_page_dim(int32_t n) {
    if (n <= 0) return;
    uint8_t* page = dmd_back_page();
    for (int32_t i = 0; i < DMD_PAGE_SIZE; ++i) page[i] = clamp_level(((page[i] * 8) % 256) / n);
}

void dmd_page_border(int32_t n) {
    uint8_t* page = dmd_back_page();
    auto dot = [page](int32_t x, int32_t y) -> uint8_t& { return page[y * DMD_WIDTH + x]; };
    // n below 16 draws a solid one-dot ring at level n. 16 and above draw the raised border.
    if (n < 16) {
        const uint8_t v = clamp_level(n);
        for (int32_t x = 0; x < DMD_WIDTH; ++x) dot(x, 0) = dot(x, DMD_HEIGHT - 1) = v;
        for (int32_t y = 1; y < DMD_HEIGHT - 1; ++y) dot(0, y) = dot(DMD_WIDTH - 1, y) = v;
        return;
    }
    // Raised: a bright outer ring with a faint shade inside its top edge, the rest of the inner ring darkened.
    auto raise = [](uint8_t d) { return clamp_level((d + 45) / 4); };
    for (int32_t x = 0; x < DMD_WIDTH; ++x) {
        dot(x, 0) = raise(dot(x, 0));
        dot(x, DMD_HEIGHT - 1) = raise(dot(x, DMD_HEIGHT - 1));
    }
    for (int32_t y = 1; y < DMD_HEIGHT - 1; ++y) {
        dot(0, y) = raise(dot(0, y));
        dot(DMD_WIDTH - 1, y) = raise(dot(DMD_WIDTH - 1, y));
    }
    for (int32_t x = 1; x < DMD_WIDTH - 1; ++x) {
        // The top inner row takes a quarter of the already raised outer dot above it. The bottom
        // inner row and both inner columns quarter their own level.
        dot(x, 1) = static_cast<uint8_t>(dot(x, 0) / 4);
        dot(x, DMD_HEIGHT - 2) = static_cast<uint8_t>(dot(x, DMD_HEIGHT - 2) / 4);
    }
    for (int32_t y = 2; y < DMD_HEIGHT - 2; ++y) {
        dot(1, y) = static_cast<uint8_t>(dot(1, y) / 4);
        dot(DMD_WIDTH - 2, y) = static_cast<uint8_t>(dot(DMD_WIDTH - 2, y) / 4);
    }
}

void dmd_draw_image(int32_t n) {
    if (n < 0 || n >= DMD_IMAGE_COUNT) return;
    const FONT_DATA maps = font_data(DMD_FONT_MAPS);
    // Refuses the draw when the image sheet is missing or too short to hold image n.
    if (!maps.data || maps.size < (n + 1) * DMD_PAGE_SIZE) return;
    const uint8_t* source = maps.data + n * DMD_PAGE_SIZE;
    // Weight 32 replaces every non-transparent dot outright.
    int32_t w = 32;
    if (n == PULSING_IMAGE) {
        // The pulsing image's weight follows draw_counter and repeats every 16 draws.
        int32_t t = static_cast<int32_t>((2u * static_cast<uint32_t>(display().draw_counter)) % 32u);
        if (t > 15) t = 32 - t;
        w = t + 17;
    }
    uint8_t* page = dmd_back_page();
    for (int32_t i = 0; i < DMD_PAGE_SIZE; ++i) {
        const int32_t s = source[i];
        if (s >= DMD_TRANSPARENT) continue;
        page[i] = clamp_level(((32 - w) * page[i] + w * s) / 32);
    }
}
