/*
 * Keeps data files and caller blocks in a fixed table of RESOURCE_SLOT_COUNT slots, each a
 * malloc'd block with its size, id and flags. resource_read turns a row into an id, returns a
 * loaded slot with that id, or loads the file into a new slot from resource_alloc.
 * resource_release only marks a slot purgeable; purgeable slots are freed when slots or memory run
 * out, or on resource_purge. Errors go to error_fatal_format, and the call then returns nullptr or
 * the unchanged offset.
 */
#include "game/machine/resource_cache.h"

#include <cstdlib>
#include <cstring>

#include "game/machine/machine_fatal.h"
#include "game/machine/machine_services.h"

RESOURCE_SLOT resource_slots[RESOURCE_SLOT_COUNT];
// The lowest slot that is not loaded. Every slot below it is loaded, so resource_alloc takes it
// without a search. It equals RESOURCE_SLOT_COUNT when the table is full.
int32_t resource_free_hint = 0;

namespace {

bool slot_loaded(const RESOURCE_SLOT& slot) { return (slot.flags & RESOURCE_LOADED) != 0; }

// The index of a slot of the table, or -1 for anything else.
int32_t slot_index(const RESOURCE_SLOT* slot) {
    // Matches by address, so a pointer outside the table gives -1, and resource_release and
    // resource_block_free then do nothing.
    if (!slot) return -1;
    for (int32_t i = 0; i < RESOURCE_SLOT_COUNT; ++i)
        if (&resource_slots[i] == slot) return i;
    return -1;
}

void slot_free(int32_t index) {
    RESOURCE_SLOT& slot = resource_slots[index];
    std::free(slot.data);
    // Zeroed flags clear RESOURCE_LOADED and RESOURCE_PURGEABLE, so id lookups skip the slot and
    // it can be handed out again.
    slot = RESOURCE_SLOT{nullptr, 0, 0, 0};
    // Keeps the hint at the lowest unloaded slot.
    if (index < resource_free_hint) resource_free_hint = index;
}

void purge_purgeable() {
    for (int32_t i = 0; i < RESOURCE_SLOT_COUNT; ++i) {
        const RESOURCE_SLOT& slot = resource_slots[i];
        // Only slots marked by resource_release are freed; a slot that is still held keeps its
        // data.
        if (slot_loaded(slot) && (slot.flags & RESOURCE_PURGEABLE)) slot_free(i);
    }
}

void advance_hint() {
    while (resource_free_hint < RESOURCE_SLOT_COUNT && slot_loaded(resource_slots[resource_free_hint]))
        ++resource_free_hint;
}

// A block of `size` bytes; size 0 holds nothing and always succeeds.
bool allocate_into(RESOURCE_SLOT& slot, int32_t size) {
    slot.data = nullptr;
    // Zero is settled before malloc, because malloc(0) may return nullptr, which would read as a
    // failure.
    if (size == 0) return true;
    slot.data = std::malloc(static_cast<size_t>(size));
    return slot.data != nullptr;
}

}  // namespace

int32_t resource_row_id(int32_t row) {
    // Variant a fills bits 8..15 and b bits 0..7, and the variant sits above the row's low 16
    // bits. Example: row 5 with a = 1 and b = 2 gives variant 0x102 and id 0x01020005. The same
    // row read under other variant bytes is therefore a separate cache entry.
    const uint32_t variant = (static_cast<uint32_t>(data_file_variant_a) << 8) | data_file_variant_b;
    return static_cast<int32_t>(static_cast<uint32_t>(row) | (variant << 16));
}

void resource_cache_init() {
    for (RESOURCE_SLOT& slot : resource_slots) slot = RESOURCE_SLOT{nullptr, 0, 0, 0};
    resource_free_hint = 0;
    data_file_variant_a = 0;
    data_file_variant_b = 0;
}

RESOURCE_SLOT* resource_alloc(int32_t size) {
    if (size < 0) {
        error_fatal_format("Out of memory: unable to allocate %d bytes", size);
        return nullptr;
    }
    if (resource_free_hint >= RESOURCE_SLOT_COUNT) {
        // The slots run out before memory does; never go past the last one.
        purge_purgeable();
        // Purging lowers the hint when it frees anything, so a full table still succeeds if some
        // slot was purgeable.
        if (resource_free_hint >= RESOURCE_SLOT_COUNT) {
            error_fatal_format("Out of resource slots: unable to allocate %d bytes", size);
            return nullptr;
        }
    }
    RESOURCE_SLOT* slot = &resource_slots[resource_free_hint];
    if (!allocate_into(*slot, size)) {
        // Purging both returns memory and may lower the hint, so the slot is taken again at the
        // new hint before the second try.
        purge_purgeable();
        slot = &resource_slots[resource_free_hint];
        if (!allocate_into(*slot, size)) {
            error_fatal_format("Out of memory: unable to allocate %d bytes", size);
            return nullptr;
        }
    }
    slot->size = size;
    slot->id = RESOURCE_ID_BLOCK;
    slot->flags = RESOURCE_LOADED;
    advance_hint();
    return slot;
}

RESOURCE_SLOT* resource_read(int32_t row) {
    if (!data_file_row_valid(row)) {
        error_fatal_format("Unable to read file for data row %d", row);
        return nullptr;
    }
    const int32_t id = resource_row_id(row);
    // A hit clears RESOURCE_PURGEABLE, so a released file that is read again is kept.
    for (RESOURCE_SLOT& slot : resource_slots) {
        if (slot_loaded(slot) && slot.id == id) {
            slot.flags &= ~RESOURCE_PURGEABLE;
            return &slot;
        }
    }

    // A zero-size block reserves the slot before the file size is known; the file's buffer is then
    // malloc'd straight into it.
    RESOURCE_SLOT* slot = resource_alloc(0);
    if (!slot) return nullptr;
    char path[DATA_FILE_PATH_CAPACITY];
    data_file_path(row, path, sizeof path);

    MACHINE_FILES& files = machine_files();
    const int64_t size = files.get_file_size(path);
    // The size must fit the slot's int32 size. An empty file counts as read, with data nullptr and
    // size 0.
    bool read = size >= 0 && size <= INT32_MAX;
    if (read && size > 0) {
        slot->data = std::malloc(static_cast<size_t>(size));
        read = slot->data && files.load_file_into(path, slot->data, size) == size;
    }
    if (!read) {
        resource_block_free(slot);
        error_fatal_format("Unable to read file %s", path);
        return nullptr;
    }
    slot->size = static_cast<int32_t>(size);
    // A file that begins with the bytes "CMP" is refused, and its slot is freed.
    if (slot->size >= 3 && std::memcmp(slot->data, "CMP", 3) == 0) {
        resource_block_free(slot);
        error_fatal_format("File %s is compressed - add support for this", path);
        return nullptr;
    }
    // The row's id is set last. Until then the slot carries RESOURCE_ID_BLOCK, so no lookup can
    // match a half-read file.
    slot->id = id;
    return slot;
}

void resource_release(RESOURCE_SLOT* slot) {
    if (slot_index(slot) < 0) return;
    // The data stays loaded, and resource_read can still find it, until a purge frees it.
    slot->flags |= RESOURCE_PURGEABLE;
}

void resource_block_free(RESOURCE_SLOT* slot) {
    const int32_t index = slot_index(slot);
    if (index >= 0) slot_free(index);
}

void resource_purge() { purge_purgeable(); }

void resource_free_all() {
    for (int32_t i = 0; i < RESOURCE_SLOT_COUNT; ++i)
        if (slot_loaded(resource_slots[i])) slot_free(i);
}

int32_t data_file_size(int32_t row) {
    char path[DATA_FILE_PATH_CAPACITY];
    if (!data_file_path(row, path, sizeof path)) return 0;
    const int64_t size = machine_files().get_file_size(path);
    // A missing path, a failed size query, an empty file and a file beyond INT32_MAX all give 0.
    return size > 0 && size <= INT32_MAX ? static_cast<int32_t>(size) : 0;
}

// Packs files one after another into one block. Example: in a 300-byte block, a 100-byte file
// loaded at offset 0 returns 100, and a 200-byte file then loaded at 100 returns 300.
int32_t data_file_load_into(int32_t row, RESOURCE_SLOT* block, int32_t offset) {
    char path[DATA_FILE_PATH_CAPACITY];
    if (!data_file_path(row, path, sizeof path)) {
        error_fatal_format("Unable to read file for data row %d", row);
        return offset;
    }
    MACHINE_FILES& files = machine_files();
    const int64_t size = files.get_file_size(path);
    if (size < 0) {
        error_fatal_format("Unable to read file %s", path);
        return offset;
    }
    // A file larger than the room left in its block is refused rather than written past the end.
    if (slot_index(block) < 0 || offset < 0 || static_cast<int64_t>(offset) + size > block->size) {
        error_fatal_format("File %s does not fit its block", path);
        return offset;
    }
    if (size > 0 && files.load_file_into(path, static_cast<char*>(block->data) + offset, size) != size) {
        error_fatal_format("Unable to read file %s", path);
        return offset;
    }
    return offset + static_cast<int32_t>(size);
}
