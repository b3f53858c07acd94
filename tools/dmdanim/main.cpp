// dmdanim: writes the display's animation banks ("anims0.dms" .. "anims16.dms") from a readable
// manifest of animations drawn frame by frame from simple layers.
//
//   dmdanim --manifest content/dmd/anims.txt --fonts DIR --out DIR [--preview NUMBER]
//
// Manifest (one command a line, '#' starts a comment):
//   bank B                          following animations go into bank B (0..16)
//   anim INDEX FRAMES ["caption"]   a new animation of FRAMES frames at INDEX (0..255)
// and layers, drawn in order onto each frame of the current animation (which starts dark):
//   fill LEVEL
//   text FONT X Y "TEXT"            display fonts 1..7; X 128 centres, X above 128 right-aligns on
//                                   column X - 128, as the display list does
//   box LEVEL X Y W H               filled rectangle; frame LEVEL X Y W H draws its edge
//   image N                         image N of "maps.bit"
//   rings X Y                       rings spreading out from (X, Y)
//   sparkle COUNT SEED              twinkling dots
//   wipe                            a bright bar sweeping across, leaving a fading trail
//   noise SEED                      random dots of every level
//   fade in|out                     brightness of everything drawn so far, rising or falling
// Each layer takes options: at=A..B (frames it is drawn on; all by default), to=X,Y (where its
// position moves to, linearly over its frames), level=L (its brightness, 1..15).
// Every bank is written with a full table of 256 offsets; unused entries point at an empty
// animation. A file is written under a temporary name and renamed into place.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/rules/dmd_display.h"
#include "tools/dmdanim/dms_encoder.h"

#include "tools/manifest_words.h"

namespace {

constexpr int BANK_FILES = 17;
constexpr int WIDTH = 128;
constexpr int HEIGHT = 32;
constexpr int TRANSPARENT = 16;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "dmdanim: %s\n", message.c_str());
    std::exit(1);
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) fail("cannot write " + temporary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot rename " + temporary);
}

std::vector<std::string> words_of(const std::string& line, const std::string& where) {
    std::optional<std::vector<std::string>> words = manifest::words(line);
    if (!words) fail(where + ": unclosed quote");
    return *words;
}

int to_int(const std::string& text, const std::string& where) {
    std::optional<int> value = manifest::small_int(text);
    if (!value) fail(where + ": bad number '" + text + "'");
    return *value;
}

struct LAYER {
    std::string kind;
    std::vector<std::string> args;
    int from = 0;
    int to_frame = -1;  // -1: the animation's last frame
    bool moves = false;
    double to_x = 0;
    double to_y = 0;
    int level = 15;
    std::string where;
};

struct ANIMATION_SPEC {
    int bank = 0;
    int index = 0;
    int frames = 0;
    std::string caption;
    std::vector<LAYER> layers;
};

// Fonts 1..7 and the images, as the display has them.
struct SHEETS {
    std::vector<uint8_t> fonts[DMD_FONT_COUNT];
};

// Deterministic small generator, so that every build writes the same banks.
uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

class CANVAS {
public:
    DMS_FRAME& frame;
    void set(int x, int y, int level) {
        if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) return;
        frame[static_cast<size_t>(y * WIDTH + x)] = static_cast<uint8_t>(std::clamp(level, 0, 15));
    }
    void brighten(int x, int y, int level) {
        if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) return;
        uint8_t& dot = frame[static_cast<size_t>(y * WIDTH + x)];
        dot = static_cast<uint8_t>(std::max<int>(dot, std::clamp(level, 0, 15)));
    }
};

int text_width(const std::string& text, int font) {
    const DMD_FONT_INFO& info = dmd_font_table[font - 1];
    return text.empty() ? 0 : static_cast<int>(text.size() - 1) * info.advance + info.width;
}

void draw_text(CANVAS& canvas, const SHEETS& sheets, int font, int x, int y, const std::string& text, int level) {
    const DMD_FONT_INFO& info = dmd_font_table[font - 1];
    const std::vector<uint8_t>& sheet = sheets.fonts[font - 1];
    if (x == 128) x = 64 - text_width(text, font) / 2;
    else if (x > 128) x = (x - 128) + 1 - text_width(text, font);
    const int stride = 16 * info.width;
    for (char raw : text) {
        int ch = static_cast<unsigned char>(raw);
        if (ch >= 'a' && ch <= 'z') ch -= 32;
        if (ch >= 32 && ch < 128) {
            const size_t origin = static_cast<size_t>(((ch - 32) / 16) * stride * info.height + (ch % 16) * info.width);
            for (int r = 0; r < info.height; ++r)
                for (int c = 0; c < info.width; ++c) {
                    const size_t at = origin + static_cast<size_t>(r * stride + c);
                    if (at >= sheet.size() || sheet[at] >= TRANSPARENT) continue;
                    canvas.set(x + c, y + r, sheet[at] * level / 15);
                }
        }
        x += info.advance;
    }
}

void draw_layer(CANVAS& canvas, const SHEETS& sheets, const LAYER& layer, int frame, int last_frame) {
    const int to_frame = layer.to_frame < 0 ? last_frame : layer.to_frame;
    if (frame < layer.from || frame > to_frame) return;
    const double t = to_frame > layer.from ? static_cast<double>(frame - layer.from) / (to_frame - layer.from) : 0.0;
    const std::vector<std::string>& a = layer.args;
    const std::string& where = layer.where;
    auto need = [&](size_t n) {
        if (a.size() != n) fail(where + ": " + layer.kind + " takes " + std::to_string(n) + " arguments");
    };
    auto moved = [&](double x, double y, double& out_x, double& out_y) {
        out_x = layer.moves ? x + (layer.to_x - x) * t : x;
        out_y = layer.moves ? y + (layer.to_y - y) * t : y;
    };
    const int level = layer.level;
    if (layer.kind == "fill") {
        need(1);
        const int v = to_int(a[0], where);
        for (uint8_t& dot : canvas.frame) dot = static_cast<uint8_t>(std::clamp(v, 0, 15));
    } else if (layer.kind == "text") {
        need(4);
        const int font = to_int(a[0], where);
        if (font < 1 || font > 7) fail(where + ": text fonts are 1..7");
        double x = 0;
        double y = 0;
        moved(to_int(a[1], where), to_int(a[2], where), x, y);
        draw_text(canvas, sheets, font, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), a[3], level);
    } else if (layer.kind == "box" || layer.kind == "frame") {
        need(5);
        const int v = to_int(a[0], where);
        double x0 = 0;
        double y0 = 0;
        moved(to_int(a[1], where), to_int(a[2], where), x0, y0);
        const int x = static_cast<int>(std::lround(x0));
        const int y = static_cast<int>(std::lround(y0));
        const int w = to_int(a[3], where);
        const int h = to_int(a[4], where);
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c)
                if (layer.kind == "box" || r == y || r == y + h - 1 || c == x || c == x + w - 1) canvas.set(c, r, v);
    } else if (layer.kind == "image") {
        need(1);
        const int n = to_int(a[0], where);
        const std::vector<uint8_t>& maps = sheets.fonts[DMD_FONT_MAPS - 1];
        if (n < 0 || n >= DMD_IMAGE_COUNT || maps.size() < static_cast<size_t>((n + 1) * WIDTH * HEIGHT))
            fail(where + ": no image " + a[0]);
        double dx = 0;
        double dy = 0;
        moved(0, 0, dx, dy);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const int s = maps[static_cast<size_t>(n * WIDTH * HEIGHT + y * WIDTH + x)];
                if (s < TRANSPARENT)
                    canvas.set(x + static_cast<int>(std::lround(dx)), y + static_cast<int>(std::lround(dy)), s * level / 15);
            }
    } else if (layer.kind == "rings") {
        need(2);
        double cx = 0;
        double cy = 0;
        moved(to_int(a[0], where), to_int(a[1], where), cx, cy);
        const double radius = 4.0 + t * 80.0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const double d = std::hypot((x - cx) * 0.6, y - cy);
                for (double r = radius; r > 0; r -= 12.0)
                    if (std::fabs(d - r) < 1.0) canvas.brighten(x, y, static_cast<int>(level * (1.0 - t * 0.6)));
            }
    } else if (layer.kind == "sparkle") {
        need(2);
        const int count = to_int(a[0], where);
        const uint32_t seed = static_cast<uint32_t>(to_int(a[1], where));
        for (int i = 0; i < count; ++i) {
            const uint32_t h = mix(seed * 7919u + static_cast<uint32_t>(i));
            const int x = static_cast<int>(h % WIDTH);
            const int y = static_cast<int>((h >> 8) % HEIGHT);
            const int phase = static_cast<int>((h >> 16) % 12);
            const int age = (frame + phase) % 12;
            const int v = age < 6 ? age * level / 5 : (11 - age) * level / 6;
            canvas.brighten(x, y, v);
        }
    } else if (layer.kind == "wipe") {
        need(0);
        const int head = static_cast<int>(std::lround(t * (WIDTH + 16))) - 8;
        for (int x = head - 15; x <= head; ++x)
            for (int y = 0; y < HEIGHT; ++y) canvas.brighten(x, y, level - (head - x));
    } else if (layer.kind == "noise") {
        need(1);
        const uint32_t seed = static_cast<uint32_t>(to_int(a[0], where));
        for (int i = 0; i < WIDTH * HEIGHT; ++i)
            canvas.frame[static_cast<size_t>(i)] =
                static_cast<uint8_t>(mix(seed * 131071u + static_cast<uint32_t>(frame * 4096 + i)) % 16);
    } else if (layer.kind == "fade") {
        need(1);
        const double k = a[0] == "in" ? t : (a[0] == "out" ? 1.0 - t : -1.0);
        if (k < 0) fail(where + ": fade in or fade out");
        for (uint8_t& dot : canvas.frame) dot = static_cast<uint8_t>(std::lround(dot * k));
    } else {
        fail(where + ": unknown layer " + layer.kind);
    }
}

std::vector<ANIMATION_SPEC> read_manifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::vector<ANIMATION_SPEC> specs;
    std::map<int, std::string> numbers;
    int bank = -1;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        std::vector<std::string> w = words_of(line, where);
        if (w.empty()) continue;
        if (w[0] == "bank") {
            if (w.size() != 2) fail(where + ": bank B");
            bank = to_int(w[1], where);
            if (bank < 0 || bank >= BANK_FILES) fail(where + ": banks are 0..16");
            continue;
        }
        if (w[0] == "anim") {
            if (bank < 0) fail(where + ": 'bank B' must come first");
            if (w.size() < 3 || w.size() > 4) fail(where + ": anim INDEX FRAMES [\"caption\"]");
            ANIMATION_SPEC spec;
            spec.bank = bank;
            spec.index = to_int(w[1], where);
            spec.frames = to_int(w[2], where);
            if (w.size() == 4) spec.caption = w[3];
            if (spec.index < 0 || spec.index > 255) fail(where + ": indices are 0..255");
            if (spec.frames < 1 || spec.frames > 2000) fail(where + ": 1..2000 frames");
            const int animation_number = bank * 256 + spec.index;
            if (numbers.count(animation_number)) fail(where + ": animation " + std::to_string(animation_number) + " again");
            numbers[animation_number] = where;
            specs.push_back(spec);
            continue;
        }
        if (specs.empty()) fail(where + ": a layer needs an 'anim' first");
        LAYER layer;
        layer.kind = w[0];
        layer.where = where;
        for (size_t i = 1; i < w.size(); ++i) {
            const std::string& word = w[i];
            if (word.rfind("at=", 0) == 0) {
                const size_t dots = word.find("..");
                if (dots == std::string::npos) {
                    layer.from = layer.to_frame = to_int(word.substr(3), where);
                } else {
                    layer.from = to_int(word.substr(3, dots - 3), where);
                    layer.to_frame = to_int(word.substr(dots + 2), where);
                }
            } else if (word.rfind("to=", 0) == 0) {
                const size_t comma = word.find(',');
                if (comma == std::string::npos) fail(where + ": to=X,Y");
                layer.moves = true;
                layer.to_x = to_int(word.substr(3, comma - 3), where);
                layer.to_y = to_int(word.substr(comma + 1), where);
            } else if (word.rfind("level=", 0) == 0) {
                layer.level = std::clamp(to_int(word.substr(6), where), 0, 15);
            } else {
                layer.args.push_back(word);
            }
        }
        specs.back().layers.push_back(layer);
    }
    return specs;
}

std::vector<DMS_FRAME> render(const ANIMATION_SPEC& spec, const SHEETS& sheets) {
    std::vector<DMS_FRAME> frames(static_cast<size_t>(spec.frames));
    for (int f = 0; f < spec.frames; ++f) {
        DMS_FRAME& frame = frames[static_cast<size_t>(f)];
        frame.fill(0);
        CANVAS canvas{frame};
        for (const LAYER& layer : spec.layers) draw_layer(canvas, sheets, layer, f, spec.frames - 1);
    }
    return frames;
}

void print_frame(const DMS_FRAME& frame) {
    static const char ramp[] = " .,:;-~=+*ox%#&@";
    for (int y = 0; y < HEIGHT; ++y) {
        std::string row = "|";
        for (int x = 0; x < WIDTH; ++x) row += ramp[frame[static_cast<size_t>(y * WIDTH + x)] & 15];
        std::printf("%s|\n", row.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifest;
    std::string fonts;
    std::string out;
    int preview = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 < argc && (arg == "--manifest" || arg == "--fonts" || arg == "--out" || arg == "--preview")) {
            const std::string value = argv[++i];
            if (arg == "--manifest") manifest = value;
            else if (arg == "--fonts") fonts = value;
            else if (arg == "--out") out = value;
            else preview = to_int(value, "--preview");
        } else {
            std::fprintf(stderr, "usage: dmdanim --manifest ANIMS.txt --fonts DIR --out DIR [--preview NUMBER]\n");
            return 2;
        }
    }
    if (manifest.empty() || fonts.empty() || (out.empty() && preview < 0)) {
        std::fprintf(stderr, "usage: dmdanim --manifest ANIMS.txt --fonts DIR --out DIR [--preview NUMBER]\n");
        return 2;
    }
    static const char* const font_files[DMD_FONT_COUNT] = {"6x8.bit",  "12x15s.bit", "4x6.bit",   "10x15s.bit",
                                                           "5x8s.bit", "7x10s.bit",  "5x10s.bit", "maps.bit"};
    SHEETS sheets;
    for (int f = 0; f < DMD_FONT_COUNT; ++f) sheets.fonts[f] = read_file(fonts + "/" + font_files[f]);

    const std::vector<ANIMATION_SPEC> specs = read_manifest(manifest);
    std::map<int, DMS_ANIMATION> banks[BANK_FILES];
    for (const ANIMATION_SPEC& spec : specs) {
        std::vector<DMS_FRAME> frames = render(spec, sheets);
        if (spec.bank * 256 + spec.index == preview) {
            for (size_t f = 0; f < frames.size(); ++f) {
                std::printf("animation %d frame %zu\n", preview, f);
                print_frame(frames[f]);
            }
        }
        banks[spec.bank][spec.index].frames = std::move(frames);
    }
    if (out.empty()) return 0;
    try {
        for (int bank = 0; bank < BANK_FILES; ++bank)
            write_file(out + "/anims" + std::to_string(bank) + ".dms", dms_write_bank(banks[bank]));
    } catch (const std::exception& e) {
        fail(e.what());
    }
    return 0;
}
