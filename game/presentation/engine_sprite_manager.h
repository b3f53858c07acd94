#pragma once
// The one node everything of the table is drawn in: a stack of layers (0 in front, the highest
// number at the back), each holding engine-sprite nodes and then batch-sprite nodes, drawn back to
// front, either straight to the screen or into an off-screen target that is then shown through a
// presenting program (or, in cabinet mode, through a reprojection node that replaces it).
#include <vector>

#include "engine/base/CCAffineTransform.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/rendering/CCGLProgram.h"

// Where a node's drawing changed since it was last asked: rectangles in the node's own
// coordinates, gathered by the sprite manager in window pixels.
class KEPT_PICTURE_DAMAGE {
public:
    static constexpr int MAX_RECTANGLES = 64;
    struct BOX {
        int left, bottom, right, top;  // window pixels, right and top excluded
    };
    // Maps the node's coordinates to window pixels through the affine matrix and the GL matrices
    // and viewport given.
    void set_place(const float node_to_window[16], const int viewport[4]);
    void add(float left, float bottom, float right, float top);
    // Where the node draws now (changed or not): only the boxes it meets draw it again.
    void cover(float left, float bottom, float right, float top);
    void begin_node() { extent = BOX{0, 0, 0, 0}; }
    const BOX& node_extent() const { return extent; }
    // Everything is drawn again.
    void add_everything() { everything = true; }
    bool covers_everything() const { return everything; }
    int count() const { return boxes; }
    const BOX& box(int i) const { return list[i]; }
    void clear() {
        boxes = 0;
        everything = false;
    }
    // Joins overlapping and neighbouring boxes, and the cheapest pairs until at most `most` are left.
    void merge(int most);

private:
    // The node's rectangle in window pixels, a pixel wider on every side; false when it cannot be
    // placed (then everything is drawn again).
    bool window_box(float left, float bottom, float right, float top, BOX* box);
    float matrix[16] = {};
    int view[4] = {};
    BOX extent = {};
    BOX list[MAX_RECTANGLES] = {};
    int boxes = 0;
    bool everything = false;
};

// A node of the sprite manager's layers that can say where its drawing changed, so that the kept
// picture of the table is drawn again only there.
class KEPT_PICTURE_NODE {
public:
    virtual ~KEPT_PICTURE_NODE() = default;
    // Adds the rectangles where what the node would draw now differs from what it drew when last
    // asked (where it was and where it is), and remembers what it draws now.
    virtual void report_changes(KEPT_PICTURE_DAMAGE& damage) = 0;
};

class ENGINE_SPRITE_MANAGER : public q2d::CCNode {
public:
    // Target kinds: half-float for the HDR screen mode, sRGB for the sRGB one; any other is 8-bit.
    enum RENDER_TARGET_KIND { RENDER_TARGET_HDR = 0, RENDER_TARGET_SRGB = 1 };
    // The layer drawn after the table is on the window: over the target's picture once it is
    // shown, at the window's own pixels, or in front of layer 0 where there is no such picture.
    static constexpr int WINDOW_LAYER = -1;

    explicit ENGINE_SPRITE_MANAGER(int layer_count);
    ~ENGINE_SPRITE_MANAGER() override;

    int get_layer_count() const { return int(sprite_layers.size()); }
    // The node holding a layer's batch nodes (null outside 0..count-1).
    q2d::CCNode* get_batch_layer(int layer) const {
        return layer >= 0 && layer < int(batch_layers.size()) ? batch_layers[std::size_t(layer)] : nullptr;
    }
    // Ignored for a layer outside 0..count-1 (and not the window layer).
    void add_sprite_node(q2d::CCNode* node, int layer);
    void add_batch_node(q2d::CCNode* node, int layer);
    // Removes the node from whatever layer holds it; nothing for a node without a parent.
    static void remove_node(q2d::CCNode* node);
    // False (logged) when the target cannot be made; the layers then draw to the screen.
    bool create_render_target(int kind, int width, int height);
    // The fragment stage of the pass that shows a target of the kind on the screen.
    static const char* present_fragment(int kind);
    void update_layout();
    bool has_render_target() const { return render_target != nullptr; }
    q2d::CCRenderTexture* get_render_target() const { return render_target; }
    // Drawn in place of the target's own sprite (retained); null shows the sprite again.
    void set_reprojection_node(q2d::CCNode* node);
    bool has_reprojection() const { return reprojection != nullptr; }
    q2d::CCNode* get_reprojection_node() const { return reprojection; }
    // Whether the window layer draws over the target's picture shown through its own sprite, and
    // where that picture lies on the window (from the target's points).
    bool shows_target_picture() const { return render_target != nullptr && reprojection == nullptr; }
    q2d::CCAffineTransform target_to_window_transform();
    // How a node of the window layer that reads the target's texels must treat them to match the
    // shown picture: decode them from sRGB to add light to them, encode the sum for the window.
    bool target_texels_are_srgb() const { return target_texels_srgb; }
    bool target_picture_is_encoded() const { return target_picture_encoded; }

    // The back layer, when its owner says it is one opaque picture that seldom changes (the RGB
    // table drawn straight to the window), is drawn into a texture of the viewport's size when it
    // or its place changes and copied to the screen in the other frames: a renderer on the CPU
    // fills a copy for less than a filtered picture. The owner says when the picture changes;
    // the place (matrices, viewport, clear colour) is checked every frame. The layer is taken to lie
    // over the window as the current clear colour left it.
    void set_back_layer_cached(bool cached);
    void back_layer_changed() { back_layer_dirty = kept_back_dirty = true; }
    bool is_back_layer_cached() const { return back_layer_cached; }
    // With the back layer cached and every node of the layers able to say where its drawing
    // changed, the whole picture of the layers is kept instead, in a texture of the same kind:
    // each frame only the rectangles where a node's drawing changed are drawn again, back layer
    // first (all of it when the back layer, the set of nodes or the place changes), then the
    // picture is copied to the screen. A frame that changes nothing costs one copy. Each texture
    // is made when a frame first needs it, so the back layer's own only exists where a node
    // cannot say (the frames that draw the layers the usual way).
    // Pixels drawn again by the last frame: for tests and statistics.
    long long get_kept_picture_pixels_drawn() const { return kept_pixels_drawn; }

    void visit() override;

private:
    // Draws or copies the back layer; false when it must be drawn the usual way.
    bool visit_cached_back_layer();
    // Brings the back layer's texture up to date for the viewport, the draw framebuffer and the
    // place given; false without one.
    bool update_back_layer(const int view[4], unsigned screen, const float place[36]);
    // The back layer over the clear colour, into the bound framebuffer.
    void draw_back_layer();
    // Draws the changed parts of the kept picture and copies it to the screen; false when it
    // cannot be kept (the layers are then drawn the usual way).
    bool visit_kept_picture();
    void gather_damage(const int view[4]);
    void release_back_layer_cache();
    void release_back_layer_texture();
    void release_kept_picture();

    std::vector<q2d::CCNode*> sprite_layers;
    std::vector<q2d::CCNode*> batch_layers;
    q2d::CCNode* window_layer = nullptr;
    q2d::CCRenderTexture* render_target = nullptr;
    bool target_texels_srgb = false;
    bool target_picture_encoded = false;
    q2d::CCGLProgram* present_program = nullptr;
    q2d::CCNode* reprojection = nullptr;
    bool back_layer_cached = false;
    bool back_layer_dirty = true;
    unsigned back_layer_framebuffer = 0;
    unsigned back_layer_texture = 0;
    int back_layer_view[4] = {};
    float back_layer_place[36] = {};  // modelview, projection, clear colour
    unsigned kept_framebuffer = 0;
    unsigned kept_texture = 0;
    bool kept_valid = false;
    bool kept_back_dirty = true;  // the back layer changed since the kept picture drew it
    int kept_view[4] = {};
    float kept_place[36] = {};
    KEPT_PICTURE_DAMAGE damage;
    // The layers' nodes, front layers' last, as the kept picture last drew them.
    struct KEPT_NODE {
        q2d::CCNode* node;
        q2d::CCNode* holder;  // the layer node it is in
        q2d::CCAffineTransform place;
        KEPT_PICTURE_DAMAGE::BOX extent;
    };
    std::vector<KEPT_NODE> kept_nodes;
    std::vector<KEPT_NODE> current_nodes;
    bool current_unknown = false;  // a node that cannot say where it changed
    long long kept_pixels_drawn = 0;
};

// Creates the manager with that many layers under the parent, once; a second call does nothing.
void engine_sprite_manager_create(q2d::CCNode* parent, int layer_count);
ENGINE_SPRITE_MANAGER* engine_sprite_manager_get();
// Detaches and releases the manager.
void engine_sprite_manager_release();
