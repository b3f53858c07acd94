// The front end's images: buttons, frames, icons, sliders, the view choices and the ball choices,
// drawn in the table's colours. Buttons and pictures are drawn at their size in the 2560 by 1920
// design space: a button's text is sized in its image's pixels (80 on a 216-pixel button), so the
// image must have its design size. The stretched backgrounds are drawn at half size; frames and
// sliders have the pixel geometry their nine-slice cuts ask for.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "tools/tableart/backglass_art.h"
#include "tools/tableart/names.h"
#include "tools/tableart/pack.h"

namespace tableart {

namespace {

struct RGBA {
    double r = 0, g = 0, b = 0, a = 0;
};

struct CANVAS {
    int width, height;
    std::vector<RGBA> pixels;
    CANVAS(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h) {}
    // Blends a colour over the pixels a coverage function gives (0..1 at pixel centres, 4x4 samples),
    // within a rectangle of pixels when the shape is known to lie inside it.
    template <typename F>
    void paint(RGBA c, F&& inside) {
        paint_within(c, 0, 0, width, height, inside);
    }
    template <typename F>
    void paint_within(RGBA c, int x0, int y0, int x1, int y1, F&& inside) {
        x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(width, x1), y1 = std::min(height, y1);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                int n = 0;
                for (int s = 0; s < 16; ++s) n += inside(x + (s % 4 + 0.5) / 4.0, y + (s / 4 + 0.5) / 4.0) ? 1 : 0;
                if (n == 0) continue;
                const double a = c.a * n / 16.0;
                RGBA& p = pixels[std::size_t(y) * width + x];
                const double out_a = a + p.a * (1 - a);
                if (out_a <= 0) continue;
                p.r = (c.r * a + p.r * p.a * (1 - a)) / out_a;
                p.g = (c.g * a + p.g * p.a * (1 - a)) / out_a;
                p.b = (c.b * a + p.b * p.a * (1 - a)) / out_a;
                p.a = out_a;
            }
        }
    }
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> out;
        for (const RGBA& p : pixels) {
            for (double v : {p.r, p.g, p.b, p.a}) out.push_back(static_cast<unsigned char>(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255.0)));
        }
        return out;
    }
};

RGBA hex(unsigned value, double alpha = 1.0) {
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, alpha};
}

bool in_round_rect(double x, double y, double x0, double y0, double x1, double y1, double r) {
    const double cx = std::fmax(x0 + r, std::fmin(x, x1 - r)), cy = std::fmax(y0 + r, std::fmin(y, y1 - r));
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && std::hypot(x - cx, y - cy) <= r;
}

// A button plate: a dark purple body, a gold rim, a lighter band along the top.
void plate(CANVAS& c, unsigned body, unsigned rim, bool round) {
    const double w = c.width, h = c.height, r = round ? std::fmin(w, h) / 2 : std::fmin(w, h) * 0.25;
    const double t = std::fmax(2.0, std::fmin(w, h) * 0.05);
    c.paint(hex(rim), [&](double x, double y) { return in_round_rect(x, y, 0, 0, w, h, r); });
    c.paint(hex(body), [&](double x, double y) { return in_round_rect(x, y, t, t, w - t, h - t, std::fmax(1.0, r - t)); });
    c.paint(hex(0xffffff, 0.12), [&](double x, double y) { return y < h * 0.45 && in_round_rect(x, y, t, t, w - t, h - t, std::fmax(1.0, r - t)); });
}

// A frame whose rounded corner and rim stay inside corner pixels, so nine-slice cuts leave the
// edges straight and even.
void framed_plate(CANVAS& c, unsigned body, unsigned rim, double radius, double thickness) {
    const double w = c.width, h = c.height;
    c.paint(hex(rim), [&](double x, double y) { return in_round_rect(x, y, 0, 0, w, h, radius); });
    c.paint(hex(body), [&](double x, double y) {
        return in_round_rect(x, y, thickness, thickness, w - thickness, h - thickness, std::fmax(1.0, radius - thickness));
    });
}

// The twin a button shows while it is held: "name_pressed.png", darker.
bool write_pressed(const std::string& folder, const std::string& name, const CANVAS& c, std::string& error) {
    const size_t dot = name.rfind('.');
    CANVAS dark = c;
    for (RGBA& p : dark.pixels) {
        p.r *= 0.6;
        p.g *= 0.6;
        p.b *= 0.6;
    }
    return write_png(folder + "/" + name.substr(0, dot) + "_pressed" + name.substr(dot), dark.width, dark.height,
                     dark.bytes(), error);
}

bool write_jpeg(const std::string& path, const CANVAS& c, std::string& error) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create " + temporary;
        return false;
    }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(c.width);
    info.image_height = JDIMENSION(c.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(c.width) * 3);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const RGBA& p = c.pixels[std::size_t(y) * c.width + x];
            row[std::size_t(x) * 3] = static_cast<unsigned char>(std::lround(std::fmin(1.0, p.r * p.a) * 255));
            row[std::size_t(x) * 3 + 1] = static_cast<unsigned char>(std::lround(std::fmin(1.0, p.g * p.a) * 255));
            row[std::size_t(x) * 3 + 2] = static_cast<unsigned char>(std::lround(std::fmin(1.0, p.b * p.a) * 255));
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(file) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// A painting of the backglass's family onto a canvas of its size.
void copy_painting(CANVAS& c, const BACKGLASS_PAINTING& p) {
    for (std::size_t i = 0; i < c.pixels.size() && i * 4 + 3 < p.rgba.size(); ++i) {
        c.pixels[i] = {p.rgba[i * 4], p.rgba[i * 4 + 1], p.rgba[i * 4 + 2], p.rgba[i * 4 + 3]};
    }
}

}  // namespace

bool write_ui_images(const std::string& folder, const std::string& font, std::string& error) {
    struct BUTTON {
        const char* name;
        int w, h;  // design size
        unsigned body, rim;
        bool round;
    };
    const BUTTON buttons[] = {
        {"btn_rect_01.png", 926, 316, 0x3a1a5a, 0xe0b040, false},
        {"btn_rect_02.png", 926, 216, 0x2a1a4a, 0xc09038, false},
        {"btn_rect_02_highlight.png", 926, 216, 0x6a2a8a, 0xffd860, false},
        {"btn_rect_02_pressed.png", 926, 216, 0x1a0e30, 0xa07028, false},
        {"btn_rect_03.png", 366, 216, 0x2a1a4a, 0xc09038, false},
        {"btn_rect_03_highlight.png", 366, 216, 0x6a2a8a, 0xffd860, false},
        {"btn_bar_01.png", 288, 80, 0x2a1a4a, 0xc09038, false},
        {"btn_circle_01.png", 142, 142, 0x2a1a4a, 0xe0b040, true},
        {"btn_circle_02.png", 160, 160, 0x3a1a5a, 0xe0b040, true},  // the sliders' thumb, inside the 248-pixel track
        {"mm_land_btn_start.png", 800, 194, 0x8a2a20, 0xffd860, false},
        {"mm_btn_info_small.png", 62, 62, 0x2a1a4a, 0xe0b040, true},
        // The leaderboard's rows: the rank, name and score columns sit at 40, 300 and 730..1170
        // from the left edge, under their headings.
        {"lb_list_item_bg.png", 1180, 154, 0x1a1436, 0x3a2a6a, false},
        {"lb_list_item_bg_high.png", 1180, 154, 0x4a2a7a, 0xe0b040, false},
        {"vo_option_highlight.png", 794, 474, 0x000000, 0xffd860, false},
    };
    for (const BUTTON& b : buttons) {
        CANVAS c(b.w, b.h);
        plate(c, b.body, b.rim, b.round);
        if (std::string(b.name) == "vo_option_highlight.png") {
            // A broad bright rim and a glow inside it: the option's picture shows through.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    RGBA& p = c.pixels[std::size_t(y) * c.width + x];
                    const int edge = std::min({x, y, c.width - 1 - x, c.height - 1 - y});
                    if (edge < 14) p = {1.0, 0.85, 0.38, 1.0};
                    else p = {1.0, 0.8, 0.3, 0.55 * std::exp(-(edge - 14) / 10.0)};
                }
        }
        if (std::string(b.name).find("btn_rect_0") == 0 && std::string(b.name).find("_highlight") != std::string::npos) {
            // Laid over a button under its text (the selected option of a settings row): the
            // plate lit, bright violet inside a broad gold rim, far brighter than a plain button.
            const double w = c.width, h = c.height, r = std::fmin(w, h) * 0.25, t = std::fmin(w, h) * 0.09;
            c.paint(hex(0xffd860), [&](double x, double y) { return in_round_rect(x, y, 0, 0, w, h, r); });
            c.paint(hex(0x9440c8), [&](double x, double y) { return in_round_rect(x, y, t, t, w - t, h - t, std::fmax(1.0, r - t)); });
            c.paint(hex(0xffffff, 0.18), [&](double x, double y) { return y < h * 0.45 && in_round_rect(x, y, t, t, w - t, h - t, std::fmax(1.0, r - t)); });
        }
        if (std::string(b.name) == "mm_btn_info_small.png") {
            // The row's info button says what it is: an "i".
            const double w = c.width;
            c.paint(hex(0xf4f0ff), [&](double x, double y) {
                return std::hypot(x - w / 2, y - w * 0.3) < w * 0.07 || (std::fabs(x - w / 2) < w * 0.06 && y > w * 0.42 && y < w * 0.76);
            });
        }
        if (!write_png(folder + "/" + b.name, c.width, c.height, c.bytes(), error)) return false;
        // Buttons show a darker twin while held (a twin drawn in the table above replaces it).
        const std::string name = b.name;
        const bool button = name.find("_pressed") == std::string::npos && name.find("highlight") == std::string::npos &&
                            name.rfind("lb_list", 0) != 0;
        if (button && !write_pressed(folder, b.name, c, error)) return false;
    }

    // Nine-slice frames: the host keeps their corners at a fixed number of image pixels (12 for the
    // popup panel, 8 for text boxes and frames), so each corner's curve and rim must fit inside it.
    const struct {
        const char* name;
        int w, h, corner;
        unsigned body, rim;
    } frames[] = {{"pop_img.png", 100, 100, 12, 0x140c28, 0xe0b040},
                  {"img_panel.png", 96, 96, 24, 0x0c0820, 0xb08838},
                  {"txt_box_01.png", 952, 42, 8, 0xf4f0ff, 0x7a6a9a},
                  {"txt_box_01_inactive.png", 960, 98, 8, 0x141420, 0x4a4a5a}};
    for (const auto& f : frames) {
        CANVAS c(f.w, f.h);
        framed_plate(c, f.body, f.rim, f.corner - 2.0, 2.0);
        // The panels under the menus' texts let a little of the picture behind them through.
        if (std::string(f.name) == "img_panel.png") {
            for (RGBA& p : c.pixels) {
                if (p.a > 0 && p.r < 0.2) p.a *= 0.84;
            }
        }
        if (!write_png(folder + "/" + f.name, c.width, c.height, c.bytes(), error)) return false;
    }

    // The sliders, in image pixels: the menus' slider cuts its track 103 pixels in from each end and
    // 114 from top and bottom, and puts the ends of its groove at those 103; the popup's slider
    // draws a 900-pixel track centred in that 1106-pixel frame (103 + 900 + 103). The tick texts
    // hang below at a quarter of the frame's height (62 of 248).
    {
        constexpr int kInset = 103, kTrack = 900, kHeight = 248, kGroove = 40;
        CANVAS frame(kTrack + 2 * kInset, kHeight);
        framed_plate(frame, 0x1a1030, 0xc09038, 60.0, 4.0);
        const double g0 = (kHeight - kGroove) / 2.0, g1 = g0 + kGroove;
        frame.paint(hex(0x05030c), [&](double x, double y) {
            return in_round_rect(x, y, kInset - kGroove / 2.0, g0, kInset + kTrack + kGroove / 2.0, g1, kGroove / 2.0);
        });
        if (!write_png(folder + "/sa_img_slider.png", frame.width, frame.height, frame.bytes(), error)) return false;
        CANVAS track(kTrack, kGroove);
        track.paint(hex(0x20183a), [](double, double) { return true; });
        if (!write_png(folder + "/sa_img_slider_width.png", track.width, track.height, track.bytes(), error)) return false;
        // The progress bar is cut to the thumb's place along a groove up to about 2520 pixels long
        // (a 1920 by 174.754 slider), so it is drawn longer than any groove and even along its length.
        CANVAS bar(2560, kGroove);
        bar.paint(hex(0xe07a20), [&](double, double y) { return y >= 2 && y <= kGroove - 2; });
        bar.paint(hex(0xffd080, 0.5), [&](double, double y) { return y >= 4 && y <= kGroove * 0.4; });
        if (!write_png(folder + "/sa_img_slider_bar.png", bar.width, bar.height, bar.bytes(), error)) return false;
    }

    // Icons: white shapes on nothing, 128 pixels square (on a 142-pixel round button).
    struct ICON {
        const char* name;
        int kind;
    };
    const ICON icons[] = {{"icn_arrow.png", 0}, {"icn_back.png", 1}, {"icn_info.png", 2},
                          {"icn_loading.png", 3}, {"icn_pause.png", 4}, {"icn_settings.png", 5}};
    for (const ICON& icon : icons) {
        CANVAS c(128, 128);
        const RGBA white = hex(0xf4f0ff);
        c.paint(white, [&](double x, double y) {
            const double u = (x - 64) / 2, v = (y - 64) / 2;
            switch (icon.kind) {
                case 0: return u > -14 && u < 18 && std::fabs(v) < 18 - (u + 14) * 18 / 32;  // a triangle to the right
                case 1: return std::fabs(std::fabs(v) - (u + 8) * 0.9) < 4 && u > -8 && u < 12;  // a chevron
                case 2: return (std::hypot(u, v + 14) < 5) || (std::fabs(u) < 4 && v > -4 && v < 20);
                case 3: {
                    const double r = std::hypot(u, v), a = std::atan2(v, u);
                    return r > 18 && r < 26 && a > -2.2;
                }
                case 4: return std::fabs(v) < 18 && (std::fabs(u - 9) < 5 || std::fabs(u + 9) < 5);
                default: {
                    const double r = std::hypot(u, v), a = std::atan2(v, u);
                    const double teeth = std::cos(a * 8) > 0.3 ? 26 : 21;
                    return r < teeth && r > 9;
                }
            }
        });
        if (!write_png(folder + "/" + icon.name, c.width, c.height, c.bytes(), error)) return false;
    }

    // Pictures: logos, the main menu's picture, the view choices, the separator, black.
    auto picture = [&](const char* name, int w, int h, auto&& draw) {
        CANVAS c(w, h);
        draw(c);
        return write_png(folder + "/" + name, c.width, c.height, c.bytes(), error);
    };
    // The logos are lettering on nothing, in the backglass's style; the table's picture is the
    // backglass itself, upright.
    auto logo = [&](CANVAS& c, const char* title, const char* subtitle, bool gold) {
        BACKGLASS_ART_OPTIONS o;
        o.scene = o.frame = false;
        o.transparent = true;
        o.title = title;
        o.subtitle = subtitle;
        o.gold_title = gold;
        copy_painting(c, paint_backglass_art(c.width, c.height, font, o));
    };
    if (!picture("mm_img_qxlogo.png", 1058, 580, [&](CANVAS& c) { logo(c, "QUORVEX", "", false); }) ||
        !picture("mm_img_vklogo.png", 1204, 456, [&](CANVAS& c) { logo(c, "VORLASKIN", "MASTER OF TIME", true); }) ||
        !picture("mm_img_vk.png", 810, 1505, [&](CANVAS& c) {
            // The heart of the backglass's scene, the vortex and the traveller, cut upright from a
            // painting as high as the picture, in the backglass's frame; without its lettering, so
            // the logo beside it carries the name once.
            BACKGLASS_ART_OPTIONS o;
            o.title.clear();
            o.subtitle.clear();
            o.frame = false;
            const int wide = int(std::lround(c.height / 0.75));
            const BACKGLASS_PAINTING scene = paint_backglass_art(wide, c.height, font, o);
            const int left = (wide - c.width) / 2;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const float* p = &scene.rgba[(std::size_t(y) * wide + left + x) * 4];
                    c.pixels[std::size_t(y) * c.width + x] = {p[0], p[1], p[2], p[3]};
                }
            BACKGLASS_ART_OPTIONS f;
            f.scene = false;
            f.transparent = true;
            f.title.clear();
            f.subtitle.clear();
            const BACKGLASS_PAINTING rim = paint_backglass_art(c.width, c.height, font, f);
            for (std::size_t i = 0; i < c.pixels.size(); ++i) {
                const double a = rim.rgba[i * 4 + 3];
                RGBA& p = c.pixels[i];
                p.r = rim.rgba[i * 4] * a + p.r * (1 - a);
                p.g = rim.rgba[i * 4 + 1] * a + p.g * (1 - a);
                p.b = rim.rgba[i * 4 + 2] * a + p.b * (1 - a);
            }
        }) ||
        !picture("img_pop_separator.png", 877, 6, [](CANVAS& c) { c.paint(hex(0xc09038), [](double, double) { return true; }); })) {
        return false;
    }
    // The table views and the balls to choose from are renderings (write_view_previews,
    // write_ball_previews).
    // Backgrounds (JPEG). The menus' backdrop is the backglass's scene without its lettering and
    // frame, dimmed well under the panels and buttons.
    {
        CANVAS c(1280, 960);
        BACKGLASS_ART_OPTIONS o;
        o.frame = false;
        o.title.clear();
        o.subtitle.clear();
        o.dim = 0.55;
        copy_painting(c, paint_backglass_art(c.width, c.height, font, o));
        // The scene's own lights (windows, lava, the crystal) are not dimmed with it: the whole
        // picture is darkened again, so that no text or control behind a panel's edge competes.
        for (RGBA& p : c.pixels) {
            p.r *= 0.45;
            p.g *= 0.45;
            p.b *= 0.5;
        }
        if (!write_jpeg(folder + "/bg_01.jpg", c, error)) return false;
    }
    {
        // The main menu's top bar: the backglass's dark band between gold lines.
        CANVAS c(1280, 65);
        c.paint(hex(0x0a0418), [](double, double) { return true; });
        const double h = c.height;
        c.paint(hex(0x2e1466, 0.8), [&](double, double y) { return y > h * 0.15 && y < h * 0.8; });
        c.paint(hex(0xe0b040), [&](double, double y) { return y > h - 4 && y < h - 1.5; });
        c.paint(hex(0xc07030), [&](double, double y) { return y > 1 && y < 2.5; });
        if (!write_jpeg(folder + "/img_bar.jpg", c, error)) return false;
    }
    // The main menu is one picture made of three that the window stretches differently: the
    // backdrop ("black.png", over the whole window), the column under the logos and the Play button
    // (full height, a quarter of the way across) and the band across the middle (full width, a
    // fixed height). All three meet in the night colour, so no edge shows at any window shape, and
    // the band holds only horizontal shapes, which stay true however wide it is stretched.
    const RGBA night = hex(0x0c0a26);
    if (!picture("black.png", 16, 16, [&](CANVAS& c) { c.paint(night, [](double, double) { return true; }); })) return false;
    auto smooth = [](double e0, double e1, double x) {
        const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
        return t * t * (3 - 2 * t);
    };
    auto add = [](RGBA& p, RGBA c, double k) {
        p.r += c.r * k;
        p.g += c.g * k;
        p.b += c.b * k;
    };
    {
        CANVAS c(1280, 430);
        const RGBA violet = hex(0x2e1466), hot = hex(0x9a48d8), cyan = hex(0x9fe4ff), gold = hex(0xffc860), ember = hex(0xc05a30);
        // Streams of light along the band: their height, thickness, colour and how they swell along it.
        const struct {
            double v, width, strength, freq, phase;
            bool warm;
        } streams[] = {{0.36, 0.010, 0.35, 1.0, 0.2, false}, {0.42, 0.006, 0.45, 2.0, 1.3, false}, {0.47, 0.014, 0.30, 1.5, 2.1, true},
                       {0.52, 0.005, 0.55, 3.0, 0.7, false}, {0.60, 0.008, 0.45, 2.5, 2.9, true},   {0.64, 0.012, 0.30, 1.0, 4.0, false},
                       {0.69, 0.006, 0.35, 2.0, 5.1, true}};
        for (int y = 0; y < c.height; ++y) {
            const double v = (y + 0.5) / c.height;
            const double env = smooth(0.0, 0.24, v) * (1.0 - smooth(0.76, 1.0, v));
            for (int x = 0; x < c.width; ++x) {
                const double u = (x + 0.5) / c.width;
                RGBA p = night;
                const double body = std::pow(env, 1.4);
                p.r += (violet.r - night.r) * body, p.g += (violet.g - night.g) * body, p.b += (violet.b - night.b) * body;
                add(p, hot, 0.45 * env * std::exp(-std::pow((v - 0.56) / 0.11, 2)));
                add(p, ember, 0.25 * env * std::exp(-std::pow((v - 0.63) / 0.06, 2)));
                // The horizon of time: a thin bright line, brighter towards the middle.
                add(p, cyan, (0.55 + 0.3 * std::sin(M_PI * u)) * env * std::exp(-std::pow((v - 0.56) / 0.006, 2)));
                for (const auto& s : streams) {
                    const double swell = 0.5 + 0.5 * std::sin(2 * M_PI * (u * s.freq) + s.phase);
                    add(p, s.warm ? gold : cyan, s.strength * swell * swell * env * std::exp(-std::pow((v - s.v) / s.width, 2)));
                }
                p.a = 1.0;
                c.pixels[std::size_t(y) * c.width + x] = p;
            }
        }
        if (!write_jpeg(folder + "/mm_land_bg_h_strip.jpg", c, error)) return false;
    }
    {
        // The column: pools of light under the product logo and round the Play button, fading to
        // the night at its sides and where the band crosses it.
        CANVAS c(430, 960);
        const RGBA deep = hex(0x1c1a5a), violet = hex(0x3a1670), cyan = hex(0x7fd0ff);
        for (int y = 0; y < c.height; ++y) {
            const double v = (y + 0.5) / c.height;
            const double pools = std::exp(-std::pow((v - 0.17) / 0.12, 2)) + std::exp(-std::pow((v - 0.90) / 0.12, 2));
            const double open = 1.0 - smooth(0.20, 0.27, v) * (1.0 - smooth(0.76, 0.83, v));
            for (int x = 0; x < c.width; ++x) {
                const double u = (x + 0.5) / c.width, across = std::fabs(u - 0.5) * 2;
                const double side = 1.0 - smooth(0.35, 1.0, across);
                RGBA p = night;
                const RGBA tint = v < 0.5 ? deep : violet;
                const double k = std::min(1.0, pools) * side * side * open;
                p.r += (tint.r - night.r) * k, p.g += (tint.g - night.g) * k, p.b += (tint.b - night.b) * k;
                // A faint beam down the middle.
                add(p, cyan, 0.10 * std::exp(-std::pow(across / 0.18, 2)) * open * (0.4 + 0.6 * std::min(1.0, pools)));
                p.a = 1.0;
                c.pixels[std::size_t(y) * c.width + x] = p;
            }
        }
        if (!write_jpeg(folder + "/mm_land_bg_v_strip.jpg", c, error)) return false;
    }
    return true;
}

}  // namespace tableart
