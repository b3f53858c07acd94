#pragma once
// The engine sprite the display objects draw with: extra textures on further units, a brightness
// that scales the vertex colour, texture coordinates or corner positions of its own, and optional
// matrices and a viewport of its own for its draw.
#include <memory>
#include <vector>

#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/kazmath/kazmath.h"

class CC_SPRITE : public q2d::CCSprite {
public:
    struct TEXTURE_INFO {
        unsigned int name;
        int unit;
    };
    struct VERTEX {
        float position[3];
        float colour[4];
        float texture_coordinate[2];
    };
    static_assert(sizeof(VERTEX) == 36, "the attribute pointers assume 36-byte vertices");

    CC_SPRITE();
    ~CC_SPRITE() override;
    // Autoreleased, or null when the texture cannot be shown.
    static CC_SPRITE* create_with_texture(q2d::CCTexture2D* texture);

    void add_texture(int unit, unsigned int name);
    // Replaces the name on the first entry of that unit; nothing when the unit has none.
    void set_texture(int unit, unsigned int name);
    const std::vector<TEXTURE_INFO>& get_textures() const { return textures; }
    void set_brightness(float value) { brightness = value; }
    float get_brightness() const { return brightness; }
    void set_modelview_matrix(const kmMat4& matrix);
    void set_projection_matrix(const kmMat4& matrix);
    // Texture coordinates of a rectangle (x, y, width, height) in place of the quad's.
    void set_texture_coordinates(float x, float y, float width, float height);
    // Corner positions in place of the quad's.
    void set_vertex_positions(const float top_left[3], const float top_right[3], const float bottom_left[3],
                              const float bottom_right[3]);
    // In points; the draw uses it in pixels. GL viewports are whole pixels, so the draw takes the
    // whole-pixel rectangle around it and moves and scales the projection to keep the place exact.
    void set_viewport(float x, float y, float width, float height);

    void draw() override;

private:
    VERTEX vertices[4];
    VERTEX overrides[4];  // top left, bottom left, top right, bottom right
    float brightness;
    std::vector<TEXTURE_INFO> textures;
    bool use_override_texture_coordinates;
    bool use_override_positions;
    std::unique_ptr<kmMat4> modelview, projection, saved_modelview, saved_projection;
    float viewport[4];  // pixels
    bool has_viewport;
};
