#include "game/presentation/scene/simulation_program.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCRegularFile.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCPlatformBackend.h"
#include <GL/glew.h>
#include "engine/rendering/CCImage.h"
#include "engine/rendering/CCShaderCache.h"
#include "game/app/gamedata/game_data_file.h"
#include "game/app/settings/game_config.h"
#include "game/app/startup/command_line.h"
#include "game/app/startup/startup_hooks.h"
#include "game/frontend/http_certificate.h"
#include "game/frontend/ingame_ui.h"
#include "game/frontend/online_client.h"
#include "game/frontend/start_flow_scenes.h"
#include "game/machine/machine_services.h"
#include "game/presentation/graphics_detail_presets.h"
#include "game/presentation/scene/scripted_controls.h"
#include "game/presentation/scene/simulation_ingame_ui.h"
#include "game/presentation/scene/simulation_scene.h"
#include "game/presentation/scene/slave_scene.h"
#include "game/presentation/slaves/slave_manager.h"
#include "game/presentation/program_cache.h"
#include "game/presentation/sheet_loader.h"
#include "game/presentation/table_assets.h"
#include "game/presentation/table_renderer.h"

namespace {

// Upload time a loading-scene frame gives to the game scene's pictures: the loading scene shows
// one still line, so its frames may run long, as long as they stay well under the 0.2 s beyond
// which the director counts a frame as 1/60 s (and the half second would stretch). Fewer, longer
// frames also spend less on clearing and showing the window.
constexpr double k_loading_upload_seconds_per_frame = 0.09;

}  // namespace

namespace {

class PROGRAM_MACHINE_HOST final : public MACHINE_HOST {
public:
    void log_line(const char* text) override { q2d::CCLog("%s", text); }
    bool local_time(MACHINE_CALENDAR_TIME& out) override {
        const std::time_t now = std::time(nullptr);
        std::tm parts{};
        if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &parts) == nullptr) return false;
        out = MACHINE_CALENDAR_TIME{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                                    parts.tm_hour,        parts.tm_min,     parts.tm_sec};
        return true;
    }
    void exit_process(int status) override {
        q2d::CCLogError("The machine stopped the program with status %d", status);
        std::fflush(nullptr);
        std::_Exit(status);
    }
};

// Data files through the engine's search paths: the program's folder holds (links to) the built
// table data, "dat/..." and "sound/...".
class PROGRAM_MACHINE_FILES final : public MACHINE_FILES {
public:
    int64_t get_file_size(const char* name) override {
        const std::string path = full_path(name);
        if (path.empty()) return -1;
        std::FILE* file = q2d::platform::openRegularFile(path, "rb");
        if (file == nullptr) return -1;
        int64_t size = -1;
        if (std::fseek(file, 0, SEEK_END) == 0) size = static_cast<int64_t>(std::ftell(file));
        std::fclose(file);
        return size;
    }
    int64_t load_file_into(const char* name, void* buffer, int64_t capacity) override {
        const std::string path = full_path(name);
        if (path.empty() || buffer == nullptr || capacity < 0) return -1;
        std::FILE* file = q2d::platform::openRegularFile(path, "rb");
        if (file == nullptr) return -1;
        const size_t read = std::fread(buffer, 1, static_cast<size_t>(capacity), file);
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        return failed ? -1 : static_cast<int64_t>(read);
    }
    bool get_writable_path(const char* name, char* out, size_t capacity) override {
        const std::string folder = q2d::CCFileUtils::sharedFileUtils()->getWritablePath();
        if (folder.empty() || name == nullptr || out == nullptr) return false;
        const std::string path = folder + name;
        if (path.size() + 1 > capacity) return false;
        std::snprintf(out, capacity, "%s", path.c_str());
        return true;
    }
    bool write_text_file(const char* full_path, const char* text) override {
        if (full_path == nullptr || text == nullptr) return false;
        std::FILE* file = std::fopen(full_path, "w");
        if (file == nullptr) return false;
        const bool written = std::fputs(text, file) >= 0;
        return std::fclose(file) == 0 && written;
    }

private:
    static std::string full_path(const char* name) {
        if (name == nullptr || *name == '\0') return {};
        q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
        const std::string path = files->fullPathForFilename(name);
        return files->isFileExist(path) ? path : std::string();
    }
};

// With QUORVEX_MACHINE_TRACE set, what the machine does goes to the log: a game played from an
// input script can be followed (and checked) there.
class LOGGING_MACHINE_TRACE final : public MACHINE_TRACE {
public:
    void trace(const MACHINE_TRACE_EVENT& event) override {
        switch (event.kind) {
            case MACHINE_TRACE_STATE_CHANGE:
            case MACHINE_TRACE_SWITCH_EDGE:
            case MACHINE_TRACE_COIL_FIRE:
            case MACHINE_TRACE_BALL_STATE:
            case MACHINE_TRACE_SOUND_PLAY:
            case MACHINE_TRACE_MUSIC_PLAY:
                q2d::CCLog("Machine trace: tick %u kind %d: %d %d %d %d", event.tick, static_cast<int>(event.kind),
                           event.a, event.b, event.c, event.d);
                break;
            default:
                break;
        }
    }
};

PROGRAM_MACHINE_HOST g_host;
LOGGING_MACHINE_TRACE g_trace;
PROGRAM_MACHINE_FILES g_files;
// The end of a game records and submits the online leaderboards' scores while signed in.
ONLINE_MACHINE_FRONTEND g_online_frontend;
std::unique_ptr<GAME_DATA_FILE> g_game_data_file;
std::vector<SCRIPTED_INPUT_EVENT> g_script;
bool g_script_wanted = false;
std::chrono::steady_clock::time_point g_program_start;
bool g_first_frame_seen = false;
std::unique_ptr<SCRIPTED_CONTROLS> g_scripted_controls;

// What the window showed last, read before this frame draws: the back buffer as the last frame left
// it (the X servers' software renderer keeps it over the swap; the front buffer reads black there).
void write_screenshot(const std::string& path) {
    if (!q2d::CCEGLView::sharedOpenGLViewExists()) return;
    const q2d::CCSize size = q2d::CCEGLView::sharedOpenGLView()->getFrameSize();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0) return;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glReadBuffer(GL_BACK);
    // Rows come bottom first.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<long>(row * static_cast<size_t>(y)),
                         pixels.begin() + static_cast<long>(row * static_cast<size_t>(y + 1)),
                         pixels.begin() + static_cast<long>(row * static_cast<size_t>(height - 1 - y)));
    q2d::CCImage image;
    if (!image.initWithImageData(pixels.data(), static_cast<int>(pixels.size()), q2d::CCImage::kFmtRawData, width,
                                 height) ||
        !image.saveToFile(path.c_str())) {
        q2d::CCLogError("Screenshot %s could not be written", path.c_str());
        return;
    }
    q2d::CCLog("Screenshot %s written", path.c_str());
}

void install_machine_services() {
    MACHINE_SERVICES services = machine_services_installed();
    services.host = &g_host;
    services.files = &g_files;
    services.frontend = &g_online_frontend;
    // Until the main menu sets it on entry, the game's end submits with the bundle found now.
    set_http_certificate_file();
    // Without a writable folder the machine keeps its record in memory for the run.
    const std::string writable = q2d::CCFileUtils::sharedFileUtils()->getWritablePath();
    if (!writable.empty()) {
        g_game_data_file = std::make_unique<GAME_DATA_FILE>(writable);
        services.game_data_file = g_game_data_file.get();
    }
    const char* trace = std::getenv("QUORVEX_MACHINE_TRACE");
    if (trace != nullptr && *trace != '\0' && std::string(trace) != "0") services.trace = &g_trace;
    machine_services_install(services);
}

void read_input_script() {
    const char* path = std::getenv("QUORVEX_INPUT_SCRIPT");
    if (path == nullptr || *path == '\0') return;
    std::ifstream in(path);
    if (!in) {
        q2d::CCLogError("Input script %s cannot be read; playing without it", path);
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!scripted_input_parse(text.str(), g_script, error)) {
        q2d::CCLogError("Input script %s: %s; playing without it", path, error.c_str());
        return;
    }
    g_script_wanted = true;
    q2d::CCLog("Input script %s: %zu events", path, g_script.size());
}

class SIMULATION_PRESENTATION_HOOKS final : public STARTUP_PRESENTATION_HOOKS {
public:
    void start_up_configure() override {
        STARTUP_PRESENTATION_HOOKS::start_up_configure();
        install_machine_services();
        // In front of the online front-end service, which keeps the leaderboards.
        ingame_ui_install_services();
        read_input_script();
    }
    void create_slaves(int monitor_count) override {
        // Windows with no place of their own open clear of each other, the table's included.
        std::vector<q2d::CCRect> displays;
        q2d::CCPlatformBackend* backend = q2d::ccPlatformBackend();
        for (int display = 0; display < backend->displayCount(); ++display) {
            q2d::CCRect bounds;
            if (backend->displayBounds(display, &bounds)) displays.push_back(bounds);
        }
        q2d::CCEGLViewProtocol::setInitialWindowRect(SLAVE_MANAGER::instance()->plan_first_windows(
            displays, q2d::CCEGLViewProtocol::storedInitialWindowRect(), monitor_count,
            !command_line_dmd_executable().empty()));
        SLAVE_MANAGER::instance()->create_slaves(monitor_count, command_line_dmd_executable().c_str(),
                                                 command_line_feedback_executable().c_str());
    }
    q2d::CCScene* create_slave_scene() override { return SLAVE_SCENE::create_scene(); }
    q2d::CCScene* create_game_scene() override;
    bool prepare_game_scene(bool first) override;
    void draw_game_scene_ahead(q2d::CCScene* scene) override;
    void end_all_slaves() override { SLAVE_MANAGER::instance()->end_all_slaves(); }
    bool is_simulation_scene(q2d::CCNode* node) override { return dynamic_cast<SIMULATION_SCENE*>(node) != nullptr; }
    void pause_simulation(q2d::CCNode* node) override {
        if (auto* scene = dynamic_cast<SIMULATION_SCENE*>(node)) scene->pause();
    }

private:
    int m_prepare_calls = 0;
    bool m_assets_loaded = false;
};

bool resolution_installed(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder / "installed", error);
}

// Until the menus (which recommend and download a resolution) exist, the table is shown at an
// installed resolution of the current view: the stored one when it is installed, else the first
// one on disk whose height is not below the screen's, else the tallest.
void choose_installed_resolution() {
    const std::filesystem::path view_folder(GAME_CONFIG::current_view_data_folder().c_str());
    const STRING stored = GAME_CONFIG::get_current_view_resolution_name();
    if (!stored.empty() && resolution_installed(view_folder / stored.c_str())) return;

    float target = 1080.0f;
    if (q2d::CCEGLView::sharedOpenGLViewExists()) {
        const float screen = q2d::CCEGLView::getScreenRect().size.height;
        if (screen > 0.0f) target = screen * q2d::CCDirector::sharedDirector()->getContentScaleFactor();
    }
    std::string best;
    int best_height = -1;
    bool best_reaches = false;
    std::error_code error;
    for (std::filesystem::directory_iterator it(view_folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const int height = table_resolution_height(name.c_str());
        if (height <= 0 || !resolution_installed(it->path())) continue;
        const bool reaches = float(height) >= target;
        const bool better = best.empty() || (reaches && (!best_reaches || height < best_height)) ||
                            (!reaches && !best_reaches && height > best_height);
        if (better) {
            best = name;
            best_height = height;
            best_reaches = reaches;
        }
    }
    if (best.empty()) {
        q2d::CCLog("Game scene: no table pictures are installed in %s", view_folder.string().c_str());
        return;
    }
    q2d::CCLog("Game scene: showing the table at the installed resolution %s", best.c_str());
    GAME_CONFIG::set_current_view_resolution_name(STRING(best.c_str()));
}

bool SIMULATION_PRESENTATION_HOOKS::prepare_game_scene(bool first) {
    m_prepare_calls = first ? 0 : m_prepare_calls + 1;
    if (first) {
        // What create_game_scene decides first, so that the pictures are those of the table to come.
        graphics_apply_first_run_detail_preset();
        choose_installed_resolution();
        m_assets_loaded = table_assets_load();
        if (m_assets_loaded) table_renderer_prefetch_first_frame();
        return false;
    }
    if (m_prepare_calls == 1) {
        // A frame of its own: the first mipmapped images cost the GL driver a shader compile.
        ingame_ui_preload_images();
        return false;
    }
    if (m_prepare_calls == 2 && m_assets_loaded) {
        // Frames that run over 0.2 s count as 1/60 s and would stretch the half second.
        table_renderer_prefetch_depth_image();
        return false;
    }
    if (m_prepare_calls == 3 || m_prepare_calls == 4) {
        // The GL driver compiles at link: tens of milliseconds the table's first frame would pay.
        table_renderer_build_programs_ahead(m_prepare_calls - 3);
        return false;
    }
    if (m_prepare_calls == 5) {
        // The engine's standard programs the loading scene did not need.
        if (q2d::CCShaderCache* shaders = q2d::CCShaderCache::sharedShaderCache()) shaders->loadDefaultShaders();
        return false;
    }
    // The game scene may be made once the first frame's pictures are all up: made sooner, it would
    // upload the rest itself, in one long frame.
    return sheet_loader_step(k_loading_upload_seconds_per_frame) == 0 && m_prepare_calls > 5;
}

void SIMULATION_PRESENTATION_HOOKS::draw_game_scene_ahead(q2d::CCScene* scene) {
    if (scene == nullptr) return;
    if (auto* game = dynamic_cast<SIMULATION_SCENE*>(scene->getChildByTag(SIMULATION_SCENE::NODE_TAG))) {
        game->draw_ahead();
    }
}

q2d::CCScene* SIMULATION_PRESENTATION_HOOKS::create_game_scene() {
    // A quick start can come here before any main menu chose the first run's graphics preset.
    graphics_apply_first_run_detail_preset();
    choose_installed_resolution();
    q2d::CCScene* scene = SIMULATION_SCENE::create_scene();
    // The renderer has taken what it uses; the rest was made for other settings.
    program_cache_drop_unclaimed();
    return scene;
}

// The game scene's in-game interface.
class PROGRAM_INGAME_UI_HOOKS final : public SIMULATION_INGAME_UI_HOOKS {
public:
    void create(SIMULATION_SCENE* parent) override {
        if (parent != nullptr) ingame_ui_create(*parent);
    }
    int update(float dt) override { return ingame_ui_update(dt); }
    bool is_menu_open() override { return ingame_ui_is_menu_open(); }
    void pause() override { ingame_ui_pause(); }
    void destroy() override { ingame_ui_destroy(); }
    void clear_glass_removed() override { ingame_ui_set_glass_removed(false); }
};

SIMULATION_PRESENTATION_HOOKS g_presentation_hooks;
PROGRAM_INGAME_UI_HOOKS g_ingame_ui_hooks;

}  // namespace

void simulation_program_install() {
    g_program_start = std::chrono::steady_clock::now();
    STARTUP_HOOKS& hooks = startup_hooks();
    hooks.presentation = &g_presentation_hooks;
    frontend_install_startup_hooks();
    simulation_ingame_ui_set_hooks(&g_ingame_ui_hooks);
}

void simulation_program_first_drawn() {
    if (g_first_frame_seen) return;
    g_first_frame_seen = true;
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - g_program_start;
    q2d::CCLog("Game scene: first frame %.3f s after the program started", since.count());
}

void simulation_program_frame(float dt) {
    if (!g_script_wanted) return;
    if (!g_scripted_controls) {
        g_scripted_controls = std::make_unique<SCRIPTED_CONTROLS>(machine_controls(), g_script);
        MACHINE_SERVICES services = machine_services_installed();
        services.controls = g_scripted_controls.get();
        machine_services_install(services);
    }
    const bool ended = g_scripted_controls->advance(dt);
    for (const std::string& path : g_scripted_controls->take_screenshots()) write_screenshot(path);
    if (ended) {
        g_script_wanted = false;
        q2d::CCDirector::sharedDirector()->end();
    }
}
