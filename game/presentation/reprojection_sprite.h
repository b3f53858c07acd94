#pragma once
// Cabinet mode: the rendered table redrawn for a playfield monitor seen at an angle. Every output
// pixel is mapped to a point on the table's glass and looked up in the rendered picture through
// the table camera. While the glass is removed a "Cabinet Mode" panel tunes the mapping live.
#include "engine/nodes/CCNode.h"
#include "engine/rendering/CCTexture2D.h"

class REPROJECTION_SPRITE : public q2d::CCNode {
public:
    // Autoreleased; null when its program cannot be built.
    static REPROJECTION_SPRITE* create(q2d::CCTexture2D* texture);
    ~REPROJECTION_SPRITE() override;

    // The glass quad's corners (top left, top right, bottom left, bottom right); only the top right
    // and the bottom left are used.
    void set_corners(const float c0[3], const float c1[3], const float c2[3], const float c3[3]);
    void draw() override;

    // The panel's "Reset to Default".
    void reset_to_defaults();

private:
    REPROJECTION_SPRITE() = default;
    bool init_with_texture(q2d::CCTexture2D* texture);
    void draw_panel();

    float positions[4][3] = {};
    float texture_coordinates[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    q2d::CCTexture2D* texture = nullptr;
    int algorithm = 1;
    float yt_power = 1.0f, x_scale = 0.93f, y_offset = 0.013f, bezier_b = 0.279f, bezier_c = 0.543f;
    float viewer_x_offset = 0.0f, viewer_y_offset = 0.0f, viewer_z_offset = 0.0f;
    float table_scale = 1.0f, table_x = 0.5f, table_y = 0.5f;
    bool settings_panel_visible = true;
    int params_location = -1, params2_location = -1, camera_location = -1, viewer_location = -1;
};

// Start-up and shut-down hooks of this unit; nothing reads their state.
void reprojection_init_globals();
void reprojection_shutdown_globals();
