/*
 * Builds the constant tables behind the lamp shows: each show's priority and default length, each
 * lamp's pixel position, four lamp groups for the group chase, and the two lookups between lamps
 * and cells of the 64 x 64 canvas. The cell lookups are computed at compile time from the
 * positions, so changing a lamp's position moves its cell with it.
 */
#include "game/machine/lamp_show_tables.h"

// The index is the show number. Priority decides replacement in lampshow_start, and a duration of
// 0 there takes the default from here: show 4 runs one sweep cycle (-1), and show 14 adds five
// rings (-5).
const LAMP_SHOW_INFO lamp_show_info[LAMP_SHOW_COUNT] = {
    {0, 0, 0},          // 0: none
    {1, 0, 0},          // 1: attract playlist
    {10000, 10000, 0},  // 2: tilt
    {9999, 50, 0},      // 3
    {5000, -1, 0},      // 4
    {1000, 1000, 0},    // 5
    {1000, 10000, 0},   // 6
    {1000, 10000, 0},   // 7
    {1000, 10000, 0},   // 8
    {1000, 10000, 0},   // 9
    {1000, 10000, 0},   // 10
    {1000, 10000, 0},   // 11
    {1000, 10000, 0},   // 12
    {1000, 10000, 0},   // 13
    {1000, -5, 0},      // 14
    {300, 10000, 0},    // 15
    {215, 10000, 0},    // 16
    {200, 10000, 0},    // 17
    {205, 10000, 0},    // 18
    {210, 10000, 0},    // 19
    {200, 10000, 0},    // 20
    {205, 10000, 0},    // 21
    {210, 10000, 0},    // 22
    {100, 10000, 0},    // 23
    {100, 10000, 0},    // 24
    {55, 10000, 0},     // 25
    {50, 10000, 0},     // 26
    {50, 10000, 0},     // 27
};

constexpr LAMP_POSITION lamp_positions[LAMP_POSITION_COUNT] = {
    {0, 33, 433},   {1, 57, 446},   {2, 248, 446},  {3, 269, 433},  {4, 62, 406},   {5, 123, 205},
    {6, 180, 205},  {7, 246, 406},  {8, 69, 373},   {9, 80, 399},   {10, 87, 417},  {11, 94, 435},
    {12, 115, 489}, {13, 123, 507}, {14, 79, 342},  {15, 80, 345},  {16, 75, 348},  {17, 90, 338},
    {18, 96, 355},  {19, 101, 368}, {20, 106, 381}, {21, 111, 394}, {22, 116, 407}, {23, 115, 294},
    {24, 115, 279}, {25, 115, 264}, {26, 188, 236}, {27, 198, 249}, {28, 208, 260}, {29, 37, 161},
    {30, 42, 164},  {31, 43, 167},  {32, 149, 254}, {33, 106, 191}, {34, 120, 229}, {35, 127, 246},
    {36, 134, 264}, {37, 141, 282}, {38, 148, 300}, {39, 157, 225}, {40, 165, 246}, {41, 172, 264},
    {42, 179, 283}, {43, 187, 301}, {44, 194, 320}, {45, 223, 77},  {46, 250, 72},  {47, 208, 157},
    {48, 264, 170}, {49, 224, 211}, {50, 250, 230}, {51, 247, 235}, {52, 240, 239}, {53, 232, 298},
    {54, 225, 316}, {55, 220, 329}, {56, 214, 342}, {57, 209, 355}, {58, 204, 368}, {59, 242, 357},
    {60, 232, 384}, {61, 224, 401}, {62, 218, 419}, {63, 210, 436}, {64, 203, 453}, {65, 263, 402},
    {67, 141, 317}, {68, 158, 335}, {69, 158, 364}, {70, 155, 385}, {71, 180, 413}, {72, 154, 425},
    {73, 118, 449}, {74, 152, 531}, {75, 152, 562}, {76, 8, 479},   {77, 8, 493},   {78, 8, 506},
    {79, 151, 179}, {80, 101, 128}, {81, 296, 302}, {82, 232, 114}, {83, 9, 122},
};

namespace {

// Lamp numbers of the chase groups, each group lit together; group_of takes the count from the
// array length.
constexpr int32_t group_a[] = {9, 10, 11, 12, 13, 14, 23, 24, 25, 26, 27, 28, 29,
                               40, 47, 48, 49, 50, 60, 61, 62, 63, 64, 65, 75};
constexpr int32_t group_b[] = {34, 35, 36, 37, 38, 44, 45, 46, 76, 77, 78, 79, 80, 81, 82, 83, 74};
constexpr int32_t group_c[] = {0, 1, 2, 3, 16, 18, 19, 20, 21, 22, 42, 52, 54, 55, 56, 57, 58};
constexpr int32_t group_d[] = {4, 5, 6, 7, 8, 17, 31, 32, 33, 39, 43, 53, 59, 67, 68, 69, 72, 73, 70, 71};

template <int32_t N>
constexpr LAMP_GROUP group_of(const int32_t (&lamps)[N]) {
    return LAMP_GROUP{N, lamps};
}

// Both cell tables follow from the positions, worked out by the compiler.
struct CELL_TABLES {
    int32_t lamp_cells[LAMP_COUNT];
    int32_t cell_lamps[LAMP_CANVAS_CELLS];
};

// Every cell starts at -1 (no lamp), and lamp_cells stays 0 for lamps missing from the positions.
// If two positions rounded to one cell, the later one would own the cell while both kept it in
// lamp_cells.
constexpr CELL_TABLES build_cell_tables() {
    CELL_TABLES tables{};
    for (int32_t& lamp : tables.cell_lamps) lamp = -1;
    for (const LAMP_POSITION& p : lamp_positions) {
        // Column and row round to the nearest cell: lamp 0 at (33, 433) gives column (2112 + 151)
        // / 302 = 7 and row (27712 + 302) / 604 = 46, so cell 46 x 64 + 7 = 2951.
        const int32_t cell = lamp_canvas_row(p.y) * LAMP_CANVAS_SIZE + lamp_canvas_column(p.x);
        tables.lamp_cells[p.lamp] = cell;
        tables.cell_lamps[cell] = p.lamp;
    }
    return tables;
}

// Because this is constexpr, a position whose cell fell outside the arrays would stop the build
// instead of writing past them.
constexpr CELL_TABLES cell_tables = build_cell_tables();

}  // namespace

const LAMP_GROUP lamp_groups[LAMP_GROUP_COUNT] = {group_of(group_a), group_of(group_b), group_of(group_c),
                                                  group_of(group_d)};

// The exported names are references into the compile-time tables.
const int32_t (&lamp_cells)[LAMP_COUNT] = cell_tables.lamp_cells;
const int32_t (&cell_lamps)[LAMP_CANVAS_CELLS] = cell_tables.cell_lamps;
