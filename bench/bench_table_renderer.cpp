// Frames per second of the whole table picture: the table renderer's update and the scene's
// draw into a 1920 by 1080 target, with three balls in play and every lamp and flasher blinking,
// on the GL driver at hand (llvmpipe under Xvfb). Two packs: the real default set the build draws
// (view "low", found through the game's asset folders), and a synthetic one of the real set's
// shape (every lamp, flasher and light group, the flippers' and moving objects' frames and lights,
// the cube faces and 256-pixel playfield light pictures), written to a temporary folder first.
// Needs a display (xvfb-run).
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCConfiguration.h"
#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/rendering/CCGraphicsSeams.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"
#include "game/app/settings/game_config.h"
#include "game/machine/ball_physics.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_services.h"
#include "game/machine/render_export.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/sprite.h"
#include "game/presentation/sprite_database.h"
#include "game/presentation/table_assets.h"
#include "game/presentation/table_renderer.h"
#include "tests/game/presentation/table_pack_fixture.h"

using namespace q2d;

namespace {

// Size of the render target, of the synthetic pack's pictures and of the view the seams report;
// kHeight is also the sprite database's flip height.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Presentation hooks with no side effects and fixed factors: full strength for table lights, GI,
// backbox and DMD, and 0.4 for ambient, so every run draws with the same factors.
class UNIT_FACTORS final : public MACHINE_PRESENTATION {
public:
    void reprojection_shutdown_globals() override {}
    void loading_progress_add(int32_t) override {}
    void loading_flag_clear() override {}
    float slider_controls_table_lights_intensity() override { return 1.0f; }
    float slider_controls_gi_intensity() override { return 1.0f; }
    float slider_controls_backbox_intensity() override { return 1.0f; }
    float slider_controls_dmd_intensity() override { return 1.0f; }
    float slider_controls_ambient_intensity() override { return 0.4f; }
};
// A static instance, so the pointer run_frames puts in the machine services stays valid for the
// whole process.
UNIT_FACTORS s_factors;

// Returns the address of a static int as a view handle; it only gives setOpenGLView a stable
// non-null pointer, and the view seam functions set in open_context ignore their argument.
CCEGLView* fake_view() {
    static int view = 0;
    return reinterpret_cast<CCEGLView*>(&view);
}

bool open_context() {
    // Kept across calls and set to 2 before any step, so an early return is remembered as failure
    // and later benchmarks skip without retrying SDL.
    static int state = 0;
    if (state != 0) return state == 1;
    state = 2;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("table bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) return false;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr || SDL_GL_MakeCurrent(window, context) != 0 || !ccGLInitEntryPoints()) return false;
    CCGLDriverInfo info;
    info.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    info.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    info.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    info.extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info.maxTextureSize);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &info.maxTextureUnits);
    CCConfiguration::sharedConfiguration()->setGLDriverInfo(info);
    std::printf("GL: %s | %s\n", info.renderer.c_str(), info.version.c_str());
    ccInstallGraphicsSeams();
    // The view seam now answers with a fixed 1920 by 1080 size and a zero origin; size is captured
    // by value, so the lambdas keep their own copy after this function returns.
    CCViewSeam& view = ccEngineSeams().view;
    const CCSize size(kWidth, kHeight);
    view.getDesignResolutionSize = [size](CCEGLView*) { return size; };
    view.getVisibleSize = [size](CCEGLView*) { return size; };
    view.getVisibleOrigin = [](CCEGLView*) { return CCPoint(0, 0); };
    CCPoolManager::sharedPoolManager()->push();
    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(fake_view());
    director->setProjection(kCCDirectorProjection2D);
    state = 1;
    return true;
}

// Converts a world position resting on the playfield (height of one ball radius) to machine
// coordinates; if the conversion fails the ball is left as it was, in a trough state.
void put_ball(int n, float x, float y) {
    const float world[3] = {x, y, BALL_WORLD_RADIUS};
    int32_t machine[3];
    if (!render_world_to_playfield(world, machine)) return;
    balls[n].state = BALL_ON_PLAYFIELD;
    balls[n].x = machine[0];
    balls[n].y = machine[1];
    balls[n].z = machine[2];
    balls[n].axis_forward[1] = 1.0f;
    balls[n].axis_side[0] = 1.0f;
}

// The frames themselves, once the pack's sprites are loaded and the settings made.
void run_frames(benchmark::State& state);

void BM_TableFrame(benchmark::State& state, GAME_CONFIG::SCREEN_MODE mode, bool full_set) {
    if (!open_context()) {
        state.SkipWithError("no display");
        return;
    }
    // A folder of its own each run: the texture cache knows files by their path.
    static int run = 0;
    // The counter gives each call its own name, such as quorvex_bench_table_1 and then
    // quorvex_bench_table_2, and any leftover folder of that name is removed first.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("quorvex_bench_table_" + std::to_string(++run))).string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    table_pack::PACK_OPTIONS options;
    options.width = kWidth;
    options.height = kHeight;
    options.full_set = full_set;
    options.playfield_size = 256;
    // The file suffix follows the screen mode: _hdr for HDR, _ldr for RGB and sRGB.
    options.suffix = mode == GAME_CONFIG::SCREEN_MODE_HDR ? "_hdr" : "_ldr";
    if (!table_pack::write_pack(folder, options)) {
        state.SkipWithError("the pack could not be written");
        return;
    }
    // Settings are made before the sprite database loads, and the pack folder joins the search
    // paths that run_frames resets at the end.
    GAME_CONFIG::set_graphics_screen_mode(mode);
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_MEDIUM);
    GAME_CONFIG::set_graphics_light_size(GAME_CONFIG::LIGHT_SIZE_FULL);
    CCFileUtils::sharedFileUtils()->addSearchPath(folder);
    sprite_database_set_flip_height(kHeight);
    sprite_database_load_spritesheets();
    sprite_database_load();
    run_frames(state);
    std::filesystem::remove_all(folder);
}

#ifdef QUORVEX_TABLE_ART_ROOT
void BM_RealTableFrame(benchmark::State& state, GAME_CONFIG::SCREEN_MODE mode) {
    if (!open_context()) {
        state.SkipWithError("no display");
        return;
    }
    const int height = QUORVEX_TABLE_ART_HEIGHT;
    // With a height of 1080 the resolution name reads 1080_1080_4096.
    const std::string resolution = std::to_string(height) + "_" + std::to_string(height) + "_4096";
    GAME_CONFIG::set_graphics_screen_mode(mode);
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_LOW);
    GAME_CONFIG::set_current_view_resolution_name(resolution.c_str());
    GAME_CONFIG::set_graphics_light_size(GAME_CONFIG::LIGHT_SIZE_FULL);
    // The real set is loaded from the art root fixed at build time; if it is not there the
    // benchmark is skipped.
    if (!table_assets_load_from(QUORVEX_TABLE_ART_ROOT)) {
        state.SkipWithError("the default table set is not there");
        return;
    }
    run_frames(state);
}
#endif

void run_frames(benchmark::State& state) {
    MACHINE_SERVICES services;
    services.presentation = &s_factors;
    machine_services_install(services);
    render_export_init();
    // All balls start in trough states: ball n below 10 gets BALL_TROUGH_1 + n, and every later
    // ball, such as ball 12, gets BALL_TROUGH_1 + 9; then three are put on the playfield.
    for (int n = 0; n < BALL_COUNT; ++n) balls[n].state = BALL_TROUGH_1 + (n < 10 ? n : 9);
    put_ball(0, 0.0f, 0.3f);
    put_ball(1, -0.1f, 0.1f);
    put_ball(2, 0.12f, 0.5f);
    lamps_state.gi_intensity = 256;

    // Both nodes are retained so they live past the pool drained at the end, and are released
    // explicitly after the renderer is gone.
    CCNode* table = CCNode::create();
    table->retain();
    CCNode* overlay = CCNode::create();
    overlay->retain();
    engine_sprite_manager_create(table, 15);
    sprite_manager_create();
    // The renderer is owned by the unique_ptr and reset in the teardown before the nodes it was
    // built on are released.
    std::unique_ptr<TABLE_RENDERER> renderer(TABLE_RENDERER::create(table, overlay));
    CCRenderTexture* target = CCRenderTexture::create(kWidth, kHeight);
    target->retain();
    if (renderer == nullptr) {
        state.SkipWithError("no renderer");
        return;
    }
    ccGLViewport(0, 0, kWidth, kHeight);
    int frame = 0;
    // The global draw counter is read before the loop, so the draws counter is the average number
    // of draw calls per frame over the timed iterations.
    const unsigned draws_before = g_uNumberOfDraws;
    for (auto _ : state) {
        // Every lamp and flasher blinks: on for four frames, off for four, each out of step.
        for (int lamp = 0; lamp < LAMP_COUNT; ++lamp) lamp_intensities[lamp] = ((frame + lamp) / 4) % 2 ? 256 : 0;
        for (int flasher = 0; flasher < FLASHER_COUNT; ++flasher) {
            flasher_intensities[flasher] = ((frame + flasher) / 4) % 2 ? 256 : 0;
        }
        renderer->update(1.0f / 60.0f);
        target->beginWithClear(0, 0, 0, 1);
        table->visit();
        overlay->visit();
        target->end();
        // glFinish makes the real time include the driver's rendering of the frame.
        glFinish();
        ++frame;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = double(g_uNumberOfDraws - draws_before) / double(state.iterations());
    // Teardown runs in reverse of setup: renderer, target, sprite managers, then the nodes, the
    // sprite database and the services.
    renderer.reset();
    target->release();
    engine_sprite_manager_release();
    sprite_manager_forget();
    table->release();
    overlay->release();
    sprite_database_unload();
    sprite_database_unload_spritesheets();
    machine_services_uninstall();
    // Popping drains this run's autoreleased objects and the push leaves a fresh pool for the
    // next; textures no longer referenced are then dropped and the search paths reset, so the next
    // pack starts from the default paths.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    CCFileUtils::sharedFileUtils()->resetToDefaultPaths();
}

#ifdef QUORVEX_TABLE_ART_ROOT
// The real-set runs exist only when the build defines the art root; each captures one screen mode.
BENCHMARK_CAPTURE(BM_RealTableFrame, real_rgb, GAME_CONFIG::SCREEN_MODE_RGB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RealTableFrame, real_srgb, GAME_CONFIG::SCREEN_MODE_SRGB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RealTableFrame, real_hdr, GAME_CONFIG::SCREEN_MODE_HDR)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The full synthetic set, and for comparison the table picture with one lamp and the balls alone.
BENCHMARK_CAPTURE(BM_TableFrame, rgb, GAME_CONFIG::SCREEN_MODE_RGB, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_TableFrame, srgb, GAME_CONFIG::SCREEN_MODE_SRGB, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_TableFrame, hdr, GAME_CONFIG::SCREEN_MODE_HDR, true)->Unit(benchmark::kMillisecond)->UseRealTime();
// With full_set false, write_pack gets the smaller set while the size, view and light settings
// stay the same.
BENCHMARK_CAPTURE(BM_TableFrame, rgb_picture_only, GAME_CONFIG::SCREEN_MODE_RGB, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
