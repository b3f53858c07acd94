#pragma once
// The player's light-intensity choices (ambient, GI, table lights, backbox, display) in hidden
// engine sliders, every change stored in the settings at once, and the intensity factors the
// machine's light accessors read: the value squared, times 2.5 for the table lights.
#include "engine/base/CCObject.h"
#include "engine/extensions/CCControl.h"
#include "engine/nodes/CCNode.h"

namespace q2d::extension {
class CCControlSlider;
}

class SLIDER_CONTROLS : public q2d::CCObject {
public:
    enum SLIDER {
        AMBIENT = 0,
        GI = 1,
        BACKBOX = 2,
        DMD = 3,
        TABLE_LIGHTS = 4,
        TABLE_SCALE = 5,
        SPARE_A = 6,
        SPARE_B = 7
    };
    static constexpr int SLIDER_COUNT = 8;

    // Autoreleased; the sliders are children of the parent. A slider whose pictures cannot be
    // loaded is left out and its value kept here alone.
    static SLIDER_CONTROLS* create(q2d::CCNode* parent);
    ~SLIDER_CONTROLS() override;

    float get_value(int slider) const;
    // Clamped to the slider's range; the five light sliders store the value at once.
    void set_value(int slider, float value);
    void set_visible(bool visible);

    void on_ambient_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_gi_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_backbox_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_dmd_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_table_lights_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);

private:
    SLIDER_CONTROLS() = default;
    bool init(q2d::CCNode* parent);
    void store(int slider);

    q2d::extension::CCControlSlider* sliders[SLIDER_COUNT] = {};
    float values[SLIDER_COUNT] = {};
    float minimum[SLIDER_COUNT] = {};
    float maximum[SLIDER_COUNT] = {};
};

// The process-wide sliders: made (hidden) by the game scene with the table renderer and released
// when it exits.
void slider_controls_create(q2d::CCNode* parent);
void slider_controls_release();
SLIDER_CONTROLS* slider_controls_get();

// While no sliders exist the factors come from the stored settings, and the setters store the
// setting directly.
float slider_controls_ambient_intensity();
float slider_controls_gi_intensity();
float slider_controls_backbox_intensity();
float slider_controls_dmd_intensity();
float slider_controls_table_lights_intensity();
float slider_controls_ambient_value();
float slider_controls_gi_value();
float slider_controls_backbox_value();
float slider_controls_dmd_value();
float slider_controls_table_lights_value();
void slider_controls_set_ambient_value(float value);
void slider_controls_set_gi_value(float value);
void slider_controls_set_backbox_value(float value);
void slider_controls_set_dmd_value(float value);
void slider_controls_set_table_lights_value(float value);
