#pragma once
// The one node everything of the table is drawn in: a stack of layers (0 in front, the highest
// number at the back), each holding engine-sprite nodes and then batch-sprite nodes, drawn back to
// front, either straight to the screen or into an off-screen target that is then shown through a
// presenting program (or, in cabinet mode, through a reprojection node that replaces it).
#include <vector>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/rendering/CCGLProgram.h"

class ENGINE_SPRITE_MANAGER : public q2d::CCNode {
public:
    // Target kinds: half-float for the HDR screen mode, sRGB for the sRGB one; any other is 8-bit.
    enum RENDER_TARGET_KIND { RENDER_TARGET_HDR = 0, RENDER_TARGET_SRGB = 1 };

    explicit ENGINE_SPRITE_MANAGER(int layer_count);
    ~ENGINE_SPRITE_MANAGER() override;

    int get_layer_count() const { return int(sprite_layers.size()); }
    // Ignored for a layer outside 0..count-1.
    void add_sprite_node(q2d::CCNode* node, int layer);
    void add_batch_node(q2d::CCNode* node, int layer);
    // Removes the node from whatever layer holds it; nothing for a node without a parent.
    static void remove_node(q2d::CCNode* node);
    // False (logged) when the target cannot be made; the layers then draw to the screen.
    bool create_render_target(int kind, int width, int height);
    void update_layout();
    bool has_render_target() const { return render_target != nullptr; }
    q2d::CCRenderTexture* get_render_target() const { return render_target; }
    // Drawn in place of the target's own sprite (retained); null shows the sprite again.
    void set_reprojection_node(q2d::CCNode* node);
    bool has_reprojection() const { return reprojection != nullptr; }
    q2d::CCNode* get_reprojection_node() const { return reprojection; }

    // The back layer, when its owner says it is one opaque picture that seldom changes (the RGB
    // table drawn straight to the window), is drawn into a texture of the viewport's size when it
    // or its place changes and copied to the screen in the other frames: a renderer on the CPU
    // fills a copy for less than a filtered picture. The owner says when the picture changes;
    // the place (matrices, viewport, clear colour) is checked every frame. The layer is taken to lie
    // over the window as the current clear colour left it.
    void set_back_layer_cached(bool cached);
    void back_layer_changed() { back_layer_dirty = true; }
    bool is_back_layer_cached() const { return back_layer_cached; }

    void visit() override;

private:
    // Draws or copies the back layer; false when it must be drawn the usual way.
    bool visit_cached_back_layer();
    void release_back_layer_cache();

    std::vector<q2d::CCNode*> sprite_layers;
    std::vector<q2d::CCNode*> batch_layers;
    q2d::CCRenderTexture* render_target = nullptr;
    q2d::CCGLProgram* present_program = nullptr;
    q2d::CCNode* reprojection = nullptr;
    bool back_layer_cached = false;
    bool back_layer_dirty = true;
    unsigned back_layer_framebuffer = 0;
    unsigned back_layer_texture = 0;
    int back_layer_view[4] = {};
    float back_layer_place[36] = {};  // modelview, projection, clear colour
};

// Creates the manager with that many layers under the parent, once; a second call does nothing.
void engine_sprite_manager_create(q2d::CCNode* parent, int layer_count);
ENGINE_SPRITE_MANAGER* engine_sprite_manager_get();
// Detaches and releases the manager.
void engine_sprite_manager_release();
