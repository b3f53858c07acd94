/*
 * Runs the scene of a slave process that shows the backglass, the speaker panel and the dot-matrix
 * display on another monitor, driven by a master over named message queues. The master sends
 * commands (placements, scales, flip, rotation, light levels, full screen, end) on one queue and
 * display pages on another; the slave replies with a ready message and with its window's
 * rectangle. Each frame drains both queues, reports the window, checks that the master is still
 * alive, and then sizes the rotated root node and places every picture in one frame computed by
 * slave_picture_frame. No picture is shown until the placement of each one this slave shows has
 * arrived.
 */
#include "game/presentation/scene/slave_scene.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTexturePVR.h"
#include "game/app/settings/display_object.h"
#include "game/app/settings/game_config.h"
#include "game/app/startup/command_line.h"
#include "game/presentation/batch_sprite.h"
#include "game/presentation/dot_matrix_display.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/graphics_detail_presets.h"
#include "game/presentation/presentation_frame_settings.h"
#include "game/presentation/sprite.h"
#include "game/presentation/sprite_database.h"
#include "game/presentation/table_renderer.h"
#include "game/presentation/table_view_rules.h"
#include "game/presentation/tables/speaker_panel.h"
#include "game/rules/dmd_display.h"

using namespace q2d;

namespace {

// The number of layers given to the engine sprite manager; the panel sprites use layers 13 and 14,
// which are within it.
constexpr int kSpriteManagerLayers = 15;
constexpr int kSpeakerPanelWidth = speaker_panel::WIDTH;
constexpr int kSpeakerPanelHeight = speaker_panel::HEIGHT;
// The ready message waits up to ten seconds for room in the reply queue.
constexpr int kReadySendMilliseconds = 10000;

// The ranges the master's settings keep to.
struct RANGE {
    float low, high;
};
// Positions are fractions of the picture frame, from 0 to 1 on each axis.
constexpr RANGE kPositionRange{0.0f, 1.0f};
constexpr RANGE kDmdScaleRange{0.1f, 3.0f};
constexpr RANGE kPictureScaleRange{0.5f, 1.5f};
constexpr RANGE kYScaleMultiplierRange{0.5f, 3.0f};

// The lamps listed here get no speaker-panel sprite. create_speaker_panel leaves their slots null,
// and light-level updates pass over them.
bool lamp_has_panel_sprite(int lamp) {
    return !((lamp >= 14 && lamp <= 16) || (lamp >= 29 && lamp <= 31) || (lamp >= 45 && lamp <= 52) || lamp == 65 ||
             (lamp >= 76 && lamp <= 79) || lamp == 84);
}

// Both finite: the pair clamped into the ranges, true; otherwise untouched, false.
bool check_pair(float& a, float& b, RANGE first, RANGE second) {
    // A pair containing NaN or infinity is refused whole. Otherwise each value is clamped, so a
    // position of (1.2, -0.1) becomes (1, 0).
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    a = std::clamp(a, first.low, first.high);
    b = std::clamp(b, second.low, second.high);
    return true;
}

void log_refused(int type, const char* why) { CCLog("Refusing message type %d: %s", type, why); }

// With QUORVEX_SLAVE_TRACE set, every message taken goes to the log with its arrival time: what
// the master sent, and how often, can be followed (and checked) there.
bool trace_wanted() {
    // Read once and kept for the life of the process. An empty value or "0" leaves tracing off.
    static const bool wanted = [] {
        const char* value = std::getenv("QUORVEX_SLAVE_TRACE");
        return value != nullptr && *value != '\0' && std::string(value) != "0";
    }();
    return wanted;
}

void trace(const char* what, int type) {
    if (!trace_wanted()) return;
    // The start is fixed at the first traced message, so logged times count from that point.
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - start;
    CCLog("Slave trace: %.4f %s %d", since.count(), what, type);
}

// A missing sprite is logged, but a wrapper is still made with index -1. Replacing sprites
// overwrite what lies beneath them (GL_ONE, GL_ZERO); the others are added on top. Every sprite
// starts at intensity 0, so nothing lights until light levels arrive.
std::unique_ptr<BATCH_SPRITE_WRAPPER> panel_sprite(const std::string& name, bool replace, int layer) {
    const int index = sprite_database_find_sprite(name.c_str());
    if (index == -1) CCLog("Slave scene: no sprite \"%s\"; that light is not drawn", name.c_str());
    auto wrapper = std::make_unique<BATCH_SPRITE_WRAPPER>(index);
    if (replace) {
        wrapper->set_blend_func(GL_ONE, GL_ZERO);
    } else {
        wrapper->set_additive_blending();
    }
    wrapper->set_layer(layer);
    wrapper->set_intensity(0.0f);
    return wrapper;
}

}  // namespace

// The backbox slave shows the backglass and the display, and create_speaker_panel is called only
// for it.
bool slave_shows_backglass(const std::string& name) { return name == SLAVE_NAME_BACKGLASS || name == SLAVE_NAME_BACKBOX; }
bool slave_is_backbox(const std::string& name) { return name == SLAVE_NAME_BACKBOX; }
bool slave_shows_dot_matrix_display(const std::string& name) { return name == SLAVE_NAME_DMD || name == SLAVE_NAME_BACKBOX; }

// Checks a command in place and returns the reason for refusing it, or null to accept it. Accepted
// payloads may be rewritten: values clamped into range, flags made 0 or 1. Any type not listed
// here passes unchanged.
const char* slave_scene_check_message(SLAVE_MESSAGE& message) {
    SLAVE_MESSAGE::PAYLOAD& payload = message.payload;
    switch (static_cast<SLAVE_MESSAGE_TYPE>(message.type)) {
        case SLAVE_MESSAGE_TYPE::DMD_POSITION:
        case SLAVE_MESSAGE_TYPE::BACKGLASS_POSITION:
        case SLAVE_MESSAGE_TYPE::SPEAKER_PANEL_POSITION:
            if (!check_pair(payload.position.x, payload.position.y, kPositionRange, kPositionRange)) {
                return "a position is not a finite number";
            }
            return nullptr;
        case SLAVE_MESSAGE_TYPE::DMD_SCALE:
        case SLAVE_MESSAGE_TYPE::BACKGLASS_SCALE:
        case SLAVE_MESSAGE_TYPE::SPEAKER_PANEL_SCALE: {
            // The display's scale is allowed a wider range (0.1 to 3) than the backglass and
            // speaker panel (0.5 to 1.5).
            const bool dmd = message.type == static_cast<std::int32_t>(SLAVE_MESSAGE_TYPE::DMD_SCALE);
            if (!check_pair(payload.scale.scale, payload.scale.y_scale_multiplier,
                            dmd ? kDmdScaleRange : kPictureScaleRange, kYScaleMultiplierRange)) {
                return "a scale is not a finite number";
            }
            return nullptr;
        }
        case SLAVE_MESSAGE_TYPE::DMD_FLIPPED:
        case SLAVE_MESSAGE_TYPE::FULL_SCREEN:
            // A bool byte: any value but 0 is true.
            payload.flag = payload.flag != 0 ? 1 : 0;
            return nullptr;
        case SLAVE_MESSAGE_TYPE::SCREEN_ROTATION:
            // Only 0, 1 and 2 pass, because handle_command casts the value straight to a screen
            // rotation.
            if (payload.rotation < 0 || payload.rotation > 2) return "the rotation is not 0, 1 or 2";
            return nullptr;
        case SLAVE_MESSAGE_TYPE::LIGHT_LEVELS: {
            // The light levels are handled as one flat array of floats, and the static_assert
            // keeps that array matched to the group, lamp and flasher counts.
            constexpr int kValueCount = sizeof(LIGHT_LEVELS) / sizeof(float);
            static_assert(kValueCount == SLAVE_LIGHT_GROUP_COUNT + SLAVE_LAMP_COUNT + SLAVE_FLASHER_COUNT);
            float values[kValueCount];
            // The levels are copied out and back, so the struct is never read through a pointer of
            // another type.
            std::memcpy(values, &payload.light_levels, sizeof values);
            // One non-finite level refuses the whole message, so no light is changed from a partly
            // bad set.
            for (const float value : values) {
                if (!std::isfinite(value)) return "a level is not a finite number";
            }
            for (float& value : values) value = std::clamp(value, 0.0f, SLAVE_SCENE_LIGHT_LEVEL_MAX);
            std::memcpy(&payload.light_levels, values, sizeof values);
            return nullptr;
        }
        default:
            return nullptr;
    }
}

bool slave_scene_take_page(const unsigned char* received, std::size_t size, std::uint8_t* page) {
    // A page must be exactly one display frame. Each byte is capped at the top level, so a
    // received 200 becomes DOT_MATRIX_DISPLAY_MAX_LEVEL.
    if (size != DOT_MATRIX_DISPLAY_FRAME_SIZE) return false;
    for (std::size_t i = 0; i < DOT_MATRIX_DISPLAY_FRAME_SIZE; ++i) {
        page[i] = std::min<std::uint8_t>(received[i], DOT_MATRIX_DISPLAY_MAX_LEVEL);
    }
    return true;
}

std::unique_ptr<SLAVE_QUEUE> open_slave_message_queue(const std::string& name, std::size_t message_size) {
    // The queue's full name is the prefix from the environment followed by the slave's own name.
    const std::optional<std::string> prefix = slave_queue_prefix_from_environment();
    // A bad prefix opens no queue. Callers keep a null queue, and every use of a queue checks for
    // null first.
    if (!prefix) {
        CCLogError("Failed to open message queue '%s', error: 'the prefix in %s is not [A-Za-z0-9_]{0,32}'",
                   name.c_str(), SLAVE_QUEUE_PREFIX_VARIABLE);
        return nullptr;
    }
    const std::string full_name = *prefix + name;
    std::string error;
    std::unique_ptr<SLAVE_QUEUE> queue = SLAVE_QUEUE::open(full_name, message_size, &error);
    if (queue == nullptr) CCLog("Failed to open message queue '%s', error: '%s'", full_name.c_str(), error.c_str());
    return queue;
}

CCScene* SLAVE_SCENE::create_scene() {
    CCScene* scene = CCScene::create();
    if (scene == nullptr) return nullptr;
    // The slave's name, which decides the pictures it shows, comes from the command line.
    SLAVE_SCENE* layer = create(command_line_slave_name().c_str());
    if (layer == nullptr) return nullptr;
    scene->addChild(layer);
    return scene;
}

SLAVE_SCENE* SLAVE_SCENE::create(const std::string& name) {
    // Constructed without throwing. A failed init deletes the object at once; a successful one
    // hands it to the autorelease pool.
    auto* scene = new (std::nothrow) SLAVE_SCENE(name);
    if (scene == nullptr) return nullptr;
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

SLAVE_SCENE::SLAVE_SCENE(std::string name) : slave_name(std::move(name)) {}

// Frees the panel's light sprites even when onExit has not run.
SLAVE_SCENE::~SLAVE_SCENE() { release_speaker_panel(); }

bool SLAVE_SCENE::init() {
    if (!CCLayer::init()) return false;
    scheduleUpdate();

    // A slave never outlives its master: the kernel tells it when the master dies, and each frame
    // checks that the master is still there.
    master_watch = slave_watch_master(SIGTERM);

    // Either queue may come back null. Sending and receiving on it are then skipped, and the scene
    // still shows its pictures.
    command_queue = open_slave_message_queue(slave_name + SLAVE_COMMAND_QUEUE_SUFFIX, SLAVE_MESSAGE_SIZE);
    reply_queue = open_slave_message_queue(slave_name + SLAVE_REPLY_QUEUE_SUFFIX, SLAVE_MESSAGE_SIZE);

    // Every picture hangs under this one node, so update can rotate and size them all together.
    root_node.set(CCNode::create());
    if (root_node.get() != nullptr) {
        root_node.get()->retain();
        addChild(root_node.get());
    }
    // A picture this slave does not show counts as already placed. Each shown picture sets its own
    // flag back to false, so all_positions_received waits only for those.
    backglass_position_received = speaker_panel_position_received = dmd_position_received = true;

    CCFileUtils::sharedFileUtils()->addSearchPath("gfx/vorlaskin/cabinet");

    if (slave_shows_backglass(slave_name)) {
        backglass_sprite = CCSprite::create("backglass.png");
        if (backglass_sprite != nullptr) {
            // Shown smaller than it is drawn: mipmaps keep it smooth.
            if (CCTexture2D* texture = backglass_sprite->getTexture()) {
                texture->generateMipmap();
                // Trilinear minification with clamped edges.
                ccTexParams parameters = {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0};
                texture->setTexParameters(&parameters);
            }
            if (root_node.get() != nullptr) root_node.get()->addChild(backglass_sprite);
            // Kept hidden until every placement has arrived; update_backglass then shows it.
            backglass_sprite->setVisible(false);
        } else {
            CCLog("Slave scene: the backglass picture could not be loaded");
        }
        // Centred at scale 1 until the master's values arrive.
        backglass_position = {0.5f, 0.5f};
        backglass_scale = backglass_y_scale_multiplier = 1.0f;
        backglass_position_received = false;
    }

    // Has to come before create_speaker_panel, which reads the screen mode to choose sRGB textures
    // and the kind of render target.
    GAME_CONFIG::set_graphics_screen_mode(graphics_is_screen_mode_supported(GAME_CONFIG::SCREEN_MODE_SRGB)
                                              ? GAME_CONFIG::SCREEN_MODE_SRGB
                                              : GAME_CONFIG::SCREEN_MODE_RGB);
    // The sprite managers must exist before the speaker panel asks for them. The flag lets onExit
    // release them only once.
    sprite_manager_create();
    engine_sprite_manager_create(root_node.get(), kSpriteManagerLayers);
    sprite_manager_made = true;

    if (slave_is_backbox(slave_name)) create_speaker_panel();

    if (slave_shows_dot_matrix_display(slave_name)) {
        // Each message on this queue is one whole display page.
        frame_queue = open_slave_message_queue(slave_name + SLAVE_FRAME_QUEUE_SUFFIX, DOT_MATRIX_DISPLAY_FRAME_SIZE);
        dot_matrix_display = std::make_unique<OVERLAY_DOT_MATRIX_DISPLAY>(root_node.get());
        // Disabled until placed; update_dot_matrix_display enables it once every placement has
        // arrived.
        dot_matrix_display->disable();
        dmd_position = {0.5f, 0.5f};
        dmd_scale = dmd_y_scale_multiplier = 1.0f;
        dmd_flipped = false;
        dmd_position_received = false;
        // Always shown, on a fully transparent ground.
        GAME_CONFIG::set_graphics_dot_matrix_mode(0);
        GAME_CONFIG::set_graphics_dot_matrix_opacity(0.0f);
    }

    // Reset, so report_window sends the window as soon as its rectangle differs from this empty
    // one.
    last_window_rectangle = SLAVE_WINDOW_RECTANGLE{};
    // Sent last, once everything that the master's commands change already exists.
    send_ready();
    return true;
}

void SLAVE_SCENE::create_speaker_panel() {
    const int screen_mode = static_cast<int>(GAME_CONFIG::get_graphics_screen_mode());
    // PVR textures are read as sRGB only in the sRGB screen mode.
    ccPVRSetsRGB(screen_mode == GAME_CONFIG::SCREEN_MODE_SRGB ? 1 : 0);
    CCFileUtils::sharedFileUtils()->addSearchPath("gfx/vorlaskin/speaker_panel/sprites");
    // The flip height is the panel's pixel height, so the sprite database places sprites inside
    // the panel's picture.
    sprite_database_set_flip_height(kSpeakerPanelHeight);
    if (!sprite_database_load_spritesheets() || !sprite_database_load()) {
        CCLog("Slave scene: the speaker panel's sprites could not be loaded");
    }
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    if (manager != nullptr) {
        // The render target's kind follows the screen mode: HDR, sRGB, or the remaining kind.
        const int kind = screen_mode == GAME_CONFIG::SCREEN_MODE_HDR    ? ENGINE_SPRITE_MANAGER::RENDER_TARGET_HDR
                         : screen_mode == GAME_CONFIG::SCREEN_MODE_SRGB ? ENGINE_SPRITE_MANAGER::RENDER_TARGET_SRGB
                                                                        : 2;
        DISPLAY_INTERFACE* display = get_display();
        // The panel's size in pixels is converted to points for the render target.
        const int width = static_cast<int>(display->pixels_to_points(float(kSpeakerPanelWidth)));
        const int height = static_cast<int>(display->pixels_to_points(float(kSpeakerPanelHeight)));
        if (manager->create_render_target(kind, width, height)) {
            CCSprite* sprite = manager->get_render_target()->getSprite();
            // Placed by its centre, like the backglass.
            sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
            sprite->setVisible(false);
        } else {
            // Without a render target the manager is hidden; update_speaker_panel shows it again
            // once every placement has arrived, without scaling or moving it.
            manager->setVisible(false);
        }
    }
    // The ambient group replaces what lies beneath it on layer 14; every other group, lamp and
    // flasher adds light on layer 13.
    light_group_sprites[SLAVE_LIGHT_GROUP_AMBIENT] = panel_sprite("vorlaskin_screen_lightgroup_ambient_0", true, 14);
    light_group_sprites[SLAVE_LIGHT_GROUP_GI] = panel_sprite("vorlaskin_screen_lightgroup_gi_0", false, 13);
    light_group_sprites[SLAVE_LIGHT_GROUP_DMD] = panel_sprite("vorlaskin_screen_lightgroup_dmd_0", false, 13);
    light_group_sprites[SLAVE_LIGHT_GROUP_BACKBOX] = panel_sprite("vorlaskin_screen_lightgroup_backbox_0", false, 13);
    for (int lamp = 0; lamp < LAMP_COUNT; ++lamp) {
        if (!lamp_has_panel_sprite(lamp)) continue;
        // Sprite names are built from each light's name.
        lamp_sprites[lamp] = panel_sprite(std::string("vorlaskin_screen_lightgroup_") +
                                              light_name(LIGHT_KIND_LAMP, lamp) + "_0",
                                          false, 13);
    }
    for (int flasher = 0; flasher < FLASHER_COUNT; ++flasher) {
        flasher_sprites[flasher] = panel_sprite(std::string("vorlaskin_screen_lightgroup_") +
                                                    light_name(LIGHT_KIND_FLASHER, flasher) + "_0",
                                                false, 13);
    }
    // Centred at scale 1 until the master's values arrive, and kept hidden until then.
    speaker_panel_position = {0.5f, 0.5f};
    speaker_panel_scale = speaker_panel_y_scale_multiplier = 1.0f;
    speaker_panel_position_received = false;
    speaker_panel_created = true;
}

void SLAVE_SCENE::release_speaker_panel() {
    // Resetting an empty slot does nothing, so this can run from both onExit and the destructor.
    for (auto& sprite : light_group_sprites) sprite.reset();
    for (auto& sprite : lamp_sprites) sprite.reset();
    for (auto& sprite : flasher_sprites) sprite.reset();
}

void SLAVE_SCENE::onExit() {
    // The base class exits first, then the scene gives back what it loaded. The sprite database is
    // unloaded only when the speaker panel loaded it.
    CCLayer::onExit();
    release_speaker_panel();
    dot_matrix_display.reset();
    if (sprite_manager_made) {
        sprite_manager_made = false;
        if (speaker_panel_created) {
            sprite_database_unload();
            sprite_database_unload_spritesheets();
        }
        engine_sprite_manager_release();
        sprite_manager_forget();
    }
}

void SLAVE_SCENE::send_ready() {
    CCLog("Slave '%s' sending ready message", slave_name.c_str());
    // With no reply queue, the ready message is only logged.
    if (reply_queue == nullptr) return;
    const SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::READY);
    std::string error;
    // Waits for room, but not for ever: a master that stopped reading must not hang the slave.
    switch (reply_queue->timed_send(&message, sizeof message, kReadySendMilliseconds, &error)) {
        case SLAVE_QUEUE::OK:
            break;
        // FULL means the queue had no room for the whole ten seconds.
        case SLAVE_QUEUE::FULL:
            CCLog("Error sending slave ready message: %s", "the queue stayed full");
            break;
        default:
            CCLog("Error sending slave ready message: %s", error.c_str());
            break;
    }
}

bool SLAVE_SCENE::all_positions_received() const {
    // True once each picture this slave shows has its placement; pictures it does not show were
    // marked received in init.
    return backglass_position_received && speaker_panel_position_received && dmd_position_received;
}

bool SLAVE_SCENE::backglass_shown() const { return backglass_sprite != nullptr && backglass_sprite->isVisible(); }

bool SLAVE_SCENE::speaker_panel_shown() const {
    if (!speaker_panel_created) return false;
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    if (manager == nullptr) return false;
    // With a render target, the panel is shown through the target's sprite; without one, through
    // the manager itself.
    if (manager->get_render_target() != nullptr) return manager->get_render_target()->getSprite()->isVisible();
    return manager->isVisible();
}

bool SLAVE_SCENE::dot_matrix_display_shown() const {
    return dot_matrix_display != nullptr && dot_matrix_display->get_background_layer()->isVisible();
}

void SLAVE_SCENE::update(float) {
    // Commands are taken first, so this frame's layout already uses the newest settings.
    drain_command_queue();
    // Told to end, it takes no more frames: none of them would be shown.
    if (!ending) drain_frame_queue();
    report_window();
    end_when_master_has_gone();

    CCNode* root = root_node.get();
    if (root == nullptr) return;
    const int rotation = presentation_frame_settings().screen_rotation;
    // With any rotation but 0, the display's width and height are swapped, so the root keeps the
    // screen's shape once rotated.
    rotate_node_for_screen(root, rotation);
    float width = float(get_display_width());
    float height = float(get_display_height());
    if (rotation != 0) std::swap(width, height);
    root->setContentSize(CCSize(width, height));

    update_dot_matrix_display();
    update_backglass();
    update_speaker_panel();
}

void SLAVE_SCENE::drain_command_queue() {
    if (command_queue == nullptr) return;
    unsigned char buffer[SLAVE_MESSAGE_SIZE];
    // Bounded, so a master that sends without pause cannot hold the frame.
    for (unsigned count = 0; count < 2 * SLAVE_COMMAND_QUEUE_CAPACITY; ++count) {
        std::size_t size = 0;
        std::string error;
        const SLAVE_QUEUE::RESULT result = command_queue->try_receive(buffer, sizeof buffer, &size, &error);
        if (result == SLAVE_QUEUE::EMPTY) return;
        if (result != SLAVE_QUEUE::OK) {
            CCLog("Error receiving message: '%s'", error.c_str());
            return;
        }
        SLAVE_MESSAGE message;
        // A message of the wrong size is skipped, and the loop goes on to the next one.
        if (!slave_message_from_bytes(buffer, size, &message)) {
            CCLog("Received message size %d, but expecting size %d", static_cast<int>(size),
                  static_cast<int>(SLAVE_MESSAGE_SIZE));
            continue;
        }
        trace("message", message.type);
        handle_command(message);
    }
}

void SLAVE_SCENE::handle_command(const SLAVE_MESSAGE& received) {
    // Copied because the check may clamp or rewrite the payload.
    SLAVE_MESSAGE message = received;
    // A refused message is only logged and changes nothing.
    if (const char* refusal = slave_scene_check_message(message)) return log_refused(message.type, refusal);
    const SLAVE_MESSAGE::PAYLOAD& payload = message.payload;
    switch (static_cast<SLAVE_MESSAGE_TYPE>(message.type)) {
        case SLAVE_MESSAGE_TYPE::END:
            CCLog("Received end message, ending");
            // Once ending is set, display pages are no longer drained and the master check does
            // not end the scene a second time.
            ending = true;
            CCDirector::sharedDirector()->end();
            return;
        case SLAVE_MESSAGE_TYPE::DMD_POSITION:
            dmd_position = payload.position;
            dmd_position_received = true;
            return;
        case SLAVE_MESSAGE_TYPE::BACKGLASS_POSITION:
            backglass_position = payload.position;
            backglass_position_received = true;
            return;
        case SLAVE_MESSAGE_TYPE::SPEAKER_PANEL_POSITION:
            speaker_panel_position = payload.position;
            speaker_panel_position_received = true;
            return;
        case SLAVE_MESSAGE_TYPE::DMD_SCALE:
            // The master's scale is for its own window; here the display is a third of it.
            dmd_scale = payload.scale.scale / 3.0f;
            dmd_y_scale_multiplier = payload.scale.y_scale_multiplier;
            return;
        case SLAVE_MESSAGE_TYPE::BACKGLASS_SCALE:
            backglass_scale = payload.scale.scale;
            backglass_y_scale_multiplier = payload.scale.y_scale_multiplier;
            return;
        case SLAVE_MESSAGE_TYPE::SPEAKER_PANEL_SCALE:
            speaker_panel_scale = payload.scale.scale;
            speaker_panel_y_scale_multiplier = payload.scale.y_scale_multiplier;
            return;
        case SLAVE_MESSAGE_TYPE::DMD_FLIPPED:
            // The check has already made the flag 0 or 1.
            dmd_flipped = payload.flag == 1;
            return;
        case SLAVE_MESSAGE_TYPE::SCREEN_ROTATION:
            GAME_CONFIG::set_graphics_screen_rotation(static_cast<GAME_CONFIG::SCREEN_ROTATION>(payload.rotation));
            return;
        case SLAVE_MESSAGE_TYPE::LIGHT_LEVELS: {
            const LIGHT_LEVELS& levels = payload.light_levels;
            // Group 0 has only its intensity set; the other groups also get their visibility from
            // the level. Null slots are skipped, which covers slaves without a panel and lamps
            // that have no sprite.
            if (light_group_sprites[0]) light_group_sprites[0]->set_intensity(levels.light_groups[0]);
            for (int i = 1; i < LIGHT_GROUP_COUNT; ++i) {
                if (light_group_sprites[i]) light_group_sprites[i]->set_intensity_and_visibility(levels.light_groups[i]);
            }
            for (int i = 0; i < LAMP_COUNT; ++i) {
                if (lamp_sprites[i]) lamp_sprites[i]->set_intensity_and_visibility(levels.lamps[i]);
            }
            for (int i = 0; i < FLASHER_COUNT; ++i) {
                if (flasher_sprites[i]) flasher_sprites[i]->set_intensity_and_visibility(levels.flashers[i]);
            }
            return;
        }
        case SLAVE_MESSAGE_TYPE::FULL_SCREEN: {
            if (!CCEGLView::sharedOpenGLViewExists()) return;
            CCEGLView* view = CCEGLView::sharedOpenGLView();
            // Toggled only when the window's state differs from the requested one.
            if (view->isFullScreen() != (payload.flag == 1)) view->toggleFullScreenMode();
            return;
        }
        default:
            // Any type that passes the check but is not handled here is only logged.
            CCLog("Invalid message type %d", message.type);
            return;
    }
}

void SLAVE_SCENE::drain_frame_queue() {
    if (frame_queue == nullptr) return;
    unsigned char buffer[DOT_MATRIX_DISPLAY_FRAME_SIZE];
    // One message fills exactly one page.
    static_assert(DOT_MATRIX_DISPLAY_FRAME_SIZE == sizeof dmd_pages[0]);
    for (unsigned count = 0; count < 2 * SLAVE_FRAME_QUEUE_CAPACITY; ++count) {
        std::size_t size = 0;
        std::string error;
        const SLAVE_QUEUE::RESULT result = frame_queue->try_receive(buffer, sizeof buffer, &size, &error);
        if (result == SLAVE_QUEUE::EMPTY) return;
        if (result != SLAVE_QUEUE::OK) {
            CCLog("Error receiving dot matrix display data message: '%s'", error.c_str());
            return;
        }
        // Each accepted page is written into the page chosen by the low bit of dmd_front_index and
        // counted as a new display frame.
        if (!slave_scene_take_page(buffer, size, dmd_pages[dmd_front_index & 1])) {
            CCLog("Received dmd data message size %d, but expecting size %d", static_cast<int>(size),
                  static_cast<int>(DOT_MATRIX_DISPLAY_FRAME_SIZE));
            continue;
        }
        dmd_frame_count_increment();
        trace("frame", 0);
    }
}

void SLAVE_SCENE::report_window() {
    // A rectangle is sent only when it differs from the last one delivered.
    if (reply_queue == nullptr || !CCEGLView::sharedOpenGLViewExists()) return;
    const CCRect rectangle = CCEGLView::sharedOpenGLView()->getWindowedModeWindowRect();
    const SLAVE_WINDOW_RECTANGLE now{rectangle.origin.x, rectangle.origin.y, rectangle.size.width, rectangle.size.height};
    if (now.x == last_window_rectangle.x && now.y == last_window_rectangle.y &&
        now.width == last_window_rectangle.width && now.height == last_window_rectangle.height) {
        return;
    }
    SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::WINDOW_RECTANGLE);
    message.payload.window_rectangle = now;
    std::string error;
    switch (reply_queue->try_send(&message, sizeof message, &error)) {
        case SLAVE_QUEUE::OK:
            // The rectangle is recorded only after a successful send, so a full queue or a failed
            // send is tried again on the next frame.
            last_window_rectangle = now;
            break;
        case SLAVE_QUEUE::FULL:
            break;  // tried again next frame
        default:
            CCLog("Error sending message: %s", error.c_str());
            break;
    }
}

void SLAVE_SCENE::end_when_master_has_gone() {
    // Ends the scene at most once, the first time the master is found gone.
    if (ending || slave_master_is_alive(master_watch)) return;
    CCLog("The master process has gone, ending");
    ending = true;
    CCDirector::sharedDirector()->end();
}

SLAVE_RECT slave_picture_frame(float root_width, float root_height, const std::vector<SLAVE_PICTURE>& pictures) {
    // The whole root is returned when there are no pictures or either side is not positive, which
    // also catches NaN.
    SLAVE_RECT frame{0.0f, 0.0f, root_width, root_height};
    if (pictures.empty() || !(root_width > 0.0f) || !(root_height > 0.0f)) return frame;
    // Heights in widths of the frame: each picture needs room above and below its centre, and two
    // pictures one above the other need the gap between their centres to hold both halves.
    constexpr float kNearestEdge = 0.05f;  // a centre on the very edge cannot show whole anyway
    constexpr float kTallestFrame = 16.0f;
    float needed = 0.0f;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const SLAVE_PICTURE& p = pictures[i];
        // The picture's half-height measured in frame widths: half its scale times its
        // height-to-width ratio and Y multiplier.
        const float half = 0.5f * p.scale * p.y_scale_multiplier * p.aspect;
        // A centre closer than 0.05 to an edge is treated as 0.05, so the frame cannot grow
        // without bound.
        const float room = std::max(std::min(p.position_y, 1.0f - p.position_y), kNearestEdge);
        needed = std::max(needed, half / room);
        for (std::size_t j = i + 1; j < pictures.size(); ++j) {
            const SLAVE_PICTURE& q = pictures[j];
            const float gap = std::fabs(p.position_y - q.position_y);
            // Two pictures whose centres are within 0.05 of each other are left to overlap.
            if (gap < kNearestEdge) continue;  // placed over each other on purpose
            needed = std::max(needed, (half + 0.5f * q.scale * q.y_scale_multiplier * q.aspect) / gap);
        }
    }
    // A root taller than that keeps its own shape: the pictures stand at its fractions.
    const float tall = std::max(std::min(needed, kTallestFrame), root_height / root_width);

    // The pictures' box in a frame one wide, and the frame's width that fits that box to the root.
    constexpr float kFar = std::numeric_limits<float>::infinity();
    float left = kFar, right = -kFar, bottom = kFar, top = -kFar;
    for (const SLAVE_PICTURE& p : pictures) {
        const float half_width = 0.5f * p.scale;
        const float half_height = half_width * p.y_scale_multiplier * p.aspect;
        left = std::min(left, p.position_x - half_width);
        right = std::max(right, p.position_x + half_width);
        bottom = std::min(bottom, p.position_y * tall - half_height);
        top = std::max(top, p.position_y * tall + half_height);
    }
    if (!(right > left) || !(top > bottom)) return frame;
    // The frame is made as wide as the box can be while fitting both sides of the root. In the
    // 2000x1000 example, the box is 1 wide and 1.5 high, so the width is min(2000, 666.7) = 666.7
    // and the height is 1000.
    const float width = std::min(root_width / (right - left), root_height / (top - bottom));
    frame.width = width;
    frame.height = width * tall;
    // The box is centred in the root. In the example, x = 1000 - 666.7 × 0.5 = 666.7 and y = 500 -
    // 666.7 × 0.75 = 0.
    frame.x = root_width / 2.0f - width * (left + right) / 2.0f;
    frame.y = root_height / 2.0f - width * (bottom + top) / 2.0f;
    return frame;
}

float dmd_window_dot_scale(float dmd_scale, float y_scale_multiplier, float root_width, float root_height) {
    // The largest dot size at which a whole page fits the root, across and (after the Y
    // multiplier) down.
    const float fit = std::min(root_width / float(DOT_MATRIX_DISPLAY_FRAME_WIDTH),
                               root_height / (float(DOT_MATRIX_DISPLAY_FRAME_HEIGHT) * y_scale_multiplier));
    // The 3 undoes the division in DMD_SCALE, so a master scale of 1 fills the limiting side of
    // the window.
    return 3.0f * dmd_scale * fit;
}

SLAVE_RECT SLAVE_SCENE::picture_frame() const {
    const CCSize root = root_node.get()->getContentSize();
    // The frame is chosen for the factory placement, so that it fills the window; the master's own
    // placement is then taken in it, a setting moving or sizing a picture from there.
    std::vector<SLAVE_PICTURE> pictures;
    if (backglass_sprite != nullptr) {
        const CCSize size = backglass_sprite->getContentSize();
        if (size.width > 0.0f) {
            pictures.push_back({size.height / size.width, SLAVE_FACTORY_BACKGLASS_POSITION.y, 1.0f, 1.0f,
                                SLAVE_FACTORY_BACKGLASS_POSITION.x});
        }
    }
    if (speaker_panel_created) {
        pictures.push_back({float(kSpeakerPanelHeight) / float(kSpeakerPanelWidth),
                            SLAVE_FACTORY_SPEAKER_PANEL_POSITION.y, 1.0f, 1.0f, SLAVE_FACTORY_SPEAKER_PANEL_POSITION.x});
    }
    return slave_picture_frame(root.width, root.height, pictures);
}

SLAVE_RECT speaker_panel_display_window(float root_width, float root_height, float position_x, float position_y,
                                        float scale, float y_scale_multiplier) {
    // The panel is drawn scale x the root's width across, centred on its position; pixels of the
    // picture count from its top-left.
    const float across = scale * root_width / float(speaker_panel::WIDTH);
    const float down = y_scale_multiplier * across;
    const float centre_x = position_x * root_width, centre_y = position_y * root_height;
    SLAVE_RECT window;
    window.width = across * float(speaker_panel::DISPLAY_WIDTH);
    window.height = down * float(speaker_panel::DISPLAY_HEIGHT);
    window.x = centre_x + across * (float(speaker_panel::DISPLAY_X) - float(speaker_panel::WIDTH) / 2.0f);
    // Picture pixels count down from the top while node coordinates count up from the bottom, so y
    // measures from the panel's centre to the bottom of the display window.
    window.y = centre_y + down * (float(speaker_panel::HEIGHT) / 2.0f - float(speaker_panel::DISPLAY_Y) -
                                  float(speaker_panel::DISPLAY_HEIGHT));
    return window;
}

float backbox_display_dot_scale(float dmd_scale, const SLAVE_RECT& window) {
    // Same as dmd_window_dot_scale but against the panel's display window. Example: s = 3.3
    // becomes 3 and s = 5.4 becomes 5; s = 5.6 and s = 0.8 are left unchanged.
    const float s = 3.0f * dmd_scale * window.width / float(DOT_MATRIX_DISPLAY_FRAME_WIDTH);
    // Up to five pixels a dot the overlay draws whole pixels, rounding to the nearest: rounded
    // down here, the display stays inside its window.
    return s >= 1.0f && s < 5.5f ? std::floor(s) : s;
}

void SLAVE_SCENE::update_dot_matrix_display() {
    if (dot_matrix_display == nullptr || root_node.get() == nullptr) return;
    const CCSize root = root_node.get()->getContentSize();
    if (speaker_panel_created) {
        // The backbox window: the display belongs in the speaker panel's window, where a real
        // backbox has it, as large as the window at the master's own scale (a third of the whole
        // window, as the display window has it, left it small, dim dots over the backglass).
        const SLAVE_RECT frame = picture_frame();
        SLAVE_RECT window = speaker_panel_display_window(frame.width, frame.height, speaker_panel_position.x,
                                                         speaker_panel_position.y, speaker_panel_scale,
                                                         speaker_panel_y_scale_multiplier);
        window.x += frame.x;
        window.y += frame.y;
        dot_matrix_display->set_scale_xy(backbox_display_dot_scale(dmd_scale, window), dmd_y_scale_multiplier);
        // Here the display's position is a fraction of the panel's window, not of the whole root.
        dot_matrix_display->set_position_within(dmd_position.x, dmd_position.y, window.x, window.y, window.width,
                                                window.height);
    } else {
        // A window of its own: the master's scale 1 shows the display as large as the window holds
        // it, as in the backbox's display window (a third of the window's width left it small and
        // the window mostly black).
        dot_matrix_display->set_scale_xy(dmd_window_dot_scale(dmd_scale, dmd_y_scale_multiplier, root.width,
                                                              root.height),
                                         dmd_y_scale_multiplier);
        dot_matrix_display->set_position(dmd_position.x, dmd_position.y);
    }
    dot_matrix_display->set_flipped(dmd_flipped);
    // Enabled once every placement has arrived; this function never disables it again.
    if (all_positions_received()) dot_matrix_display->enable();
    dot_matrix_display->update();
}

void SLAVE_SCENE::update_backglass() {
    if (backglass_sprite == nullptr || root_node.get() == nullptr) return;
    // Rebuilt every frame, so a change of window size or rotation takes effect at once.
    const SLAVE_RECT frame = picture_frame();
    const float content_width = backglass_sprite->getContentSize().width;
    if (content_width <= 0.0f) return;
    // The scale is a fraction of the frame's width. Example: a 1000-wide picture in a 666.7-wide
    // frame at scale 1 is drawn at 0.667.
    const float sx = backglass_scale * frame.width / content_width;
    backglass_sprite->setScaleX(sx);
    backglass_sprite->setScaleY(backglass_y_scale_multiplier * sx);
    backglass_sprite->setPosition(
        CCPoint(frame.x + backglass_position.x * frame.width, frame.y + backglass_position.y * frame.height));
    if (all_positions_received()) backglass_sprite->setVisible(true);
}

void SLAVE_SCENE::update_speaker_panel() {
    if (!speaker_panel_created || root_node.get() == nullptr) return;
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    if (manager == nullptr) return;
    // Without a render target there is nothing to scale or place; the manager is only shown once
    // placements have arrived.
    if (manager->get_render_target() == nullptr) {
        if (all_positions_received()) manager->setVisible(true);
        return;
    }
    CCSprite* sprite = manager->get_render_target()->getSprite();
    const SLAVE_RECT frame = picture_frame();
    const float content_width = sprite->getContentSize().width;
    if (content_width <= 0.0f) return;
    // Sized and placed in the shared frame the same way as the backglass, so the two pictures keep
    // their relative layout.
    const float sx = speaker_panel_scale * frame.width / content_width;
    sprite->setScaleX(sx);
    sprite->setScaleY(speaker_panel_y_scale_multiplier * sx);
    sprite->setPosition(CCPoint(frame.x + speaker_panel_position.x * frame.width,
                                frame.y + speaker_panel_position.y * frame.height));
    if (all_positions_received()) sprite->setVisible(true);
}
