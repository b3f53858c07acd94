#pragma once
// Batch sprites: nodes that upload every frame of one or more database sprites into one vertex
// and one index buffer when they are built, and draw only the current frame's index range.
// Vertices are 12 bytes: i16 x, y in half pixels; u16 u, v normalised; u16 sprite number. Each
// kind shares one shader program among its nodes. Every sheet keeps its slot in the texture list
// (null when it failed to load, or while the sheet loader still holds it back) so a frame's sheet
// position always names its own texture; a frame without a texture is not drawn.
#include <GL/glew.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/nodes/CCNode.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCTexture2D.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/sheet_loader.h"
#include "game/presentation/sprite_database.h"

class BATCH_SPRITE_BASE : public q2d::CCNode, public SHEET_WAITER, public KEPT_PICTURE_NODE {
public:
    static constexpr int DEFAULT_LAYER = 6;
    // Indices are 16-bit: a node never holds more vertices than they can address.
    static constexpr unsigned MAX_VERTICES = 65536;

    struct FRAME {
        std::uint32_t index_count = 0;
        std::uint32_t first_index = 0;
        std::uint32_t sheet = 0;
        float value = 0.0f;
        std::vector<unsigned short> indices;  // rebased onto the node's vertex buffer
        float box[4] = {};                    // left, bottom, right, top in the node's coordinates
    };
    struct SPRITE {
        SPRITE_INFO* info = nullptr;
        std::vector<FRAME> frames;
        int current_frame = 0;
        float intensity = 1.0f;
        bool visible = true;
        int first_texture = 0;  // its first sheet's slot in the node's texture list
        int texture_count = 0;
    };

    ~BATCH_SPRITE_BASE() override;

    int get_sprite_count() const { return int(sprites.size()); }
    int get_frame_count(int sprite = 0) const;
    int get_frame(int sprite = 0) const;
    // Out-of-range sprites and frames are ignored.
    void set_frame(int sprite, int frame);
    void set_frame(int frame) { set_frame(0, frame); }
    void set_progress(int sprite, float progress);
    void set_progress(float progress) { set_progress(0, progress); }
    void set_intensity(int sprite, float intensity);
    void set_intensity(float intensity) { set_intensity(0, intensity); }
    float get_intensity(int sprite = 0) const;
    float get_frame_value(int sprite = 0) const;
    void show_sprite(int sprite);
    void hide_sprite(int sprite);
    bool is_sprite_visible(int sprite) const;
    void hide() { setVisible(false); }
    void show() { setVisible(true); }
    bool is_visible() { return isVisible(); }
    void set_blend_func(GLenum source, GLenum destination);
    void set_additive_blending();
    void set_subtractive_blending();
    bool is_subtractive() const { return blend_equation_colour == GL_FUNC_REVERSE_SUBTRACT; }
    int get_layer() const { return layer; }
    void set_layer(int layer);
    void set_draw_order(int order);
    void set_position(const q2d::CCPoint& point) { setPosition(point); }
    unsigned int get_texture_name() const;
    // Rebuilds a multi-sprite node's index buffer from its visible sprites' current frames.
    void update_indices();

    // For tests and the renderer's statistics.
    const SPRITE* get_sprite(int sprite) const;
    int get_current_index_count() const { return current_index_count; }
    unsigned get_vertex_count() const { return vertex_total; }
    q2d::CCTexture2D* texture_for(int sprite, std::uint32_t sheet) const;

    void sheet_arrived(int slot, q2d::CCTexture2D* texture) override;
    // Per sprite: where its frame was and is, when what it draws changed.
    void report_changes(KEPT_PICTURE_DAMAGE& damage) override;

protected:
    // Everything sprite s's pixels depend on, hashed; 0 when it draws nothing.
    virtual std::uint64_t drawn_look(int sprite) const = 0;
    std::uint64_t look_of(int sprite, std::uint64_t more) const;

    // A node of the database sprite (none for -1) with that texture-name suffix.
    BATCH_SPRITE_BASE(int sprite_number, const std::string& suffix, bool multi_sprite);

    struct PENDING {
        int number;
        std::string suffix;
    };
    void build_buffers(const std::vector<PENDING>& pending);
    void bind_layout();
    void unbind_layout();
    void begin_srgb_writes();
    void end_srgb_writes();
    void join_default_layer();

    std::vector<SPRITE> sprites;
    std::vector<q2d::CCTexture2D*> textures;
    GLenum blend_source = GL_ONE;
    GLenum blend_destination = GL_ONE_MINUS_SRC_ALPHA;
    GLenum blend_equation_colour = GL_FUNC_ADD;
    GLenum blend_equation_alpha = GL_FUNC_ADD;
    bool dirty = false;
    int layer = DEFAULT_LAYER;
    unsigned vertex_buffer = 0;
    unsigned index_buffer = 0;
    unsigned index_total = 0;
    unsigned vertex_total = 0;
    unsigned index_buffer_size = 0;
    int current_index_count = 0;
    bool multi_sprite;

private:
    void load_textures(SPRITE& sprite, const std::string& suffix);
    struct DRAWN {
        std::uint64_t look = 0;
        int frame = -1;
    };
    std::vector<DRAWN> drawn;
};

// One sprite drawn with one intensity as its tint; starts additive.
class BATCH_SPRITE : public BATCH_SPRITE_BASE {
public:
    BATCH_SPRITE(int sprite_number, const std::string& suffix);
    ~BATCH_SPRITE() override;
    void draw() override;

protected:
    std::uint64_t drawn_look(int sprite) const override;
};

class MULTI_SPRITE_BATCH_SPRITE_BASE : public BATCH_SPRITE_BASE {
public:
    // INT_MAX (nothing added) when the node is full; otherwise the sprite's position in the node.
    virtual int add_sprite(int sprite_number, const std::string& suffix);
    bool has_room() const { return int(sprite_numbers.size()) < max_sprite_count; }
    bool shares_sheet(int sprite_number) const;
    // Builds the buffers of every added sprite; once.
    void build();
    int get_max_sprite_count() const { return max_sprite_count; }

protected:
    explicit MULTI_SPRITE_BATCH_SPRITE_BASE(int max_sprites);
    int max_sprite_count;
    std::vector<int> sprite_numbers;
    std::vector<std::string> suffixes;
    bool built = false;
};

// Up to 100 sprites of one sheet in one draw, each with its own intensity.
class MULTI_SPRITE_BATCH_SPRITE : public MULTI_SPRITE_BATCH_SPRITE_BASE {
public:
    static constexpr int MAX_SPRITES = 100;
    MULTI_SPRITE_BATCH_SPRITE();
    ~MULTI_SPRITE_BATCH_SPRITE() override;
    int add_sprite(int sprite_number, const std::string& suffix) override;
    void draw() override;

protected:
    std::uint64_t drawn_look(int sprite) const override;

private:
    std::vector<q2d::ccColor4F> colours;
};

// Up to two sprites (one where the driver cannot index sampler arrays), each blending a list of
// textures with intensities, four a pass; passes after the first add up.
class MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE : public MULTI_SPRITE_BATCH_SPRITE_BASE {
public:
    struct TEXTURE_INFO {
        unsigned int name;
        float intensity;
    };
    MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE();
    ~MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE() override;
    int add_sprite(int sprite_number, const std::string& suffix) override;
    void add_texture(int sprite, unsigned int name, float intensity);
    void reset_textures(int sprite);
    void draw() override;
    int get_pass_count() const;
    int get_texture_count(int sprite) const {
        return sprite >= 0 && sprite < int(texture_lists.size()) ? int(texture_lists[std::size_t(sprite)].size()) : 0;
    }

protected:
    std::uint64_t drawn_look(int sprite) const override;

private:
    std::vector<std::vector<TEXTURE_INFO>> texture_lists;
};

// One sprite blending any number of textures, four a pass.
class MULTI_TEXTURE_BATCH_SPRITE : public BATCH_SPRITE_BASE {
public:
    struct TEXTURE_INFO {
        unsigned int name;
        float intensity;
    };
    explicit MULTI_TEXTURE_BATCH_SPRITE(int sprite_number);
    ~MULTI_TEXTURE_BATCH_SPRITE() override;
    void add_texture(unsigned int name, float intensity);
    void reset_textures();
    void draw() override;
    int get_pass_count() const;

protected:
    std::uint64_t drawn_look(int sprite) const override;

private:
    std::vector<TEXTURE_INFO> texture_list;
};

// The renderer's handle on one BATCH_SPRITE; over a missing sprite (-1) it has no frames and
// draws nothing.
class BATCH_SPRITE_WRAPPER {
public:
    explicit BATCH_SPRITE_WRAPPER(int sprite_index);
    ~BATCH_SPRITE_WRAPPER();
    BATCH_SPRITE_WRAPPER(const BATCH_SPRITE_WRAPPER&) = delete;
    BATCH_SPRITE_WRAPPER& operator=(const BATCH_SPRITE_WRAPPER&) = delete;

    void hide();
    void show();
    int get_frame_count() const { return sprite->get_frame_count(0); }
    void set_frame(int frame) { sprite->set_frame(0, frame); }
    void set_progress(float progress) { sprite->set_progress(0, progress); }
    void set_intensity(float intensity) { sprite->set_intensity(0, intensity); }
    void set_layer(int layer) { sprite->set_layer(layer); }
    void set_blend_func(GLenum source, GLenum destination) { sprite->set_blend_func(source, destination); }
    void set_additive_blending() { sprite->set_blend_func(GL_SRC_ALPHA, GL_ONE); }
    void set_intensity_and_visibility(float intensity);
    BATCH_SPRITE* get_batch_sprite() const { return sprite; }

private:
    BATCH_SPRITE* sprite;
};

// The batch kinds' programs the table's first frame uses, made ahead in the program cache.
void batch_sprites_build_programs_ahead();
