/*
 * SPRITE caches position, scale, opacity, layer, draw order and blending, and forwards each change
 * to an ENGINE_SPRITE. The ENGINE_SPRITE owns a retained texture and a CC_SPRITE node placed in a
 * layer of the engine sprite manager. The constructor pushes the whole cached state once through
 * apply_state; later setters update one field at a time. Each SPRITE is also listed in the
 * process-wide SPRITE_MANAGER while one exists.
 */
#include "game/presentation/sprite.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/presentation/engine_sprite_manager.h"

using namespace q2d;

namespace {

std::unique_ptr<SPRITE_MANAGER> s_sprite_manager;

}  // namespace

// Rounds to the nearest byte and caps at 255: 0.5*255 = 127.5 gives 128, and 1.2*255 = 306 gives
// 255.
unsigned char round_to_unsigned_byte(float value) {
    if (!(value > 0.0f)) return 0;  // also NaN
    const float rounded = std::round(value);
    return rounded >= 255.0f ? 255 : static_cast<unsigned char>(rounded);
}

ENGINE_SPRITE::ENGINE_SPRITE(CCTexture2D* texture) {
    if (texture != nullptr) {
        // Both this retain and the node created below are balanced by releases in the destructor.
        texture->retain();
        textures.push_back(texture);
    }
    for (CCTexture2D* each : textures) each->setAliasTexParameters();
    node = new CC_SPRITE();
    if (texture != nullptr) {
        node->initWithTexture(texture);
    } else {
        node->init();
    }
    if (ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get()) {
        manager->add_sprite_node(node, DEFAULT_LAYER);
        // registered is true only when the manager actually parented the node; detach, set_layer
        // and the destructor touch the manager only while it is.
        registered = node->getParent() != nullptr;
    }
}

ENGINE_SPRITE::~ENGINE_SPRITE() {
    if (registered) {
        ENGINE_SPRITE_MANAGER::remove_node(node);
        node->setZOrder(0);
    }
    node->release();
    for (CCTexture2D* texture : textures) texture->release();
    textures.clear();
}

void ENGINE_SPRITE::detach() {
    if (!registered) return;
    ENGINE_SPRITE_MANAGER::remove_node(node);
    node->setZOrder(0);
    registered = false;
}

void ENGINE_SPRITE::set_layer(int layer) {
    if (!registered) return;
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    // The node leaves its layer and rejoins the manager in the new one; with no manager it stays
    // out and the sprite stops being registered.
    ENGINE_SPRITE_MANAGER::remove_node(node);
    if (manager != nullptr) manager->add_sprite_node(node, layer);
    registered = node->getParent() != nullptr;
}

void ENGINE_SPRITE::set_draw_order(int order) {
    if (node->getParent() == nullptr) return;
    // The order is negated into the z order, so order 5 becomes -5 and sorts before order 0;
    // INT_MIN passes through because negating it overflows an int.
    node->getParent()->reorderChild(node, order == INT_MIN ? INT_MIN : -order);
}

void ENGINE_SPRITE::set_position(const CCPoint& point) { node->setPosition(point); }

void ENGINE_SPRITE::set_scale(float scale) { node->setScale(scale); }

void ENGINE_SPRITE::set_shader_program(CCGLProgram* program) { node->setShaderProgram(program); }

void ENGINE_SPRITE::set_colour(float r, float g, float b) {
    node->setColor(ccColor3B{round_to_unsigned_byte(r * 255.0f), round_to_unsigned_byte(g * 255.0f),
                             round_to_unsigned_byte(b * 255.0f)});
}

void ENGINE_SPRITE::set_opacity(float opacity) { node->setOpacity(round_to_unsigned_byte(opacity * 255.0f)); }

void ENGINE_SPRITE::set_brightness(float brightness) { node->set_brightness(brightness); }

void ENGINE_SPRITE::set_blend_func(GLenum source, GLenum destination) {
    blend_source = source;
    blend_destination = destination;
    node->setBlendFunc(ccBlendFunc{source, destination});
}

void ENGINE_SPRITE::set_shown(bool value) {
    shown = value;
    // Nothing in this file changes visible, so the node's visibility follows shown.
    node->setVisible(shown && visible);
}

SPRITE::SPRITE(CCTexture2D* texture) : engine_sprite(new ENGINE_SPRITE(texture)) {
    // Pushes the defaults, draw order INT_MIN and layer 6 among them, so the node matches the
    // cached fields from the start.
    apply_state();
    if (SPRITE_MANAGER* manager = sprite_manager_get()) manager->add_sprite(this);
}

SPRITE::~SPRITE() {
    delete engine_sprite;
    engine_sprite = nullptr;
    hidden = true;
    if (SPRITE_MANAGER* manager = sprite_manager_get()) manager->remove_sprite(this);
}

void SPRITE::apply_state() {
    engine_sprite->set_position(CCPoint(x, y));
    engine_sprite->set_scale(scale);
    engine_sprite->set_draw_order(draw_order);
    engine_sprite->set_opacity(opacity);
    engine_sprite->set_brightness(brightness);
    engine_sprite->set_colour(colour[0], colour[1], colour[2]);
    engine_sprite->set_layer(layer);
    engine_sprite->set_blend_func(blend_source, blend_destination);
}

void SPRITE::hide() {
    hidden = true;
    engine_sprite->set_shown(false);
}

void SPRITE::show() {
    hidden = false;
    engine_sprite->set_shown(true);
}

// True only while the engine side and its node exist and the last call was hide rather than show.
bool SPRITE::is_hidden() const { return engine_sprite != nullptr && engine_sprite->get_node() != nullptr && hidden; }

void SPRITE::set_position(float new_x, float new_y) {
    x = new_x;
    y = new_y;
    engine_sprite->set_position(CCPoint(x, y));
}

void SPRITE::set_scale(float value) {
    scale = value;
    engine_sprite->set_scale(scale);
}

void SPRITE::set_opacity(float value) {
    opacity = value;
    engine_sprite->set_opacity(opacity);
}

void SPRITE::set_layer(int value) {
    if (value != layer) {
        layer = value;
        engine_sprite->set_layer(layer);
    }
    // The first call also turns the initial INT_MIN draw order into 0, even when the layer is
    // unchanged.
    if (draw_order == INT_MIN) {
        draw_order = 0;
        engine_sprite->set_draw_order(draw_order);
    }
}

void SPRITE::set_additive_blending() {
    // The source, weighted by its alpha, is added to what is already drawn, so overlaps brighten.
    blend_source = GL_SRC_ALPHA;
    blend_destination = GL_ONE;
    engine_sprite->set_blend_func(blend_source, blend_destination);
}

void SPRITE::set_blending(GLenum source, GLenum destination) {
    blend_source = source;
    blend_destination = destination;
    engine_sprite->set_blend_func(blend_source, blend_destination);
}

void SPRITE::set_shader_program(CCGLProgram* program) { engine_sprite->set_shader_program(program); }

void SPRITE_MANAGER::add_sprite(SPRITE* sprite) {
    // Linear search; a sprite already listed is not added again, so remove_sprite needs to erase
    // only the first match.
    if (!holds(sprite)) sprites.push_back(sprite);
}

void SPRITE_MANAGER::remove_sprite(SPRITE* sprite) {
    const auto found = std::find(sprites.begin(), sprites.end(), sprite);
    if (found != sprites.end()) sprites.erase(found);
}

bool SPRITE_MANAGER::holds(const SPRITE* sprite) const {
    return std::find(sprites.begin(), sprites.end(), sprite) != sprites.end();
}

void sprite_manager_create() {
    // A second call keeps the existing list; while none exists, SPRITE constructors and
    // destructors skip it.
    if (!s_sprite_manager) s_sprite_manager = std::make_unique<SPRITE_MANAGER>();
}

SPRITE_MANAGER* sprite_manager_get() { return s_sprite_manager.get(); }

void sprite_manager_forget() { s_sprite_manager.reset(); }
