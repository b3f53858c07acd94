/*
 * Maps a data-file row number to a relative file path. Each row of the row table names a directory
 * template and a file name. data_file_path joins the two into a printf format and fills up to two
 * integer fields from the shared variant pair. data_file_set_variant writes that pair, and
 * data_file_path also zeroes whichever values the chosen row does not use, so a caller sets the
 * variants just before each path request that needs them. Row numbers are positions in the table;
 * the collision header's MOVING_PATCH_FILE_ROW, 41, names movecoll.zmp.
 */
#include "game/machine/data_file_table.h"

#include <cstdio>
#include <cstring>

// Directory templates indexed by each row's directory number. Only index 7 and index 14 carry an
// integer field of their own, and because it stands before any field in the file name, it takes
// variant a.
const char* const data_file_directories[DATA_FILE_DIRECTORY_COUNT] = {
    "dat/",
    "dat/gen/matrix/fonts/",
    "dat/gen/matrix/anims/",
    "dat/gen/collide/",
    "dat/gen/fonts/",
    "dat/gen/matrix/video/",
    "dat/pc/",
    "dat/pc/v%02x/",
    "dat/pc/sfx/",
    "dat/pc/zoom/",
    "dat/pc/zoom/m1/",
    "dat/pc/zoom/m2/",
    "dat/pc/zoom/m4/",
    "dat/pc/zoom/m8/",
    "dat/pc/slides/%d/",
    "dat/pc/slides/",
    "dat/pc/backbox/",
    "dat/pc/logos/",
    "dat/pc/tablevws/",
};

// Rows are indexed by the number in each trailing comment, so inserting or reordering an entry
// renumbers every later row, including row 41 that MOVING_PATCH_FILE_ROW names. The final entry,
// with a null name, sits past DATA_FILE_ROW_COUNT and ends the table.
const DATA_FILE_ROW data_file_rows[DATA_FILE_ROW_COUNT + 1] = {
    {1, "newfont1.bit"},  // 0
    {1, "newfont2.bit"},  // 1
    {1, "font3.bit"},  // 2
    {1, "font4.bit"},  // 3
    {1, "font5.bit"},  // 4
    {1, "font6.bit"},  // 5
    {1, "font7.bit"},  // 6
    {1, "5x8s.bit"},  // 7
    {1, "5x10s.bit"},  // 8
    {1, "4x6.bit"},  // 9
    {1, "6x8.bit"},  // 10
    {1, "7x10s.bit"},  // 11
    {1, "10x15s.bit"},  // 12
    {1, "12x15s.bit"},  // 13
    {1, "maps.bit"},  // 14
    {2, "anims%d.dms"},  // 15
    {2, "backbox.dmc"},  // 16
    {3, "phy_00.map"},  // 17
    {3, "phy_00.set"},  // 18
    {3, "col_00a.map"},  // 19
    {3, "col_00a.set"},  // 20
    {3, "col_01a.map"},  // 21
    {3, "col_01a.set"},  // 22
    {3, "col_02a.map"},  // 23
    {3, "col_02a.set"},  // 24
    {3, "col_03a.map"},  // 25
    {3, "col_03a.set"},  // 26
    {3, "phy_01.map"},  // 27
    {3, "phy_01.set"},  // 28
    {3, "phy_02.map"},  // 29
    {3, "phy_02.set"},  // 30
    {3, "phy_03.map"},  // 31
    {3, "phy_03.set"},  // 32
    {3, "hei_00a.map"},  // 33
    {3, "hei_00a.set"},  // 34
    {3, "hei_01a.map"},  // 35
    {3, "hei_01a.set"},  // 36
    {3, "hei_02a.map"},  // 37
    {3, "hei_02a.set"},  // 38
    {3, "hei_03a.map"},  // 39
    {3, "hei_03a.set"},  // 40
    {3, "movecoll.zmp"},  // 41
    {6, "view.lut"},  // 42
    {6, "view.pal"},  // 43
    {7, "view.bit"},  // 44
    {7, "ball.spr"},  // 45
    {7, "flipl.spr"},  // 46
    {7, "flipr.spr"},  // 47
    {7, "flipu.spr"},  // 48
    {7, "lights.spr"},  // 49
    {7, "move.spr"},  // 50
    {6, "scrntest.lut"},  // 51
    {6, "scrntest.pal"},  // 52
    {7, "view.map"},  // 53
    {7, "view.set"},  // 54
    {7, "ballshad.spr"},  // 55
    {7, "unflipl.spr"},  // 56
    {7, "unflipr.spr"},  // 57
    {7, "unflipu.spr"},  // 58
    {7, "unspinl.spr"},  // 59
    {7, "unspinr.spr"},  // 60
    {7, "unspin.spr"},  // 61
    {7, "flipl.zmp"},  // 62
    {7, "flipr.zmp"},  // 63
    {7, "flipu.zmp"},  // 64
    {7, "move.zmp"},  // 65
    {8, "mechbase.44c"},  // 66
    {8, "mechbase.22c"},  // 67
    {8, "mechbase.11c"},  // 68
    {8, "mechbase.5c"},  // 69
    {8, "spchbase.44c"},  // 70
    {8, "spchbase.22c"},  // 71
    {8, "spchbase.11c"},  // 72
    {8, "spchbase.5c"},  // 73
    {8, "mechbase.44u"},  // 74
    {8, "mechbase.22u"},  // 75
    {8, "mechbase.11u"},  // 76
    {8, "mechbase.5u"},  // 77
    {8, "volcano.44c"},  // 78
    {8, "volcano.22c"},  // 79
    {8, "volcano.11c"},  // 80
    {8, "volcano.5c"},  // 81
    {8, "pyramid.44c"},  // 82
    {8, "pyramid.22c"},  // 83
    {8, "pyramid.11c"},  // 84
    {8, "pyramid.5c"},  // 85
    {8, "rushmoor.44c"},  // 86
    {8, "rushmoor.22c"},  // 87
    {8, "rushmoor.11c"},  // 88
    {8, "rushmoor.5c"},  // 89
    {8, "robot.44c"},  // 90
    {8, "robot.22c"},  // 91
    {8, "robot.11c"},  // 92
    {8, "robot.5c"},  // 93
    {8, "reactor.44c"},  // 94
    {8, "reactor.22c"},  // 95
    {8, "reactor.11c"},  // 96
    {8, "reactor.5c"},  // 97
    {8, "dinosaur.44c"},  // 98
    {8, "dinosaur.22c"},  // 99
    {8, "dinosaur.11c"},  // 100
    {8, "dinosaur.5c"},  // 101
    {8, "chariot.44c"},  // 102
    {8, "chariot.22c"},  // 103
    {8, "chariot.11c"},  // 104
    {8, "chariot.5c"},  // 105
    {8, "chunnel.44c"},  // 106
    {8, "chunnel.22c"},  // 107
    {8, "chunnel.11c"},  // 108
    {8, "chunnel.5c"},  // 109
    {8, "vkfrenzy.44c"},  // 110
    {8, "vkfrenzy.22c"},  // 111
    {8, "vkfrenzy.11c"},  // 112
    {8, "vkfrenzy.5c"},  // 113
    {8, "tmfrenzy.44c"},  // 114
    {8, "tmfrenzy.22c"},  // 115
    {8, "tmfrenzy.11c"},  // 116
    {8, "tmfrenzy.5c"},  // 117
    {8, "tzselect.44c"},  // 118
    {8, "tzselect.22c"},  // 119
    {8, "tzselect.11c"},  // 120
    {8, "tzselect.5c"},  // 121
    {8, "options.44c"},  // 122
    {8, "options.22c"},  // 123
    {8, "options.11c"},  // 124
    {8, "options.5c"},  // 125
    {8, "spchtest.44c"},  // 126
    {8, "spchtest.22c"},  // 127
    {8, "spchtest.11c"},  // 128
    {8, "spchtest.5c"},  // 129
    {8, "mechtest.44c"},  // 130
    {8, "mechtest.22c"},  // 131
    {8, "mechtest.11c"},  // 132
    {8, "mechtest.5c"},  // 133
    {8, "mechtest.44u"},  // 134
    {8, "mechtest.22u"},  // 135
    {8, "mechtest.11u"},  // 136
    {8, "mechtest.5u"},  // 137
    {8, "gd.44c"},  // 138
    {8, "gd.22c"},  // 139
    {8, "gd.11c"},  // 140
    {8, "gd.5c"},  // 141
    {8, "prehist.44c"},  // 142
    {8, "prehist.22c"},  // 143
    {8, "prehist.11c"},  // 144
    {8, "prehist.5c"},  // 145
    {8, "rome.44c"},  // 146
    {8, "rome.22c"},  // 147
    {8, "rome.11c"},  // 148
    {8, "rome.5c"},  // 149
    {8, "future.44c"},  // 150
    {8, "future.22c"},  // 151
    {8, "future.11c"},  // 152
    {8, "future.5c"},  // 153
    {8, "present.44c"},  // 154
    {8, "present.22c"},  // 155
    {8, "present.11c"},  // 156
    {8, "present.5c"},  // 157
    {8, "tablefx.44c"},  // 158
    {8, "tablefx.22c"},  // 159
    {8, "tablefx.11c"},  // 160
    {8, "tablefx.5c"},  // 161
    {8, "vidmode.44c"},  // 162
    {8, "vidmode.22c"},  // 163
    {8, "vidmode.11c"},  // 164
    {8, "vidmode.5c"},  // 165
    {8, "attract.44c"},  // 166
    {8, "attract.22c"},  // 167
    {8, "attract.11c"},  // 168
    {8, "attract.5c"},  // 169
    {8, "mbackbox.22c"},  // 170
    {8, "mbonus.22c"},  // 171
    {8, "mchalng.22c"},  // 172
    {8, "mchariot.22c"},  // 173
    {8, "mchunnel.22c"},  // 174
    {8, "mdino.22c"},  // 175
    {8, "mfraglck.22c"},  // 176
    {8, "mfuture.22c"},  // 177
    {8, "mgameovr.22c"},  // 178
    {8, "mglobdom.22c"},  // 179
    {8, "mintro.22c"},  // 180
    {8, "mlast.22c"},  // 181
    {8, "mpowerp.22c"},  // 182
    {8, "mprehist.22c"},  // 183
    {8, "mpresent.22c"},  // 184
    {8, "mpyramid.22c"},  // 185
    {8, "mqslong.22c"},  // 186
    {8, "mrampr.22c"},  // 187
    {8, "mrobot.22c"},  // 188
    {8, "mrome.22c"},  // 189
    {8, "mrushmr.22c"},  // 190
    {8, "msaveuni.22c"},  // 191
    {8, "mtimchn.22c"},  // 192
    {8, "mtimewrp.22c"},  // 193
    {8, "mtmrdy.22c"},  // 194
    {8, "mtmtrav.22c"},  // 195
    {8, "mvorlsk.22c"},  // 196
    {8, "mvictory.22c"},  // 197
    {8, "mvideo.22c"},  // 198
    {8, "mvolcano.22c"},  // 199
    {8, "mwizard.22c"},  // 200
    {8, "mwizint.22c"},  // 201
    {9, "zoom.pal"},  // 202
    {9, "zoom.lut"},  // 203
    {10, "cell%02d%02d.jpg"},  // 204
    {11, "cell%02d%02d.jpg"},  // 205
    {12, "cell%02d%02d.jpg"},  // 206
    {13, "cell%02d%02d.jpg"},  // 207
    {14, "slide%02d.jpg"},  // 208
    {14, "table%02d.jpg"},  // 209
    {15, "slides.pal"},  // 210
    {15, "slides.lut"},  // 211
    {16, "backbox.bit"},  // 212
    {16, "backbox.pal"},  // 213
    {16, "backbox.lut"},  // 214
    {17, "logos.pal"},  // 215
    {17, "logos.lut"},  // 216
    {17, "mordax.bit"},  // 217
    {17, "felwick.bit"},  // 218
    {17, "quorvx.bit"},  // 219
    {18, "low%d.bit"},  // 220
    {18, "med%d.bit"},  // 221
    {18, "high%d.bit"},  // 222
    {18, "top%d.bit"},  // 223
    {4, "font_%d.bmf"},  // 224
    {4, "font_%d.bsf"},  // 225
    {4, "font2_%d.bmf"},  // 226
    {4, "font2_%d.bsf"},  // 227
    {6, "menu.bit"},  // 228
    {6, "menu.pal"},  // 229
    {6, "menu.lut"},  // 230
    {6, "pause.bit"},  // 231
    {5, "sprites.bin"},  // 232
    {5, "tunnel.bin"},  // 233
    {0, nullptr},
};

// Values substituted, in order, into the integer fields of a row's path; data_file_path resets the
// ones a row does not use.
uint8_t data_file_variant_a = 0;
uint8_t data_file_variant_b = 0;

// The pair stays in force only until a data_file_path call on a row with fewer fields zeroes the
// unused values.
void data_file_set_variant(uint8_t a, uint8_t b) {
    data_file_variant_a = a;
    data_file_variant_b = b;
}

namespace {

// Counts each '%' character, which in the shown tables is one per field: "%02x" and "%d" each add
// one.
int32_t count_fields(const char* text) {
    int32_t fields = 0;
    for (const char* p = text; *p; ++p)
        if (*p == '%') ++fields;
    return fields;
}

}  // namespace

// Writes the path of a row into out and returns true only when the row is accepted and the whole
// path, with its terminator, fits in capacity.
bool data_file_path(int32_t row, char* out, size_t capacity) {
    if (!out || capacity == 0) return false;
    // Cleared first so that a rejected row or an overlong template leaves an empty string rather
    // than stale text; only an overflow in the final formatting leaves the truncated prefix that
    // snprintf wrote.
    out[0] = '\0';
    if (!data_file_row_valid(row)) return false;
    const DATA_FILE_ROW& entry = data_file_rows[row];
    char format[DATA_FILE_PATH_CAPACITY];
    // Joins directory template and file name into one format. For example, row 7 gives
    // dat/gen/matrix/fonts/5x8s.bit and row 208 gives dat/pc/slides/%d/slide%02d.jpg.
    int written = std::snprintf(format, sizeof format, "%s%s", data_file_directories[entry.directory], entry.name);
    // A joined template longer than the local buffer fails here, so a format cut off partway
    // through a field is never handed to snprintf.
    if (written < 0 || static_cast<size_t>(written) >= sizeof format) return false;

    // The formats come from the constant tables above, with at most two integer fields.
    switch (count_fields(format)) {
    // With no fields, the format is copied through "%s" so that nothing in it is read as a
    // conversion. Both variants are zeroed as a side effect.
    case 0:
        data_file_variant_a = 0;
        data_file_variant_b = 0;
        written = std::snprintf(out, capacity, "%s", format);
        break;
    // One field, coming from either the directory (index 7) or the file name, is filled from
    // variant a, and the trailing 0 is an extra argument the format never reads. With a = 3, row
    // 15 gives dat/gen/matrix/anims/anims3.dms; with a = 10, row 44 gives dat/pc/v0a/view.bit.
    case 1:
        data_file_variant_b = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        written = std::snprintf(out, capacity, format, static_cast<int>(data_file_variant_a), 0);
        break;
    // Two fields are filled left to right with a then b. With a = 2 and b = 5, row 208 gives
    // dat/pc/slides/2/slide05.jpg; with a = 1 and b = 12, row 204 gives
    // dat/pc/zoom/m1/cell0112.jpg.
    default:
        written = std::snprintf(out, capacity, format, static_cast<int>(data_file_variant_a),
                                static_cast<int>(data_file_variant_b));
#pragma GCC diagnostic pop
        break;
    }
    // snprintf returns the length it needed, so a value equal to or above capacity means out was
    // truncated and the call fails.
    return written >= 0 && static_cast<size_t>(written) < capacity;
}
