#pragma once
// The machine's 128 by 32 dot-matrix display on screen: inside the pre-rendered backbox (with dot
// masks and a reflection in the playfield glass), as a dotted overlay above the table, or only
// forwarded to the process that shows it. A new frame is noticed by the machine's frame counter;
// three textures take the frames in turn so an upload never waits for the one being drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/nodes/CCLayer.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCTexture2D.h"
#include "game/presentation/sprite.h"

class DOT_MATRIX_DISPLAY_OBJECT {
public:
    virtual ~DOT_MATRIX_DISPLAY_OBJECT() = default;
    virtual void update() = 0;
    virtual bool is_enabled() const { return true; }
};

// Where a forwarding display sends its frames (the slave that shows the display).
class DOT_MATRIX_FRAME_SINK {
public:
    virtual ~DOT_MATRIX_FRAME_SINK() = default;
    // Must not block; a frame may be dropped.
    virtual void send_dot_matrix_display_frame(const std::uint8_t* page) = 0;
};

class SLAVE_DOT_MATRIX_DISPLAY : public DOT_MATRIX_DISPLAY_OBJECT {
public:
    // The sink may be null (no display slave): frames are then only counted.
    explicit SLAVE_DOT_MATRIX_DISPLAY(DOT_MATRIX_FRAME_SINK* sink) : slave(sink) {}
    void update() override;

private:
    DOT_MATRIX_FRAME_SINK* slave;
    int last_frame_count = -1;
};

class SPRITE_DOT_MATRIX_DISPLAY : public DOT_MATRIX_DISPLAY_OBJECT {
public:
    ~SPRITE_DOT_MATRIX_DISPLAY() override;
    void update() override;
    int get_current_texture() const { return current_texture; }
    int get_upload_count() const { return upload_count; }

protected:
    SPRITE_DOT_MATRIX_DISPLAY();
    q2d::CCTexture2D* textures[3] = {};
    int current_texture = 0;
    int last_frame_count = -1;
    int upload_count = 0;
};

// One display texture drawn through a mask into the table picture's place.
class DOT_MATRIX_SPRITE {
public:
    DOT_MATRIX_SPRITE(q2d::CCTexture2D* texture, const char* mask_file, const char* no_dots_mask_file);
    ~DOT_MATRIX_SPRITE();
    void set_mask_rectangle(const q2d::CCAffineTransform& transform);
    void set_mask_index(int index);
    // Drawn on the window over the table's own picture (when the table is drawn into one that is
    // shown through its sprite), or into the picture with the table.
    void set_over_table_picture(bool over);
    bool is_over_table_picture() const { return over_table_picture; }
    SPRITE* get_sprite() const { return sprite.get(); }

private:
    struct PROGRAM {
        q2d::CCGLProgram* program = nullptr;
        int mask_rectangle_location = -1;
        int dots_location = -1;
        int table_rectangle_location = -1;
        int table_decode_location = -1;
        int table_encode_location = -1;
    };
    struct MASK_TEXTURE {
        std::uint32_t x = 0, y = 0, width = 1, height = 1;
        q2d::CCTexture2D* texture = nullptr;
    };
    std::unique_ptr<SPRITE> sprite;
    PROGRAM programs[2];  // into the picture, over it on the window
    q2d::CCGLProgram* program = nullptr;  // the one in use
    MASK_TEXTURE masks[2];
    int mask_index = 0;
    bool over_table_picture = false;
};

class BACKBOX_DOT_MATRIX_DISPLAY : public SPRITE_DOT_MATRIX_DISPLAY {
public:
    explicit BACKBOX_DOT_MATRIX_DISPLAY(q2d::CCNode* table_node);
    ~BACKBOX_DOT_MATRIX_DISPLAY() override;
    void update() override;
    // Null for an index outside 0..2 or a texture that could not be made.
    DOT_MATRIX_SPRITE* get_display_sprite(int i) const { return i >= 0 && i < 3 ? display_sprites[i].get() : nullptr; }

private:
    void set_dots_visible(bool visible);
    q2d::CCNode* table_node;
    std::unique_ptr<DOT_MATRIX_SPRITE> display_sprites[3];
    std::unique_ptr<DOT_MATRIX_SPRITE> reflection_sprites[3];
};

class OVERLAY_DOT_MATRIX_DISPLAY : public SPRITE_DOT_MATRIX_DISPLAY {
public:
    explicit OVERLAY_DOT_MATRIX_DISPLAY(q2d::CCNode* parent);
    ~OVERLAY_DOT_MATRIX_DISPLAY() override;
    void update() override;

    void set_position(float px, float py);
    // The same within a rectangle of the parent (left, bottom, width, height) instead of the screen.
    void set_position_within(float px, float py, float left, float bottom, float width, float height);
    void set_scale(float s);
    void set_scale_xy(float s, float y_multiplier);
    void set_flipped(bool flipped);
    void enable() { enabled = true; }
    void disable() { enabled = false; }
    q2d::CCLayerColor* get_background_layer() const { return background_layer; }
    // The whole-number scale drawn and the dot centre and radius it gives.
    static void scale_step(float scale, int* n, float* drawn_scale, float* dot_centre, float* dot_radius);

private:
    void apply_scale();
    std::unique_ptr<SPRITE> sprites[3];
    q2d::CCGLProgram* program = nullptr;
    q2d::CCLayerColor* background_layer = nullptr;
    int dot_centre_location = -1;
    int dot_radius_location = -1;
    bool flipped = false;
    bool enabled = true;
    float scale = 1.0f;
    float y_scale_multiplier = 1.0f;
};

// The table's display programs, made ahead in the program cache.
void dot_matrix_display_build_programs_ahead();
