// tableart: draws the table's pictures from its layout and artwork.
//
//   tableart --layout FILE --art FILE --out ROOT [--views low,medium,...|all] [--height H]
//            [--supersample N] [--threads N] [--pictures DIR] [--pictures-only] [--shared] [--gi-levels G]
//            [--progress]
//   tableart --list [--views ...] [--height H]
//
// ROOT is laid out as the game's installation folder: each view's pack goes to
// ROOT/extra_data/vorlaskin/VIEW/RESOLUTION/ (with its "installed" marker), and --shared writes the
// pictures every view shares (cube maps, speaker panel, backglass, interface images) to
// ROOT/gfx/vorlaskin/. Review pictures (PNG) go to --pictures. The output depends only on the inputs.
// With TABLEART_TIMES set in the environment, each view's stages are timed. --progress writes
// "tableart: progress N" lines (N percent of the whole run, counted in the drawing's own steps:
// see tools/tableart/progress.h) each time N grows; --list only writes each
// chosen view's resolution folder name at that height ("VIEW RESOLUTION" lines) and draws nothing.
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/presentation/writers/table_art_writers.h"
#include "tools/tableart/names.h"
#include "tools/tableart/pack.h"

namespace {

bool read_text(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: tableart --layout FILE --art FILE --out ROOT [--views NAME,...|all] [--height H]\n"
                 "                [--supersample N] [--threads N] [--pictures DIR] [--pictures-only] [--shared]\n"
                 "                [--gi-levels G] [--progress]\n"
                 "       tableart --list [--views NAME,...|all] [--height H]\n");
    return 2;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string layout_path, art_path, root, pictures, views = "low";
    int height = 1080, supersample = 2, threads = 2, gi_levels = tableart::GI_LEVELS;
    bool shared = false, pictures_only = false, progress = false, list_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto next_int = [&](int& out, int lo, int hi) {
            std::string v;
            if (!next(v)) return false;
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (end == v.c_str() || *end != '\0' || n < lo || n > hi) return false;
            out = int(n);
            return true;
        };
        bool ok = true;
        if (a == "--layout") ok = next(layout_path);
        else if (a == "--art") ok = next(art_path);
        else if (a == "--out") ok = next(root);
        else if (a == "--views") ok = next(views);
        else if (a == "--pictures") ok = next(pictures);
        else if (a == "--height") ok = next_int(height, 16, 4320);
        else if (a == "--supersample") ok = next_int(supersample, 1, 4);
        else if (a == "--threads") ok = next_int(threads, 1, 64);
        else if (a == "--gi-levels") ok = next_int(gi_levels, 1, 8);
        else if (a == "--shared") shared = true;
        else if (a == "--pictures-only") pictures_only = true;
        else if (a == "--progress") progress = true;
        else if (a == "--list") list_only = true;
        else ok = false;
        if (!ok) return usage();
    }
    std::vector<const tableart::VIEW*> chosen;
    std::stringstream list(views == "all" ? "low,medium_with_backbox,medium,high,high_no_backbox" : views);
    for (std::string name; std::getline(list, name, ',');) {
        const tableart::VIEW* view = tableart::find_view(name);
        if (view == nullptr) {
            std::fprintf(stderr, "tableart: no view \"%s\"\n", name.c_str());
            return 2;
        }
        chosen.push_back(view);
    }
    if (list_only) {
        for (const tableart::VIEW* view : chosen) std::printf("%s %s\n", view->name, tableart::resolution_name(*view, height).c_str());
        return 0;
    }
    if (layout_path.empty() || art_path.empty() || root.empty()) return usage();
    // The share of the whole run done, from the work each step has counted, a line each time the
    // whole percent grows.
    int reported = -1;
    tableart::WORK_METER meter([&](double share) {
        const int percent = int(share * 100.0);
        if (!progress || percent <= reported) return;
        reported = percent;
        std::printf("tableart: progress %d\n", percent);
        std::fflush(stdout);
    });

    const auto views_options = [&](const tableart::VIEW& view) {
        tableart::PACK_OPTIONS options;
        options.folder = root + "/extra_data/vorlaskin/" + view.name + "/" + tableart::resolution_name(view, height);
        options.render.height = height;
        options.render.supersample = supersample;
        options.render.threads = threads;
        options.render.meter = &meter;
        options.gi_levels = gi_levels;
        options.pictures = pictures;
        options.pictures_only = pictures_only;
        return options;
    };
    // Every step is planned before the first: the scene's, then each view's (the moving parts'
    // once the scene says what moves).
    const double light_maps = double(tableart::SCENE::WIDTH_PX) * tableart::SCENE::HEIGHT_PX * tableart::WORK_LIGHT_MAP_TEXEL;
    meter.plan(tableart::WORK_ARTWORK_READ + tableart::WORK_ARTWORK_PAINTED + tableart::WORK_SCENE_BUILT + light_maps);
    for (const tableart::VIEW* view : chosen) meter.plan(tableart::view_work(nullptr, *view, views_options(*view)).total());
    const auto start = std::chrono::steady_clock::now();
    auto scene_step = [&](const char* what, double next) {
        if (std::getenv("TABLEART_TIMES") != nullptr) std::printf("  %s at %.2f s\n", what, seconds_since(start));
        meter.step(next);
    };
    meter.step(tableart::WORK_ARTWORK_READ);
    std::string text, error;
    if (!read_text(layout_path, text)) {
        std::fprintf(stderr, "tableart: cannot read %s\n", layout_path.c_str());
        return 1;
    }
    tablec::Layout layout;
    if (!tablec::parse_layout(text, layout_path, layout, error)) {
        std::fprintf(stderr, "tableart: %s\n", error.c_str());
        return 1;
    }
    if (!read_text(art_path, text)) {
        std::fprintf(stderr, "tableart: cannot read %s\n", art_path.c_str());
        return 1;
    }
    tableart::ARTWORK art;
    if (!tableart::parse_artwork(text, art_path, art, error)) {
        std::fprintf(stderr, "tableart: %s\n", error.c_str());
        return 1;
    }
    scene_step("artwork read", tableart::WORK_ARTWORK_PAINTED);
    if (!tableart::paint_artwork(art, threads, error)) {
        std::fprintf(stderr, "tableart: %s\n", error.c_str());
        return 1;
    }
    scene_step("artwork painted", tableart::WORK_SCENE_BUILT);
    tableart::SCENE scene;
    if (!tableart::build_scene(layout, art, scene, error)) {
        std::fprintf(stderr, "tableart: %s\n", error.c_str());
        return 1;
    }
    for (const tableart::VIEW* view : chosen) {
        const tableart::VIEW_WORK work = tableart::view_work(&scene, *view, views_options(*view));
        for (std::size_t i = 0; i < work.parts.size(); ++i) meter.plan(work.parts[i] + work.parts_in_table[i]);
    }
    scene_step("scene built", light_maps);
    tableart::prepare_lighting(scene, threads, &meter);
    meter.finish();
    std::printf("tableart: scene ready in %.1f s\n", seconds_since(start));
    // The pictures every view shares do not depend on the views: they are drawn beside them, on the
    // time the views' single-threaded stages leave over.
    std::string shared_error;
    std::thread shared_worker;
    if (shared) {
        // The view choices render through the table camera, which the views below set too: first.
        const auto previews_start = std::chrono::steady_clock::now();
        if (!tableart::write_view_previews(scene, root + "/gfx/vorlaskin/ui", height, threads, error)) {
            std::fprintf(stderr, "tableart: view choices: %s\n", error.c_str());
            return 1;
        }
        if (std::getenv("TABLEART_TIMES") != nullptr) std::printf("  view choices took %.2f s\n", seconds_since(previews_start));
        shared_worker = std::thread([&] {
            const auto shared_start = std::chrono::steady_clock::now();
            std::string e;
            if (!tableart::write_shared_textures(scene, root + "/gfx/vorlaskin/textures", gi_levels, e) ||
                !tableart::write_cabinet_and_ui(scene, root + "/gfx/vorlaskin", e)) {
                shared_error = e;
            } else if (std::getenv("TABLEART_TIMES") != nullptr) {
                std::printf("  shared pictures took %.2f s\n", seconds_since(shared_start));
            }
        });
    }
    for (std::size_t index = 0; index < chosen.size(); ++index) {
        const tableart::VIEW* view = chosen[index];
        const auto view_start = std::chrono::steady_clock::now();
        const std::string resolution = tableart::resolution_name(*view, height);
        const tableart::PACK_OPTIONS options = views_options(*view);
        if (!tableart::write_view_pack(scene, *view, options, error) ||
            (!pictures_only && !table_art::write_file(options.folder + "/installed", {}, &error))) {
            std::fprintf(stderr, "tableart: %s\n", error.c_str());
            if (shared_worker.joinable()) shared_worker.join();
            return 1;
        }
        std::printf("tableart: %s/%s in %.1f s\n", view->name, resolution.c_str(), seconds_since(view_start));
    }
    if (shared_worker.joinable()) shared_worker.join();
    if (!shared_error.empty()) {
        std::fprintf(stderr, "tableart: %s\n", shared_error.c_str());
        return 1;
    }
    if (shared) std::printf("tableart: shared textures written\n");
    std::printf("tableart: done in %.1f s\n", seconds_since(start));
    return 0;
}
