/*
 * Builds the sprites that show one table object's lights and keeps them in step with the machine
 * each frame. A light's lit picture is either its own batch sprite or a slot in the object's
 * shared multi-texture sprite, and it may add additive and subtractive delta pictures, held in
 * shared delta nodes when lists are given or in sprites of its own otherwise. On each update every
 * light reads its source intensity; with a light limit the lights are ranked brightest first, and
 * the first one's shared slot takes the next ones' textures so they draw as one picture, while
 * lights past the limit are hidden. Last, a value from the subclass picks the frame or progress of
 * every visible light.
 */
#include "game/presentation/object_display.h"

#include <algorithm>

#include "game/app/maths/nearest_value_finder.h"
#include "game/app/maths/table_camera.h"
#include "game/machine/render_export.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/table_view_rules.h"

namespace {

constexpr int k_additive_delta_layer = 9;
constexpr int k_subtractive_delta_layer = 10;

// This sprite in the first shared node of the list that shares its sheet and has room (a new
// node when none does); its position there.
int place_in_shared(SHARED_DELTA_LIST& list, int sprite, const std::string& suffix, MULTI_SPRITE_BATCH_SPRITE** node) {
    // First fit: the first node sharing the sheet with room wins, and nodes are only ever added to
    // the list here.
    MULTI_SPRITE_BATCH_SPRITE* chosen = nullptr;
    for (MULTI_SPRITE_BATCH_SPRITE* candidate : list) {
        if (candidate->shares_sheet(sprite) && candidate->has_room()) {
            chosen = candidate;
            break;
        }
    }
    if (chosen == nullptr) {
        chosen = new MULTI_SPRITE_BATCH_SPRITE();
        // The suffix fixes the new node's blending for good, and candidates are not checked for
        // blending, so additive and subtractive sprites need separate lists, as the constructor
        // keeps them.
        if (suffix.empty()) {
            chosen->set_additive_blending();
            chosen->set_layer(k_additive_delta_layer);
        } else {
            chosen->set_subtractive_blending();
            chosen->set_layer(k_subtractive_delta_layer);
        }
        list.push_back(chosen);
    }
    *node = chosen;
    // The returned slot position is what later calls pass to reach this sprite in the shared node.
    return chosen->add_sprite(sprite, suffix);
}

}  // namespace

// --- LIGHT_SPRITE_BASE --------------------------------------------------------------------------

LIGHT_SPRITE_BASE::LIGHT_SPRITE_BASE(const LIGHT_SPRITE_PARAMETERS& p, MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* shared,
                                     SHARED_DELTA_LIST* additive, SHARED_DELTA_LIST* subtractive)
    : light_number(p.light_number) {
    // With a shared sprite the light never gets an own `lit`, so the methods below check both
    // forms.
    if (shared != nullptr) {
        shared_lit = shared;
        shared_lit_position = shared->add_sprite(p.sprite_number, "");
    } else {
        lit = new BATCH_SPRITE(p.sprite_number, "");
    }
    // -1 means no delta picture; the subtractive suffix is then ignored as well.
    if (p.delta_sprite_number != -1) {
        if (additive != nullptr) {
            shared_additive_position = place_in_shared(*additive, p.delta_sprite_number, "", &shared_additive);
        } else {
            auto* delta = new BATCH_SPRITE(p.delta_sprite_number, "");
            delta->set_additive_blending();
            delta->set_layer(k_additive_delta_layer);
            deltas.push_back(delta);
        }
        // The subtractive delta reuses the delta sprite number with the suffix added.
        if (!p.subtractive_suffix.empty()) {
            if (subtractive != nullptr) {
                shared_subtractive_position =
                    place_in_shared(*subtractive, p.delta_sprite_number, p.subtractive_suffix, &shared_subtractive);
            } else {
                auto* delta = new BATCH_SPRITE(p.delta_sprite_number, p.subtractive_suffix);
                delta->set_subtractive_blending();
                delta->set_layer(k_subtractive_delta_layer);
                deltas.push_back(delta);
            }
        }
    }
    // Layer, blending and draw order are set only on an own sprite; a shared slot draws with its
    // shared node's settings.
    if (lit != nullptr) {
        lit->set_layer(p.layer);
        if (p.blend_kind == 1) {
            lit->set_additive_blending();
            // Only set when `lit` exists, so update() can use `lit` without checking it.
            hide_at_zero = true;
        }
        lit->set_draw_order(p.draw_order);
    }
}

// Only the sprites this light made are detached and released; its slots stay in the shared nodes.
LIGHT_SPRITE_BASE::~LIGHT_SPRITE_BASE() {
    if (lit != nullptr) {
        ENGINE_SPRITE_MANAGER::remove_node(lit);
        lit->release();
    }
    for (BATCH_SPRITE* delta : deltas) {
        ENGINE_SPRITE_MANAGER::remove_node(delta);
        delta->release();
    }
}

bool LIGHT_SPRITE_BASE::lit_visible() const {
    if (lit != nullptr) return lit->isVisible();
    if (shared_lit != nullptr) return shared_lit->is_sprite_visible(shared_lit_position);
    return false;
}

float LIGHT_SPRITE_BASE::get_intensity() const {
    // The ranking key: source intensity times the sprite's current frame value, 0 when the lit
    // picture is hidden.
    if (lit != nullptr && lit->isVisible()) return get_source_intensity() * lit->get_frame_value(0);
    if (shared_lit != nullptr && shared_lit->is_sprite_visible(shared_lit_position)) {
        return get_source_intensity() * shared_lit->get_frame_value(shared_lit_position);
    }
    return 0.0f;
}

void LIGHT_SPRITE_BASE::update_deltas(float s) {
    // Subtractive deltas are capped at 1 while additive ones take the raw value: s = 2.5 gives
    // additive 2.5 and subtractive 1.0.
    const float c = s < 1.0f ? s : 1.0f;
    for (BATCH_SPRITE* delta : deltas) delta->set_intensity(delta->is_subtractive() ? c : s);
    if (shared_additive != nullptr) shared_additive->set_intensity(shared_additive_position, s);
    if (shared_subtractive != nullptr) shared_subtractive->set_intensity(shared_subtractive_position, c);
}

void LIGHT_SPRITE_BASE::update() {
    const float s = get_source_intensity();
    // An additive own sprite is hidden entirely at zero instead of drawn at zero intensity; its
    // intensity is set before it is shown.
    if (hide_at_zero) {
        if (s > 0.0f) {
            lit->set_intensity(s);
            update_deltas(s);
            show_all();
        } else {
            hide_all();
        }
        return;
    }
    if (lit != nullptr) lit->set_intensity(s);
    if (shared_lit != nullptr) shared_lit->set_intensity(shared_lit_position, s);
    update_deltas(s);
}

void LIGHT_SPRITE_BASE::set_frame(int frame) {
    // An own sprite holds one picture, so it is always addressed at position 0.
    if (lit != nullptr) lit->set_frame(0, frame);
    if (shared_lit != nullptr) shared_lit->set_frame(shared_lit_position, frame);
    if (deltas.empty()) {
        if (shared_additive != nullptr) shared_additive->set_frame(shared_additive_position, frame);
        if (shared_subtractive != nullptr) shared_subtractive->set_frame(shared_subtractive_position, frame);
    } else {
        for (BATCH_SPRITE* delta : deltas) delta->set_frame(0, frame);
    }
}

void LIGHT_SPRITE_BASE::set_progress(float progress) {
    if (lit != nullptr) lit->set_progress(0, progress);
    if (shared_lit != nullptr) shared_lit->set_progress(shared_lit_position, progress);
    if (deltas.empty()) {
        if (shared_additive != nullptr) shared_additive->set_progress(shared_additive_position, progress);
        if (shared_subtractive != nullptr) shared_subtractive->set_progress(shared_subtractive_position, progress);
    } else {
        for (BATCH_SPRITE* delta : deltas) delta->set_progress(0, progress);
    }
}

void LIGHT_SPRITE_BASE::show_all() {
    // Visibility is changed only where it differs from the wanted state.
    if (lit != nullptr && !lit->isVisible()) lit->setVisible(true);
    if (shared_lit != nullptr) shared_lit->show_sprite(shared_lit_position);
    for (BATCH_SPRITE* delta : deltas) {
        if (!delta->isVisible()) delta->setVisible(true);
    }
    if (shared_additive != nullptr) shared_additive->show_sprite(shared_additive_position);
    if (shared_subtractive != nullptr) shared_subtractive->show_sprite(shared_subtractive_position);
}

void LIGHT_SPRITE_BASE::hide_all() {
    hide_lit();
    for (BATCH_SPRITE* delta : deltas) {
        if (delta->isVisible()) delta->setVisible(false);
    }
    if (shared_additive != nullptr) shared_additive->hide_sprite(shared_additive_position);
    if (shared_subtractive != nullptr) shared_subtractive->hide_sprite(shared_subtractive_position);
}

// Hides just the lit picture and leaves the deltas, as update() needs once that picture has been
// folded into the base.
void LIGHT_SPRITE_BASE::hide_lit() {
    if (lit != nullptr && lit->isVisible()) lit->setVisible(false);
    if (shared_lit != nullptr) shared_lit->hide_sprite(shared_lit_position);
}

bool LIGHT_SPRITE_BASE::is_any_visible() const {
    if (lit_visible()) return true;
    for (BATCH_SPRITE* delta : deltas) {
        if (delta->isVisible()) return true;
    }
    if (shared_additive != nullptr && shared_additive->is_sprite_visible(shared_additive_position)) return true;
    return shared_subtractive != nullptr && shared_subtractive->is_sprite_visible(shared_subtractive_position);
}

float LIGHT_SPRITE_BASE::get_lit_intensity() const {
    if (lit != nullptr) return lit->get_intensity(0);
    if (shared_lit != nullptr) return shared_lit->get_intensity(shared_lit_position);
    return 0.0f;
}

// A shared slot reports 0, so only lights with an own sprite can be folded into the base.
unsigned int LIGHT_SPRITE_BASE::get_lit_texture_name() const {
    return lit != nullptr ? lit->get_texture_name() : 0;
}

void LIGHT_SPRITE_BASE::set_draw_order(int order) {
    if (lit != nullptr) lit->set_draw_order(order);
}

// Only a shared slot can collect textures; for an own sprite this and reset_textures do nothing.
void LIGHT_SPRITE_BASE::add_texture(unsigned int name, float intensity) {
    if (shared_lit != nullptr) shared_lit->add_texture(shared_lit_position, name, intensity);
}

void LIGHT_SPRITE_BASE::reset_textures() {
    if (shared_lit != nullptr) shared_lit->reset_textures(shared_lit_position);
}

LIGHT_SPRITE::LIGHT_SPRITE(const LIGHT_SPRITE_PARAMETERS& p, SHARED_DELTA_LIST* additive,
                           SHARED_DELTA_LIST* subtractive)
    : LIGHT_SPRITE_BASE(p, nullptr, additive, subtractive) {}
float LIGHT_SPRITE::get_source_intensity() const {
    return lamp_intensity(light_number);
}

FLASHER_SPRITE::FLASHER_SPRITE(const LIGHT_SPRITE_PARAMETERS& p, SHARED_DELTA_LIST* additive,
                               SHARED_DELTA_LIST* subtractive)
    : LIGHT_SPRITE_BASE(p, nullptr, additive, subtractive) {}
float FLASHER_SPRITE::get_source_intensity() const {
    return flasher_intensity(light_number);
}

MISC_LIGHT_SPRITE::MISC_LIGHT_SPRITE(const LIGHT_SPRITE_PARAMETERS& p, MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* shared,
                                     SHARED_DELTA_LIST* additive, SHARED_DELTA_LIST* subtractive)
    : LIGHT_SPRITE_BASE(p, shared, additive, subtractive) {}

float MISC_LIGHT_SPRITE::get_intensity() const {
    // The object's ambient picture always sorts first: it is the base the others fold into.
    if (light_number == 0) return 1.0e24f;
    return LIGHT_SPRITE_BASE::get_intensity();
}

float MISC_LIGHT_SPRITE::get_source_intensity() const {
    const float value = light_group_intensity(light_number);
    // Group 1 is squared: 0.5 gives 0.25; other groups pass through.
    return light_number == 1 ? value * value : value;
}

// --- OBJECT_DISPLAY -----------------------------------------------------------------------------

OBJECT_DISPLAY::OBJECT_DISPLAY(MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* sprite, SHARED_DELTA_LIST* additive,
                               SHARED_DELTA_LIST* subtractive)
    : object_sprite(sprite), additive_deltas(additive), subtractive_deltas(subtractive) {}

OBJECT_DISPLAY::~OBJECT_DISPLAY() = default;

void OBJECT_DISPLAY::add_light(LIGHT_SPRITE_BASE* light) {
    lights.emplace_back(light);
    // The key starts at 0 and is refreshed at each update before sorting.
    light_order.push_back(LIGHT_SPRITE_INFO{light, 0.0f});
}

void OBJECT_DISPLAY::add_flasher_light(const LIGHT_SPRITE_PARAMETERS& p) {
    add_light(new FLASHER_SPRITE(p, additive_deltas, subtractive_deltas));
}
void OBJECT_DISPLAY::add_lamp_light(const LIGHT_SPRITE_PARAMETERS& p) {
    add_light(new LIGHT_SPRITE(p, additive_deltas, subtractive_deltas));
}
void OBJECT_DISPLAY::add_misc_light(const LIGHT_SPRITE_PARAMETERS& p) {
    // Only light 0 gets the object's shared sprite, so it is the only light that can serve as the
    // base.
    add_light(
        new MISC_LIGHT_SPRITE(p, p.light_number == 0 ? object_sprite : nullptr, additive_deltas, subtractive_deltas));
}

void OBJECT_DISPLAY::set_frame_values(const float* values, int count) {
    // Replaces any earlier finder; update() then picks frames instead of progress.
    frame_values = std::make_unique<NEAREST_VALUE_FINDER>(values, count);
}

void OBJECT_DISPLAY::set_draw_order_from_position(float x, float y, float z) {
    const int order = int(camera_view_depth(VECTOR3D(x, y, z)));
    // Lights that hide at zero get one less than the others at the same depth; the depth is
    // truncated to an int.
    for (auto& light : lights) light->set_draw_order(light->hides_at_zero() ? order - 1 : order);
}

void OBJECT_DISPLAY::update() {
    // Intensities are brought up to date first, so the ranking below uses this frame's values.
    for (auto& light : lights) light->update();
    if (max_lights > 0 && !light_order.empty()) {
        for (LIGHT_SPRITE_INFO& info : light_order) info.key = info.light->get_intensity();
        // std::sort is not stable, so lights with equal keys may swap places from frame to frame.
        std::sort(light_order.begin(), light_order.end(),
                  [](const LIGHT_SPRITE_INFO& a, const LIGHT_SPRITE_INFO& b) { return a.key > b.key; });
        LIGHT_SPRITE_BASE* base = light_order.front().light;
        // Without a shared base (an incomplete pack) there is nothing to fold into.
        if (base->has_shared_lit_sprite()) {
            base->reset_textures();
            // Index 0 is the base; with max_lights = 3, lights 1 and 2 may be folded in and lights
            // 3 onward are hidden with their deltas.
            for (std::size_t i = 1; i < light_order.size(); ++i) {
                LIGHT_SPRITE_BASE* light = light_order[i].light;
                if (int(i) < max_lights) {
                    // A light whose sheet has not arrived yet has nothing to fold in.
                    if (light->is_any_visible() && light->get_lit_texture_name() != 0) {
                        base->add_texture(light->get_lit_texture_name(), light->get_lit_intensity());
                        light->hide_lit();
                    }
                } else {
                    light->hide_all();
                }
            }
            // The base's own slot is hidden after it has collected this frame's textures.
            if (hide_base) base->hide_lit();
        }
    }
    // With a value list, the nearest listed value's index is the frame; without one, the value
    // goes straight through as progress.
    const float v = get_frame_value();
    if (frame_values != nullptr) {
        const int frame = frame_values->find_nearest_index(v);
        for (auto& light : lights) {
            if (light->is_any_visible()) light->set_frame(frame);
        }
    } else {
        for (auto& light : lights) {
            if (light->is_any_visible()) light->set_progress(v);
        }
    }
}

FLIPPER_OBJECT_DISPLAY::FLIPPER_OBJECT_DISPLAY(MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* sprite,
                                               SHARED_DELTA_LIST* additive, SHARED_DELTA_LIST* subtractive, int number)
    : OBJECT_DISPLAY(sprite, additive, subtractive), flipper(number) {}

float FLIPPER_OBJECT_DISPLAY::get_frame_value() const {
    // A flipper number out of range reads position 0; the frame is scaled by 1/16, so frame 8
    // gives 0.5.
    const int position = flipper >= 0 && flipper < FLIPPER_COUNT ? render_flipper_positions[flipper] : 0;
    return float(flipper_frame(position)) * 0.0625f;
}

MOVING_OBJECT_DISPLAY::MOVING_OBJECT_DISPLAY(MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* sprite,
                                             SHARED_DELTA_LIST* additive, SHARED_DELTA_LIST* subtractive, int number)
    : OBJECT_DISPLAY(sprite, additive, subtractive), mechanism(number) {}

float MOVING_OBJECT_DISPLAY::get_frame_value() const {
    return mech_display_position(mechanism);
}
