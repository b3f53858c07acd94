/*
 * Loads sprite data from five per-sprite binary files and, separately, the sprite-sheet names and
 * pixel formats. Each file is an offset-table container of little-endian words.
 * sprite_database_load validates every table, count, index and frame walk before accepting the
 * set, so the accessors afterwards read raw bytes without bounds checks. SPRITE_INFO objects are
 * built lazily, cached per sprite and point into the loaded buffers, so they live only until
 * sprite_database_unload. get_frame turns an action, a facing angle and a progress into a frame
 * number in the sprite's frame list.
 */
#include "game/presentation/sprite_database.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "game/app/settings/file_system_object.h"

namespace {

// Little-endian whatever the host order; every multi-byte value in the sprite files is read
// through these.
std::uint32_t read_u32(const unsigned char* at) {
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

std::uint16_t read_u16(const unsigned char* at) { return std::uint16_t(at[0] | at[1] << 8); }

float read_f32(const unsigned char* at) {
    const std::uint32_t bits = read_u32(at);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct LOADED_FILE {
    unsigned char* data = nullptr;
    std::uint32_t size = 0;
    void free() {
        delete[] data;
        data = nullptr;
        size = 0;
    }
    // The first word is both the table's byte size and entry 0's start, and the last word ends the
    // last entry, so N words hold N-1 entries. For example, offsets 12, 40, 100 give entries of 28
    // and 60 bytes.
    int entry_count() const { return int(read_u32(data) / 4 - 1); }
    const unsigned char* entry(int i) const { return data + read_u32(data + 4 * i); }
    std::uint32_t entry_size(int i) const { return read_u32(data + 4 * (i + 1)) - read_u32(data + 4 * i); }
};

enum FILE_ID { NAMES, INFOS, ACTIONS, FRAMES, SHEETS, PER_SPRITE_FILES };
const char* const k_file_names[PER_SPRITE_FILES] = {"sprite_name.bin", "sprite_info.bin", "action_info.bin",
                                                    "frame_data.bin", "spritesheet_info.bin"};
// get_action reads five words from the first 20 bytes of each record.
constexpr std::uint32_t k_action_size = 24;

struct DATABASE {
    LOADED_FILE files[PER_SPRITE_FILES];
    int sprite_count = 0;
    int flip_height = 0;
    LOADED_FILE sheet_names;
    LOADED_FILE sheet_pixel_formats;
    int sheet_name_count = 0;
    std::vector<std::unique_ptr<SPRITE_INFO>> infos;

    // ACTIONS stands for the whole set: a failed load frees all five files, so either all are
    // present or none.
    bool loaded() const { return files[ACTIONS].data != nullptr; }
};

DATABASE& database() {
    static DATABASE s_database;
    return s_database;
}

bool refuse(const char* file, const std::string& reason) {
    q2d::CCLog("Sprite database: \"%s\" refused: %s", file, reason.c_str());
    return false;
}

// The whole file with its exact size, or a log line and nothing. Read in one call so that the
// size is the size of what was read.
bool read_whole_file(const char* name, LOADED_FILE* out) {
    q2d::CCFileUtils* utils = q2d::CCFileUtils::sharedFileUtils();
    const std::string path = utils->fullPathForFilename(name);
    unsigned long size = 0;
    unsigned char* data = utils->getFileData(path.c_str(), "rb", &size);
    if (data == nullptr) {
        log_file_search_paths();
        return refuse(name, "missing or unreadable");
    }
    // The size must fit the uint32 kept in LOADED_FILE.
    if (size == 0 || size > 0xFFFFFFFFul) {
        delete[] data;
        return refuse(name, "empty or too large");
    }
    out->data = data;
    out->size = std::uint32_t(size);
    return true;
}

// The offset table lies inside the file, in order.
bool check_container(const char* name, const LOADED_FILE& file) {
    if (file.size < 4) return refuse(name, "shorter than its offset table");
    const std::uint32_t table = read_u32(file.data);
    if (table < 4 || table % 4 != 0 || table > file.size) {
        return refuse(name, "offset table of " + std::to_string(table) + " bytes in a file of " +
                                std::to_string(file.size));
    }
    const std::uint32_t words = table / 4;
    std::uint32_t previous = table;
    for (std::uint32_t i = 1; i < words; ++i) {
        const std::uint32_t offset = read_u32(file.data + 4 * i);
        // Non-decreasing offsets that stay inside the file make every entry_size a non-negative
        // span within the buffer, which the unchecked readers rely on.
        if (offset < previous) return refuse(name, "offset " + std::to_string(i) + " out of order");
        if (offset > file.size) return refuse(name, "offset " + std::to_string(i) + " past the end");
        previous = offset;
    }
    return true;
}

bool check_names(const LOADED_FILE& file, const char* name) {
    for (int i = 0; i < file.entry_count(); ++i) {
        const std::uint32_t size = file.entry_size(i);
        // A zero byte inside each entry keeps strcmp and the returned file names within it; an
        // empty entry has no room for one.
        if (size == 0 || std::memchr(file.entry(i), 0, size) == nullptr) {
            return refuse(name, "name " + std::to_string(i) + " is not terminated inside its entry");
        }
    }
    return true;
}

// Frame records of one sprite: the walk stays in the entry, every index addresses a vertex of
// its frame, every sheet position names one of the sprite's sheets.
bool check_frames(int sprite, const unsigned char* entry, std::uint32_t entry_size, std::uint64_t frame_count,
                  std::uint32_t sheet_count) {
    const char* name = k_file_names[FRAMES];
    std::uint64_t at = 0;
    for (std::uint64_t f = 0; f < frame_count; ++f) {
        const std::string where = "sprite " + std::to_string(sprite) + " frame " + std::to_string(f);
        // at never passes entry_size, since each record's size is checked against what remains
        // before at advances by it.
        if (entry_size - at < SPRITE_FRAME_RECORD::HEADER_SIZE) return refuse(name, where + " runs past its entry");
        const SPRITE_FRAME_RECORD record = sprite_frame_record_at(entry + at);
        if (record.size() > entry_size - at) return refuse(name, where + " runs past its entry");
        for (std::uint32_t i = 0; i < record.index_count; ++i) {
            if (record.index(i) >= record.vertex_count) {
                return refuse(name, where + " has an index past its " + std::to_string(record.vertex_count) +
                                        " vertices");
            }
        }
        // A frame with no indices may name any sheet.
        if (record.index_count != 0 && record.sheet >= sheet_count) {
            return refuse(name, where + " names sheet " + std::to_string(record.sheet) + " of " +
                                    std::to_string(sheet_count));
        }
        at += record.size();
    }
    return true;
}

bool check_database(const DATABASE& db) {
    for (int f = 0; f < PER_SPRITE_FILES; ++f) {
        if (!check_container(k_file_names[f], db.files[f])) return false;
    }
    const int count = db.files[ACTIONS].entry_count();
    for (int f = 0; f < PER_SPRITE_FILES; ++f) {
        if (db.files[f].entry_count() != count) {
            return refuse(k_file_names[f], std::to_string(db.files[f].entry_count()) + " entries for " +
                                               std::to_string(count) + " sprites");
        }
    }
    if (!check_names(db.files[NAMES], k_file_names[NAMES])) return false;
    for (int i = 0; i < count; ++i) {
        const std::string sprite = "sprite " + std::to_string(i);
        // get_sprite_info reads four words, left, top, width and height, from this entry.
        if (db.files[INFOS].entry_size(i) < 16) return refuse(k_file_names[INFOS], sprite + ": short rectangle");
        const std::uint32_t action_bytes = db.files[ACTIONS].entry_size(i);
        if (action_bytes % k_action_size != 0) {
            return refuse(k_file_names[ACTIONS], sprite + ": not whole action records");
        }
        const std::uint32_t sheet_bytes = db.files[SHEETS].entry_size(i);
        if (sheet_bytes % 4 != 0) return refuse(k_file_names[SHEETS], sprite + ": not whole sheet numbers");
        const std::uint32_t sheet_count = sheet_bytes / 4;
        // Sheet numbers are checked only when sprite_database_load_spritesheets has already
        // succeeded, so loading the names first gives the stronger check.
        if (db.sheet_names.data != nullptr) {
            for (std::uint32_t s = 0; s < sheet_count; ++s) {
                const std::uint32_t sheet = read_u32(db.files[SHEETS].entry(i) + 4 * s);
                if (sheet >= std::uint32_t(db.sheet_name_count)) {
                    return refuse(k_file_names[SHEETS], sprite + ": sheet " + std::to_string(sheet) + " of " +
                                                            std::to_string(db.sheet_name_count));
                }
            }
        }
        // Every action's frames lie inside the sprite's frame list.
        std::uint64_t frame_count = 0;
        const unsigned char* actions = db.files[ACTIONS].entry(i);
        for (std::uint32_t a = 0; a < action_bytes / k_action_size; ++a) {
            // Each action owns words 1 times 2 frames, summed in 64 bits. For example, actions of
            // 8x4 and 1x3 give 35 frames.
            frame_count += std::uint64_t(read_u32(actions + k_action_size * a + 4)) *
                           read_u32(actions + k_action_size * a + 8);
        }
        for (std::uint32_t a = 0; a < action_bytes / k_action_size; ++a) {
            const unsigned char* action = actions + k_action_size * a;
            // Word 0 is the action's first frame. An action starting at 30 with 8 frames ends at
            // 38 and is refused against 35.
            const std::uint64_t end =
                std::uint64_t(read_u32(action)) + std::uint64_t(read_u32(action + 4)) * read_u32(action + 8);
            if (end > frame_count) {
                return refuse(k_file_names[ACTIONS], sprite + " action " + std::to_string(a) +
                                                         ": frames past the sprite's " + std::to_string(frame_count));
            }
        }
        // Every counted frame must have its whole record inside the sprite's frame entry.
        if (!check_frames(i, db.files[FRAMES].entry(i), db.files[FRAMES].entry_size(i), frame_count, sheet_count)) {
            return false;
        }
    }
    return true;
}

void free_per_sprite_files(DATABASE& db) {
    // infos point into these buffers, so they are dropped with them.
    for (LOADED_FILE& file : db.files) file.free();
    db.sprite_count = 0;
    db.infos.clear();
}

}  // namespace

// Each vertex is 8 bytes: signed x and y, then unsigned u and v, 16 bits each. Indices are 16 bits
// each.
std::int16_t SPRITE_FRAME_RECORD::vertex_x(unsigned i) const { return std::int16_t(read_u16(vertices + 8 * i)); }
std::int16_t SPRITE_FRAME_RECORD::vertex_y(unsigned i) const { return std::int16_t(read_u16(vertices + 8 * i + 2)); }
std::uint16_t SPRITE_FRAME_RECORD::vertex_u(unsigned i) const { return read_u16(vertices + 8 * i + 4); }
std::uint16_t SPRITE_FRAME_RECORD::vertex_v(unsigned i) const { return read_u16(vertices + 8 * i + 6); }
std::uint16_t SPRITE_FRAME_RECORD::index(unsigned i) const { return read_u16(indices + 2 * i); }

SPRITE_FRAME_RECORD sprite_frame_record_at(const unsigned char* record) {
    SPRITE_FRAME_RECORD out{};
    out.sheet = read_u32(record);
    out.vertex_count = read_u32(record + 4);
    out.index_count = read_u32(record + 8);
    out.value = read_f32(record + 12);
    out.vertices = record + SPRITE_FRAME_RECORD::HEADER_SIZE;
    // Indices start right after the vertex block; the 64-bit multiply keeps a huge vertex count
    // from wrapping the offset.
    out.indices = out.vertices + 8ull * out.vertex_count;
    return out;
}

// Holds pointers into the loaded files without owning them; they stay valid until
// sprite_database_unload.
SPRITE_INFO::SPRITE_INFO(const unsigned char* actions_, int action_count_, const unsigned char* frames_,
                         const unsigned char* sheets_, int sheet_count_, float left_, float top_, float width_,
                         float height_)
    : left(left_),
      top(top_),
      width(width_),
      height(height_),
      actions(actions_),
      action_count(action_count_),
      frames(frames_),
      sheets(sheets_),
      sheet_count(sheet_count_) {}

SPRITE_ACTION_RECORD SPRITE_INFO::get_action(int action) const {
    const unsigned char* at = actions + k_action_size * unsigned(action);
    return SPRITE_ACTION_RECORD{read_u32(at), read_u32(at + 4), read_u32(at + 8), read_u32(at + 12),
                                read_u32(at + 16)};
}

std::uint32_t SPRITE_INFO::get_sheet(int position) const { return read_u32(sheets + 4 * unsigned(position)); }

q2d::CCPoint SPRITE_INFO::get_centre() const {
    // The rectangle is measured from the top, and flip_height, read at each call, turns it into a
    // bottom-up centre. For example, left 10, width 20, top 100, height 50 and flip height 1024
    // give (20, 899).
    return q2d::CCPoint(left + width * 0.5f, float(database().flip_height) - top - height * 0.5f);
}

int SPRITE_INFO::get_frame_count() const {
    std::uint64_t count = 0;
    for (int a = 0; a < action_count; ++a) {
        const SPRITE_ACTION_RECORD action = get_action(a);
        count += std::uint64_t(action.direction_count) * action.frames_per_direction;
    }
    // The load bounds it by the frame records that fit in the file.
    return int(count);
}

void SPRITE_INFO::get_frame(int action_number, std::uint32_t angle, float progress, int* frame,
                            bool* mirrored) const {
    // An out-of-range action leaves both outputs untouched.
    if (action_number < 0 || action_number >= action_count) return;
    const SPRITE_ACTION_RECORD action = get_action(action_number);
    const std::uint32_t d = action.direction_count;
    const bool mirror = action.mirrored != 0;
    const int c = sprite_frame_from_progress(int(action.frames_per_direction), action.wraps != 0, progress);
    *mirrored = false;
    // With one mirrored direction, angles from half of the 2^28 full turn onward show the same
    // frames flipped.
    if (mirror && d == 1) {
        *mirrored = angle >= (1u << 27);
        *frame = int(action.first_frame) + c;
        return;
    }
    // No directions at all: the action's first run of frames.
    const std::uint32_t e = d == 0 ? 0 : mirror ? 2 * d - 2 : d;
    if (e == 0) {
        *frame = int(action.first_frame) + c;
        return;
    }
    // In 64 bits: the product overflows 32 bits once there are more than 16 sectors.
    const std::uint32_t turned = (angle + std::uint32_t(int((1u << 27)) / int(e))) & ((1u << 28) - 1);
    std::uint32_t s = std::uint32_t((std::uint64_t(turned) * e) >> 28);
    // Example: a mirrored action with d = 5 has 8 sectors. An angle of 5/8 turn, 167772160, plus
    // half a sector, 16777216, times 8 and shifted by 28, is sector 5, shown as direction 3
    // flipped. Directions lie one after another, each frames_per_direction long.
    if (mirror && s >= d) {
        *mirrored = true;
        s = e - s;
    }
    *frame = int(action.first_frame + s * action.frames_per_direction) + c;
}

int sprite_frame_from_progress(int frame_count, bool wraps, float progress) {
    if (frame_count <= 0) return 0;
    // Only the fractional part counts, moved into 0..1: 2.6 gives 0.6 and -0.25 gives 0.75.
    float f = progress - std::trunc(progress);
    if (f < 0.0f) f += 1.0f;
    if (!(f >= 0.0f && f < 1.0f)) f = 0.0f;  // NaN, or a negative tiny enough to round up to 1
    if (!wraps) {
        // Without wrapping, frames take equal slices of the cycle: 4 frames at 0.6 give frame 2.
        const int frame = int(float(frame_count) * f);
        return frame < frame_count ? frame : frame_count - 1;
    }
    // With wrapping, the nearest frame is taken and the last half slice rounds back to frame 0: 4
    // frames at 0.9 give 4.1, then 4, then 0.
    int k = int(float(frame_count) * f + 0.5f);
    while (k > frame_count - 1) k -= frame_count;
    return k;
}

// Same count as LOADED_FILE::entry_count, for a buffer held elsewhere; null gives 0, and the table
// is not checked.
int sprite_offset_table_entry_count(const unsigned char* buffer) {
    if (buffer == nullptr) return 0;
    return int(read_u32(buffer) / 4) - 1;
}

bool sprite_database_load() {
    DATABASE& db = database();
    // A second call after success does nothing; after a failure every file is read afresh.
    if (db.loaded()) return true;
    bool read = true;
    // Reading stops at the first failure, and whatever was read is freed below, so no partial set
    // stays loaded.
    for (int f = 0; f < PER_SPRITE_FILES && read; ++f) read = read_whole_file(k_file_names[f], &db.files[f]);
    if (!read || !check_database(db)) {
        q2d::CCLog("Sprite database: not loaded; the table has no sprites");
        free_per_sprite_files(db);
        return false;
    }
    db.sprite_count = db.files[ACTIONS].entry_count();
    db.infos.clear();
    db.infos.resize(std::size_t(db.sprite_count));
    return true;
}

// Frees the per-sprite files only; the sheet names stay until sprite_database_unload_spritesheets.
// Every SPRITE_INFO handed out before is destroyed.
void sprite_database_unload() { free_per_sprite_files(database()); }

void sprite_database_set_flip_height(int height) { database().flip_height = height; }

int sprite_database_get_flip_height() { return database().flip_height; }

bool sprite_database_load_spritesheets() {
    DATABASE& db = database();
    if (db.sheet_names.data != nullptr) return true;
    const char* names = "spritesheet_filenames.bin";
    const char* formats = "spritesheet_pixel_formats.bin";
    // The chain stops at the first failed step, and the cleanup below frees whichever buffers were
    // read.
    const bool ok = read_whole_file(names, &db.sheet_names) && check_container(names, db.sheet_names) &&
                    check_names(db.sheet_names, names) && read_whole_file(formats, &db.sheet_pixel_formats) &&
                    check_container(formats, db.sheet_pixel_formats);
    if (!ok) {
        q2d::CCLog("Sprite database: sprite sheet names not loaded");
        sprite_database_unload_spritesheets();
        return false;
    }
    db.sheet_name_count = db.sheet_names.entry_count();
    return true;
}

void sprite_database_unload_spritesheets() {
    DATABASE& db = database();
    db.sheet_names.free();
    db.sheet_pixel_formats.free();
    db.sheet_name_count = 0;
}

int sprite_database_get_sprite_count() { return database().sprite_count; }

// Linear search for the first sprite with a matching name; returns -1 for null, for no match, or
// before a load.
int sprite_database_find_sprite(const char* name) {
    const DATABASE& db = database();
    if (name == nullptr) return -1;
    for (int i = 0; i < db.sprite_count; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(db.files[NAMES].entry(i)), name) == 0) return i;
    }
    return -1;
}

bool sprite_database_has_sprite(const char* name) { return sprite_database_find_sprite(name) != -1; }

SPRITE_INFO* sprite_database_get_sprite_info(int index) {
    DATABASE& db = database();
    if (index < 0 || index >= db.sprite_count) return nullptr;
    std::unique_ptr<SPRITE_INFO>& slot = db.infos[std::size_t(index)];
    // Built on first request and cached, so repeated calls return the same pointer until unload;
    // the rectangle's unsigned words become floats.
    if (!slot) {
        const unsigned char* rect = db.files[INFOS].entry(index);
        slot = std::make_unique<SPRITE_INFO>(
            db.files[ACTIONS].entry(index), int(db.files[ACTIONS].entry_size(index) / k_action_size),
            db.files[FRAMES].entry(index), db.files[SHEETS].entry(index), int(db.files[SHEETS].entry_size(index) / 4),
            float(read_u32(rect)), float(read_u32(rect + 4)), float(read_u32(rect + 8)), float(read_u32(rect + 12)));
    }
    return slot.get();
}

const char* sprite_database_get_spritesheet_filename(std::uint32_t sheet) {
    const DATABASE& db = database();
    // Null until the sheet names are loaded, or when the number is past their count.
    if (db.sheet_names.data == nullptr || sheet >= std::uint32_t(db.sheet_name_count)) return nullptr;
    return reinterpret_cast<const char*>(db.sheet_names.entry(int(sheet)));
}

int sprite_database_get_spritesheet_count() { return database().sheet_name_count; }
