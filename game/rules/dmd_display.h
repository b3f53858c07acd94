#pragma once
// The dot-matrix display: two 128 by 32 pages, the frame step that completes a page on every fifth
// call, the display list the machine's software rewrites every machine tick, and the eight fonts.
//
// A page is 4096 dots, row by row from the top left, one brightness 0..15 per dot.
#include <cstdint>

constexpr int32_t DMD_WIDTH = 128;
constexpr int32_t DMD_HEIGHT = 32;
constexpr int32_t DMD_PAGE_SIZE = DMD_WIDTH * DMD_HEIGHT;
constexpr int32_t DMD_QUARTER_ROWS = 8;
constexpr int32_t DMD_LIST_CAPACITY = 256;
constexpr int32_t DMD_FONT_COUNT = 8;  // fonts 1..8; there is no font 0
constexpr int32_t DMD_FONT_MAPS = 8;   // "maps.bit": full-page images, not text
constexpr int32_t DMD_IMAGE_COUNT = 10;
constexpr int32_t DMD_TRANSPARENT = 16;  // glyph and image dots at or above it are not drawn

// Display-list codes; 32..127 are characters.
enum DMD_LIST_CODE : uint8_t {
    DMD_CODE_END = 0,
    DMD_CODE_IMAGE = 25,
    DMD_CODE_DIM = 26,
    DMD_CODE_FILL = 27,
    DMD_CODE_BORDER = 28,
    DMD_CODE_FONT = 29,
    DMD_CODE_ATTRIBUTES = 30,
    DMD_CODE_POSITION = 31
};

// Attribute byte: bit 0 flash, bit 1 blend, bits 3-7 the blend weight.
constexpr int32_t DMD_ATTR_FLASH = 1 << 0;
constexpr int32_t DMD_ATTR_BLEND = 1 << 1;
constexpr int32_t DMD_X_CENTRED = 128;  // x above 128 right-aligns on column x - 128

struct DMD_FONT_INFO {
    int32_t row;  // data-file row
    int32_t width;
    int32_t height;
    int32_t advance;
};
// Indexed by font number - 1.
extern const DMD_FONT_INFO dmd_font_table[DMD_FONT_COUNT];

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct DMD_DISPLAY_STATE {
    uint8_t pages[2][DMD_PAGE_SIZE] = {};
    int32_t front_index = 0;
    int32_t back_index = 1;
    int32_t quarter = 0;  // 0..3 copy a quarter of the animation frame; 4 draws the list and swaps
    int32_t frame_counter = 0;
    int32_t draw_counter = 0;
    int32_t list_position = 0;
    uint8_t list[DMD_LIST_CAPACITY] = {};
    // Resource slot of each font's data, -1 while it is not loaded.
    int32_t font_slots[DMD_FONT_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Set while the video mode draws into the back page itself: with no animation running, the
    // frame step then leaves the back page alone.
    int32_t video_mode_active = 0;
    // Items the list refused for want of room since the display started; the first is logged.
    int32_t list_overflows = 0;
};
#pragma GCC diagnostic pop

extern uint8_t (&dmd_pages)[2][DMD_PAGE_SIZE];
extern int32_t& dmd_front_index;
extern int32_t& dmd_back_index;
extern int32_t& dmd_frame_counter;
extern uint8_t (&dmd_display_list)[DMD_LIST_CAPACITY];
extern int32_t& video_mode_active;

// Page life and the frame step.
void dmd_pages_init();
void dmd_exit();
// 120 times per simulated second; every fifth call completes a page.
void dmd_frame_step();
int32_t dmd_frame_count();
// For a display slave, after it wrote a received frame into the front page.
void dmd_frame_count_increment();
inline const uint8_t* dmd_front_page() { return dmd_pages[dmd_front_index & 1]; }
inline uint8_t* dmd_back_page() { return dmd_pages[dmd_back_index & 1]; }

// The display list. Every writer appends at the write position and leaves a terminating zero
// there; an item that would not fit in the list is refused whole, so the list stays well formed.
void dmd_list_reset();
void dmd_list_text(const char* text, int32_t x, int32_t y, int32_t font, int32_t attributes);
void dmd_list_append(const char* text);
void dmd_list_fill(int32_t n);
void dmd_list_dim(int32_t n);
void dmd_list_border(int32_t n);
void dmd_list_attributes(int32_t a);
// Image numbers 10 and above (as an unsigned byte) append nothing.
void dmd_list_image(int32_t n);
void dmd_list_init();
void dmd_list_draw();
// Draws a list of `size` bytes (it stops at a zero or at the end) over the back page.
void dmd_list_interpret(const uint8_t* list, int32_t size);

void dmd_fonts_load();
void dmd_fonts_release();

// Page operations on the back page. Results are kept within 0..15; a dim by 0 or less does nothing.
void dmd_page_fill(int32_t n);
void dmd_page_dim(int32_t n);
void dmd_page_border(int32_t n);
void dmd_draw_image(int32_t n);
