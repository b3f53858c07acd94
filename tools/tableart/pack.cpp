#include "tools/tableart/pack.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <atomic>
#include <thread>

#include "game/presentation/tables/speaker_panel.h"
#include "game/presentation/writers/table_art_writers.h"
#include "tools/tableart/backglass_art.h"
#include "tools/tableart/speaker_panel_art.h"
#include "tools/tableart/names.h"

namespace tableart {

namespace {

using table_art::BYTES;

bool make_folders(const std::string& path) {
    std::string partial;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) partial += path[i];
    }
    return true;
}

// Linear to 8-bit sRGB through a table fine enough for 8 bits.
std::uint8_t srgb8(double linear) {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(16385);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = std::uint8_t(std::lround(linear_to_srgb(double(i) / 16384.0) * 255.0));
        return t;
    }();
    if (!(linear > 0.0)) return 0;
    if (linear >= 1.0) return 255;
    return table[std::size_t(linear * 16384.0 + 0.5)];
}

std::uint16_t half_of(float value) {
    // IEEE half precision, rounded to nearest; values here are finite and small.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent <= 0) return std::uint16_t(sign);
    if (exponent >= 31) return std::uint16_t(sign | 0x7BFFu);
    mantissa += 0x1000u;
    if (mantissa & 0x800000u) {
        mantissa = 0;
        if (exponent + 1 >= 31) return std::uint16_t(sign | 0x7BFFu);
        return std::uint16_t(sign | std::uint32_t(exponent + 1) << 10);
    }
    return std::uint16_t(sign | std::uint32_t(exponent) << 10 | mantissa >> 13);
}

std::uint32_t rgb9e5_of(COLOUR c) {
    const double max_value = 65408.0;
    const double r = std::clamp(double(c.r), 0.0, max_value), g = std::clamp(double(c.g), 0.0, max_value), b = std::clamp(double(c.b), 0.0, max_value);
    const double largest = std::max({r, g, b});
    int exponent = std::max(-16, int(std::floor(std::log2(std::max(largest, 1e-30))))) + 1 + 15;
    exponent = std::clamp(exponent, 0, 31);
    double denominator = std::pow(2.0, exponent - 15 - 9);
    if (int(std::floor(largest / denominator + 0.5)) == 512) {
        denominator *= 2;
        exponent += 1;
    }
    const std::uint32_t rm = std::uint32_t(std::floor(r / denominator + 0.5));
    const std::uint32_t gm = std::uint32_t(std::floor(g / denominator + 0.5));
    const std::uint32_t bm = std::uint32_t(std::floor(b / denominator + 0.5));
    return std::min(rm, 511u) | std::min(gm, 511u) << 9 | std::min(bm, 511u) << 18 | std::uint32_t(std::min(exponent, 31)) << 27;
}

// A texture being filled: linear colour and coverage per texel, rows top first.
struct SHEET {
    std::string name;
    int width = 0, height = 0;
    bool alpha = false;  // premultiplied colour with coverage; otherwise opaque or additive
    bool own = false;    // one picture's sheet, written as soon as it is drawn
    bool rgb565 = false; // opaque, in low dynamic range 16 bits a texel (see encode_texels)
    std::vector<COLOUR> colour;
    std::vector<float> cover;
    // Shelf packing.
    int shelf_y = 0, shelf_h = 0, cursor_x = 0;
};

// Runs work(row) for rows 0..rows-1 over some threads; each row's result has its own place, so the
// split does not change it.
template <typename F>
void for_rows(int rows, int threads, F&& work) {
    if (threads <= 1 || rows < 64) {
        for (int row = 0; row < rows; ++row) work(row);
        return;
    }
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int row = next++; row < rows; row = next++) work(row);
        });
    }
    for (std::thread& w : workers) w.join();
}

// An encoded channel (0 to 1) in `top` + 1 steps, ordered-dithered by the texel's place in a 4 by
// 4 pattern: over the pattern the steps average to the value, with no banding and nothing random,
// so the same picture always gives the same texels. Black stays black and white white.
unsigned dithered(double encoded, unsigned top, int x, int y) {
    static const unsigned char bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const double threshold = (bayer[y & 3][x & 3] + 0.5) / 16.0;
    return unsigned(std::min(double(top), std::floor(std::clamp(encoded, 0.0, 1.0) * top + threshold)));
}

// Encodes texels given by a function (linear colour and coverage per texel, rows top first). With
// `rgb565`, opaque low-dynamic-range texels take 16 bits (dithered), which the driver keeps at
// half the size of 8 bits a channel.
bool encode_texels(int width, int height, bool alpha, bool hdr, const std::function<COLOUR(int, int)>& colour,
                   const std::function<float(int, int)>& cover, BYTES& file, std::string& error, int threads = 1,
                   bool rgb565 = false) {
    const std::size_t n = std::size_t(width) * height;
    table_art::PVR3_FORMAT format = table_art::PVR3_RGB888;
    std::size_t texel = 0;
    rgb565 = rgb565 && !hdr && !alpha;
    if (rgb565) {
        format = table_art::PVR3_RGB565;
        texel = 2;
    } else if (!hdr) {
        format = alpha ? table_art::PVR3_RGBA8888 : table_art::PVR3_RGB888;
        texel = alpha ? 4 : 3;
    } else {
        format = alpha ? table_art::PVR3_RGBA16F : table_art::PVR3_RGB9E5;
        texel = alpha ? 8 : 4;
    }
    BYTES level(n * texel);
    for_rows(height, threads, [&](int y) {
        std::uint8_t* out = level.data() + std::size_t(y) * width * texel;
        for (int x = 0; x < width; ++x) {
            const COLOUR c = colour(x, y);
            const float a = alpha && cover ? cover(x, y) : 1.0f;
            if (rgb565) {
                const std::uint32_t v = dithered(linear_to_srgb(c.r), 31, x, y) << 11 |
                                        dithered(linear_to_srgb(c.g), 63, x, y) << 5 |
                                        dithered(linear_to_srgb(c.b), 31, x, y);
                *out++ = std::uint8_t(v & 0xFF);
                *out++ = std::uint8_t(v >> 8);
            } else if (!hdr) {
                *out++ = srgb8(c.r);
                *out++ = srgb8(c.g);
                *out++ = srgb8(c.b);
                if (alpha) *out++ = std::uint8_t(std::lround(std::clamp(double(a), 0.0, 1.0) * 255.0));
            } else if (alpha) {
                const float values[4] = {float(c.r), float(c.g), float(c.b), a};
                for (float v : values) {
                    const std::uint16_t h = half_of(v);
                    *out++ = std::uint8_t(h & 0xFF);
                    *out++ = std::uint8_t(h >> 8);
                }
            } else {
                const std::uint32_t v = rgb9e5_of(c);
                for (int b = 0; b < 4; ++b) *out++ = std::uint8_t(v >> (8 * b));
            }
        }
    });
    file = table_art::pvr3_file(format, std::uint32_t(width), std::uint32_t(height), {level}, alpha, &error);
    return !file.empty();
}

bool encode_sheet(const SHEET& s, bool hdr, BYTES& file, std::string& error, int threads = 1) {
    return encode_texels(
        s.width, s.height, s.alpha, hdr, [&s](int x, int y) { return s.colour[std::size_t(y) * s.width + x]; },
        [&s](int x, int y) { return s.cover[std::size_t(y) * s.width + x]; }, file, error, threads, s.rgb565);
}

// The light a low-dynamic-range change of the ambient light (group 0) or the GI (group 1) is
// written over (see DATABASE::add_signed_sprites), from the two groups' light where nothing moves
// and the change. The GI is drawn in full while it is on, so the change goes over all of it. The
// ambient light is drawn dimmed, and what is taken first must not take the picture below under
// black: its change goes over as much of it as the GI leaves room for at full ambient light, which
// leaves room at every dimmer level too (the encoding is concave), with a margin for the picture's
// steps of ambient level.
COLOUR change_pedestal(int group, COLOUR ambient, COLOUR gi, COLOUR change) {
    auto channel = [group](double a, double g, double d) {
        if (group == 1) return std::max(g, -d);
        const double room = srgb_to_linear(std::max(0.0, 0.9 * (linear_to_srgb(std::min(1.0, a + g)) - linear_to_srgb(std::min(1.0, g)))));
        const double least = std::max(0.0, -d);
        return std::clamp(room, least, std::max(least, a));
    };
    return {channel(ambient.r, gi.r, change.r), channel(ambient.g, gi.g, change.g), channel(ambient.b, gi.b, change.b)};
}

// A low-dynamic-range change drawn at an intensity k as the light after it (sheet) less the light
// before it (its "_negative" twin, taken first), both scaled by k: the RGB screen mode adds and
// takes their encoded values, the sRGB mode their light. One channel: the light before
// (`pedestal`) and the change (`change`) whose difference, so drawn, gives the encoded change
// `encoded` in RGB and the change of light `linear` in sRGB. The encoding's steepness falls with
// the light, so only one pedestal gives both; where none can (a change too large for the sheet's
// range), the nearest. The light taken first must not take the picture below it under black:
// the pedestal stays under `ceiling`.
struct SIGNED_CHANGE {
    double pedestal = 0, change = 0;
};
SIGNED_CHANGE signed_change(double encoded, double linear, double k, double ceiling) {
    if (k <= 0 || std::fabs(linear) < 1e-7) return {};
    const double c = std::clamp(linear / k, -1.0, 1.0), step = std::fabs(c), wanted = std::fabs(encoded) / k;
    // The lower of the two lights: the encoded difference falls as it rises.
    auto difference = [step](double low) { return linear_to_srgb(std::min(1.0, low + step)) - linear_to_srgb(low); };
    double lo = 0.0, hi = std::max(0.0, std::min(1.0 - step, ceiling - (c < 0 ? step : 0.0)));
    if ((encoded > 0) != (c > 0) || wanted <= difference(hi)) {
        lo = hi;
    } else if (wanted < difference(0.0)) {
        for (int i = 0; i < 40; ++i) {
            const double mid = 0.5 * (lo + hi);
            if (difference(mid) > wanted) lo = mid;
            else hi = mid;
        }
    }
    return c > 0 ? SIGNED_CHANGE{lo, c} : SIGNED_CHANGE{lo + step, c};
}

// A sprite database being built: sprites, and the sheets their frames are cut from.
class DATABASE {
public:
    DATABASE(std::string prefix, bool hdr, int max_side, std::string folder, int shared_side = 512, int threads = 1)
        : prefix(std::move(prefix)), hdr(hdr), max_side(max_side), shared_side(shared_side), threads(threads),
          folder(std::move(folder)) {}
    bool ok() const { return error.empty(); }
    std::string error;

    // A frame's picture: its rectangle on the table picture, its texels (and coverage when alpha).
    struct PICTURE {
        int left, top, width, height;
        std::function<COLOUR(int, int)> colour;
        std::function<float(int, int)> cover;  // null: opaque
    };

    struct PLACED {
        int sheet, x, y;
    };

    PLACED place(int width, int height, bool alpha, bool own_sheet) {
        const int pad = 1;
        if (!own_sheet) {
            for (std::size_t i = 0; i < sheets.size(); ++i) {
                SHEET& s = sheets[i];
                if (s.alpha != alpha || s.own) continue;
                if (s.cursor_x + width + pad > s.width) {
                    s.shelf_y += s.shelf_h + pad;
                    s.shelf_h = 0;
                    s.cursor_x = 0;
                }
                if (s.shelf_y + height + pad > s.height || width + pad > s.width) continue;
                const PLACED p{int(i), s.cursor_x, s.shelf_y};
                s.cursor_x += width + pad;
                s.shelf_h = std::max(s.shelf_h, height);
                return p;
            }
        }
        SHEET s;
        s.name = prefix + "_sheet_" + std::to_string(sheets.size());
        s.alpha = alpha;
        if (own_sheet) {
            // A picture of its own sheet is written at once; only its name is kept.
            s.width = width;
            s.height = height;
            s.own = true;
            sheets.push_back(std::move(s));
            return PLACED{int(sheets.size() - 1), 0, 0};
        } else {
            // The opaque pictures that share sheets are lights, added over the table: 16 bits do.
            s.rgb565 = !alpha;
            s.width = std::max(256, std::min(max_side, shared_side));
            s.height = s.width;
            while (s.width < width + pad) s.width *= 2;
            while (s.height < height + pad) s.height *= 2;
        }
        s.colour.assign(std::size_t(s.width) * s.height, COLOUR{});
        s.cover.assign(std::size_t(s.width) * s.height, alpha ? 0.0f : 1.0f);
        s.cursor_x = own_sheet ? s.width : width + pad;
        s.shelf_h = height;
        sheets.push_back(std::move(s));
        return PLACED{int(sheets.size() - 1), 0, 0};
    }

    // Adds a sprite of frames (all the same rectangle); small pictures share sheets.
    // The sprite's rectangle is the first frame's unless given; each frame lies where its own is.
    // With `soft`, a picture large enough for a sheet of its own is written there at half its
    // width and height (a quarter of the memory): for light that spreads wide and soft. With
    // `rgb565`, an opaque picture of its own sheet takes 16 bits a texel (see encode_texels).
    void add_sprite(const std::string& name, const std::vector<PICTURE>& frames, bool alpha, std::vector<float> values = {},
                    const PICTURE* rectangle = nullptr, bool soft = false, bool rgb565 = false) {
        table_art::SPRITE_DESCRIPTION sprite;
        sprite.name = name;
        const PICTURE& first = rectangle != nullptr ? *rectangle : frames.front();
        sprite.left = std::uint32_t(first.left);
        sprite.top = std::uint32_t(first.top);
        sprite.width = std::uint32_t(first.width);
        sprite.height = std::uint32_t(first.height);
        const double centre_x = first.left + first.width * 0.5, centre_y = first.top + first.height * 0.5;
        table_art::SPRITE_ACTION action;
        action.frames_per_direction = std::uint32_t(frames.size());
        sprite.actions = {action};
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const PICTURE& p = frames[f];
            const bool own = std::int64_t(p.width) * p.height > 200 * 200;
            const bool halve = own && soft && !alpha;
            // A halved sheet covers an even number of texels each way (the last column or row
            // black where the picture's is odd), so that its frame's fractions stay exact.
            const int width = halve ? (std::max(1, p.width) + 1) & ~1 : std::max(1, p.width);
            const int height = halve ? (std::max(1, p.height) + 1) & ~1 : std::max(1, p.height);
            const PLACED at = place(width, height, alpha, own);
            SHEET& s = sheets[std::size_t(at.sheet)];
            if (own) {
                BYTES file;
                bool encoded = false;
                if (error.empty() && make_folders(folder)) {
                    if (halve) {
                        const auto texel = [&p](int x, int y) { return x < p.width && y < p.height ? p.colour(x, y) : COLOUR{}; };
                        const auto half = [this, &texel](int x, int y) {
                            return mean_of_four(texel(2 * x, 2 * y), texel(2 * x + 1, 2 * y), texel(2 * x, 2 * y + 1),
                                                texel(2 * x + 1, 2 * y + 1));
                        };
                        encoded = encode_texels(s.width / 2, s.height / 2, alpha, hdr, half, nullptr, file, error, threads, rgb565);
                    } else {
                        encoded = encode_texels(s.width, s.height, alpha, hdr, p.colour, p.cover, file, error, threads, rgb565);
                    }
                }
                if (encoded) table_art::write_file(folder + "/" + s.name + ".pvr", file, &error);
            } else {
                for (int y = 0; y < p.height; ++y) {
                    for (int x = 0; x < p.width; ++x) {
                        const std::size_t i = std::size_t(at.y + y) * s.width + (at.x + x);
                        s.colour[i] = p.colour(x, y);
                        if (alpha) s.cover[i] = p.cover ? p.cover(x, y) : 1.0f;
                    }
                }
            }
            sprite.frames.push_back(frame_record(sprite, p, at, values.empty() ? 1.0f : values[f], centre_x, centre_y));
        }
        description.sprites.push_back(std::move(sprite));
    }

    // A moving object's picture in one light: every frame on one sheet of its own, placed by the
    // frames' sizes alone. The game folds an object's lights into the draw of its ambient picture,
    // sampling each light's first sheet where the ambient frame lies, so each light must hold every
    // frame, at the same place, on that one sheet; frames of the same sizes give the same places.
    // That draw takes its coverage from the ambient picture alone: with `folded`, a light's sheet
    // keeps no coverage and in low dynamic range takes 16 bits a texel.
    void add_object_sprite(const std::string& name, const std::vector<PICTURE>& frames, const std::vector<float>& values,
                           const PICTURE& rectangle, bool folded = false) {
        const int pad = 1;
        std::vector<PLACED> at(frames.size());
        int width = 64, height = 0;
        bool fits = true;
        for (;; width *= 2) {
            int x = 0, y = 0, shelf = 0;
            for (std::size_t f = 0; f < frames.size(); ++f) {
                const int fw = std::max(1, frames[f].width), fh = std::max(1, frames[f].height);
                if (x + fw + pad > width) y += shelf + pad, shelf = 0, x = 0;
                at[f] = PLACED{int(sheets.size()), x, y};
                x += fw + pad;
                shelf = std::max(shelf, fh);
            }
            height = y + shelf + pad;
            fits = true;
            for (const PICTURE& p : frames) fits = fits && std::max(1, p.width) + pad <= width;
            if ((fits && height <= width) || width >= max_side) break;
        }
        // Only the rows the frames use: the driver keeps every texel of a sheet.
        const int sheet_height = height;
        if (!fits || sheet_height > max_side) {
            if (error.empty()) error = name + ": its frames do not fit one sheet";
            return;
        }
        SHEET s;
        s.name = prefix + "_sheet_" + std::to_string(sheets.size());
        s.alpha = !folded;
        s.rgb565 = folded;
        s.own = true;
        s.width = width;
        s.height = sheet_height;
        s.colour.assign(std::size_t(s.width) * s.height, COLOUR{});
        s.cover.assign(std::size_t(s.width) * s.height, 0.0f);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const PICTURE& p = frames[f];
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x) {
                    const std::size_t i = std::size_t(at[f].y + y) * s.width + (at[f].x + x);
                    s.colour[i] = p.colour(x, y);
                    s.cover[i] = p.cover ? p.cover(x, y) : 1.0f;
                }
            }
        }
        write_sheet(s);
        s.colour.clear();
        s.cover.clear();
        sheets.push_back(std::move(s));

        table_art::SPRITE_DESCRIPTION sprite;
        sprite.name = name;
        sprite.left = std::uint32_t(rectangle.left);
        sprite.top = std::uint32_t(rectangle.top);
        sprite.width = std::uint32_t(rectangle.width);
        sprite.height = std::uint32_t(rectangle.height);
        table_art::SPRITE_ACTION action;
        action.frames_per_direction = std::uint32_t(frames.size());
        sprite.actions = {action};
        const double centre_x = rectangle.left + rectangle.width * 0.5, centre_y = rectangle.top + rectangle.height * 0.5;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            sprite.frames.push_back(frame_record(sprite, frames[f], at[f], values.empty() ? 1.0f : values[f], centre_x, centre_y));
        }
        description.sprites.push_back(std::move(sprite));
    }

    // Sprites of signed light (what an object's shadow takes from the table, and any light it
    // adds), every frame of them on one sheet, so that the game draws them all in one batch. The
    // high-dynamic-range sheet holds the signed values. The low-dynamic-range one is added and its
    // twin "_negative" sheet taken away; both are sRGB-encoded, and the RGB screen mode adds and
    // takes them as they are, so a signed change written as such shows far too bright where light
    // comes and too dark where it goes (a soft edge's few percent of light become a tenth of full
    // white). Where a frame gives the light before the change, the sheet holds the light after it
    // and the twin the light before: their difference is the change in the encoded values of RGB
    // as much as in the linear light of sRGB. That needs the picture below to hold at least the
    // light taken first, as it does for the GI (drawn in full while it is on), not for the ambient
    // light (drawn dimmed).
    struct SIGNED_SPRITE {
        std::string name;
        PICTURE rectangle;
        std::vector<PICTURE> frames;
        std::vector<std::function<COLOUR(int, int)>> before;  // per frame, or none: what the change is written over
    };
    void add_signed_sprites(const std::vector<SIGNED_SPRITE>& sprites) {
        if (sprites.empty() || !error.empty()) return;
        // Shadows are soft: the sheets are written at half the resolution they are drawn at (a
        // quarter of the memory). Frames start on even texels with two empty ones between them,
        // so no texel of the halved sheet mixes two frames and each is bordered by an empty one.
        const int pad = 2;
        const auto even = [](int v) { return (v + 1) & ~1; };
        std::vector<std::vector<PLACED>> at(sprites.size());
        int side = 128, used_width = 0, used_height = 0;
        for (;; side *= 2) {
            int x = 0, y = 0, shelf = 0;
            bool fits = true;
            used_width = used_height = 0;
            for (std::size_t i = 0; i < sprites.size() && fits; ++i) {
                at[i].clear();
                for (const PICTURE& p : sprites[i].frames) {
                    const int fw = std::max(1, p.width), fh = std::max(1, p.height);
                    if (x + fw + pad > side) y = even(y + shelf + pad), shelf = 0, x = 0;
                    if (fw + pad > side || y + fh + pad > side) {
                        fits = false;
                        break;
                    }
                    at[i].push_back(PLACED{int(sheets.size()), x, y});
                    used_width = std::max(used_width, even(x + fw + pad));
                    used_height = std::max(used_height, even(y + fh + pad));
                    x = even(x + fw + pad);
                    shelf = std::max(shelf, fh);
                }
            }
            if (fits) break;
            if (side >= max_side) {
                error = sprites.front().name + ": the shadows do not fit one sheet";
                return;
            }
        }
        SHEET s;
        s.name = prefix + "_sheet_" + std::to_string(sheets.size());
        // In low dynamic range the sheet and its twin are drawn over the same texels and cancel
        // where nothing changes: they need no coverage and take 16 bits a texel, dithered alike,
        // so that what does not change still cancels.
        s.alpha = hdr;
        s.rgb565 = !hdr;
        s.own = true;
        // Only the rows and columns the frames use.
        s.width = std::min(side, used_width);
        s.height = std::min(side, used_height);
        s.colour.assign(std::size_t(side) * side, COLOUR{});
        s.cover.assign(std::size_t(side) * side, 0.0f);
        SHEET negative = s;
        negative.name = s.name + "_negative";
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            for (std::size_t f = 0; f < sprites[i].frames.size(); ++f) {
                const PICTURE& p = sprites[i].frames[f];
                const std::function<COLOUR(int, int)>* before = f < sprites[i].before.size() ? &sprites[i].before[f] : nullptr;
                for (int y = 0; y < p.height; ++y) {
                    for (int x = 0; x < p.width; ++x) {
                        const std::size_t t = std::size_t(at[i][f].y + y) * s.width + (at[i][f].x + x);
                        const COLOUR change = p.colour(x, y);
                        s.cover[t] = 1.0f;
                        if (hdr) {
                            s.colour[t] = change;
                        } else if (before != nullptr && *before) {
                            // Only where it changes: elsewhere the two would cancel out only while
                            // the picture below holds at least the light taken.
                            if (std::fabs(change.r) + std::fabs(change.g) + std::fabs(change.b) > 1e-4) {
                                const COLOUR was = (*before)(x, y);
                                s.colour[t] = was + change;
                                negative.colour[t] = was;
                            }
                        } else {
                            s.colour[t] = change;
                            negative.colour[t] = change * -1.0;
                        }
                    }
                }
            }
        }
        write_sheet(halved(s));
        if (!hdr) {
            negative.cover = s.cover;
            write_sheet(halved(negative));
        }
        s.colour.clear();
        s.cover.clear();
        sheets.push_back(std::move(s));
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            const PICTURE& r = sprites[i].rectangle;
            table_art::SPRITE_DESCRIPTION sprite;
            sprite.name = sprites[i].name;
            sprite.left = std::uint32_t(r.left);
            sprite.top = std::uint32_t(r.top);
            sprite.width = std::uint32_t(r.width);
            sprite.height = std::uint32_t(r.height);
            table_art::SPRITE_ACTION action;
            action.frames_per_direction = std::uint32_t(sprites[i].frames.size());
            sprite.actions = {action};
            const double centre_x = r.left + r.width * 0.5, centre_y = r.top + r.height * 0.5;
            for (std::size_t f = 0; f < sprites[i].frames.size(); ++f)
                sprite.frames.push_back(frame_record(sprite, sprites[i].frames[f], at[i][f], 1.0f, centre_x, centre_y));
            description.sprites.push_back(std::move(sprite));
        }
    }

    // A second name for an existing sprite (the same frames and sheets).
    void alias(const std::string& name, const std::string& of) {
        for (const table_art::SPRITE_DESCRIPTION& s : description.sprites) {
            if (s.name != of) continue;
            table_art::SPRITE_DESCRIPTION copy = s;
            copy.name = name;
            description.sprites.push_back(copy);
            return;
        }
    }

    // The mean of four texels for a picture drawn at half size. A low-dynamic-range sheet is drawn
    // as its encoded values, so those are averaged; a high-dynamic-range one holds linear light.
    COLOUR mean_of_four(const COLOUR& a, const COLOUR& b, const COLOUR& c, const COLOUR& d) const {
        const auto mean = [this](double p, double q, double r, double t) {
            if (hdr) return (p + q + r + t) / 4.0;
            return srgb_to_linear((linear_to_srgb(p) + linear_to_srgb(q) + linear_to_srgb(r) + linear_to_srgb(t)) / 4.0);
        };
        return COLOUR{float(mean(a.r, b.r, c.r, d.r)), float(mean(a.g, b.g, c.g, d.g)), float(mean(a.b, b.b, c.b, d.b))};
    }

    // The sheet at half its width and height, each texel the mean of four (a sheet and its
    // "_negative" twin then still differ by the mean of their differences). Its frames'
    // coordinates are fractions of the sheet and stand as they are.
    SHEET halved(const SHEET& s) const {
        SHEET h;
        h.name = s.name;
        h.alpha = s.alpha;
        h.own = s.own;
        h.rgb565 = s.rgb565;
        h.width = std::max(1, s.width / 2);
        h.height = std::max(1, s.height / 2);
        h.colour.assign(std::size_t(h.width) * h.height, COLOUR{});
        h.cover.assign(h.colour.size(), 0.0f);
        for (int y = 0; y < h.height; ++y) {
            for (int x = 0; x < h.width; ++x) {
                const int x0 = std::min(2 * x, s.width - 1), x1 = std::min(2 * x + 1, s.width - 1);
                const int y0 = std::min(2 * y, s.height - 1), y1 = std::min(2 * y + 1, s.height - 1);
                const std::size_t a = std::size_t(y0) * s.width + x0, b = std::size_t(y0) * s.width + x1;
                const std::size_t c = std::size_t(y1) * s.width + x0, d = std::size_t(y1) * s.width + x1;
                h.colour[std::size_t(y) * h.width + x] = mean_of_four(s.colour[a], s.colour[b], s.colour[c], s.colour[d]);
                if (!s.cover.empty()) h.cover[std::size_t(y) * h.width + x] = (s.cover[a] + s.cover[b] + s.cover[c] + s.cover[d]) / 4.0f;
            }
        }
        return h;
    }

    void write_sheet(const SHEET& s) {
        if (!error.empty()) return;
        if (!make_folders(folder)) {
            error = "cannot create " + folder;
            return;
        }
        BYTES file;
        if (!encode_sheet(s, hdr, file, error, threads)) return;
        table_art::write_file(folder + "/" + s.name + ".pvr", file, &error);
    }

    bool write(std::string& out_error) {
        trim_shared_sheets();
        description.sheet_names.clear();
        description.sheet_pixel_formats.clear();
        for (const SHEET& s : sheets) {
            if (!s.colour.empty()) write_sheet(s);
            description.sheet_names.push_back(s.name);
            description.sheet_pixel_formats.push_back(s.alpha ? 1u : 0u);
        }
        if (!error.empty() || !make_folders(folder)) {
            out_error = error.empty() ? "cannot create " + folder : error;
            return false;
        }
        return table_art::write_sprite_database(folder, description, &out_error);
    }

    int largest_side() const {
        int side = 0;
        for (const SHEET& s : sheets) side = std::max({side, s.width, s.height});
        return side;
    }

private:
    // A shared sheet keeps only the rows its shelves reach (the driver keeps every texel of a
    // sheet, and the last shelf seldom fills a square); the frames on it get their v again.
    void trim_shared_sheets() {
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            SHEET& s = sheets[i];
            if (s.own || s.colour.empty()) continue;
            const int used = std::min(s.height, (s.shelf_y + s.shelf_h + 1 + 1) & ~1);
            if (used >= s.height) continue;
            for (table_art::SPRITE_DESCRIPTION& sprite : description.sprites) {
                for (table_art::SPRITE_FRAME& frame : sprite.frames) {
                    if (frame.sheet >= sprite.sheets.size() || sprite.sheets[frame.sheet] != i) continue;
                    for (table_art::SPRITE_VERTEX& vertex : frame.vertices) {
                        // v was a whole row of the full height: that row exactly, then over the rows kept.
                        const long row = std::lround(double(vertex.v) / 65535.0 * s.height);
                        vertex.v = std::uint16_t(std::lround(double(row) / used * 65535.0));
                    }
                }
            }
            s.colour.resize(std::size_t(s.width) * used);
            s.cover.resize(std::size_t(s.width) * used);
            s.height = used;
        }
    }

    // A frame's record: its picture's rectangle around the sprite's centre and its place on a sheet.
    table_art::SPRITE_FRAME frame_record(table_art::SPRITE_DESCRIPTION& sprite, const PICTURE& p, PLACED at, float value,
                                         double centre_x, double centre_y) {
        const SHEET& s = sheets[std::size_t(at.sheet)];
        // The frame's sheet, as a position in the sprite's own list.
        const auto known = std::find(sprite.sheets.begin(), sprite.sheets.end(), std::uint32_t(at.sheet));
        const std::uint32_t position = std::uint32_t(known - sprite.sheets.begin());
        if (known == sprite.sheets.end()) sprite.sheets.push_back(std::uint32_t(at.sheet));
        table_art::SPRITE_FRAME frame;
        frame.sheet = position;
        frame.value = value;
        const auto u = [&](int x) { return std::uint16_t(std::lround(double(x) / s.width * 65535.0)); };
        const auto v = [&](int y) { return std::uint16_t(std::lround(double(y) / s.height * 65535.0)); };
        // Corners in half pixels from the sprite's centre, y up.
        const auto hx = [&](double x) { return std::int16_t(std::lround(2.0 * (x - centre_x))); };
        const auto hy = [&](double y) { return std::int16_t(std::lround(2.0 * (centre_y - y))); };
        const double l = p.left, r = p.left + p.width, t = p.top, b = p.top + p.height;
        frame.vertices = {{hx(l), hy(t), u(at.x), v(at.y)},
                          {hx(r), hy(t), u(at.x + p.width), v(at.y)},
                          {hx(l), hy(b), u(at.x), v(at.y + p.height)},
                          {hx(r), hy(b), u(at.x + p.width), v(at.y + p.height)}};
        frame.indices = {0, 2, 1, 1, 2, 3};
        return frame;
    }

    std::string prefix;
    bool hdr;
    int max_side;
    int shared_side;
    int threads;
    std::string folder;
    std::vector<SHEET> sheets;
    table_art::SPRITE_DATABASE_DESCRIPTION description;
};

// The part of a light's picture (times a factor) that adds anything once stored in 8 bits: the
// rest is black, and drawing it costs fill for nothing. {left, top, width, height}; 1 by 1 when
// the light adds nothing at all.
std::array<int, 4> lit_box(const IMAGE& image, double factor) {
    int x0 = image.width, y0 = image.height, x1 = 0, y1 = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const COLOUR c = image.at(x, y) * factor;
            if (srgb8(c.r) == 0 && srgb8(c.g) == 0 && srgb8(c.b) == 0) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        }
    }
    if (x1 <= x0) return {0, 0, 1, 1};
    return {x0, y0, x1 - x0, y1 - y0};
}

// A light's picture cut to where it adds anything.
DATABASE::PICTURE light_picture(const LIGHT_IMAGE& l, const IMAGE& image, double factor) {
    const bool empty = image.width == 0 || image.height == 0;
    if (empty) return DATABASE::PICTURE{l.left, l.top, 1, 1, [](int, int) { return COLOUR{}; }, nullptr};
    const std::array<int, 4> b = lit_box(image, factor);
    return DATABASE::PICTURE{l.left + b[0], l.top + b[1], b[2], b[3],
                             [&image, b, factor](int x, int y) { return image.at(b[0] + x, b[1] + y) * factor; },
                             nullptr};
}

bool write_pvr(const std::string& path, const IMAGE& image, bool hdr, std::string& error, unsigned char key = 0) {
    SHEET s;
    s.width = image.width;
    s.height = image.height;
    s.colour = image.pixels;
    s.cover.assign(image.pixels.size(), 1.0f);
    BYTES file;
    if (!encode_sheet(s, hdr, file, error)) return false;
    if (key != 0) {
        for (std::uint8_t& b : file) b ^= key;
    }
    return table_art::write_file(path, file, &error);
}

// The picture at an ambient and GI level (and any extra light), linear.
COLOUR lit(const VIEW_RENDER& r, int x, int y, double ambient, double gi, double dmd, double backbox) {
    return r.groups[0].at(x, y) * ambient + r.groups[1].at(x, y) * gi + r.groups[2].at(x, y) * dmd +
           r.groups[3].at(x, y) * backbox;
}

// The light level a low-dynamic-range picture shows: ambient level i of 11 follows the square root
// of the intensity and shows the top of its range; GI frame j of G runs from off to full, so that
// the machine switching its GI off shows a picture without it.
double ambient_of_level(int level) { return std::pow((level + 1.0) / AMBIENT_LEVELS, 2.0); }
double gi_of_level(int level, int levels) { return levels > 1 ? double(level) / (levels - 1) : 1.0; }

// Default levels of a first run: the ambient factor 0.4, GI 1.
constexpr double DEFAULT_AMBIENT = 0.4, DEFAULT_GI = 1.0;

IMAGE crop_and_shrink(const std::function<COLOUR(int, int)>& source, int width, int height, int x0, int crop_w, int divisor) {
    const int w = std::max(1, crop_w / divisor), h = std::max(1, height / divisor);
    IMAGE out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            COLOUR sum;
            int n = 0;
            for (int dy = 0; dy < divisor; ++dy) {
                for (int dx = 0; dx < divisor; ++dx) {
                    const int sx = x0 + x * divisor + dx, sy = y * divisor + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                    sum = sum + source(sx, sy);
                    ++n;
                }
            }
            out.at(x, y) = n ? sum * (1.0 / n) : COLOUR{};
        }
    }
    return out;
}

// Where the display's quad (or its reflection in the glass) lies on the picture, with its values.
bool write_masks(const VIEW& view, const VIEW_RENDER& r, const std::string& folder, std::string& error) {
    // The display's place in the backbox: a 1.28 by 0.32 quad through the backbox matrix.
    const VEC3 ax{0.281346, 0, 0}, ay{0, 0.0415855, 0.278256}, origin{0, 0.885478, 0.327402};
    const VEC3 glass0{-0.300069, 0.81666, 0.219436}, glass1{0.300069, 0.81666, 0.219436}, glass2{0.300069, -0.284113, 0.102941};
    const VEC3 gu = normalised(glass1 - glass0), gv = normalised(glass2 - glass0);
    const VEC3 gn = normalised({gu.y * gv.z - gu.z * gv.y, gu.z * gv.x - gu.x * gv.z, gu.x * gv.y - gu.y * gv.x});
    auto mirror = [&](VEC3 p) { return p - gn * (2.0 * dot(p - glass0, gn)); };
    set_view_camera(view, r.width, r.screen_height);
    for (int reflection = 0; reflection < 2; ++reflection) {
        auto world_of = [&](double lx, double ly) {
            const VEC3 p = origin + ax * lx + ay * ly;
            return reflection ? mirror(p) : p;
        };
        // The quad's corners on the picture bound the mask.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int c = 0; c < 4; ++c) {
            double px = 0, py = 0;
            if (!project_to_picture(view, r.width, r.height, r.screen_height, world_of((c & 1) ? 0.64 : -0.64, (c & 2) ? 0.16 : -0.16), &px, &py)) continue;
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px);
            y1 = std::max(y1, py);
        }
        const int left = std::clamp(int(std::floor(x0)), 0, r.width - 1), top = std::clamp(int(std::floor(y0)), 0, r.height - 1);
        const int right = std::clamp(int(std::ceil(x1)), left + 1, r.width), bottom = std::clamp(int(std::ceil(y1)), top + 1, r.height);
        const int w = right - left, h = bottom - top;
        // Back from each mask texel to the display's own coordinates: the quad's projection is
        // near enough affine over its few pixels to invert by its corners.
        double cx[4], cy[4];
        for (int c = 0; c < 4; ++c) project_to_picture(view, r.width, r.height, r.screen_height, world_of((c & 1) ? 0.64 : -0.64, (c & 2) ? 0.16 : -0.16), &cx[c], &cy[c]);
        std::vector<std::uint8_t> dots(std::size_t(w) * h), plain(std::size_t(w) * h);
        const double strength = reflection ? 0.22 : 1.0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int inside = 0;
                double dot_sum = 0;
                for (int s = 0; s < 16; ++s) {
                    const double px = left + x + (s % 4 + 0.5) / 4.0, py = top + y + (s / 4 + 0.5) / 4.0;
                    // Solve p = c0 + (c1 - c0) u + (c2 - c0) v for u, v in 0..1 (bilinear by two steps).
                    double u = 0.5, v = 0.5;
                    for (int it = 0; it < 8; ++it) {
                        const double qx = cx[0] * (1 - u) * (1 - v) + cx[1] * u * (1 - v) + cx[2] * (1 - u) * v + cx[3] * u * v;
                        const double qy = cy[0] * (1 - u) * (1 - v) + cy[1] * u * (1 - v) + cy[2] * (1 - u) * v + cy[3] * u * v;
                        const double dxu = (cx[1] - cx[0]) * (1 - v) + (cx[3] - cx[2]) * v, dyu = (cy[1] - cy[0]) * (1 - v) + (cy[3] - cy[2]) * v;
                        const double dxv = (cx[2] - cx[0]) * (1 - u) + (cx[3] - cx[1]) * u, dyv = (cy[2] - cy[0]) * (1 - u) + (cy[3] - cy[1]) * u;
                        const double det = dxu * dyv - dxv * dyu;
                        if (std::fabs(det) < 1e-12) break;
                        const double ex = px - qx, ey = py - qy;
                        u += (ex * dyv - ey * dxv) / det;
                        v += (dxu * ey - dyu * ex) / det;
                    }
                    if (u < 0 || u > 1 || v < 0 || v > 1) continue;
                    ++inside;
                    const double gx = u * 128.0, gy = v * 32.0;
                    const double fx = gx - std::floor(gx) - 0.5, fy = gy - std::floor(gy) - 0.5;
                    dot_sum += (fx * fx + fy * fy) < 0.16 ? 1.0 : 0.0;
                }
                plain[std::size_t(y) * w + x] = std::uint8_t(std::lround(255.0 * strength * inside / 16.0));
                dots[std::size_t(y) * w + x] = std::uint8_t(std::lround(255.0 * strength * dot_sum / 16.0));
            }
        }
        const std::string with = folder + "/" + mask_names[reflection * 2];
        const std::string without = folder + "/" + mask_names[reflection * 2 + 1];
        if (!table_art::write_file(with, table_art::mask_file(std::uint32_t(left), std::uint32_t(top), std::uint32_t(w), std::uint32_t(h), dots), &error) ||
            !table_art::write_file(without, table_art::mask_file(std::uint32_t(left), std::uint32_t(top), std::uint32_t(w), std::uint32_t(h), plain), &error)) {
            return false;
        }
    }
    return true;
}

std::vector<unsigned char> to_rgba8(const IMAGE& image) {
    std::vector<unsigned char> out;
    out.reserve(image.pixels.size() * 4);
    for (const COLOUR& c : image.pixels) {
        out.push_back(srgb8(c.r));
        out.push_back(srgb8(c.g));
        out.push_back(srgb8(c.b));
        out.push_back(255);
    }
    return out;
}

// The review pictures: lamps off and on, at a few light levels, flashers.
// A flipper at rest over the picture: its place, coverage and pictures in ambient light and GI.
struct FLIPPER_OVERLAY {
    int left, top, width;
    const std::vector<float>* cover;
    const IMAGE* ambient;
    const IMAGE* gi;
};

bool write_review_pictures(const VIEW& view, const VIEW_RENDER& r, const std::vector<FLIPPER_OVERLAY>& flippers,
                           const std::string& folder, std::string& error) {
    if (!make_folders(folder)) {
        error = "cannot create " + folder;
        return false;
    }
    struct LOOK {
        const char* name;
        double ambient, gi;
        bool lamps, flashers;
    };
    const LOOK looks[] = {{"lamps_off", DEFAULT_AMBIENT, DEFAULT_GI, false, false},
                          {"lamps_on", DEFAULT_AMBIENT, DEFAULT_GI, true, false},
                          {"flashers_on", DEFAULT_AMBIENT, DEFAULT_GI, false, true},
                          {"dark_lamps_on", 0.1, 0.25, true, false},
                          {"gi_off", DEFAULT_AMBIENT, 0.0, false, false},
                          {"bright", 1.0, 1.0, true, false}};
    for (const LOOK& look : looks) {
        IMAGE image(r.width, r.height);
        const double extra = view.backbox ? 1.0 : 0.0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) image.at(x, y) = lit(r, x, y, look.ambient, look.gi, extra, extra);
        auto add = [&](const LIGHT_IMAGE& l) {
            for (int y = 0; y < l.image.height; ++y)
                for (int x = 0; x < l.image.width; ++x) image.at(l.left + x, l.top + y) = image.at(l.left + x, l.top + y) + l.image.at(x, y);
        };
        if (look.lamps)
            for (const LIGHT_IMAGE& l : r.lamps) add(l);
        if (look.flashers)
            for (const LIGHT_IMAGE& l : r.flashers) add(l);
        for (const FLIPPER_OVERLAY& f : flippers) {
            for (int y = 0; y < f.ambient->height; ++y) {
                for (int x = 0; x < f.ambient->width; ++x) {
                    const float a = (*f.cover)[std::size_t(y) * f.width + x];
                    COLOUR& out = image.at(f.left + x, f.top + y);
                    out = out * (1.0 - a) + f.ambient->at(x, y) * look.ambient + f.gi->at(x, y) * look.gi;
                }
            }
        }
        const std::string path = folder + "/" + view.name + "_" + look.name + ".png";
        if (!write_png(path, r.width, r.height, to_rgba8(image), error)) return false;
    }
    IMAGE depth(r.width, r.height);
    for (int i = 0; i < r.width * r.height; ++i) {
        const double d = (r.depth[std::size_t(i)] - r.depth_min) / (r.depth_max - r.depth_min);
        depth.pixels[std::size_t(i)] = COLOUR{1 - d, 1 - d, 1 - d};
    }
    return write_png(folder + "/" + view.name + "_depth.png", r.width, r.height, to_rgba8(depth), error);
}

}  // namespace

bool write_png(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba, std::string& error) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create " + temporary;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgba.data() + std::size_t(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string resolution_name(const VIEW& view, int height) {
    int width = 0, screen = 0;
    picture_size(view, height, &width, &screen);
    int texture = 256;
    while (texture < std::max(width, height)) texture *= 2;
    return std::to_string(height) + "_" + std::to_string(height) + "_" + std::to_string(texture);
}

static LIGHT_REF light_ref(const OBJECT_LIGHT_DESC& l) {
    return l.kind == 0   ? LIGHT_REF{LIGHT_LAMP, l.index}
           : l.kind == 1 ? LIGHT_REF{LIGHT_FLASHER, l.index}
           : l.kind == 3 ? LIGHT_REF{LIGHT_AMBIENT, 0}
                         : LIGHT_REF{l.index, 0};
}

namespace {

// The moving object a part draws as, or null.
const MOVING_OBJECT* object_of(const MOVING_PART& part) {
    const MOVING_OBJECT* object = nullptr;
    for (const MOVING_OBJECT& o : moving_objects)
        if (o.type == part.type) object = &o;
    return object;
}

// The playfield lights images: the middle of the picture at the lights texture's aspect, read
// whole for each image.
int playfield_crop_width(const VIEW& view, int w, int h) { return std::min(w, int(std::lround(h * view.lights_aspect))); }
int playfield_image_count(int gi_levels) { return AMBIENT_LEVELS * gi_levels + 2 * (4 + 84 + 8); }

}  // namespace

VIEW_WORK view_work(const SCENE* scene, const VIEW& view, const PACK_OPTIONS& options) {
    VIEW_WORK work;
    int w = 0, hs = 0;
    const int h = options.render.height;
    picture_size(view, h, &w, &hs);
    const double ss = std::max(1, options.render.supersample);
    const double object_ss = std::max(2, options.render.supersample);
    const int gi_levels = std::max(1, options.gi_levels);
    const double picture = double(w) * h;
    work.picture = picture * ss * ss * WORK_PICTURE_SAMPLE;
    for (int f = 0; f < 3; ++f) {
        const PICTURE_RECT bat = flipper_rectangle(view, h, f);
        work.flippers[std::size_t(f)] = double(bat.width) * bat.height * object_ss * object_ss * 16 * WORK_FLIPPER_SAMPLE_FRAME;
        const int grow = std::max(bat.width, bat.height) / 3;
        const int left = std::max(0, bat.left - grow), top = std::max(0, bat.top - grow);
        const int width = std::max(0, std::min(w, bat.left + bat.width + grow) - left);
        const int height = std::max(0, std::min(h, bat.top + bat.height + grow) - top);
        work.shadows[std::size_t(f)] = double(width) * height * 16 * WORK_SHADOW_SAMPLE_FRAME;
    }
    for (const MOVING_PART& part : scene != nullptr ? scene->moving_parts : std::vector<MOVING_PART>()) {
        if (object_of(part) == nullptr) continue;
        const PICTURE_RECT r = part_rectangle(view, h, part);
        const double frames = double(part.frames.size());
        work.parts.push_back(double(r.width) * r.height * object_ss * object_ss * frames * WORK_PART_SAMPLE_FRAME);
        const bool in_table = part.stands_in_table && object_stands_in_table(part.type, view.index);
        work.parts_in_table.push_back(in_table ? double(r.width) * r.height * ss * ss * frames * WORK_IN_TABLE_SAMPLE_FRAME : 0.0);
    }
    if (!options.pictures_only) {
        work.sheets[0] = picture * (AMBIENT_LEVELS * gi_levels * WORK_SHEET_TEXEL + WORK_SHEET_REST_TEXEL);
        work.sheets[1] = picture * (2 * WORK_SHEET_TEXEL + WORK_SHEET_REST_TEXEL);
        work.images = double(playfield_crop_width(view, w, h)) * h * playfield_image_count(gi_levels) * WORK_IMAGE_TEXEL;
    }
    return work;
}

double VIEW_WORK::total() const {
    double sum = picture + sheets[0] + sheets[1] + images;
    for (int f = 0; f < 3; ++f) sum += flippers[std::size_t(f)] + shadows[std::size_t(f)];
    for (double part : parts) sum += part;
    for (double part : parts_in_table) sum += part;
    return sum;
}

bool write_view_pack(const SCENE& scene, const VIEW& view, const PACK_OPTIONS& options, std::string& error) {
    VIEW_RENDER r;
    const auto t0 = std::chrono::steady_clock::now();
    WORK_METER* meter = options.render.meter;
    const VIEW_WORK work = view_work(&scene, view, options);
    // With TABLEART_TIMES, each kind of step's time per unit of planned work, to weigh them by.
    const bool timed = std::getenv("TABLEART_TIMES") != nullptr;
    std::map<std::string, std::pair<double, double>> step_times;  // kind: work, seconds
    std::string step_kind;
    double step_work = 0;
    auto step_start = std::chrono::steady_clock::now();
    auto end_step = [&]() {
        if (!step_kind.empty()) {
            std::pair<double, double>& sum = step_times[step_kind];
            sum.first += step_work;
            sum.second += std::chrono::duration<double>(std::chrono::steady_clock::now() - step_start).count();
        }
        step_kind.clear();
    };
    auto step = [&](const char* kind, double planned) {
        if (meter != nullptr) meter->step(planned);
        if (!timed) return;
        end_step();
        step_kind = kind;
        step_work = planned;
        step_start = std::chrono::steady_clock::now();
    };
    auto print_step_times = [&]() {
        end_step();
        for (const auto& [kind, sum] : step_times)
            if (sum.first > 0) std::printf("  %s: %.3g work in %.2f s, %.3g us a unit\n", kind.c_str(), sum.first, sum.second, sum.second / sum.first * 1e6);
    };
    auto stage = [&](const char* what) {
        if (std::getenv("TABLEART_TIMES") != nullptr)
            std::printf("  %s at %.2f s\n", what, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    };
    step("picture", work.picture);
    // The parts standing at rest in the table stand in it where this view shows them.
    struct VIEW_SCOPE {
        const SCENE& scene;
        int was;
        VIEW_SCOPE(const SCENE& s, int view) : scene(s), was(s.view) { s.view = view; }
        ~VIEW_SCOPE() { scene.view = was; }
    } view_scope(scene, view.index);
    render_view(scene, view, options.render, r);
    stage("picture");
    const int w = r.width, h = r.height;
    const int gi_levels = std::max(1, options.gi_levels);

    // Flippers: 16 frames each, at the middle of the positions each frame stands for.
    std::vector<double> strokes(16, 0.0);
    {
        std::vector<double> sum(16, 0.0);
        std::vector<int> count(16, 0);
        for (int p = 0; p <= 255; ++p) {
            int frame = p >= 227 ? (2 * p - 439) / 30 + 13 : p >= 10 ? (11 * p - 2) / 217 + 2 : (2 * p + 5) / 10;
            frame = std::clamp(frame, 0, 15);
            sum[std::size_t(frame)] += p / 255.0;
            ++count[std::size_t(frame)];
        }
        for (int f = 0; f < 16; ++f) strokes[std::size_t(f)] = count[std::size_t(f)] ? sum[std::size_t(f)] / count[std::size_t(f)] : f / 15.0;
    }
    std::vector<FLIPPER_FRAMES> flippers(3);
    std::vector<std::vector<OBJECT_LIGHT_DESC>> flipper_lights(3);
    for (int f = 0; f < 3; ++f) {
        std::vector<LIGHT_REF> refs;
        for (const OBJECT_LIGHT_DESC& l : flipper_light_list(f)) {
            if (l.kind == 0 && scene.lamps[std::size_t(l.index)].reach <= 0) continue;
            refs.push_back(light_ref(l));
            flipper_lights[std::size_t(f)].push_back(l);
        }
        step("flippers", work.flippers[std::size_t(f)]);
        render_flipper(scene, view, options.render, f, refs, strokes, flippers[std::size_t(f)]);
    }
    // The moving parts with frames of their own, lit by their objects' lights.
    struct PART_PICTURES {
        const MOVING_OBJECT* object = nullptr;
        std::vector<OBJECT_LIGHT_DESC> lights;
        FLIPPER_FRAMES frames;
        SHADOW_FRAMES in_table;  // a part standing in this view's table: what its frames change there
        bool at_rest = false;    // it stands at rest in this view's table
    };
    std::vector<PART_PICTURES> parts;
    for (const MOVING_PART& part : scene.moving_parts) {
        const MOVING_OBJECT* object = object_of(part);
        if (object == nullptr) continue;
        PART_PICTURES pp;
        pp.object = object;
        pp.at_rest = scene.at_rest_in_table(part);
        std::vector<LIGHT_REF> refs;
        for (int i = 0; i < object->lights.count; ++i) {
            const OBJECT_LIGHT_DESC& l = object->lights.lights[i];
            if (l.kind == 0 && scene.lamps[std::size_t(l.index)].reach <= 0) continue;
            refs.push_back(light_ref(l));
            pp.lights.push_back(l);
        }
        step("parts", work.parts[parts.size()]);
        render_moving_part(scene, view, options.render, part, refs, pp.frames);
        step("parts in table", work.parts_in_table[parts.size()]);
        if (part.stands_in_table && object_stands_in_table(part.type, view.index)) render_part_in_table(scene, view, options.render, part, pp.frames, pp.in_table);
        parts.push_back(std::move(pp));
    }

    stage("objects");
    // The flippers' shadows on the playfield round them, before their depth goes into the picture's.
    std::vector<SHADOW_FRAMES> shadows(3);
    for (int f = 0; f < 3; ++f) {
        step("shadows", work.shadows[std::size_t(f)]);
        render_flipper_shadows(scene, view, options.render, f, strokes, r, flippers[std::size_t(f)], shadows[std::size_t(f)]);
    }
    stage("flipper shadows");
    // A ball behind a flipper or a moving part is hidden by it as by the table's own walls.
    for (const FLIPPER_FRAMES& ff : flippers) add_object_depth(ff, r);
    for (const PART_PICTURES& pp : parts) add_object_depth(pp.frames, r);
    auto review = [&]() {
        // Laid over the table in the order the game draws them.
        TABLE_OBJECT_REF order[TABLE_OBJECT_COUNT];
        table_object_draw_order(order);
        std::vector<FLIPPER_OVERLAY> overlays;
        for (const TABLE_OBJECT_REF& ref : order) {
            if (ref.flipper) {
                const FLIPPER_FRAMES& ff = flippers[std::size_t(ref.index)];
                const IMAGE* ambient = nullptr;
                const IMAGE* gi = nullptr;
                for (std::size_t li = 0; li < flipper_lights[std::size_t(ref.index)].size(); ++li) {
                    const OBJECT_LIGHT_DESC& l = flipper_lights[std::size_t(ref.index)][li];
                    if (l.kind == 3) ambient = &ff.lights[li][0];
                    if (l.kind == 2 && l.index == 1) gi = &ff.lights[li][0];
                }
                if (ambient != nullptr && gi != nullptr && ff.width > 0) overlays.push_back({ff.left, ff.top, ff.width, &ff.coverage[0], ambient, gi});
                continue;
            }
            // The moving parts at rest that the game draws in this view (those standing in the table
            // are in the picture already).
            if (!object_shown_in_view(moving_objects[ref.index].type, view.index)) continue;
            for (const PART_PICTURES& pp : parts) {
                if (pp.object != &moving_objects[ref.index] || pp.in_table.width > 0 || pp.at_rest) continue;
                const IMAGE* ambient = nullptr;
                const IMAGE* gi = nullptr;
                for (std::size_t li = 0; li < pp.lights.size(); ++li) {
                    if (pp.lights[li].kind == 3) ambient = &pp.frames.lights[li][0];
                    if (pp.lights[li].kind == 2 && pp.lights[li].index == 1) gi = &pp.frames.lights[li][0];
                }
                if (ambient != nullptr && gi != nullptr && pp.frames.width > 0)
                    overlays.push_back({pp.frames.left, pp.frames.top, pp.frames.width, &pp.frames.coverage[0], ambient, gi});
            }
        }
        return options.pictures.empty() || write_review_pictures(view, r, overlays, options.pictures, error);
    };
    if (options.pictures_only) {
        if (meter != nullptr) meter->finish();
        return review();
    }
    for (int range = 0; range < 2; ++range) {
        const bool hdr = range == 1;
        step(hdr ? "hdr sheets" : "ldr sheets", work.sheets[std::size_t(range)]);
        // The full-size lamps go first, on shared sheets large enough to hold them all: on one
        // sheet they draw as one batch.
        int lamp_area = 0;
        for (int lamp = 0; lamp < 85; ++lamp) {
            const LIGHT_IMAGE& l = r.lamps[std::size_t(lamp)];
            if (*lamp_light_name(lamp) == '\0' || l.image.width == 0 || l.image.height == 0) continue;
            const std::array<int, 4> b = lit_box(l.image, 1.0);
            lamp_area += (b[2] + 1) * (b[3] + 1);
        }
        int shared_side = 512;
        while (shared_side < 4096 && shared_side * shared_side < 2 * lamp_area) shared_side *= 2;
        DATABASE db(hdr ? "hdr" : "ldr", hdr, 4096, options.folder + (hdr ? "/hdr/sprites" : "/ldr/sprites"), shared_side,
                    options.render.threads);
        const std::string screen = "vorlaskin_screen_lightgroup_";
        auto whole = [&](std::function<COLOUR(int, int)> f) { return DATABASE::PICTURE{0, 0, w, h, std::move(f), nullptr}; };
        if (!hdr) {
            for (int level = 0; level < AMBIENT_LEVELS; ++level) {
                std::vector<DATABASE::PICTURE> frames;
                const double a = ambient_of_level(level);
                for (int g = 0; g < gi_levels; ++g) {
                    const double gi = gi_of_level(g, gi_levels);
                    frames.push_back(whole([&r, a, gi](int x, int y) { return lit(r, x, y, a, gi, 0, 0); }));
                }
                // The whole table's pictures, the largest textures the game holds, and the lights
                // below: 16 bits a texel.
                db.add_sprite(screen + "ambient_gi_" + std::to_string(level) + "_0", frames, false, {}, nullptr, false, true);
                count_work(meter, double(w) * h * gi_levels * WORK_SHEET_TEXEL);
            }
        } else {
            db.add_sprite(screen + "ambient_0", {whole([&](int x, int y) { return r.groups[0].at(x, y); })}, false);
            count_work(meter, double(w) * h * WORK_SHEET_TEXEL);
            db.add_sprite(screen + "gi_0", {whole([&](int x, int y) { return r.groups[1].at(x, y); })}, false);
            count_work(meter, double(w) * h * WORK_SHEET_TEXEL);
        }
        // The display's and the backbox's light: only where they add something.
        for (int g = 2; g < 4; ++g) {
            const IMAGE& image = r.groups[std::size_t(g)];
            int x0 = w, y0 = h, x1 = 0, y1 = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const COLOUR& c = image.at(x, y);
                    if (c.r + c.g + c.b > 1e-3) {
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x + 1);
                        y1 = std::max(y1, y + 1);
                    }
                }
            if (x1 <= x0) x0 = y0 = 0, x1 = y1 = 1;
            db.add_sprite(screen + misc_light_name(g) + "_0",
                          {DATABASE::PICTURE{x0, y0, x1 - x0, y1 - y0, [&image, x0, y0](int x, int y) { return image.at(x0 + x, y0 + y); }, nullptr}},
                          false, {}, nullptr, false, true);
        }
        // Lamps: full-size lights with their glow, small lights the lens alone.
        for (int lamp = 0; lamp < 85; ++lamp) {
            if (*lamp_light_name(lamp) == '\0') continue;
            const LIGHT_IMAGE& l = r.lamps[std::size_t(lamp)];
            db.add_sprite("vorlaskin_screen_lightgroup_" + std::string(lamp_light_name(lamp)) + "_0",
                          {light_picture(l, l.image, 1.0)}, false, {}, nullptr, true, true);
        }
        for (int lamp = 0; lamp < 85; ++lamp) {
            if (*lamp_light_name(lamp) == '\0') continue;
            const LIGHT_IMAGE& l = r.lamps[std::size_t(lamp)];
            if (lamp == 79) continue;
            const std::string small = "vorlaskin_screen_low_spec_lightgroup_" + std::string(lamp_light_name(lamp)) + "_0";
            db.add_sprite(small, {light_picture(l, l.insert_only, 1.0)}, false);
            if (!hdr) db.alias("vorlaskin_screen_low_spec_hdr_lightgroup_" + std::string(lamp_light_name(lamp)) + "_0", small);
        }
        for (int f = 0; f < 8; ++f) {
            const LIGHT_IMAGE& l = r.flashers[std::size_t(f)];
            const std::string full = "vorlaskin_screen_lightgroup_" + std::string(flasher_light_name(f)) + "_0";
            db.add_sprite(full, {light_picture(l, l.image, 0.8)}, false, {}, nullptr, true, true);
            db.alias("vorlaskin_screen_low_spec_lightgroup_" + std::string(flasher_light_name(f)) + "_0", full);
        }
        // The flippers and the moving parts: the object in each light, every frame, premultiplied
        // with its coverage.
        auto add_object = [&](const char* prefix, const std::vector<OBJECT_LIGHT_DESC>& lights, const FLIPPER_FRAMES& ff) {
            if (ff.width == 0 || ff.height == 0) return;
            const int frame_count = int(ff.coverage.size());
            // Each frame keeps only the rectangle the object covers in it.
            std::vector<std::array<int, 4>> boxes(static_cast<std::size_t>(frame_count));
            for (int frame = 0; frame < frame_count; ++frame) {
                int x0 = ff.width, y0 = ff.height, x1 = 0, y1 = 0;
                const std::vector<float>& cover = ff.coverage[std::size_t(frame)];
                for (int y = 0; y < ff.height; ++y)
                    for (int x = 0; x < ff.width; ++x)
                        if (cover[std::size_t(y) * ff.width + x] > 0) {
                            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                        }
                if (x1 <= x0) x0 = y0 = 0, x1 = y1 = 1;
                boxes[std::size_t(frame)] = {x0, y0, x1 - x0, y1 - y0};
            }
            const DATABASE::PICTURE whole_rect{ff.left, ff.top, ff.width, ff.height, nullptr, nullptr};
            for (std::size_t li = 0; li < lights.size(); ++li) {
                // A light that leaves the object dark gets no picture (the renderer skips it).
                double brightest = 0;
                for (const IMAGE& img : ff.lights[li])
                    for (const COLOUR& c : img.pixels) brightest = std::max(brightest, double(c.r + c.g + c.b));
                if (lights[li].kind != 3 && brightest < 3.0 / 255.0) continue;
                std::vector<DATABASE::PICTURE> frames;
                std::vector<float> values;
                for (int frame = 0; frame < frame_count; ++frame) {
                    const IMAGE& img = ff.lights[li][std::size_t(frame)];
                    const std::vector<float>& cover = ff.coverage[std::size_t(frame)];
                    const std::array<int, 4> b = boxes[std::size_t(frame)];
                    frames.push_back(DATABASE::PICTURE{
                        ff.left + b[0], ff.top + b[1], b[2], b[3], [&img, b](int x, int y) { return img.at(b[0] + x, b[1] + y); },
                        [&cover, &ff, b](int x, int y) { return cover[std::size_t(b[1] + y) * ff.width + b[0] + x]; }});
                    values.push_back(1.0f);  // each frame as bright as the object is
                }
                db.add_object_sprite(object_light_sprite(prefix, lights[li]), frames, values, whole_rect, lights[li].kind != 3);
            }
        };
        // The rest of the range's work, a quarter at a time: the lights, the flippers, the
        // companions and the parts, then the sheets written.
        const double rest_quarter = double(w) * h * WORK_SHEET_REST_TEXEL / 4;
        count_work(meter, rest_quarter);
        for (int fl = 0; fl < 3; ++fl) add_object(flipper_prefix(fl), flipper_lights[std::size_t(fl)], flippers[std::size_t(fl)]);
        // The companions of signed light, in the ambient light and the GI: the flippers' shadows,
        // and the frames of a part that stands in the table; each frame kept to where it changes
        // anything.
        std::vector<DATABASE::SIGNED_SPRITE> deltas;
        // `pedestals`: per group and frame, the light each change is written over.
        auto add_deltas = [&](const std::string& prefix, const SHADOW_FRAMES& sf,
                              const std::array<std::vector<IMAGE>, 2>* pedestals) {
            if (sf.width == 0 || sf.height == 0) return;
            for (int g = 0; g < 2; ++g) {
                DATABASE::SIGNED_SPRITE sprite;
                sprite.name = prefix + "_lightgroup_" + misc_light_name(g) + "_delta_0";
                sprite.rectangle = DATABASE::PICTURE{sf.left, sf.top, sf.width, sf.height, nullptr, nullptr};
                for (std::size_t f = 0; f < sf.groups[std::size_t(g)].size(); ++f) {
                    const IMAGE& img = sf.groups[std::size_t(g)][f];
                    int x0 = img.width, y0 = img.height, x1 = 0, y1 = 0;
                    for (int y = 0; y < img.height; ++y)
                        for (int x = 0; x < img.width; ++x) {
                            const COLOUR& c = img.at(x, y);
                            if (std::fabs(c.r) + std::fabs(c.g) + std::fabs(c.b) > 1e-4)
                                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                        }
                    if (x1 <= x0) x0 = y0 = 0, x1 = y1 = 1;
                    sprite.frames.push_back(DATABASE::PICTURE{sf.left + x0, sf.top + y0, x1 - x0, y1 - y0,
                                                              [&img, x0, y0](int x, int y) { return img.at(x0 + x, y0 + y); }, nullptr});
                    if (pedestals != nullptr) {
                        const IMAGE& pedestal = (*pedestals)[std::size_t(g)][f];
                        sprite.before.push_back([&pedestal, x0, y0](int x, int y) { return pedestal.at(x0 + x, y0 + y); });
                    } else if (sf.before[0].width == sf.width && sf.before[0].height == sf.height && sf.before[1].width == sf.width &&
                               sf.before[1].height == sf.height) {
                        sprite.before.push_back([&sf, &img, g, x0, y0](int x, int y) {
                            return change_pedestal(g, sf.before[0].at(x0 + x, y0 + y), sf.before[1].at(x0 + x, y0 + y),
                                                   img.at(x0 + x, y0 + y));
                        });
                    }
                }
                deltas.push_back(std::move(sprite));
            }
        };
        for (int fl = 0; fl < 3; ++fl) add_deltas(flipper_prefix(fl), shadows[std::size_t(fl)], nullptr);
        // A part standing in the table changes much of the picture where it moves, lit by both
        // groups, and in low dynamic range the game draws that picture from one image of the two
        // (per ambient level and GI frame); its change must be drawn as it looks there, at the
        // light of the settings' defaults. The ambient light's companion, drawn at the ambient
        // intensity whatever the GI, carries the change of the picture with the GI off; the GI's,
        // drawn in full while the GI is on, the rest of the change of the picture with it on. Each
        // is written over the pedestal that makes it right in RGB and in sRGB (signed_change).
        std::vector<SHADOW_FRAMES> in_table_ldr(parts.size());
        std::vector<std::array<std::vector<IMAGE>, 2>> in_table_pedestals(parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const SHADOW_FRAMES& sf = parts[i].in_table;
            if (hdr || sf.width == 0 || sf.height == 0 || sf.before[0].width != sf.width || sf.before[1].width != sf.width) {
                add_deltas(parts[i].object->lights.prefix, sf, nullptr);
                continue;
            }
            SHADOW_FRAMES& w = in_table_ldr[i];
            std::array<std::vector<IMAGE>, 2>& pedestals = in_table_pedestals[i];
            w.left = sf.left, w.top = sf.top, w.width = sf.width, w.height = sf.height;
            // The level the game picks for the default ambient light: its square root, in elevenths.
            const double a = ambient_of_level(std::min(AMBIENT_LEVELS - 1, int(std::sqrt(DEFAULT_AMBIENT) * AMBIENT_LEVELS)));
            const double ambient_k = DEFAULT_AMBIENT, gi_k = DEFAULT_GI * DEFAULT_GI;
            auto enc = [](double v) { return linear_to_srgb(std::clamp(v, 0.0, 1.0)); };
            for (std::size_t f = 0; f < sf.groups[0].size() && f < sf.groups[1].size(); ++f) {
                IMAGE changes[2] = {IMAGE(sf.width, sf.height), IMAGE(sf.width, sf.height)};
                IMAGE under[2] = {IMAGE(sf.width, sf.height), IMAGE(sf.width, sf.height)};
                auto channel = [](COLOUR& c, int ch) -> float& { return ch == 0 ? c.r : ch == 1 ? c.g : c.b; };
                for (std::size_t t = 0; t < changes[0].pixels.size(); ++t) {
                    COLOUR ambient = sf.before[0].pixels[t], gi = sf.before[1].pixels[t];
                    COLOUR d_ambient = sf.groups[0][f].pixels[t], d_gi = sf.groups[1][f].pixels[t];
                    for (int ch = 0; ch < 3; ++ch) {
                        const double off = a * channel(ambient, ch), off_after = off + a * channel(d_ambient, ch);
                        const double on = off + channel(gi, ch), on_after = on + a * channel(d_ambient, ch) + channel(d_gi, ch);
                        // What each may take first: the picture below it, and with the GI on what
                        // the ambient light's companion leaves of it.
                        auto ceiling = [&enc](double light, double k) {
                            return std::min(light / k, srgb_to_linear(std::min(1.0, enc(light) / k)));
                        };
                        const SIGNED_CHANGE by_ambient =
                            signed_change(enc(off_after) - enc(off), off_after - off, ambient_k, ceiling(off, ambient_k));
                        // What the ambient light's companion already does with the GI on too.
                        const double ambient_encoded =
                            ambient_k * (enc(by_ambient.pedestal + by_ambient.change) - enc(by_ambient.pedestal));
                        const double left_light = on - ambient_k * by_ambient.pedestal;
                        const double left_encoded = enc(on) - ambient_k * enc(by_ambient.pedestal);
                        const SIGNED_CHANGE by_gi =
                            signed_change(enc(on_after) - enc(on) - ambient_encoded, on_after - on - ambient_k * by_ambient.change,
                                          gi_k, std::min(left_light / gi_k, srgb_to_linear(std::clamp(left_encoded / gi_k, 0.0, 1.0))));
                        channel(changes[0].pixels[t], ch) = float(by_ambient.change);
                        channel(under[0].pixels[t], ch) = float(by_ambient.pedestal);
                        channel(changes[1].pixels[t], ch) = float(by_gi.change);
                        channel(under[1].pixels[t], ch) = float(by_gi.pedestal);
                    }
                }
                for (int g = 0; g < 2; ++g) {
                    w.groups[std::size_t(g)].push_back(std::move(changes[g]));
                    pedestals[std::size_t(g)].push_back(std::move(under[g]));
                }
            }
            add_deltas(parts[i].object->lights.prefix, w, &pedestals);
        }
        db.add_signed_sprites(deltas);
        count_work(meter, rest_quarter);
        for (const PART_PICTURES& pp : parts) add_object(pp.object->lights.prefix, pp.lights, pp.frames);
        count_work(meter, rest_quarter);
        if (!db.write(error)) return false;
        count_work(meter, rest_quarter);
        if (range == 0) stage("ldr sheets");
    }

    stage("sprites");
    step("images", work.images);
    // The depth image.
    const std::string textures = options.folder + "/textures";
    if (!make_folders(textures + "/playfield")) {
        error = "cannot create " + textures;
        return false;
    }
    std::vector<std::uint8_t> texels(std::size_t(w) * h);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        const double d = (r.depth[i] - r.depth_min) / (r.depth_max - r.depth_min);
        texels[i] = std::uint8_t(std::lround(std::clamp(d, 0.0, 1.0) * 255.0));
    }
    if (!table_art::write_file(textures + "/z_buffer.bin",
                               table_art::z_buffer_file(std::uint32_t(w), std::uint32_t(h), r.depth_min, r.depth_max, texels), &error)) {
        return false;
    }
    if (view.backbox && !write_masks(view, r, textures, error)) return false;

    // The playfield lights images: the middle of the picture at the lights texture's aspect.
    const int crop_w = playfield_crop_width(view, w, h);
    const int x0 = (w - crop_w) / 2;
    // The ball reflects a blurred playfield: about 135 rows are plenty.
    const int divisor = options.playfield_divisor > 0 ? options.playfield_divisor : std::max(1, h / 135);
    for (int range = 0; range < 2; ++range) {
        const bool hdr = range == 1;
        auto write_image = [&](const std::string& name, const std::function<COLOUR(int, int)>& source) {
            const bool written = write_pvr(textures + "/" + name, crop_and_shrink(source, w, h, x0, crop_w, divisor), hdr, error);
            count_work(meter, double(crop_w) * h * WORK_IMAGE_TEXEL);
            return written;
        };
        for (int a = 0; a < AMBIENT_LEVELS && !hdr; ++a) {
            for (int g = 0; g < gi_levels; ++g) {
                const double av = ambient_of_level(a), gv = gi_of_level(g, gi_levels);
                if (!write_image(playfield_combination(a, g, hdr), [&](int x, int y) { return lit(r, x, y, av, gv, 0, 0); })) return false;
            }
        }
        for (int g = 0; g < 4; ++g) {
            if (!write_image(playfield_image(playfield_group_base(g), hdr), [&](int x, int y) { return r.groups[std::size_t(g)].at(x, y); })) return false;
        }
        auto light_source = [](const LIGHT_IMAGE& l) {
            return [&l](int x, int y) {
                const int lx = x - l.left, ly = y - l.top;
                if (lx < 0 || ly < 0 || lx >= l.image.width || ly >= l.image.height) return COLOUR{};
                return l.image.at(lx, ly);
            };
        };
        for (int lamp = 0; lamp < 84; ++lamp) {
            if (!write_image(playfield_image(playfield_lamp_base(lamp), hdr), light_source(r.lamps[std::size_t(lamp)]))) return false;
        }
        for (int f = 0; f < 8; ++f) {
            if (!write_image(playfield_image(playfield_flasher_base(f), hdr), light_source(r.flashers[std::size_t(f)]))) return false;
        }
    }
    stage("playfield images");
    if (meter != nullptr) meter->finish();
    if (timed) print_step_times();
    if (!review()) return false;
    return true;
}

COLOUR ball_surface_colour(int type, VEC3 d) {
    COLOUR c{0.85, 0.85, 0.88};
    const double lat = std::asin(std::clamp(d.z, -1.0, 1.0)), lon = std::atan2(d.y, d.x);
    switch (type) {
        case 2: c = std::fabs(lat) < 0.35 ? COLOUR{0.75, 0.05, 0.04} : COLOUR{0.92, 0.9, 0.85}; break;
        case 3: c = mix(COLOUR{0.05, 0.12, 0.5}, COLOUR{0.9, 0.7, 0.2}, 0.5 + 0.5 * std::sin(lon * 3 + std::sin(lat * 5) * 2)); break;
        case 4: {
            const double hour = std::fmod(lon / (2 * M_PI) * 12.0 + 12.0, 1.0);
            c = (std::fabs(lat) < 0.25 && std::fabs(hour - 0.5) < 0.12) ? COLOUR{0.95, 0.75, 0.2} : COLOUR{0.04, 0.04, 0.05};
            break;
        }
        case 5: c = ((int(std::floor(lon * 4 / M_PI)) + int(std::floor(lat * 4 / M_PI))) & 1) ? COLOUR{0.1, 0.5, 0.2} : COLOUR{0.9, 0.9, 0.9}; break;
        default: {
            // Chrome: faint scratches.
            const double scratch = std::sin(lon * 40 + lat * 13) * std::sin(lat * 37);
            c = c * (1.0 - 0.04 * std::max(0.0, scratch));
            break;
        }
    }
    return c;
}

bool write_shared_textures(const SCENE& scene, const std::string& folder, int gi_levels, std::string& error) {
    if (!make_folders(folder)) {
        error = "cannot create " + folder;
        return false;
    }
    const int size = 32;
    std::array<std::array<IMAGE, 6>, 4> groups;
    for (int g = 0; g < 4; ++g) render_environment(scene, size, g, groups[std::size_t(g)]);
    static const char* const faces[6] = {"right", "left", "front", "back", "top", "bottom"};
    // The playfield under the ball: its own light comes from the lights texture; a dim floor here.
    IMAGE bottom(size, size);
    for (COLOUR& c : bottom.pixels) c = COLOUR{0.02, 0.02, 0.03};
    for (int k = 0; k < AMBIENT_LEVELS * gi_levels; ++k) {
        const double a = ambient_of_level(k / gi_levels), gi = gi_of_level(k % gi_levels, gi_levels);
        for (int f = 0; f < 5; ++f) {
            IMAGE face(size, size);
            for (std::size_t i = 0; i < face.pixels.size(); ++i) {
                face.pixels[i] = groups[0][std::size_t(f)].pixels[i] * a + groups[1][std::size_t(f)].pixels[i] * gi;
            }
            if (!write_pvr(folder + "/combined_" + faces[f] + "-" + std::to_string(k) + "_ldr.pvr", face, false, error)) return false;
        }
    }
    if (!write_pvr(folder + "/cube_bottom_ldr.pvr", bottom, false, error)) return false;
    if (!write_pvr(folder + "/cube_bottom_hdr.pvr", bottom, true, error)) return false;
    static const char* const group_names[4] = {"ambient", "gi", "dmd", "backbox"};
    for (const char* prefix : {"", "white_"}) {
        for (int g = 0; g < 4; ++g) {
            for (int f = 0; f < 6; ++f) {
                if (f == 5 && g >= 2) continue;  // their bottom is the shared one
                const std::string name = std::string(prefix) + group_names[g] + "_" + faces[f] + "_hdr.pvr";
                if (!write_pvr(folder + "/" + name, groups[std::size_t(g)][std::size_t(f)], true, error)) return false;
            }
        }
    }
    // The balls' surfaces: colour and normal cube maps per ball type (2..5 scrambled).
    static const double axes[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}};
    static const char* const normal_names[6] = {"normal_plus_x", "normal_minus_x", "normal_plus_y",
                                                "normal_minus_y", "normal_plus_z", "normal_minus_z"};
    const int ball = 64;
    for (int type = 1; type <= 5; ++type) {
        const std::string prefix = type == 1 ? "surface_" : "custom_" + std::to_string(type - 1) + "_";
        const std::string normal_prefix = type == 1 ? "" : "custom_" + std::to_string(type - 1) + "_";
        const unsigned char key = type == 1 ? 0 : ball_face_key(type);
        // Types 3 and 4 (custom_2 and custom_3) hold top and bottom on the Y sides, back and front on Z.
        const bool swapped = type == 3 || type == 4;
        static const char* const order_plain[6] = {"right", "left", "front", "back", "top", "bottom"};
        static const char* const order_swapped[6] = {"right", "left", "top", "bottom", "back", "front"};
        for (int f = 0; f < 6; ++f) {
            IMAGE colour(ball, ball), normal(ball, ball);
            for (int y = 0; y < ball; ++y) {
                for (int x = 0; x < ball; ++x) {
                    const double s = 2.0 * (x + 0.5) / ball - 1.0, t = 2.0 * (y + 0.5) / ball - 1.0;
                    const VEC3 d = normalised({axes[f][0][0] + s * axes[f][1][0] + t * axes[f][2][0],
                                               axes[f][0][1] + s * axes[f][1][1] + t * axes[f][2][1],
                                               axes[f][0][2] + s * axes[f][1][2] + t * axes[f][2][2]});
                    colour.at(x, y) = ball_surface_colour(type, d);
                    normal.at(x, y) = COLOUR{d.x * 0.5 + 0.5, d.y * 0.5 + 0.5, d.z * 0.5 + 0.5};
                }
            }
            const char* face_name = swapped ? order_swapped[f] : order_plain[f];
            // The right face of a cube is never scrambled.
            if (!write_pvr(folder + "/" + prefix + face_name + "_hdr.pvr", colour, true, error, f == 0 ? 0 : key)) return false;
            if (!write_pvr(folder + "/" + normal_prefix + normal_names[f] + "_hdr.pvr", normal, true, error, f == 0 ? 0 : key)) return false;
            if (type == 1) continue;
            // Low dynamic range: the custom balls' colour is their surface there too. The normals
            // are stored as they are, not as colours (the sheets' encoding is undone first).
            IMAGE stored(ball, ball);
            for (std::size_t i = 0; i < normal.pixels.size(); ++i) {
                const COLOUR& n = normal.pixels[i];
                stored.pixels[i] = COLOUR{srgb_to_linear(n.r), srgb_to_linear(n.g), srgb_to_linear(n.b)};
            }
            if (!write_pvr(folder + "/" + prefix + face_name + "_ldr.pvr", colour, false, error, f == 0 ? 0 : key)) return false;
            if (!write_pvr(folder + "/" + normal_prefix + normal_names[f] + "_ldr.pvr", stored, false, error, f == 0 ? 0 : key)) return false;
        }
    }
    return true;
}

bool write_cabinet_and_ui(const SCENE& scene, const std::string& folder, std::string& error) {
    if (!make_folders(folder + "/cabinet") || !make_folders(folder + "/speaker_panel/sprites") || !make_folders(folder + "/ui")) {
        error = "cannot create the folders under " + folder;
        return false;
    }
    // The backglass: the painted translite, in the cabinet's 4:3.
    const int bw = 1024, bh = 768;
    const BACKGLASS_PAINTING painting = paint_backglass_art(bw, bh, artwork_font_path(scene.art));
    IMAGE glass(bw, bh);
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) glass.at(x, y) = painting.sample_linear((x + 0.5) / bw, (y + 0.5) / bh);
    }
    if (!write_png(folder + "/cabinet/backglass.png", bw, bh, to_rgba8(glass), error)) return false;

    // The speaker panel: two speaker grilles and the display's window between them.
    const int pw = speaker_panel::WIDTH, ph = speaker_panel::HEIGHT;
    DATABASE db("speaker_panel", false, 2048, folder + "/speaker_panel/sprites");
    const SPEAKER_PANEL_PAINTING panel_art = paint_backbox_window_speaker_panel(artwork_font_path(scene.art));
    auto panel = [&](int x, int y, double ambient) { return panel_art.colour[std::size_t(y) * pw + x] * ambient; };
    db.add_sprite("vorlaskin_screen_lightgroup_ambient_0", {DATABASE::PICTURE{0, 0, pw, ph, [&](int x, int y) { return panel(x, y, 1.0); }, nullptr}}, false);
    db.add_sprite("vorlaskin_screen_lightgroup_gi_0", {DATABASE::PICTURE{0, 0, pw, ph, [&](int x, int y) { return panel(x, y, 0.6) * COLOUR{1.0, 0.8, 0.55}; }, nullptr}}, false);
    // The display's light, brightest round the edge of its window.
    constexpr int dw = speaker_panel::DISPLAY_WIDTH, dh = speaker_panel::DISPLAY_HEIGHT;
    db.add_sprite("vorlaskin_screen_lightgroup_dmd_0", {DATABASE::PICTURE{speaker_panel::DISPLAY_X, speaker_panel::DISPLAY_Y, dw, dh, [&](int x, int y) {
                      const double d = std::min({x, y, dw - 1 - x, dh - 1 - y}) / 20.0;
                      return COLOUR{0.5, 0.25, 0.0} * std::max(0.0, 1.0 - d);
                  }, nullptr}}, false);
    db.add_sprite("vorlaskin_screen_lightgroup_backbox_0", {DATABASE::PICTURE{0, 0, pw, ph, [&](int x, int y) { return panel(x, y, 0.3); }, nullptr}}, false);
    // Lamps of the panel: a ring of small lights round each grille (lamps the panel shows).
    auto shown = [](int lamp) {
        return !((lamp >= 14 && lamp <= 16) || (lamp >= 29 && lamp <= 31) || (lamp >= 45 && lamp <= 52) || lamp == 65 ||
                 (lamp >= 76 && lamp <= 79) || lamp == 84);
    };
    int slot = 0;
    for (int lamp = 0; lamp < 84; ++lamp) {
        if (!shown(lamp)) continue;
        const int count = 64;
        const double a = (slot % (count / 2)) * 2 * M_PI / (count / 2);
        const double cx = (slot < count / 2 ? 130 : 950) + 122 * std::cos(a), cy = 157 + 122 * std::sin(a);
        ++slot;
        const int left = std::clamp(int(cx) - 8, 0, pw - 16), top = std::clamp(int(cy) - 8, 0, ph - 16);
        const COLOUR colour = (lamp % 3 == 0) ? COLOUR{1.0, 0.3, 0.1} : (lamp % 3 == 1) ? COLOUR{0.2, 0.5, 1.0} : COLOUR{1.0, 0.8, 0.2};
        db.add_sprite("vorlaskin_screen_lightgroup_" + std::string(lamp_light_name(lamp)) + "_0",
                      {DATABASE::PICTURE{left, top, 16, 16, [colour](int x, int y) {
                           const double d = std::hypot(x - 7.5, y - 7.5) / 8.0;
                           return colour * std::max(0.0, 1.0 - d * d);
                       }, nullptr}},
                      false);
    }
    for (int f = 0; f < 8; ++f) {
        const int left = 20 + f * 130;
        db.add_sprite("vorlaskin_screen_lightgroup_" + std::string(flasher_light_name(f)) + "_0",
                      {DATABASE::PICTURE{left, 0, 128, 40, [](int x, int y) {
                           const double d = std::hypot((x - 63.5) / 64.0, y / 40.0);
                           return COLOUR{1.0, 0.9, 0.7} * std::max(0.0, 1.0 - d);
                       }, nullptr}},
                      false);
    }
    if (!db.write(error)) return false;

    // The hidden sliders' images.
    struct UI_IMAGE {
        const char* name;
        int width, height;
        COLOUR colour;
    };
    const UI_IMAGE images[] = {{"sliderTrack.png", 256, 16, {0.2, 0.2, 0.25}},
                               {"sliderProgress.png", 256, 16, {0.9, 0.55, 0.1}},
                               {"sliderThumb.png", 32, 32, {0.95, 0.95, 0.95}}};
    for (const UI_IMAGE& ui : images) {
        IMAGE image(ui.width, ui.height);
        for (COLOUR& c : image.pixels) c = ui.colour;
        if (!write_png(folder + "/ui/" + ui.name, ui.width, ui.height, to_rgba8(image), error)) return false;
    }
    return write_ui_images(folder + "/ui", artwork_font_path(scene.art), error) && write_ball_previews(scene, folder + "/ui", error);
}

}  // namespace tableart
