#pragma once
// The balls: every ball, its mirror image in the glossy playfield and its shadow are ray traced
// per pixel by fragment shaders over a screen quad that just covers the ball. Two BALL_DISPLAY
// nodes (layers 6 and 8), a BALL_REFLECTION (layer 9, additive) and a BALL_SHADOW (layer 10,
// reverse-subtract) are fed once per rendered frame from the machine's ball records by
// BALL_SPRITES. Each class shares one program among its nodes. Positions are in points of the
// table camera's screen; world units are metres, z up, the playfield at z = 0.
#include <GL/glew.h>

#include "engine/nodes/CCNode.h"
#include "engine/rendering/CCGLProgram.h"
#include "game/app/maths/maths.h"
#include "game/presentation/engine_sprite_manager.h"

class CUBE_MAP;
class PLAYFIELD_LIGHTS_TEXTURE;
class Z_BUFFER;

// Metres (a 1 1/16 inch ball).
constexpr float BALL_WORLD_RADIUS = 0.01349375f;

// Seven cube maps: 0 ambient, 1 GI, 2 DMD, 3 backbox, 4 ball surface colour, 5 ball surface
// normal, 6 combined environment (low dynamic range).
constexpr int BALL_CUBE_MAP_COUNT = 7;

class BALL_DISPLAY_BASE : public q2d::CCNode, public KEPT_PICTURE_NODE {
public:
    static constexpr int MAX_BALLS = 10;
    struct BALL_DATA {
        VECTOR3D position;
        VECTOR3D axis_a;
        VECTOR3D axis_b;
    };
    struct SCREEN_RECTANGLE {
        float left, right, bottom, top;
    };

    ~BALL_DISPLAY_BASE() override;

    // An eleventh ball is ignored.
    void add_ball(const VECTOR3D& position, const VECTOR3D& axis_a, const VECTOR3D& axis_b);
    void clear_balls() { ball_count = 0; }
    int get_ball_count() const { return ball_count; }
    const BALL_DATA& get_ball(int i) const { return balls[i]; }
    void set_blend_func(GLenum source, GLenum destination);
    void set_blend_equation(GLenum colour, GLenum alpha);
    void set_combined_cube_map(CUBE_MAP* cube);
    void move_to_layer(int layer);

    void draw() override;
    void visit() override;
    // Where every ball was and is: a ball's look follows the lights even where it rests.
    void report_changes(KEPT_PICTURE_DAMAGE& damage) override;

    virtual VECTOR2D get_ball_position(const BALL_DATA& ball) = 0;
    virtual SCREEN_RECTANGLE get_ball_rectangle(const BALL_DATA& ball) = 0;
    virtual float get_distance_from_camera(const BALL_DATA& ball) = 0;

protected:
    BALL_DISPLAY_BASE() = default;
    bool init_base(CUBE_MAP* const cubes[BALL_CUBE_MAP_COUNT], PLAYFIELD_LIGHTS_TEXTURE* lights, Z_BUFFER* z_buffer,
                   int layer);
    virtual void update_ball_data(const BALL_DATA* list, int count);
    virtual void bind_textures() = 0;
    void get_uniform_locations();
    // Every ball (n = INT_MAX), or only sorted ball n into the supersampling texture.
    void draw_balls(int n);

    CUBE_MAP* cube_maps[BALL_CUBE_MAP_COUNT] = {};
    PLAYFIELD_LIGHTS_TEXTURE* lights_texture = nullptr;
    Z_BUFFER* z_buffer = nullptr;
    enum UNIFORM {
        U_BALL_CENTRE_POSITIONS,
        U_ROTATION_MATRICES,
        U_INVERSE_ROTATION_MATRICES,
        U_PLAYFIELD_SURFACE,
        U_Z_BUFFER,
        U_BALL_Z_BUFFER_VALUES,
        U_AMBIENT_CUBE,
        U_GI_CUBE,
        U_DMD_CUBE,
        U_BACKBOX_CUBE,
        U_SURFACE_COLOUR_CUBE,
        U_SURFACE_NORMAL_CUBE,
        U_MISC_LIGHT_INTENSITY,
        UNIFORM_COUNT
    };
    int uniforms[UNIFORM_COUNT] = {};
    GLenum blend_source = GL_SRC_ALPHA, blend_destination = GL_ONE_MINUS_SRC_ALPHA;
    GLenum blend_equation_colour = GL_FUNC_ADD, blend_equation_alpha = GL_FUNC_ADD;
    BALL_DATA balls[MAX_BALLS];
    BALL_DATA sorted[MAX_BALLS];
    int ball_count = 0;
    bool holds_anti_alias_textures = false;
    SCREEN_RECTANGLE drawn_rectangles[MAX_BALLS] = {};
    int drawn_count = 0;
};

class BALL_DISPLAY : public BALL_DISPLAY_BASE {
public:
    // Autoreleased, in the sprite manager's layer; null when its program cannot be built.
    static BALL_DISPLAY* create(CUBE_MAP* const cubes[BALL_CUBE_MAP_COUNT], PLAYFIELD_LIGHTS_TEXTURE* lights,
                                Z_BUFFER* z_buffer, int layer);
    ~BALL_DISPLAY() override;
    VECTOR2D get_ball_position(const BALL_DATA& ball) override;
    SCREEN_RECTANGLE get_ball_rectangle(const BALL_DATA& ball) override;
    float get_distance_from_camera(const BALL_DATA& ball) override;

protected:
    void bind_textures() override;
};

class BALL_REFLECTION : public BALL_DISPLAY_BASE {
public:
    static BALL_REFLECTION* create(CUBE_MAP* const cubes[BALL_CUBE_MAP_COUNT], PLAYFIELD_LIGHTS_TEXTURE* lights,
                                   Z_BUFFER* z_buffer, int layer);
    ~BALL_REFLECTION() override;
    VECTOR2D get_ball_position(const BALL_DATA& ball) override;
    SCREEN_RECTANGLE get_ball_rectangle(const BALL_DATA& ball) override;
    float get_distance_from_camera(const BALL_DATA& ball) override;

protected:
    void update_ball_data(const BALL_DATA* list, int count) override;
    void bind_textures() override;
};

class BALL_SHADOW : public BALL_DISPLAY_BASE {
public:
    static BALL_SHADOW* create(CUBE_MAP* const cubes[BALL_CUBE_MAP_COUNT], PLAYFIELD_LIGHTS_TEXTURE* lights,
                               Z_BUFFER* z_buffer, int layer);
    ~BALL_SHADOW() override;
    VECTOR2D get_ball_position(const BALL_DATA& ball) override;
    SCREEN_RECTANGLE get_ball_rectangle(const BALL_DATA& ball) override;
    float get_distance_from_camera(const BALL_DATA& ball) override;
    // Full darkness resting on the playfield, none from two radii up, times the darkness factor.
    float darkness_multiplier(float z) const;

protected:
    void update_ball_data(const BALL_DATA* list, int count) override;
    void bind_textures() override;

private:
    float darkness_factor = 0.7f;
};

// The four ball nodes, fed once per rendered frame.
class BALL_SPRITES {
public:
    // Null (logged) when a node cannot be made.
    static BALL_SPRITES* create(CUBE_MAP* const cubes[BALL_CUBE_MAP_COUNT], PLAYFIELD_LIGHTS_TEXTURE* lights,
                                Z_BUFFER* z_buffer);
    ~BALL_SPRITES();
    BALL_SPRITES(const BALL_SPRITES&) = delete;
    BALL_SPRITES& operator=(const BALL_SPRITES&) = delete;

    // From the machine's exported balls: a ball record's draw-layer byte picks display B; a ball on
    // level 1 gets no reflection or shadow.
    void update();
    void set_combined_cube_map(CUBE_MAP* cube);
    BALL_DISPLAY* get_display_a() const { return display_a; }
    BALL_DISPLAY* get_display_b() const { return display_b; }
    BALL_REFLECTION* get_reflection() const { return reflection; }
    BALL_SHADOW* get_shadow() const { return shadow; }

private:
    BALL_SPRITES() = default;
    BALL_DISPLAY* display_a = nullptr;
    BALL_DISPLAY* display_b = nullptr;
    BALL_REFLECTION* reflection = nullptr;
    BALL_SHADOW* shadow = nullptr;
};

// The screen rectangle of a ball-sized sphere around a world point, widened by 4 points.
BALL_DISPLAY_BASE::SCREEN_RECTANGLE ball_screen_rectangle(const VECTOR3D& point);
// Greater y first; equal y, smaller z first.
bool ball_draw_order(const BALL_DISPLAY_BASE::BALL_DATA& a, const BALL_DISPLAY_BASE::BALL_DATA& b);
// The balls' programs for the current settings, made ahead in the program cache.
void ball_display_build_programs_ahead();
const VECTOR3D& unit_x_vector();
const VECTOR3D& unit_y_vector();
const VECTOR3D& unit_z_vector();
// The supersampling textures the ball displays share (0 without anti-aliasing, 1 for X4, 2 for
// X16); they live as long as any ball display.
int ball_anti_alias_texture_count();
// Out of whatever sprite-manager layer holds the node.
void remove_from_sprite_manager(q2d::CCNode* node);
