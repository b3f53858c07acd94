/*
 * Runs the game scene as an engine layer and keeps the process-wide in-game interface hooks. init
 * builds the table and overlay nodes, loads the table's assets, enters game input mode and starts
 * the machine's subsystems. Each update then polls the slaves, plays the input script, asks the
 * interface, and runs machine ticks through step unless a menu is open. The ticks and frame time
 * gathered in step feed the pace and frame-rate readouts. stop_machine tears the subsystems down
 * once, from onExit, or from the destructor for a scene that never showed.
 */
#include "game/presentation/scene/simulation_scene.h"

#include <chrono>
#include <new>
#include <string>

#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/platform/window/CCEGLView.h"
#include "game/app/input/controls.h"
#include "game/app/input/force_feedback.h"
#include "game/app/input/input_devices.h"
#include "game/app/settings/game_config.h"
#include "game/app/startup/command_line.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_sound.h"
#include "game/machine/render_export.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/scene/simulation_ingame_ui.h"
#include "game/presentation/scene/simulation_program.h"
#include "game/presentation/scene/simulation_table_view.h"
#include "game/presentation/slaves/slave_manager.h"
#include "game/presentation/sprite.h"
#include "game/presentation/table_assets.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"

namespace {

double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr int kSpriteManagerLayers = 15;

// A function-local static holds the pointer, null until set, whatever order static objects are
// built in.
SIMULATION_INGAME_UI_HOOKS*& installed_ingame_ui() {
    static SIMULATION_INGAME_UI_HOOKS* hooks = nullptr;
    return hooks;
}

}  // namespace

void simulation_ingame_ui_set_hooks(SIMULATION_INGAME_UI_HOOKS* hooks) { installed_ingame_ui() = hooks; }

SIMULATION_INGAME_UI_HOOKS& simulation_ingame_ui() {
    // The fallback answers with the base class's defaults, so callers never check for null.
    static SIMULATION_INGAME_UI_HOOKS fallback;
    SIMULATION_INGAME_UI_HOOKS* hooks = installed_ingame_ui();
    return hooks != nullptr ? *hooks : fallback;
}

q2d::CCScene* SIMULATION_SCENE::create_scene() {
    q2d::CCScene* scene = q2d::CCScene::create();
    if (scene == nullptr) return nullptr;
    SIMULATION_SCENE* layer = SIMULATION_SCENE::create();
    if (layer == nullptr) return nullptr;
    scene->addChild(layer);
    return scene;
}

SIMULATION_SCENE* SIMULATION_SCENE::create() {
    auto* scene = new (std::nothrow) SIMULATION_SCENE();
    if (scene == nullptr) return nullptr;
    // The object was not yet autoreleased, so a failed init deletes it directly.
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool SIMULATION_SCENE::init() {
    if (!q2d::CCLayer::init()) return false;
    // The start-up hooks find this layer under its scene by this tag to draw it ahead.
    setTag(NODE_TAG);

    m_table_node.set(q2d::CCNode::create());
    if (m_table_node.get() != nullptr) {
        m_table_node.get()->retain();
        addChild(m_table_node.get(), 0);
    }
    m_overlay_node.set(q2d::CCNode::create());
    if (m_overlay_node.get() != nullptr) {
        m_overlay_node.get()->retain();
        addChild(m_overlay_node.get(), 0);
    }

    // Without the table's pictures the machine still runs: it is logged and the table stays dark.
    table_assets_load();
    sprite_manager_create();
    engine_sprite_manager_create(m_table_node.get(), kSpriteManagerLayers);

    scheduleUpdate();
    setTouchMode(q2d::kCCTouchesOneByOne);
    setTouchEnabled(true);

    input_enter_game_mode();
    m_game_mode = true;
    if (q2d::CCEGLView::sharedOpenGLViewExists()) {
        q2d::CCEGLView::sharedOpenGLView()->setVSyncEnabled(GAME_CONFIG::get_graphics_vsync_enabled());
    }
    // The interface is made and the glass put back before start_machine runs.
    simulation_ingame_ui().create(this);
    simulation_ingame_ui().clear_glass_removed();
    start_machine();
    return true;
}

void SIMULATION_SCENE::start_machine() {
    cabinet_input_set_mode(CABINET_MODE_GAME);
    sound_setup(1);
    dmd_anim_banks_create();
    sim_init();
    render_export_init();
    machine_init();
    dmd_pages_init();
    dmd_anim_init();
    dmd_anim_bank_load(DMD_ANIM_BANK_ATTRACT);
    create_table_renderer();
    sound_sources_init();
    // Each start of the machine takes its ticks from a freshly reset clock.
    m_clock.reset();
    m_log_frame_rate = GAME_CONFIG::get_graphics_log_frame_rate();
    m_machine_running = true;
    send_first_slave_settings();
}

void SIMULATION_SCENE::send_first_slave_settings() {
    // A single monitor means no slave windows, so no settings are sent.
    if (command_line_monitor_count() == 1) return;
    SLAVE_MANAGER* slaves = SLAVE_MANAGER::instance();
    if (slaves->has_backbox_slave()) {
        slaves->send_speaker_panel_settings();
        slaves->send_light_values();
    }
    if (slaves->has_feedback_slave()) slaves->send_feedback_state();
    slaves->send_dot_matrix_display_settings();
}

void SIMULATION_SCENE::create_table_renderer() {
    m_renderer.replace(simulation_table_view_create(m_table_node.get(), m_overlay_node.get()));
}

void SIMULATION_SCENE::update(float dt) {
    SLAVE_MANAGER::instance()->poll(dt);
    // This frame's ticks pay for the time up to now: both readouts take them with this time.
    const double now = steady_seconds();
    // Zeroed before step runs so the readouts see only this frame's ticks and time; with a menu
    // open both stay zero.
    m_frame_ticks = 0;
    m_frame_seconds = 0.0f;
    simulation_program_frame(dt);
    SIMULATION_INGAME_UI_HOOKS& ui = simulation_ingame_ui();
    ui.update(dt);
    if (!ui.is_menu_open()) {
        step(dt);
        if (m_renderer.get() != nullptr) m_renderer.get()->update(dt);
    } else {
        // Behind a menu the renderer still updates and the exit control is still honoured.
        if (m_renderer.get() != nullptr) m_renderer.get()->update(dt);
        // No ticks run behind a menu, but the cabinet word stays current.
        cabinet_input_poll(dt);
        end_if_exit_pressed();
    }
    // Once stop_machine has run, nothing more is counted or logged.
    if (!m_machine_running) return;
    // Example: a frame with dt 0.0167 in which step ran 2 ticks adds 2 ticks and 0.0167 s of frame
    // time to the pace.
    m_pace.frame(now, m_frame_seconds, m_frame_ticks);
    if (m_log_frame_rate) {
        std::string line;
        if (m_frame_rate.frame(now, m_frame_ticks, line)) q2d::CCLog("%s", line.c_str());
    }
}

int SIMULATION_SCENE::step(float dt) {
    const int32_t ticks = m_clock.take(dt);
    SIMULATION_INGAME_UI_HOOKS& ui = simulation_ingame_ui();
    // The second update of the frame is the one that counts.
    int result = ui.update(dt);
    // LEAVE_GAME from the interface, a menu opened by that update, or a stopped machine skips the
    // run, and result keeps the interface's answer; otherwise it becomes the machine's.
    if (result != SIMULATION_INGAME_UI_HOOKS::LEAVE_GAME && !ui.is_menu_open() && m_machine_running) {
        result = machine_run_ticks(ticks);
        // The totals grow only by ticks that actually ran.
        m_ticks_run += static_cast<uint64_t>(ticks);
        m_frame_ticks += ticks;
        m_frame_seconds += dt;
        m_frame_seconds_run += static_cast<double>(dt);
    }
    end_if_exit_pressed();
    return result;
}

void SIMULATION_SCENE::end_if_exit_pressed() {
    // Pressed flags are cleared on every call, so one exit press is acted on at most once.
    if (controls_was_pressed(GAME_CONFIG::CONTROL_EXIT_APPLICATION)) q2d::CCDirector::sharedDirector()->end();
    controls_clear_pressed();
}

void SIMULATION_SCENE::draw() {
    // The scene is drawn once before its first update: that frame already shows the table.
    if (m_drawn || m_drawing_ahead) return;
    m_drawn = true;
    simulation_program_first_drawn();
}

void SIMULATION_SCENE::draw_ahead() {
    if (m_drawn || m_drawing_ahead) return;
    m_drawing_ahead = true;
    // Visits the whole parent scene when attached, between a push and pop of the matrix stack, so
    // the frame drawn ahead leaves the stack as it found it.
    q2d::CCNode* root = getParent() != nullptr ? getParent() : this;
    kmGLPushMatrix();
    root->visit();
    kmGLPopMatrix();
    m_drawing_ahead = false;
}

void SIMULATION_SCENE::pause() { simulation_ingame_ui().pause(); }

float SIMULATION_SCENE::get_ui_scale() {
    const float height = q2d::CCDirector::sharedDirector()->getVisibleSize().height;
    // The height is cut to a whole number first: a visible height of 1080.7 gives 1080 / 1920 =
    // 0.5625.
    return static_cast<float>(static_cast<unsigned>(height)) / 1920.0f;
}

void SIMULATION_SCENE::add_popup_layer(q2d::CCNode* layer, int z_order) {
    if (layer != nullptr) addChild(layer, z_order);
}

bool SIMULATION_SCENE::ccTouchBegan(q2d::CCTouch* touch, q2d::CCEvent*) {
    touch_began(touch);
    // Claiming every touch keeps its moves and end coming to this layer.
    return true;
}

void SIMULATION_SCENE::ccTouchMoved(q2d::CCTouch* touch, q2d::CCEvent*) { touch_moved(touch); }
void SIMULATION_SCENE::ccTouchEnded(q2d::CCTouch* touch, q2d::CCEvent*) { touch_ended(touch); }
// A cancelled touch ends the same way as a lifted one.
void SIMULATION_SCENE::ccTouchCancelled(q2d::CCTouch* touch, q2d::CCEvent*) { touch_ended(touch); }

void SIMULATION_SCENE::onExit() {
    q2d::CCLayer::onExit();
    // The base class's exit runs before the machine stops.
    stop_machine();
}

void SIMULATION_SCENE::stop_machine() {
    // Both onExit and the destructor call here, so the flag makes the teardown run once.
    if (!m_machine_running) return;
    m_machine_running = false;
    // The pace line is logged before anything is torn down.
    q2d::CCLog("Game scene: %s", m_pace.line().c_str());
    m_renderer.reset();
    dmd_exit();
    // Saves the game data.
    machine_exit();
    sim_exit();
    dmd_anim_banks_destroy();
    sound_scene_exit();
    table_assets_unload();
    engine_sprite_manager_release();
    sprite_manager_forget();
    simulation_ingame_ui().destroy();
}

SIMULATION_SCENE::~SIMULATION_SCENE() {
    // A scene made ahead that never came on screen (the program ended during the loading).
    stop_machine();
    // Game input mode is left only if init reached it.
    if (m_game_mode) input_leave_game_mode();
    // Vsync goes back on whatever the configured setting was.
    if (q2d::CCEGLView::sharedOpenGLViewExists()) q2d::CCEGLView::sharedOpenGLView()->setVSyncEnabled(true);
    FORCE_FEEDBACK::instance()->reset();
    m_renderer.reset();
    m_overlay_node.reset();
    m_table_node.reset();
}
