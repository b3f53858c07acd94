#pragma once
// A textured sprite with cached display state (SPRITE) over its engine side (ENGINE_SPRITE, a
// CC_SPRITE node in a sprite-manager layer), and the process-wide list of live sprites.
#include <climits>
#include <vector>

#include <GL/glew.h>

#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCTexture2D.h"
#include "game/presentation/cc_sprite.h"

class ENGINE_SPRITE {
public:
    static constexpr int DEFAULT_LAYER = 6;

    // Keeps the texture (nearest-neighbour filtered) and puts a node showing it in layer 6 of the
    // sprite manager (when there is one).
    explicit ENGINE_SPRITE(q2d::CCTexture2D* texture);
    ~ENGINE_SPRITE();
    ENGINE_SPRITE(const ENGINE_SPRITE&) = delete;
    ENGINE_SPRITE& operator=(const ENGINE_SPRITE&) = delete;

    // Out of the sprite manager, for an owner that adds the node to a parent of its own.
    void detach();
    void set_layer(int layer);
    // A higher order draws earlier in its layer.
    void set_draw_order(int order);
    void set_position(const q2d::CCPoint& point);
    void set_scale(float scale);
    void set_shader_program(q2d::CCGLProgram* program);
    void set_colour(float r, float g, float b);
    void set_opacity(float opacity);
    void set_brightness(float brightness);
    void set_blend_func(GLenum source, GLenum destination);
    void set_shown(bool shown);
    CC_SPRITE* get_node() const { return node; }
    bool is_registered() const { return registered; }

private:
    CC_SPRITE* node = nullptr;
    std::vector<q2d::CCTexture2D*> textures;
    GLenum blend_source = GL_ONE;
    GLenum blend_destination = GL_ONE_MINUS_SRC_ALPHA;
    bool shown = true;
    bool visible = true;
    bool registered = false;
};

class SPRITE {
public:
    static constexpr float NOT_PLACED = 2147483648.0f;

    explicit SPRITE(q2d::CCTexture2D* texture);
    virtual ~SPRITE();
    SPRITE(const SPRITE&) = delete;
    SPRITE& operator=(const SPRITE&) = delete;

    void hide();
    void show();
    bool is_hidden() const;
    void set_position(float x, float y);
    void set_scale(float scale);
    void set_opacity(float opacity);
    void set_layer(int layer);
    void set_additive_blending();
    void set_blending(GLenum source, GLenum destination);
    void set_shader_program(q2d::CCGLProgram* program);
    ENGINE_SPRITE* get_engine_sprite() const { return engine_sprite; }

private:
    void apply_state();

    ENGINE_SPRITE* engine_sprite;
    float x = NOT_PLACED, y = NOT_PLACED;
    bool hidden = false;
    GLenum blend_source = GL_SRC_ALPHA;
    GLenum blend_destination = GL_ONE_MINUS_SRC_ALPHA;
    int draw_order = INT_MIN;
    int layer = ENGINE_SPRITE::DEFAULT_LAYER;
    float scale = 1.0f;
    float opacity = 1.0f;
    float brightness = 1.0f;
    float colour[3] = {1.0f, 1.0f, 1.0f};
};

class SPRITE_MANAGER {
public:
    void add_sprite(SPRITE* sprite);
    void remove_sprite(SPRITE* sprite);
    bool holds(const SPRITE* sprite) const;

private:
    std::vector<SPRITE*> sprites;
};

void sprite_manager_create();
// Null before sprite_manager_create and after sprite_manager_forget.
SPRITE_MANAGER* sprite_manager_get();
void sprite_manager_forget();

// A float 0..1 as a byte, rounded to the nearest and kept within 0..255.
unsigned char round_to_unsigned_byte(float value);
