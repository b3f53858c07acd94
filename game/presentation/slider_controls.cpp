/*
 * Holds eight engine sliders, five of them light intensities, each seeded from the game settings.
 * A change to a light slider reaches the settings through its ValueChanged handler and store. One
 * instance lives in s_sliders between slider_controls_create and slider_controls_release. While it
 * exists the free functions go through it; otherwise they go straight to the settings. A slider
 * whose pictures fail to load keeps its value in values[], so get_value and set_value behave the
 * same either way.
 */
#include "game/presentation/slider_controls.h"

#include "engine/extensions/CCControlSlider.h"
#include "engine/platform/CCCommon.h"
#include "game/app/settings/display_object.h"
#include "game/app/settings/game_config.h"

using namespace q2d;
using q2d::extension::CCControlEvent;
using q2d::extension::CCControlSlider;

namespace {

// Owns the one retained reference taken in slider_controls_create, and is null before that and
// after slider_controls_release; value_of and set_value_of choose their path by testing it.
SLIDER_CONTROLS* s_sliders = nullptr;

// SPARE_A starts at 1, while SPARE_B and any index outside the enum fall to default and give 0.
float stored_value(int slider) {
    switch (slider) {
        case SLIDER_CONTROLS::AMBIENT:
            return GAME_CONFIG::get_graphics_light_intensity_ambient();
        case SLIDER_CONTROLS::GI:
            return GAME_CONFIG::get_graphics_light_intensity_gi();
        case SLIDER_CONTROLS::BACKBOX:
            return GAME_CONFIG::get_graphics_light_intensity_backbox();
        case SLIDER_CONTROLS::DMD:
            return GAME_CONFIG::get_graphics_light_intensity_dmd();
        case SLIDER_CONTROLS::TABLE_LIGHTS:
            return GAME_CONFIG::get_graphics_light_intensity_table_lights();
        case SLIDER_CONTROLS::TABLE_SCALE:
            return GAME_CONFIG::get_graphics_custom_view_table_scale();
        case SLIDER_CONTROLS::SPARE_A:
            return 1.0f;
        default:
            return 0.0f;
    }
}

// Only the five light sliders have a setting to write; TABLE_SCALE and both spares fall to
// default, so their values live only in the slider or in values[].
void store_setting(int slider, float value) {
    switch (slider) {
        case SLIDER_CONTROLS::AMBIENT:
            GAME_CONFIG::set_graphics_light_intensity_ambient(value);
            break;
        case SLIDER_CONTROLS::GI:
            GAME_CONFIG::set_graphics_light_intensity_gi(value);
            break;
        case SLIDER_CONTROLS::BACKBOX:
            GAME_CONFIG::set_graphics_light_intensity_backbox(value);
            break;
        case SLIDER_CONTROLS::DMD:
            GAME_CONFIG::set_graphics_light_intensity_dmd(value);
            break;
        case SLIDER_CONTROLS::TABLE_LIGHTS:
            GAME_CONFIG::set_graphics_light_intensity_table_lights(value);
            break;
        default:
            break;
    }
}

float value_of(int slider) {
    return s_sliders != nullptr ? s_sliders->get_value(slider) : stored_value(slider);
}

// Without sliders the value is clamped to 0..1, the light sliders' range, before it is written:
// 1.4 is stored as 1 and -0.2 as 0.
void set_value_of(int slider, float value) {
    if (s_sliders != nullptr) {
        s_sliders->set_value(slider, value);
    } else {
        store_setting(slider, value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value));
    }
}

}  // namespace

// init always returns true, leaving any slider whose pictures fail as null, so the object is
// usable even with no controls; being autoreleased, it must be retained to outlive the pool.
SLIDER_CONTROLS* SLIDER_CONTROLS::create(CCNode* parent) {
    auto* controls = new SLIDER_CONTROLS();
    controls->init(parent);
    controls->autorelease();
    return controls;
}

bool SLIDER_CONTROLS::init(CCNode* parent) {
    const unsigned height = get_display_height();
    // Both tables are indexed by the slider enum, not by creation order; y is the display height
    // minus offsets[slider]. With a height of 720, AMBIENT, GI, TABLE_LIGHTS, BACKBOX and DMD sit
    // at 700, 680, 660, 640 and 620, the same top-down order they are created in.
    const unsigned offsets[SLIDER_COUNT] = {20, 40, 80, 100, 60, 120, 160, 180};
    const int creation_order[SLIDER_COUNT] = {AMBIENT, GI, TABLE_LIGHTS, BACKBOX, DMD, TABLE_SCALE, SPARE_A, SPARE_B};
    for (int slider : creation_order) {
        minimum[slider] = slider == TABLE_SCALE ? 0.5f : 0.0f;
        maximum[slider] = slider == TABLE_SCALE ? 2.0f : 1.0f;
        values[slider] = stored_value(slider);
        CCControlSlider* control = CCControlSlider::create("sliderTrack.png", "sliderProgress.png", "sliderThumb.png");
        if (control == nullptr) {
            CCLog("Light sliders: the slider pictures could not be loaded; keeping the values alone");
            continue;
        }
        // This extra reference keeps the control alive apart from its parent; the release in the
        // destructor balances it.
        control->retain();
        control->setAnchorPoint(CCPoint(0.0f, 0.5f));
        control->setMinimumValue(minimum[slider]);
        control->setMaximumValue(maximum[slider]);
        control->setPosition(CCPoint(40.0f, float(height - offsets[slider])));
        control->setScale(1.0f);
        control->setTouchPriority(-128);
        if (parent != nullptr) parent->addChild(control);
        control->setValue(values[slider]);
        sliders[slider] = control;
    }
    // Only now the actions: building stores nothing.
    const extension::SEL_CCControlHandler actions[5] = {
        cccontrol_selector(SLIDER_CONTROLS::on_ambient_changed), cccontrol_selector(SLIDER_CONTROLS::on_gi_changed),
        cccontrol_selector(SLIDER_CONTROLS::on_backbox_changed), cccontrol_selector(SLIDER_CONTROLS::on_dmd_changed),
        cccontrol_selector(SLIDER_CONTROLS::on_table_lights_changed)};
    // The index doubles as the slider enum: AMBIENT through TABLE_LIGHTS are 0..4, the order of
    // actions[]. TABLE_SCALE and the spares therefore get no handler.
    for (int slider = 0; slider < 5; ++slider) {
        if (sliders[slider] != nullptr) {
            sliders[slider]->addTargetWithActionForControlEvents(this, actions[slider],
                                                                 extension::CCControlEventValueChanged);
        }
    }
    return true;
}

// removeFromParentAndCleanup drops the parent's reference and release drops the one taken in init;
// slots left null by a failed load are skipped.
SLIDER_CONTROLS::~SLIDER_CONTROLS() {
    for (CCControlSlider*& slider : sliders) {
        if (slider == nullptr) continue;
        if (slider->getParent() != nullptr) slider->removeFromParentAndCleanup(true);
        slider->release();
        slider = nullptr;
    }
}

// A slider with a control reports the control's current value, so values[] is only read for
// sliders without one.
float SLIDER_CONTROLS::get_value(int slider) const {
    if (slider < 0 || slider >= SLIDER_COUNT) return 0.0f;
    return sliders[slider] != nullptr ? sliders[slider]->getValue() : values[slider];
}

void SLIDER_CONTROLS::set_value(int slider, float value) {
    if (slider < 0 || slider >= SLIDER_COUNT) return;
    if (sliders[slider] != nullptr) {
        sliders[slider]->setValue(value);  // its action stores it
        return;
    }
    // Clamped to the bounds set in init: TABLE_SCALE over 0.5..2, the rest over 0..1. For example,
    // TABLE_SCALE set to 3 is kept as 2, and store then writes nothing for it.
    values[slider] = value < minimum[slider] ? minimum[slider] : (value > maximum[slider] ? maximum[slider] : value);
    store(slider);
}

// Going through get_value means a slider with a control stores the control's value, not values[].
void SLIDER_CONTROLS::store(int slider) {
    store_setting(slider, get_value(slider));
}

void SLIDER_CONTROLS::set_visible(bool visible) {
    for (int slider = 0; slider < SLIDER_COUNT; ++slider) {
        if (sliders[slider] == nullptr) continue;
        // TABLE_LIGHTS and the two spares stay hidden even when visible is true.
        const bool shown = visible && slider != TABLE_LIGHTS && slider != SPARE_A && slider != SPARE_B;
        sliders[slider]->setVisible(shown);
    }
}

void SLIDER_CONTROLS::on_ambient_changed(CCObject*, CCControlEvent) {
    store(AMBIENT);
}
void SLIDER_CONTROLS::on_gi_changed(CCObject*, CCControlEvent) {
    store(GI);
}
void SLIDER_CONTROLS::on_backbox_changed(CCObject*, CCControlEvent) {
    store(BACKBOX);
}
void SLIDER_CONTROLS::on_dmd_changed(CCObject*, CCControlEvent) {
    store(DMD);
}
void SLIDER_CONTROLS::on_table_lights_changed(CCObject*, CCControlEvent) {
    store(TABLE_LIGHTS);
}

// Releasing first makes a second call replace the instance rather than leak it. The retain keeps
// the autoreleased object alive until slider_controls_release, and every slider starts hidden.
void slider_controls_create(CCNode* parent) {
    slider_controls_release();
    s_sliders = SLIDER_CONTROLS::create(parent);
    s_sliders->retain();
    s_sliders->set_visible(false);
}

void slider_controls_release() {
    if (s_sliders == nullptr) return;
    s_sliders->release();
    s_sliders = nullptr;
}

SLIDER_CONTROLS* slider_controls_get() {
    return s_sliders;
}

float slider_controls_ambient_intensity() {
    const float v = value_of(SLIDER_CONTROLS::AMBIENT);
    return v * v;
}
float slider_controls_gi_intensity() {
    const float v = value_of(SLIDER_CONTROLS::GI);
    return v * v;
}
float slider_controls_backbox_intensity() {
    const float v = value_of(SLIDER_CONTROLS::BACKBOX);
    return v * v;
}
float slider_controls_dmd_intensity() {
    const float v = value_of(SLIDER_CONTROLS::DMD);
    return v * v;
}
// The table lights get 2.5 times the square the other four factors use, so a value of 0.5 gives
// 0.625 here and 0.25 for ambient.
float slider_controls_table_lights_intensity() {
    const float v = value_of(SLIDER_CONTROLS::TABLE_LIGHTS);
    return v * v * 2.5f;
}
float slider_controls_ambient_value() {
    return value_of(SLIDER_CONTROLS::AMBIENT);
}
float slider_controls_gi_value() {
    return value_of(SLIDER_CONTROLS::GI);
}
float slider_controls_backbox_value() {
    return value_of(SLIDER_CONTROLS::BACKBOX);
}
float slider_controls_dmd_value() {
    return value_of(SLIDER_CONTROLS::DMD);
}
float slider_controls_table_lights_value() {
    return value_of(SLIDER_CONTROLS::TABLE_LIGHTS);
}
void slider_controls_set_ambient_value(float v) {
    set_value_of(SLIDER_CONTROLS::AMBIENT, v);
}
void slider_controls_set_gi_value(float v) {
    set_value_of(SLIDER_CONTROLS::GI, v);
}
void slider_controls_set_backbox_value(float v) {
    set_value_of(SLIDER_CONTROLS::BACKBOX, v);
}
void slider_controls_set_dmd_value(float v) {
    set_value_of(SLIDER_CONTROLS::DMD, v);
}
void slider_controls_set_table_lights_value(float v) {
    set_value_of(SLIDER_CONTROLS::TABLE_LIGHTS, v);
}
