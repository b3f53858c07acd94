#pragma once
// The runner's recording of the display: every completed page of a run, kept with the tick it was
// completed at, written as an animated PNG (a page shows for as long as it stayed on the display)
// or as a strip of pages taken at a fixed interval, top to bottom, so the attract loop can be
// watched or skimmed.
#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/dmd_display.h"

class DMD_RECORDING {
public:
    // The most pages kept; past it the recording stops growing (and says so when written).
    static constexpr size_t PAGE_LIMIT = 100000;

    // A page completed at a tick; a page equal to the last one only lengthens it.
    void add(const uint8_t* page, uint32_t tick);
    size_t size() const { return pages_.size(); }
    bool truncated() const { return truncated_; }

    // An animated PNG, `scale` pixels per dot; the last page shows until `end_tick`. False (with a
    // message) on failure; the file is written whole under a temporary name and renamed.
    bool write_animation(const std::string& path, int32_t scale, uint32_t end_tick, std::string& error) const;
    // The page on show at every `every_ticks` from the first page on, stacked with a dark gap.
    bool write_strip(const std::string& path, int32_t scale, int64_t every_ticks, uint32_t end_tick,
                     std::string& error) const;

private:
    struct PAGE {
        uint32_t tick;
        uint8_t dots[DMD_PAGE_SIZE];
    };
    std::vector<PAGE> pages_;
    bool truncated_ = false;
};

// The RGB pixels of a page drawn as round amber dots, `scale` pixels per dot, row after row.
void dmd_page_pixels(const uint8_t* page, int32_t scale, uint8_t* rgb, size_t row_stride);
