#pragma once
// The light the playfield gives off, as seen from the table camera, in an off-screen texture the
// ball shaders sample: either composed from per-light playfield pictures weighted by the current
// light levels, or (full-resolution setting, render-target screen modes) copied from the rendered
// table itself. Pictures that cannot be loaded leave their slot empty and are skipped.
#include <vector>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCTexture2D.h"
#include "game/app/templates/pointers.h"

class PLAYFIELD_LIGHTS_TEXTURE {
public:
    static constexpr int LAMP_COUNT = 85;
    static constexpr int FLASHER_COUNT = 8;
    static constexpr int GROUP_COUNT = 4;

    // Copies the centre of a render target into the lights texture, upside down, while layer 12
    // of the sprite manager is drawn.
    class RENDER_TEXTURE_COPIER : public q2d::CCNode {
    public:
        static RENDER_TEXTURE_COPIER* create(q2d::CCRenderTexture* source, q2d::CCRenderTexture* destination);
        ~RENDER_TEXTURE_COPIER() override;
        void draw() override;

    private:
        RENDER_TEXTURE_COPIER() = default;
        q2d::CCRenderTexture* source = nullptr;
        q2d::CCRenderTexture* destination = nullptr;
    };

    // A picture with the mapping from the whole picture's coordinates to its own: a light's is
    // cut to the patch it lights (`LIT_CROP`), the rest map as they are.
    struct IMAGE {
        q2d::CCTexture2D* texture = nullptr;
        float scale[2] = {1.0f, 1.0f};
        float offset[2] = {0.0f, 0.0f};
    };

    // Null (logged) when no lights texture can be made. A GI level count of 0 means no
    // combination pictures (the ambient level count is then ignored).
    static PLAYFIELD_LIGHTS_TEXTURE* create(unsigned ambient_levels, unsigned gi_levels);
    // Queues the pictures create loads for reading and upload ahead (the sheet loader).
    static void prefetch(unsigned ambient_levels, unsigned gi_levels);
    ~PLAYFIELD_LIGHTS_TEXTURE();
    PLAYFIELD_LIGHTS_TEXTURE(const PLAYFIELD_LIGHTS_TEXTURE&) = delete;
    PLAYFIELD_LIGHTS_TEXTURE& operator=(const PLAYFIELD_LIGHTS_TEXTURE&) = delete;

    // Composes the texture again when what it shows changed and something samples it: while no
    // ball is drawn (`wanted` false) nothing reads it, and a renderer on the CPU would pay for
    // every pass of it.
    void update(bool wanted = true);
    // Composing passes drawn since the texture was made (for tests).
    int get_draw_count() const { return draw_count; }
    unsigned int get_texture_name() const;
    float get_aspect() const;
    unsigned int get_ambient_texture_name() const;
    unsigned int get_gi_texture_name() const;
    q2d::CCRenderTexture* get_render_texture() const { return lights_texture.get(); }
    bool is_copy_mode() const { return copy_mode; }
    int get_loaded_image_count() const;
    int get_current_combination() const { return current_combination; }

private:
    PLAYFIELD_LIGHTS_TEXTURE() = default;
    bool init(unsigned ambient_levels, unsigned gi_levels);
    void collect_lights();
    void draw_lights();
    int choose_combination() const;
    // Loads the combination pictures of an ambient level, once.
    void load_combination_level(unsigned level);

    ENGINE_AUTO_POINTER<q2d::CCRenderTexture> lights_texture;
    // Sums up to four weighted pictures a pass over the whole texture, passes added.
    ENGINE_AUTO_POINTER<q2d::CCGLProgram> composer;
    int composer_intensities = -1;
    int composer_mappings[4] = {-1, -1, -1, -1};
    float extent[2] = {1.0f, 1.0f};
    struct WEIGHTED {
        unsigned int name;
        float intensity;
        const IMAGE* image;
    };
    std::vector<WEIGHTED> pending;  // reserved once; filled every update
    std::vector<WEIGHTED> drawn;    // what the texture holds
    bool drawn_valid = false;
    int draw_count = 0;
    ENGINE_AUTO_POINTER<RENDER_TEXTURE_COPIER> copier;
    IMAGE lamp_images[LAMP_COUNT];
    IMAGE flasher_images[FLASHER_COUNT];
    IMAGE group_images[GROUP_COUNT];
    std::vector<q2d::CCTexture2D*> combination_images;  // null until their level is first shown
    std::vector<bool> combination_levels_tried;
    int current_combination = 2147483647;
    bool ambient_gi_only = false;
    bool copy_mode = false;
    unsigned ambient_level_count = 0;
    unsigned gi_level_count = 0;
};

// The composing program for the current settings, made ahead in the program cache.
void playfield_lights_build_program_ahead();
