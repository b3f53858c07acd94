#pragma once
// The cache of memory blocks that holds the machine's data files, loaded on demand by row number
// and kept until released and memory runs short. Failures are fatal.
#include <cstdint>

#include "game/machine/data_file_table.h"

constexpr int32_t RESOURCE_SLOT_COUNT = 1024;
constexpr int32_t RESOURCE_LOADED = 1 << 0;
constexpr int32_t RESOURCE_PURGEABLE = 1 << 2;
constexpr int32_t RESOURCE_ID_BLOCK = -1;

struct RESOURCE_SLOT {
    void* data;
    int32_t size;
    int32_t id;  // row | (a << 8 | b) << 16 for a file, -1 for a caller's block
    int32_t flags;
};

extern RESOURCE_SLOT resource_slots[RESOURCE_SLOT_COUNT];
extern int32_t resource_free_hint;

// The id of a row read with the current variant bytes.
int32_t resource_row_id(int32_t row);

void resource_cache_init();
// The slot of the row's file, loaded on a miss.
RESOURCE_SLOT* resource_read(int32_t row);
// A block of `size` bytes in a new slot (size 0 holds no data).
RESOURCE_SLOT* resource_alloc(int32_t size);
void resource_release(RESOURCE_SLOT* slot);
void resource_block_free(RESOURCE_SLOT* slot);
void resource_purge();
void resource_free_all();

// The file's size (0 when it is missing).
int32_t data_file_size(int32_t row);
// Reads the whole file into the block at the offset; returns offset + size.
int32_t data_file_load_into(int32_t row, RESOURCE_SLOT* block, int32_t offset);
