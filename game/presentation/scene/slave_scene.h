#pragma once
// What a slave process shows on its monitor: by its name the backglass picture, the backbox's
// speaker panel with its lights, and the display as a dotted overlay. It opens the queues its
// master made, reports ready, and then only follows the master's messages, each checked before it
// changes anything: placements, light levels, display frames, rotation, full screen, and the end.
// It reports its window's place back, and ends by itself when the master has gone.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/nodes/CCLayer.h"
#include "game/app/templates/pointers.h"
#include "game/presentation/slave_protocol/slave_master_watch.h"
#include "game/presentation/slave_protocol/slave_protocol.h"
#include "game/presentation/slave_protocol/slave_queue.h"

namespace q2d {
class CCScene;
class CCSprite;
}  // namespace q2d

class OVERLAY_DOT_MATRIX_DISPLAY;
class BATCH_SPRITE_WRAPPER;

// Opens an existing queue of the master's (with the test prefix, if any); null, logged, on failure.
std::unique_ptr<SLAVE_QUEUE> open_slave_message_queue(const std::string& name, std::size_t message_size);

// Light levels beyond the sliders' strongest boost are not light levels.
constexpr float SLAVE_SCENE_LIGHT_LEVEL_MAX = 8.0f;
// The checks on a received command before it changes anything: placements must be finite and are
// clamped into the ranges the master's settings keep (positions 0..1, the display's scale 0.1..3,
// the pictures' 0.5..1.5, height multipliers 0.5..3), the rotation must be 0..2, light levels
// finite and are clamped to 0..SLAVE_SCENE_LIGHT_LEVEL_MAX, a flag byte other than 0 reads as 1.
// Null when the message is taken (as clamped in place), otherwise why it is refused.
const char* slave_scene_check_message(SLAVE_MESSAGE& message);
// A received display page of `size` bytes into the page shown, levels above the display's largest
// shown at it; false, the page untouched, unless it is a whole page.
bool slave_scene_take_page(const unsigned char* received, std::size_t size, std::uint8_t* page);

bool slave_shows_backglass(const std::string& name);
bool slave_is_backbox(const std::string& name);
bool slave_shows_dot_matrix_display(const std::string& name);

// A rectangle in the slave's root node: left, bottom, width, height in points.
struct SLAVE_RECT {
    float x = 0, y = 0, width = 0, height = 0;
};
// One picture of a slave window as the master places it: its height over its width as drawn at
// scale 1, its centre as fractions of the frame's width and height, its scale of the frame's width
// and its height multiplier.
struct SLAVE_PICTURE {
    float aspect = 1.0f;
    float position_y = 0.5f;
    float scale = 1.0f;
    float y_scale_multiplier = 1.0f;
    float position_x = 0.5f;
};
// Where the master's factory placement (its settings' defaults) puts the backglass and the speaker
// panel; the frame is chosen for them.
constexpr SLAVE_POSITION SLAVE_FACTORY_BACKGLASS_POSITION{0.5f, 0.5f};
constexpr SLAVE_POSITION SLAVE_FACTORY_SPEAKER_PANEL_POSITION{0.5f, 0.25f};
// The frame the master's placement is taken in: positions are fractions of it, widths its width
// times the scale. Its shape is the root's when the root is tall enough for every picture to show
// whole and none to cover another that sits above or below it, else the lowest that is; then it is
// scaled, up or down, until the pictures together fill the root's width or height, and centred on
// them. So at the placement given (the factory placement, in the scene) the pictures fill the
// window on one side, their aspect kept; the frame itself may reach beyond the root.
SLAVE_RECT slave_picture_frame(float root_width, float root_height, const std::vector<SLAVE_PICTURE>& pictures);
// The display's dot size in the "dmd" window: the master's scale 1 fits the display in the window
// (as wide, or as tall, as it allows); `dmd_scale` is the master's scale over 3, as received.
float dmd_window_dot_scale(float dmd_scale, float y_scale_multiplier, float root_width, float root_height);
// Where the speaker panel's display window is when the panel is drawn at its placement (position
// as fractions of the root, scale of the root's width, height multiplier) in a root of that size.
SLAVE_RECT speaker_panel_display_window(float root_width, float root_height, float position_x, float position_y,
                                        float scale, float y_scale_multiplier);
// The display's dot size (points a dot) in the backbox window: the master's scale 1 fills the
// panel's window across (whole points a dot while dots are small, never wider than the window);
// `dmd_scale` is the master's scale over 3, as received.
float backbox_display_dot_scale(float dmd_scale, const SLAVE_RECT& window);

class SLAVE_SCENE : public q2d::CCLayer {
public:
    static constexpr int LIGHT_GROUP_COUNT = SLAVE_LIGHT_GROUP_COUNT;
    static constexpr int LAMP_COUNT = SLAVE_LAMP_COUNT;
    static constexpr int FLASHER_COUNT = SLAVE_FLASHER_COUNT;

    // A scene holding a new slave scene named after the command line's slave name; null on failure.
    static q2d::CCScene* create_scene();
    // For a given name (tests); constructed, initialised, autoreleased.
    static SLAVE_SCENE* create(const std::string& name);

    ~SLAVE_SCENE() override;

    virtual bool init();
    void update(float dt) override;
    void onExit() override;

    // What the scene holds now (tests).
    bool all_positions_received() const;
    bool backglass_shown() const;
    bool speaker_panel_shown() const;
    bool dot_matrix_display_shown() const;
    float get_dmd_scale() const { return dmd_scale; }
    float get_dmd_y_scale_multiplier() const { return dmd_y_scale_multiplier; }

private:
    explicit SLAVE_SCENE(std::string name);
    void create_speaker_panel();
    void send_ready();
    void drain_command_queue();
    void handle_command(const SLAVE_MESSAGE& message);
    void drain_frame_queue();
    void report_window();
    void update_dot_matrix_display();
    void update_backglass();
    void update_speaker_panel();
    SLAVE_RECT picture_frame() const;
    void end_when_master_has_gone();
    void release_speaker_panel();

    std::string slave_name;
    ENGINE_AUTO_POINTER<q2d::CCNode> root_node;
    std::unique_ptr<OVERLAY_DOT_MATRIX_DISPLAY> dot_matrix_display;
    std::unique_ptr<SLAVE_QUEUE> command_queue;
    std::unique_ptr<SLAVE_QUEUE> reply_queue;
    std::unique_ptr<SLAVE_QUEUE> frame_queue;
    SLAVE_WINDOW_RECTANGLE last_window_rectangle{};

    SLAVE_POSITION dmd_position{0.5f, 0.5f};
    float dmd_scale = 1.0f;
    float dmd_y_scale_multiplier = 1.0f;
    bool dmd_flipped = false;

    q2d::CCSprite* backglass_sprite = nullptr;
    std::unique_ptr<BATCH_SPRITE_WRAPPER> light_group_sprites[LIGHT_GROUP_COUNT];
    std::unique_ptr<BATCH_SPRITE_WRAPPER> lamp_sprites[LAMP_COUNT];
    std::unique_ptr<BATCH_SPRITE_WRAPPER> flasher_sprites[FLASHER_COUNT];
    bool speaker_panel_created = false;
    bool sprite_manager_made = false;

    SLAVE_POSITION backglass_position{0.5f, 0.5f};
    float backglass_scale = 1.0f;
    float backglass_y_scale_multiplier = 1.0f;
    SLAVE_POSITION speaker_panel_position{0.5f, 0.5f};
    float speaker_panel_scale = 1.0f;
    float speaker_panel_y_scale_multiplier = 1.0f;

    bool backglass_position_received = true;
    bool speaker_panel_position_received = true;
    bool dmd_position_received = true;

    // The master: the slave ends when it has gone.
    SLAVE_MASTER_WATCH master_watch;
    bool ending = false;
};
