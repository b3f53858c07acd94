/*
 * Encodes the recorded display pages as PNG bytes by hand with zlib: put32/put16 write big-endian
 * fields, chunk frames each chunk with its length and CRC, and deflated compresses unfiltered RGB
 * rows. write_animation emits an APNG, with an acTL chunk and then, for each page, an fcTL chunk
 * followed by the image data (IDAT for the first page, fdAT after that). write_strip stacks
 * sampled pages into one tall still picture. Both draw pages through dmd_page_pixels and finish
 * through write_whole, which writes a temporary file and renames it.
 */
#include "dmd_record.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/machine/machine_ids.h"

namespace {

// Multiplied by the scale, so the gap is as tall as one dot.
constexpr int32_t GAP_ROWS_PER_SCALE = 1;  // dark rows between strip pages, in dots

// PNG stores every multi-byte field most significant byte first.
void put32(std::string& out, uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}
void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out += type;
    out += data;
    // The CRC covers the type and the data but not the length, so the checksum starts after the
    // length field.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

// The 13 IHDR bytes: width, height, bit depth 8, colour type 2, then compression, filter and
// interlace methods, all 0.
std::string header(uint32_t width, uint32_t height) {
    std::string ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr += '\x08';  // 8 bits a sample
    ihdr += '\x02';  // RGB
    ihdr += std::string(3, '\0');
    return ihdr;
}

// The image data of RGB rows, each behind its filter byte (none), deflated.
bool deflated(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height, std::string& out, std::string& error) {
    // Each row is width * 3 bytes behind a filter-type byte of 0. At scale 2 and a width of 256
    // pixels that gives 768 + 1 bytes a row.
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * row),
                   rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    // compressBound gives a worst-case buffer size; compress2 then lowers `size` to the real
    // length, which is all that is copied out.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        error = "cannot compress the picture";
        return false;
    }
    out.assign(reinterpret_cast<const char*>(packed.data()), size);
    return true;
}

bool write_whole(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write " + temporary;
        return false;
    }
    // Writing, flushing and closing are all checked. Any failure removes the temporary, so no
    // partial file is left under either name.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !flushed || !closed) {
        error = "cannot write " + temporary;
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The standard eight-byte PNG signature. Its length is given so that the string constructor takes
// all eight bytes.
const std::string png_signature("\x89PNG\r\n\x1a\n", 8);

// Recordings accept scales 2..16, narrower than dmd_page_png's 2..32.
bool scale_ok(int32_t scale, std::string& error) {
    if (scale >= 2 && scale <= 16) return true;
    error = "the picture scale must be 2..16";
    return false;
}

}  // namespace

// The caller supplies DMD_HEIGHT * scale rows of at least DMD_WIDTH * scale * 3 bytes, row_stride
// apart, so a page can be drawn into a band of a taller strip. Every pixel is written, gaps
// included, so a buffer reused between animation frames needs no clearing.
void dmd_page_pixels(const uint8_t* page, int32_t scale, uint8_t* rgb, size_t row_stride) {
    // Amber dots, round, with a dark gap between them; an unlit dot stays faintly visible.
    const double radius = scale * 0.42;
    const double centre = (scale - 1) / 2.0;
    for (int32_t y = 0; y < DMD_HEIGHT * scale; ++y) {
        uint8_t* row = rgb + static_cast<size_t>(y) * row_stride;
        for (int32_t x = 0; x < DMD_WIDTH * scale; ++x) {
            const double dx = (x % scale) - centre;
            const double dy = (y % scale) - centre;
            uint8_t* p = row + static_cast<size_t>(x) * 3;
            if (dx * dx + dy * dy > radius * radius) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            const double light = 0.08 + 0.92 * (page[(y / scale) * DMD_WIDTH + (x / scale)] & 15) / 15.0;
            p[0] = static_cast<uint8_t>(std::lround(255 * light));
            p[1] = static_cast<uint8_t>(std::lround(140 * light));
            p[2] = static_cast<uint8_t>(std::lround(20 * light));
        }
    }
}

void DMD_RECORDING::add(const uint8_t* page, uint32_t tick) {
    // A repeated page is dropped before the limit is checked. The earlier tick stays, so the
    // page's run lasts until the next different page, and a repeat at the limit does not mark the
    // recording truncated.
    if (!pages_.empty() && std::memcmp(pages_.back().dots, page, DMD_PAGE_SIZE) == 0) return;
    if (pages_.size() >= PAGE_LIMIT) {
        truncated_ = true;
        return;
    }
    pages_.emplace_back();
    pages_.back().tick = tick;
    std::memcpy(pages_.back().dots, page, DMD_PAGE_SIZE);
}

bool DMD_RECORDING::write_animation(const std::string& path, int32_t scale, uint32_t end_tick, std::string& error) const {
    if (!scale_ok(scale, error)) return false;
    if (pages_.empty()) {
        error = "no display page was completed";
        return false;
    }
    const uint32_t width = static_cast<uint32_t>(DMD_WIDTH * scale);
    const uint32_t height = static_cast<uint32_t>(DMD_HEIGHT * scale);
    std::string png = png_signature;
    chunk(png, "IHDR", header(width, height));
    std::string actl;
    // The frame count is the page count, and a play count of 0 makes the animation loop for ever.
    put32(actl, static_cast<uint32_t>(pages_.size()));
    put32(actl, 0);  // played in a loop
    chunk(png, "acTL", actl);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // fcTL and fdAT chunks share one sequence counter from 0, so after the first page each page
    // takes two numbers.
    uint32_t sequence = 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        // A page lasts until the next page's tick. The last page lasts until end_tick, and always
        // for at least one tick.
        const uint32_t until = i + 1 < pages_.size() ? pages_[i + 1].tick : std::max(end_tick, pages_[i].tick + 1);
        // Delays in machine ticks (1050 a second), shortened to fit the 16-bit fields.
        uint32_t numerator = until - pages_[i].tick;
        uint32_t denominator = MACHINE_TICKS_PER_SECOND;
        // Halving both parts keeps the ratio close. For example, 140000 ticks over 1050 becomes
        // 35000 over 262, about 133.6 s against 133.3 s; the denominator never drops below 1.
        while (numerator > 0xFFFF) {
            numerator /= 2;
            denominator = std::max<uint32_t>(denominator / 2, 1);
        }
        std::string fctl;
        put32(fctl, sequence++);
        put32(fctl, width);
        put32(fctl, height);
        // Every frame covers the whole picture at offset 0,0 and replaces it, so no earlier frame
        // shows through.
        put32(fctl, 0);
        put32(fctl, 0);
        put16(fctl, numerator);
        put16(fctl, denominator);
        fctl += '\0';  // dispose: none
        fctl += '\0';  // blend: source
        chunk(png, "fcTL", fctl);
        // One RGB buffer is redrawn and deflated again for each page.
        dmd_page_pixels(pages_[i].dots, scale, rgb.data(), static_cast<size_t>(width) * 3);
        std::string data;
        if (!deflated(rgb, width, height, data, error)) return false;
        if (i == 0) {
            // The first page's data goes in IDAT, so it is also the still picture for viewers that
            // ignore the animation chunks.
            chunk(png, "IDAT", data);
        } else {
            std::string fdat;
            put32(fdat, sequence++);
            chunk(png, "fdAT", fdat + data);
        }
    }
    chunk(png, "IEND", std::string());
    return write_whole(path, png, error);
}

bool DMD_RECORDING::write_strip(const std::string& path, int32_t scale, int64_t every_ticks, uint32_t end_tick,
                                std::string& error) const {
    if (!scale_ok(scale, error)) return false;
    if (pages_.empty()) {
        error = "no display page was completed";
        return false;
    }
    if (every_ticks <= 0) {
        error = "the strip's interval must be positive";
        return false;
    }
    std::vector<size_t> shown;
    size_t at = 0;
    // Samples run from the first page's tick to end_tick. For each sample tick, `at` advances to
    // the last page completed by then. For pages at 0, 500 and 2000, sampled every 1050, ticks 0,
    // 1050 and 2100 show pages 0, 1 and 2.
    for (int64_t tick = pages_.front().tick; tick <= static_cast<int64_t>(end_tick); tick += every_ticks) {
        while (at + 1 < pages_.size() && static_cast<int64_t>(pages_[at + 1].tick) <= tick) ++at;
        shown.push_back(at);
        if (shown.size() >= 2000) break;  // a strip taller than a picture viewer can open
    }
    const uint32_t width = static_cast<uint32_t>(DMD_WIDTH * scale);
    const uint32_t page_height = static_cast<uint32_t>(DMD_HEIGHT * scale);
    const uint32_t gap = static_cast<uint32_t>(GAP_ROWS_PER_SCALE * scale);
    // There is no gap after the last page. At scale 4 with 32-dot pages, three pages give 3 * (128
    // + 4) - 4 = 392 rows.
    const uint32_t height = static_cast<uint32_t>(shown.size()) * (page_height + gap) - gap;
    // Zero-filled, so the gap rows stay black; each page is drawn (page_height + gap) rows below
    // the one before.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
    for (size_t i = 0; i < shown.size(); ++i)
        dmd_page_pixels(pages_[shown[i]].dots, scale, rgb.data() + i * (page_height + gap) * width * 3,
                        static_cast<size_t>(width) * 3);
    std::string png = png_signature;
    chunk(png, "IHDR", header(width, height));
    std::string data;
    if (!deflated(rgb, width, height, data, error)) return false;
    chunk(png, "IDAT", data);
    chunk(png, "IEND", std::string());
    return write_whole(path, png, error);
}
