#pragma once
// Light sprites and object displays. A lamp, flasher or light group shows as its lit picture
// added over the table, scaled by the simulated light; a moving object (a flipper, a mechanism)
// shows as frames of its own, each carrying the light of the brightest lights that fall on it,
// folded into the object's multi-texture draw. Built once with the table renderer and updated
// once per rendered frame; nothing here allocates after the first update.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "game/presentation/batch_sprite.h"

class NEAREST_VALUE_FINDER;

struct LIGHT_SPRITE_PARAMETERS {
    int light_number = 0;
    int sprite_number = -1;
    int layer = 6;
    int draw_order = 10000;
    int blend_kind = 1;              // 1: additive, hidden at zero
    int delta_sprite_number = -1;    // -1: no delta pictures
    std::string subtractive_suffix;  // empty: no subtractive delta picture
};

using SHARED_DELTA_LIST = std::vector<MULTI_SPRITE_BATCH_SPRITE*>;

class LIGHT_SPRITE_BASE {
public:
    virtual ~LIGHT_SPRITE_BASE();
    LIGHT_SPRITE_BASE(const LIGHT_SPRITE_BASE&) = delete;
    LIGHT_SPRITE_BASE& operator=(const LIGHT_SPRITE_BASE&) = delete;

    // The brightness this light sorts by on its object.
    virtual float get_intensity() const;
    virtual float get_source_intensity() const = 0;

    void update();
    void set_frame(int frame);
    void set_progress(float progress);
    void show_all();
    void hide_all();
    void hide_lit();
    bool is_any_visible() const;
    float get_lit_intensity() const;
    unsigned int get_lit_texture_name() const;
    void set_draw_order(int order);
    void add_texture(unsigned int name, float intensity);
    void reset_textures();
    bool has_shared_lit_sprite() const { return shared_lit != nullptr; }
    MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* get_shared_lit_sprite() const { return shared_lit; }
    int get_shared_lit_position() const { return shared_lit_position; }
    bool hides_at_zero() const { return hide_at_zero; }
    int get_light_number() const { return light_number; }
    BATCH_SPRITE* get_lit_sprite() const { return lit; }
    const std::vector<BATCH_SPRITE*>& get_delta_sprites() const { return deltas; }

protected:
    LIGHT_SPRITE_BASE(const LIGHT_SPRITE_PARAMETERS& parameters, MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* shared,
                      SHARED_DELTA_LIST* additive, SHARED_DELTA_LIST* subtractive);
    void update_deltas(float intensity);
    bool lit_visible() const;

    BATCH_SPRITE* lit = nullptr;
    std::vector<BATCH_SPRITE*> deltas;
    bool hide_at_zero = false;
    MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* shared_lit = nullptr;
    MULTI_SPRITE_BATCH_SPRITE* shared_additive = nullptr;
    MULTI_SPRITE_BATCH_SPRITE* shared_subtractive = nullptr;
    int shared_lit_position = INT_MAX;
    int shared_additive_position = INT_MAX;
    int shared_subtractive_position = INT_MAX;
    int light_number = 0;
};

// Lamps and flashers put their delta pictures into the shared nodes too when given the lists, so
// that an object's many lights cost a few draws rather than two each.
class LIGHT_SPRITE : public LIGHT_SPRITE_BASE {
public:
    explicit LIGHT_SPRITE(const LIGHT_SPRITE_PARAMETERS& parameters, SHARED_DELTA_LIST* additive = nullptr,
                          SHARED_DELTA_LIST* subtractive = nullptr);
    float get_source_intensity() const override;
};

class FLASHER_SPRITE : public LIGHT_SPRITE_BASE {
public:
    explicit FLASHER_SPRITE(const LIGHT_SPRITE_PARAMETERS& parameters, SHARED_DELTA_LIST* additive = nullptr,
                            SHARED_DELTA_LIST* subtractive = nullptr);
    float get_source_intensity() const override;
};

class MISC_LIGHT_SPRITE : public LIGHT_SPRITE_BASE {
public:
    MISC_LIGHT_SPRITE(const LIGHT_SPRITE_PARAMETERS& parameters, MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* shared,
                      SHARED_DELTA_LIST* additive, SHARED_DELTA_LIST* subtractive);
    float get_intensity() const override;
    float get_source_intensity() const override;
};

class OBJECT_DISPLAY {
public:
    OBJECT_DISPLAY(MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* object_sprite, SHARED_DELTA_LIST* additive,
                   SHARED_DELTA_LIST* subtractive);
    virtual ~OBJECT_DISPLAY();
    OBJECT_DISPLAY(const OBJECT_DISPLAY&) = delete;
    OBJECT_DISPLAY& operator=(const OBJECT_DISPLAY&) = delete;

    virtual float get_frame_value() const { return 0.0f; }

    void add_flasher_light(const LIGHT_SPRITE_PARAMETERS& parameters);
    void add_lamp_light(const LIGHT_SPRITE_PARAMETERS& parameters);
    void add_misc_light(const LIGHT_SPRITE_PARAMETERS& parameters);
    void set_frame_values(const float* values, int count);
    void set_max_lights(int count) { max_lights = count; }
    void set_hide_base(bool hide) { hide_base = hide; }
    void set_draw_order_from_position(float x, float y, float z);
    void update();

    int get_light_count() const { return int(lights.size()); }
    LIGHT_SPRITE_BASE* get_light(int i) const { return lights[std::size_t(i)].get(); }

private:
    void add_light(LIGHT_SPRITE_BASE* light);
    struct LIGHT_SPRITE_INFO {
        LIGHT_SPRITE_BASE* light;
        float key;
    };

    MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* object_sprite;
    SHARED_DELTA_LIST* additive_deltas;
    SHARED_DELTA_LIST* subtractive_deltas;
    std::vector<std::unique_ptr<LIGHT_SPRITE_BASE>> lights;
    std::vector<LIGHT_SPRITE_INFO> light_order;
    std::unique_ptr<NEAREST_VALUE_FINDER> frame_values;
    int max_lights = 1000;
    bool hide_base = false;
};

class FLIPPER_OBJECT_DISPLAY : public OBJECT_DISPLAY {
public:
    FLIPPER_OBJECT_DISPLAY(MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* object_sprite, SHARED_DELTA_LIST* additive,
                           SHARED_DELTA_LIST* subtractive, int flipper);
    float get_frame_value() const override;
    int get_flipper() const { return flipper; }

private:
    int flipper;
};

class MOVING_OBJECT_DISPLAY : public OBJECT_DISPLAY {
public:
    MOVING_OBJECT_DISPLAY(MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* object_sprite, SHARED_DELTA_LIST* additive,
                          SHARED_DELTA_LIST* subtractive, int mechanism);
    float get_frame_value() const override;
    int get_mechanism() const { return mechanism; }

private:
    int mechanism;
};
