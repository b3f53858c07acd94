#pragma once
// The picture of the table: the pre-rendered imagery drawn by batch sprites in the sprite
// manager's layers, and over it the lights, the balls, the moving objects and the dot-matrix
// display. Built by the game scene from the settings and the table's asset folders, updated once
// per rendered frame (also while a menu is open), destroyed when the scene exits. Anything of
// the pack that is missing (a sprite, a cube face, a mask, a playfield picture) is logged and left
// out; only a missing or malformed depth image stops the table from being built. Once built, the
// per-frame update allocates nothing.
#include <climits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/nodes/CCNode.h"
#include "game/app/templates/pointers.h"
#include "game/presentation/ball_display.h"
#include "game/presentation/batch_sprite.h"
#include "game/presentation/cube_map.h"
#include "game/presentation/dot_matrix_display.h"
#include "game/presentation/object_display.h"
#include "game/presentation/playfield_lights_texture.h"
#include "game/presentation/tables/table_objects.h"
#include "game/presentation/table_view_rules.h"
#include "game/presentation/z_buffer.h"

class REPROJECTION_SPRITE;
class TIMER;

// What the renderer needs of the slave processes (the backbox, backglass and display windows on
// further monitors): implemented by the slave manager, absent with one monitor.
class TABLE_RENDERER_SLAVES {
public:
    virtual ~TABLE_RENDERER_SLAVES() = default;
    virtual int monitor_count() = 0;
    // Null when no slave shows the display.
    virtual DOT_MATRIX_FRAME_SINK* dot_matrix_display_slave() = 0;
    virtual bool has_backbox_slave() = 0;
    virtual bool has_feedback_slave() = 0;
    // Neither may block.
    virtual void send_light_values() = 0;
    virtual void send_feedback_state() = 0;
};

class TABLE_RENDERER {
public:
    static constexpr int LAMP_COUNT = 85;
    static constexpr int FLASHER_COUNT = 8;
    static constexpr int AMBIENT_GI_LEVELS = 11;

    // Null (logged) when the table cannot be drawn (no usable depth image). The nodes are the game
    // scene's and are not owned; the sprite manager must already be under the table node.
    static TABLE_RENDERER* create(q2d::CCNode* table_node, q2d::CCNode* overlay_node,
                                  TABLE_RENDERER_SLAVES* slaves = nullptr);
    ~TABLE_RENDERER();
    TABLE_RENDERER(const TABLE_RENDERER&) = delete;
    TABLE_RENDERER& operator=(const TABLE_RENDERER&) = delete;

    void update(float dt);

    // The node that carries the table picture's place on the screen.
    q2d::CCNode* table_target_node() const;
    Z_BUFFER* get_z_buffer() const { return z_buffer.get(); }
    BALL_SPRITES* get_ball_sprites() const { return ball_sprites.get(); }
    PLAYFIELD_LIGHTS_TEXTURE* get_playfield_lights_texture() const { return playfield_lights_texture.get(); }
    DOT_MATRIX_DISPLAY_OBJECT* get_dot_matrix_display() const { return dot_matrix_display.get(); }
    // A lamp's picture, single or in the lamps' shared batch; false where the pack has none.
    bool has_lamp_sprite(int lamp) const;
    bool lamps_are_batched() const { return lamp_batch_sprite != nullptr; }
    BATCH_SPRITE_WRAPPER* get_flasher_sprite(int flasher) const;
    int get_cube_maps_by_level_count() const { return int(cube_maps_by_level.size()); }
    CUBE_MAP* get_cube_map(int holder) const { return cube_maps[holder].get(); }
    unsigned get_ambient_level_count() const { return ambient_level_count; }
    unsigned get_gi_level_count() const { return gi_level_count; }
    int get_object_display_count() const { return int(object_displays.size() + moving_object_displays.size()); }
    // The flippers' displays first, then the moving objects'.
    OBJECT_DISPLAY* get_object_display(int i) const {
        return i < int(object_displays.size()) ? object_displays[std::size_t(i)].get()
                                               : moving_object_displays[std::size_t(i) - object_displays.size()].get();
    }
    TABLE_VIEW_LAYOUT get_view_layout() const { return layout; }
    unsigned cube_map_level_index() const;

private:
    TABLE_RENDERER() = default;
    bool init(q2d::CCNode* table_node, q2d::CCNode* overlay_node, TABLE_RENDERER_SLAVES* slaves);
    void set_camera();
    void create_dot_matrix_display();
    void create_light_groups();
    void create_flasher_light_groups();
    void create_cube_maps();
    void create_object_displays();
    void create_ball_sprites();
    void add_object_light_sprites(OBJECT_DISPLAY* display, const OBJECT_LIGHT_LIST& list, int layer, bool shadows);
    MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* batch_sprite_for_object(int type, int layer);
    BATCH_SPRITE_WRAPPER* create_ambient_gi_sprite(int level);
    void update_table_position();
    void update_lights();
    void update_ambient_gi_sprites();
    void update_dot_matrix_display();
    float scale_to_fit_factor() const;

    ENGINE_AUTO_POINTER<CUBE_MAP> cube_maps[6];
    std::vector<ENGINE_AUTO_POINTER<CUBE_MAP>> cube_maps_by_level;
    AUTO_POINTER<PLAYFIELD_LIGHTS_TEXTURE> playfield_lights_texture;
    AUTO_POINTER<BALL_SPRITES> ball_sprites;
    AUTO_POINTER<Z_BUFFER> z_buffer;
    std::unique_ptr<DOT_MATRIX_DISPLAY_OBJECT> dot_matrix_display;
    // Ambient, GI, DMD and backbox.
    std::unique_ptr<BATCH_SPRITE_WRAPPER> light_group_sprites[4];
    std::unique_ptr<BATCH_SPRITE_WRAPPER> lamp_sprites[LAMP_COUNT];
    // All lamps in one draw when their pictures share a sheet; INT_MAX where a lamp has none.
    MULTI_SPRITE_BATCH_SPRITE* lamp_batch_sprite = nullptr;
    int lamp_sprite_index[LAMP_COUNT] = {};
    std::unique_ptr<BATCH_SPRITE_WRAPPER> flasher_sprites[FLASHER_COUNT];
    std::unique_ptr<BATCH_SPRITE_WRAPPER> ambient_gi_sprites[AMBIENT_GI_LEVELS];
    std::vector<std::unique_ptr<OBJECT_DISPLAY>> object_displays;
    std::vector<std::unique_ptr<OBJECT_DISPLAY>> moving_object_displays;
    std::vector<MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE*> batch_sprites;
    SHARED_DELTA_LIST flipper_batch_sprites_a;
    SHARED_DELTA_LIST flipper_batch_sprites_b;
    std::map<std::pair<int, bool>, std::vector<MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE*>> object_batch_sprites;
    q2d::CCNode* table_node = nullptr;
    q2d::CCNode* overlay_node = nullptr;
    REPROJECTION_SPRITE* reprojection = nullptr;  // the sprite manager owns it
    bool scale_to_fit = false;
    int screen_rotation = 0;
    int view = 1;
    TABLE_VIEW_LAYOUT layout = {2147483648.0f, 2147483648.0f, 0.0f, 0.0f};
    float content_scale = 0.0f;
    bool is_ldr = true;
    unsigned ambient_level_count = 0;
    unsigned gi_level_count = 0;
    // The RGB back picture last shown, to tell the sprite manager when it changes.
    int shown_ambient_level = -1;
    int shown_gi_frame = -1;
    // Updates since init: the first frame uploads no held-back sheet.
    int updates_run = 0;
    TABLE_RENDERER_SLAVES* slaves = nullptr;
    // Light levels and cabinet outputs go to the slaves at most 60 times a second.
    std::unique_ptr<TIMER> slave_timer;
};

// Positions and turns a full-screen node for a screen rotation (0, +90 or -90 degrees).
void rotate_node_for_screen(q2d::CCNode* node, int rotation);

// Queues for reading and upload ahead (the sheet loader) the pictures the renderer's first frame
// shows and those it loads while it is made: the ambient and GI pictures of the first level, the
// moving objects' and flippers' own pictures, the glow layers, the playfield light pictures. The
// table's assets must be loaded.
void table_renderer_prefetch_first_frame();
// Reads and uploads the depth image (megabytes: a loading frame of its own), which the renderer
// made next takes over instead of reading it. The table's assets must be loaded.
void table_renderer_prefetch_depth_image();
// Compiles and links ahead (the program cache) the programs the renderer's first frame uses, which
// the renderer made next takes over: the light, sprite and display ones for part 0, the balls'
// (the heaviest) for part 1. The screen settings must be those of the table to come.
void table_renderer_build_programs_ahead(int part);
