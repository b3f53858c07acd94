#pragma once
// The runner's view of the dot-matrix display: pages printed as text (sixteen levels as
// characters) or written as PNG pictures, a specimen page per font, and data files looked up
// under several roots in turn (the runner's own data first, the generated display content last).
#include <cstdint>
#include <string>
#include <vector>

#include "game/machine/machine_services_headless.h"

// Reads each data file from the first root that has it.
class LAYERED_FILES final : public MACHINE_FILES {
public:
    LAYERED_FILES(const std::vector<std::string>& data_roots, const std::string& writable_dir);
    int64_t get_file_size(const char* name) override;
    int64_t load_file_into(const char* name, void* buffer, int64_t capacity) override;
    bool get_writable_path(const char* name, char* out, size_t capacity) override;
    bool write_text_file(const char* full_path, const char* text) override;

private:
    HEADLESS_FILES* root_with(const char* name);
    std::vector<HEADLESS_FILES> roots_;
    HEADLESS_FILES writable_;
};

// The characters for levels 0..15, darkest first.
extern const char dmd_level_characters[17];

// The front page as 32 lines of 128 characters between bars, headed by the tick and page count.
std::string dmd_page_text(const uint8_t* page, uint32_t tick, int32_t frame_count);
// The page as an RGB PNG of round dots, `scale` pixels per dot; false (with a message) on failure.
bool dmd_page_png(const uint8_t* page, const std::string& path, int32_t scale, std::string& error);
// Draws a specimen of each text font (1..7) through the display list and prints the pages, so that
// the fonts can be read; then empties the list.
void dmd_print_font_specimens();

// Installs the headless services with these files in place of the headless ones.
// A game-data file given replaces the in-memory one.
void install_services_with_files(HEADLESS_MACHINE& headless, MACHINE_TRACE* trace, MACHINE_FILES* files,
                                 MACHINE_GAME_DATA_FILE* game_data_file = nullptr);
