#pragma once
// The table of the machine's data files: each row a directory format and a file name, addressed by
// row number. Two variant bytes fill the "%" fields of a row's path.
#include <cstddef>
#include <cstdint>

#include "game/machine/machine_ids.h"

struct DATA_FILE_ROW {
    uint32_t directory;  // index into data_file_directories
    const char* name;
};

constexpr int32_t DATA_FILE_DIRECTORY_COUNT = 19;
constexpr size_t DATA_FILE_PATH_CAPACITY = 128;

// 234 rows and a closing {0, null} row.
extern const DATA_FILE_ROW data_file_rows[DATA_FILE_ROW_COUNT + 1];
extern const char* const data_file_directories[DATA_FILE_DIRECTORY_COUNT];

extern uint8_t data_file_variant_a;
extern uint8_t data_file_variant_b;
void data_file_set_variant(uint8_t a, uint8_t b);

inline bool data_file_row_valid(int32_t row) { return row >= 0 && row < DATA_FILE_ROW_COUNT; }

// Directory format and file name, with the "%" fields filled: two fields take (a, b); one field
// clears b first and takes (a, 0); none clears both bytes. False for a row outside the table.
bool data_file_path(int32_t row, char* out, size_t capacity);
