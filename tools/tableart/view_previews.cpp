// The settings' table-view choices ("vo_option_*.png"): each a small rendering of the table from
// that view's camera, lamps lit, over a caption bar that carries the view's name in the artwork's
// lettering. 794 by 474 pixels, the buttons' size in the menus' design space, with the darker
// twin a held button shows.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sys/stat.h>

#include "tools/tableart/backglass_art.h"
#include "tools/tableart/pack.h"

namespace tableart {

namespace {

constexpr int kWidth = 794, kHeight = 474, kCaption = 84, kMargin = 6;

struct CHOICE {
    const char* file;
    const char* view;
    const char* caption;
};
const CHOICE kChoices[] = {{"vo_option_low.png", "low", "LOW"},
                           {"vo_option_medium.png", "medium", "MEDIUM"},
                           {"vo_option_medium_box.png", "medium_with_backbox", "MEDIUM WITH BACKBOX"},
                           {"vo_option_high.png", "high_no_backbox", "HIGH"},
                           {"vo_option_high_box.png", "high", "HIGH WITH BACKBOX"}};

unsigned char byte_of(double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// The table as a first run lights it (ambient 0.4, GI on, the backbox lit, every lamp on).
IMAGE lit_table(const VIEW& view, const VIEW_RENDER& r) {
    IMAGE out(r.width, r.height);
    const double box = view.backbox ? 1.0 : 0.0;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            out.at(x, y) = r.groups[0].at(x, y) * 0.4 + r.groups[1].at(x, y) + (r.groups[2].at(x, y) + r.groups[3].at(x, y)) * box;
    for (const LIGHT_IMAGE& l : r.lamps)
        for (int y = 0; y < l.image.height; ++y)
            for (int x = 0; x < l.image.width; ++x) out.at(l.left + x, l.top + y) = out.at(l.left + x, l.top + y) + l.image.at(x, y);
    return out;
}

}  // namespace

bool write_view_previews(const SCENE& scene, const std::string& folder, int height_limit, int threads, std::string& error) {
    for (std::size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/') ::mkdir(folder.substr(0, i).c_str(), 0755);
    const std::string font = artwork_font_path(scene.art);
    // The caption's lettering is the same for every size of the set: painted once per choice.
    for (const CHOICE& choice : kChoices) {
        const VIEW* view = find_view(choice.view);
        if (view == nullptr) {
            error = std::string("no view ") + choice.view;
            return false;
        }
        // The table fits the space above the caption, centred, drawn at that size (or smaller for
        // a small set, and then enlarged).
        const int room_w = kWidth - 2 * kMargin, room_h = kHeight - kCaption - kMargin;
        int w = 0, hs = 0;
        picture_size(*view, room_h, &w, &hs);
        const double fit = std::min(1.0, double(room_w) / w);
        const int shown_h = int(room_h * fit), shown_w = int(std::lround(w * fit));
        RENDER_OPTIONS options;
        // No finer than a 1440-pixel-high window shows it (about 290 pixels): the picture is enlarged to fit.
        options.height = std::max(8, std::min({shown_h, height_limit, 256}));
        options.supersample = 1;
        options.threads = threads;
        VIEW_RENDER r;
        render_view(scene, *view, options, r);
        const IMAGE table = lit_table(*view, r);

        std::vector<unsigned char> rgba(std::size_t(kWidth) * kHeight * 4);
        auto put = [&](int x, int y, double cr, double cg, double cb) {
            unsigned char* p = &rgba[(std::size_t(y) * kWidth + x) * 4];
            p[0] = byte_of(cr), p[1] = byte_of(cg), p[2] = byte_of(cb), p[3] = 255;
        };
        // A dark card, the darkness round the table in its pictures (the ambient light of rays
        // that meet nothing), with the caption bar below a thin gold line.
        const double around = linear_to_srgb(0.01 * 0.4);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (y >= kHeight - kCaption) put(x, y, 0.10, 0.05, 0.18);
                else put(x, y, around, around, around * 1.2);
                if (y >= kHeight - kCaption - 3 && y < kHeight - kCaption) put(x, y, 0.88, 0.69, 0.25);
            }
        }
        // The table, sampled bilinearly into its place.
        const int left = (kWidth - shown_w) / 2, top = kMargin + (room_h - shown_h) / 2;
        for (int y = 0; y < shown_h; ++y) {
            for (int x = 0; x < shown_w; ++x) {
                const double u = (x + 0.5) * table.width / shown_w - 0.5, v = (y + 0.5) * table.height / shown_h - 0.5;
                const int x0 = std::clamp(int(std::floor(u)), 0, table.width - 1), y0 = std::clamp(int(std::floor(v)), 0, table.height - 1);
                const int x1 = std::min(x0 + 1, table.width - 1), y1 = std::min(y0 + 1, table.height - 1);
                const double fu = std::clamp(u - x0, 0.0, 1.0), fv = std::clamp(v - y0, 0.0, 1.0);
                const COLOUR c = mix(mix(table.at(x0, y0), table.at(x1, y0), fu), mix(table.at(x0, y1), table.at(x1, y1), fu), fv);
                put(left + x, top + y, linear_to_srgb(c.r), linear_to_srgb(c.g), linear_to_srgb(c.b));
            }
        }
        // The name, in the backglass's silver lettering, over the caption bar.
        BACKGLASS_ART_OPTIONS o;
        o.scene = o.frame = false;
        o.transparent = true;
        o.title = choice.caption;
        o.subtitle.clear();
        o.gold_title = false;
        const int cw = kWidth - 40, ch = kCaption - 8;
        const BACKGLASS_PAINTING name = paint_backglass_art(cw, ch, font, o);
        for (int y = 0; y < ch && !name.rgba.empty(); ++y) {
            for (int x = 0; x < cw; ++x) {
                const float* s = &name.rgba[(std::size_t(y) * cw + x) * 4];
                unsigned char* p = &rgba[(std::size_t(kHeight - kCaption + 4 + y) * kWidth + 20 + x) * 4];
                const double a = s[3];
                for (int k = 0; k < 3; ++k) p[k] = byte_of(s[k] * a + p[k] / 255.0 * (1 - a));
            }
        }
        if (!write_png(folder + "/" + choice.file, kWidth, kHeight, rgba, error)) return false;
        // The twin a held button shows, darker.
        for (std::size_t i = 0; i < rgba.size(); ++i)
            if (i % 4 != 3) rgba[i] = static_cast<unsigned char>(rgba[i] * 6 / 10);
        const std::string file = choice.file;
        const std::string pressed = file.substr(0, file.rfind('.')) + "_pressed.png";
        if (!write_png(folder + "/" + pressed, kWidth, kHeight, rgba, error)) return false;
    }
    return true;
}

}  // namespace tableart
