/*
 * Decodes dot-matrix display animations, one quarter of a frame per call, from banks held in three
 * shared resource buffers. Each bank maps to one buffer, which dmd_anim_banks_create sizes for the
 * largest bank that can land there. Loading a bank overwrites its buffer and ends any animation
 * still reading another bank from it. dmd_anim_start and dmd_anim_stop only record a request;
 * dmd_anim_decode takes it at quarter 0 and finds the next frame opcode. Quarters 0 to 3 fill
 * work_frame, one dot per byte, from packed nibbles or escape-coded tokens, and damaged data is
 * logged, counted and ends the animation.
 */
#include "game/rules/dmd_anim.h"

#include <cstring>

#include "game/machine/data_file_table.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"

namespace {

// work_frame keeps one dot per byte, using only the low four bits. The compressed tokens address
// it in pairs, two dots forming one byte value.
constexpr int32_t PAIRS_PER_FRAME = DMD_PAGE_SIZE / 2;
constexpr int32_t DOTS_PER_QUARTER = DMD_PAGE_SIZE / 4;
constexpr int32_t LOADING_PROGRESS_STEP = 5;

DMD_ANIM_STATE& anim() { return machine_world.rules.anim; }

struct BANK_VIEW {
    const uint8_t* data;
    int32_t size;
};

// Null for a buffer number out of range, for a buffer with no slot (-1 after destroy) and for a
// slot not marked loaded.
RESOURCE_SLOT* buffer_slot(int32_t buffer) {
    if (buffer < 0 || buffer >= DMD_ANIM_BUFFER_COUNT) return nullptr;
    const int32_t slot = anim().buffer_slots[buffer];
    if (slot < 0 || slot >= RESOURCE_SLOT_COUNT) return nullptr;
    RESOURCE_SLOT& s = resource_slots[slot];
    return (s.flags & RESOURCE_LOADED) ? &s : nullptr;
}

// The bytes of the bank a buffer holds (not the whole buffer: a smaller bank leaves stale bytes
// of a larger one behind it).
BANK_VIEW buffer_view(int32_t buffer) {
    const RESOURCE_SLOT* slot = buffer_slot(buffer);
    if (!slot || !slot->data) return {nullptr, 0};
    // Clamped to the slot's size and to zero, so a bad recorded size cannot widen the view.
    int32_t size = anim().buffer_data_size[buffer];
    if (size > slot->size) size = slot->size;
    return {static_cast<const uint8_t*>(slot->data), size < 0 ? 0 : size};
}

void end_animation() {
    DMD_ANIM_STATE& a = anim();
    a.current = DMD_ANIM_NONE;
    a.read_position = -1;
    // One past frame_count, so dmd_anim_decode stops at its frame-count check and dmd_anim_current
    // reports nothing.
    a.frames_started = a.frame_count + 1;
}

// Damaged bank data ends the animation rather than reading or writing outside its buffers.
int32_t refuse(const char* what, int32_t offset) {
    DMD_ANIM_STATE& a = anim();
    machine_log("Display animation %d refused: %s at offset %d of its bank", a.current, what, offset);
    ++a.damaged_animations;
    end_animation();
    return DMD_ANIM_NONE;
}

int32_t pair_value(const uint8_t* frame, int32_t pair) {
    // Rebuilds one byte from two dots, the first dot as the high nibble: dots 10 and 3 give 0xA3
    // (163).
    return (frame[2 * pair] & 15) * 16 + (frame[2 * pair + 1] & 15);
}

void set_pair(uint8_t* frame, int32_t pair, int32_t value) {
    frame[2 * pair] = static_cast<uint8_t>((value >> 4) & 15);
    frame[2 * pair + 1] = static_cast<uint8_t>(value & 15);
}

// Tokens of a compressed frame until the write position passes `end` (in dots). False when the
// data is damaged; `bad` then names the fault.
bool decode_tokens(const BANK_VIEW& bank, int32_t end, const char*& bad) {
    DMD_ANIM_STATE& a = anim();
    uint8_t* frame = a.work_frame;
    int32_t at = a.read_position;
    int32_t pair = a.write_position / 2;
    // Rounds up, so a quarter that ends on an odd dot still completes the pair holding it. A token
    // may run past end_pair; its extra pairs are already written, and the next quarter resumes
    // from write_position.
    const int32_t end_pair = (end + 1) / 2;
    auto next = [&](int32_t& value) {
        // Checks every byte read against the bank's view, so a token cut off at the bank's end
        // fails instead of reading stale bytes.
        if (at < 0 || at >= bank.size) return false;
        value = bank.data[at++];
        return true;
    };
    bool ok = true;
    while (pair < end_pair) {
        int32_t b = 0;
        if (!next(b)) {
            bad = "frame data runs past the bank";
            ok = false;
            break;
        }
        // First escape, with one count byte c: n = (c & 127) + 3 pairs. With bit 7 set, each pair
        // copies the pair before it, so c = 0x82 repeats the previous byte over 5 pairs. Without
        // bit 7 the 5 pairs are skipped and keep what the previous frame left in work_frame.
        if (b == a.escapes[0]) {
            int32_t c = 0;
            if (!next(c)) { bad = "token runs past the bank"; ok = false; break; }
            const int32_t n = (c & 127) + 3;
            if (pair + n > PAIRS_PER_FRAME) { bad = "run past the frame's end"; ok = false; break; }
            if (c & 128) {
                if (pair == 0) { bad = "repeat before the frame's first dot"; ok = false; break; }
                for (int32_t i = 0; i < n; ++i) set_pair(frame, pair + i, pair_value(frame, pair + i - 1));
            }
            pair += n;
        } else if (b == a.escapes[1]) {
            int32_t c = 0;
            int32_t d = 0;
            if (!next(c) || !next(d)) { bad = "token runs past the bank"; ok = false; break; }
            const int32_t n = (c & 127) + 4;
            if (pair + n > PAIRS_PER_FRAME) { bad = "run past the frame's end"; ok = false; break; }
            if (c & 128) {
                if (pair == 0) { bad = "step-down before the frame's first dot"; ok = false; break; }
                for (int32_t i = 0; i < n; ++i)
                    set_pair(frame, pair + i, (pair_value(frame, pair + i - 1) - d) & 255);
            } else {
                for (int32_t i = 0; i < n; ++i) set_pair(frame, pair + i, (pair_value(frame, pair + i) - d) & 255);
            }
            pair += n;
        } else if (b == a.escapes[2] || b == a.escapes[3]) {
            const bool minus = b != a.escapes[2];
            int32_t c = 0;
            int32_t e = 0;
            int32_t d = 0;
            if (!next(c) || !next(e) || (minus && !next(d))) { bad = "token runs past the bank"; ok = false; break; }
            const int32_t distance = (e & 0xE0) * 8 + c;
            const int32_t n = (e & 31) + (minus ? 5 : 4);
            const int32_t source = pair - distance;
            if (source < 0) { bad = "copy from before the frame's first dot"; ok = false; break; }
            if (pair + n > PAIRS_PER_FRAME) { bad = "copy past the frame's end"; ok = false; break; }
            for (int32_t i = 0; i < n; ++i) set_pair(frame, pair + i, (pair_value(frame, source + i) - d) & 255);
            pair += n;
        } else {
            if (pair >= PAIRS_PER_FRAME) { bad = "literal past the frame's end"; ok = false; break; }
            set_pair(frame, pair, b);
            ++pair;
        }
    }
    // Storing both positions back lets the next quarter resume in the middle of the stream.
    a.read_position = at;
    a.write_position = pair * 2;
    return ok;
}

// Takes a pending request at a frame boundary. False when it leaves nothing to show.
bool take_request() {
    DMD_ANIM_STATE& a = anim();
    const int32_t number = a.requested;
    const int32_t flags = a.requested_flags;
    // Cleared first, so a request is taken only once, even when it fails.
    a.requested = DMD_ANIM_NONE;
    if (number == DMD_ANIM_STOP) {
        a.current = DMD_ANIM_NONE;
        end_animation();
        return false;
    }
    // dmd_anim_data loads the requested bank, which can evict another bank from the shared buffer
    // and end the running animation.
    const uint8_t* header = dmd_anim_data(number);
    const int32_t buffer = dmd_anim_buffer_of_bank(number >> 8);
    const BANK_VIEW bank = buffer_view(buffer);
    // Set before the check so that refuse logs the requested number.
    a.current = number;
    if (!header || !bank.data) {
        refuse("no such animation in the bank's table", -1);
        return false;
    }
    a.current_flags = flags;
    a.current_buffer = buffer;
    // The header starts with a little-endian 16-bit frame count, and the frames begin
    // DMD_ANIM_HEADER_SIZE bytes after the header.
    a.frame_count = static_cast<int16_t>(header[0] | (header[1] << 8));
    a.read_position = static_cast<int32_t>(header - bank.data) + DMD_ANIM_HEADER_SIZE;
    a.frames_started = 0;
    return true;
}

}  // namespace

// Banks that share a buffer cannot be resident together: banks 4 and 7 both use buffer 1, so
// loading one drops the other.
int32_t dmd_anim_buffer_of_bank(int32_t bank) {
    switch (bank) {
    case 0: return 0;
    case 1:
    case 4:
    case 7:
    case 10: return 1;
    default: return 2;
    }
}

int32_t dmd_anim_buffer_bank(int32_t buffer) {
    const RESOURCE_SLOT* slot = buffer_slot(buffer);
    // The upper bits of a slot id hold the bank (bank * 256 + DMD_ANIM_BUFFER_LOADED, as
    // dmd_anim_bank_load sets it). The result is -1 when the buffer has no loaded slot.
    return slot ? slot->id >> 8 : -1;
}

void dmd_anim_banks_create() {
    DMD_ANIM_STATE& a = anim();
    dmd_anim_banks_destroy();
    int32_t sizes[DMD_ANIM_BUFFER_COUNT] = {0, 0, 0};
    for (int32_t bank = 0; bank < DMD_ANIM_BANK_COUNT; ++bank) {
        int32_t size = 0;
        // The video bank is two files loaded back to back, so its size is their sum, added in 64
        // bits and capped at INT32_MAX.
        if (bank == DMD_ANIM_BANK_VIDEO) {
            const int64_t both =
                static_cast<int64_t>(data_file_size(DMD_ANIM_ROW_TUNNEL)) + data_file_size(DMD_ANIM_ROW_SPRITES);
            size = both > INT32_MAX ? INT32_MAX : static_cast<int32_t>(both);
        } else {
            // The variant byte selects each bank's file, so it is set before asking the size.
            data_file_set_variant(static_cast<uint8_t>(bank), 0);
            size = data_file_size(DMD_ANIM_ROW_BANK);
        }
        int32_t& largest = sizes[dmd_anim_buffer_of_bank(bank)];
        if (size > largest) largest = size;
    }
    data_file_set_variant(0, 0);
    for (int32_t buffer = 0; buffer < DMD_ANIM_BUFFER_COUNT; ++buffer) {
        RESOURCE_SLOT* slot = resource_alloc(sizes[buffer]);
        if (!slot) return;
        slot->id = DMD_ANIM_BUFFER_EMPTY;
        a.buffer_slots[buffer] = static_cast<int32_t>(slot - resource_slots);
        a.buffer_data_size[buffer] = 0;
    }
    machine_presentation().loading_progress_add(LOADING_PROGRESS_STEP);
    machine_presentation().loading_progress_add(LOADING_PROGRESS_STEP);
    // Only bank 0 maps to buffer 0, so once loaded here it is never displaced by another bank.
    dmd_anim_bank_load(0);
}

void dmd_anim_banks_destroy() {
    DMD_ANIM_STATE& a = anim();
    if (a.current_buffer >= 0) end_animation();
    for (int32_t buffer = 0; buffer < DMD_ANIM_BUFFER_COUNT; ++buffer) {
        if (RESOURCE_SLOT* slot = buffer_slot(buffer)) resource_block_free(slot);
        a.buffer_slots[buffer] = -1;
        a.buffer_data_size[buffer] = 0;
    }
    a.current_buffer = -1;
}

void dmd_anim_bank_load(int32_t bank) {
    DMD_ANIM_STATE& a = anim();
    if (bank < 0 || bank >= DMD_ANIM_BANK_COUNT) {
        machine_log("Display animation bank %d does not exist", bank);
        return;
    }
    const int32_t buffer = dmd_anim_buffer_of_bank(bank);
    // Before the banks exist (the machine runs without its display in some tests) there is
    // nothing to load into.
    RESOURCE_SLOT* slot = buffer_slot(buffer);
    if (!slot) return;
    // The id marks both the bank and a finished load; an equal id means the bank is already
    // resident, so nothing is read.
    const int32_t id = bank * 256 + DMD_ANIM_BUFFER_LOADED;
    if (slot->id == id) return;
    // Ends the running animation if it reads another bank from this buffer, before that buffer's
    // bytes are overwritten.
    dmd_anim_forget_bank(buffer, bank);
    data_file_set_variant(static_cast<uint8_t>(bank), 0);
    int32_t end = 0;
    if (bank == DMD_ANIM_BANK_VIDEO) {
        // The tunnel data goes first, at offset 0, and the sprites follow it; video_sprites_offset
        // records where the sprites start. Each load's returned end offset becomes the next load's
        // start.
        end = data_file_load_into(DMD_ANIM_ROW_TUNNEL, slot, 0);
        a.video_sprites_offset = end;
        end = data_file_load_into(DMD_ANIM_ROW_SPRITES, slot, end);
    } else {
        end = data_file_load_into(DMD_ANIM_ROW_BANK, slot, 0);
        machine_presentation().loading_progress_add(LOADING_PROGRESS_STEP);
    }
    // Counts only this bank's bytes, not the whole buffer sized for the largest bank.
    a.buffer_data_size[buffer] = end;
    slot->id = id;
    // The cache keys every file by the variant bytes too: leave them as other readers expect.
    data_file_set_variant(0, 0);
}

void dmd_anim_forget_bank(int32_t buffer, int32_t bank) {
    DMD_ANIM_STATE& a = anim();
    const bool in_use = a.current >= 0 || a.read_position >= 0;
    if (in_use && a.current_buffer == buffer && (a.current >> 8) != bank) end_animation();
}

const uint8_t* dmd_anim_data(int32_t number) {
    // number is bank * 256 + index: 0x0305 is index 5 of bank 3, whose table entry is the
    // little-endian u32 at bytes 20 to 23 of the bank.
    if (number < 0 || (number >> 8) >= DMD_ANIM_BANK_COUNT) return nullptr;
    const int32_t bank = number >> 8;
    const int32_t index = number & 255;
    // The load can fail without reporting it, so the buffer is checked afterwards to be sure it
    // holds this bank.
    dmd_anim_bank_load(bank);
    const int32_t buffer = dmd_anim_buffer_of_bank(bank);
    if (dmd_anim_buffer_bank(buffer) != bank) return nullptr;
    const BANK_VIEW view = buffer_view(buffer);
    if (!view.data || view.size < (index + 1) * 4) return nullptr;
    const uint8_t* entry = view.data + index * 4;
    const uint32_t offset = entry[0] | (entry[1] << 8) | (entry[2] << 16) | (static_cast<uint32_t>(entry[3]) << 24);
    // The offset must leave room for a full header inside the bank's bytes.
    if (offset > static_cast<uint32_t>(view.size - DMD_ANIM_HEADER_SIZE)) return nullptr;
    return view.data + offset;
}

void dmd_anim_start(int32_t number, int32_t flags) {
    DMD_ANIM_STATE& a = anim();
    if (number < 0 || (number >> 8) >= DMD_ANIM_BANK_COUNT) {
        machine_log("Display animation %d does not exist", number);
        return;
    }
    // Only recorded. A later request made before the next frame start replaces this one.
    a.requested = number;
    a.requested_flags = flags;
}

void dmd_anim_start_hold(int32_t number, int32_t flags) { dmd_anim_start(number, flags | DMD_ANIM_HOLD); }

void dmd_anim_start_mirrored(int32_t number, int32_t flags) { dmd_anim_start(number, flags | DMD_ANIM_MIRROR); }

void dmd_anim_stop() { anim().requested = DMD_ANIM_STOP; }

int32_t dmd_anim_current() {
    const DMD_ANIM_STATE& a = anim();
    // Any pending request reads as itself, a stop (-2) included, until the next frame start.
    if (a.requested != DMD_ANIM_NONE) return a.requested;
    if (a.current >= 0 && a.frames_started < a.frame_count) return a.current;
    return DMD_ANIM_NONE;
}

void dmd_anim_init() {
    DMD_ANIM_STATE& a = anim();
    a.requested = DMD_ANIM_NONE;
    a.requested_flags = 0;
    a.current = DMD_ANIM_NONE;
    // frames_started 1 against frame_count 0 makes dmd_anim_decode report nothing until a request
    // is taken. The bank buffers are left as they are.
    a.frames_started = 1;
    a.frame_count = 0;
    a.current_flags = 0;
    a.read_position = -1;
    a.current_buffer = -1;
    machine_world.rules.display.video_mode_active = 0;
}

int32_t dmd_anim_decode(int32_t q) {
    DMD_ANIM_STATE& a = anim();
    // q is the quarter of the frame, 0 to 3, called in order; only quarter 0 takes requests and
    // starts a frame.
    if (q < 0 || q > 3) return DMD_ANIM_NONE;
    if (q == 0 && a.requested != DMD_ANIM_NONE && !take_request()) return DMD_ANIM_NONE;
    if (a.current < 0 || a.frames_started > a.frame_count) return DMD_ANIM_NONE;

    const BANK_VIEW bank = buffer_view(a.current_buffer);
    if (!bank.data) return refuse("its bank is not loaded", -1);

    if (q == 0) {
        ++a.frames_started;
        int32_t opcode = -1;
        // Bytes that are not an opcode are skipped until the next frame's opcode.
        while (opcode < 0) {
            if (a.read_position < 0 || a.read_position >= bank.size)
                return refuse("frame start runs past the bank", a.read_position);
            const int32_t b = bank.data[a.read_position];
            if (b == DMD_FRAME_PACKED || b == DMD_FRAME_COMPRESSED || b == DMD_FRAME_END)
                opcode = b;
            else
                ++a.read_position;
        }
        a.opcode = opcode;
        if (opcode == DMD_FRAME_END) {
            // Without DMD_ANIM_HOLD, the end byte ends the animation at once.
            if (!(a.current_flags & DMD_ANIM_HOLD)) {
                end_animation();
                return DMD_ANIM_NONE;
            }
            // Held: every later frame start finds the end again, and the last frame stays.
            --a.frames_started;
            a.mirror = a.current_flags & DMD_ANIM_MIRROR;
            return a.current;
        }
        ++a.read_position;
        if (opcode == DMD_FRAME_COMPRESSED) {
            // A compressed frame begins with its own four escape bytes, which decode_tokens
            // matches against.
            if (a.read_position + 4 > bank.size) return refuse("escape bytes run past the bank", a.read_position);
            for (int32_t i = 0; i < 4; ++i) a.escapes[i] = bank.data[a.read_position + i];
            a.read_position += 4;
        }
        a.write_position = 0;
        a.mirror = a.current_flags & DMD_ANIM_MIRROR;
    }

    if (a.opcode == DMD_FRAME_PACKED) {
        const int32_t bytes = DOTS_PER_QUARTER / 2;
        if (a.write_position + DOTS_PER_QUARTER > DMD_PAGE_SIZE) return refuse("packed frame past its end", a.read_position);
        if (a.read_position < 0 || a.read_position + bytes > bank.size)
            return refuse("packed frame runs past the bank", a.read_position);
        const uint8_t* source = bank.data + a.read_position;
        uint8_t* frame = a.work_frame + a.write_position;
        for (int32_t i = 0; i < bytes; ++i) {
            frame[2 * i] = static_cast<uint8_t>(source[i] >> 4);
            frame[2 * i + 1] = static_cast<uint8_t>(source[i] & 15);
        }
        a.read_position += bytes;
        a.write_position += DOTS_PER_QUARTER;
    } else if (a.opcode == DMD_FRAME_COMPRESSED) {
        const char* bad = nullptr;
        const int32_t start = a.read_position;
        // Decodes until the write position reaches the end of quarter q. If the data is refused,
        // start is the offset logged.
        if (!decode_tokens(bank, (q + 1) * DOTS_PER_QUARTER, bad)) return refuse(bad, start);
    }
    return a.current;
}
