/*
 * Builds the audio settings screen with three sliders. On every frame it turns each slider's
 * position into a 0..127 volume and applies it to the music and the two sound categories. It
 * writes a volume to the settings only when it differs from the last value seen. init loads the
 * stored volumes into the sliders and into m_stored, and update compares against that array, so
 * init must run first.
 */
#include "game/frontend/audio_settings_scene.h"

#include <string>
#include <vector>

#include "game/app/settings/game_config.h"
#include "game/app/templates/game_string.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/machine/machine_sound.h"

using namespace q2d;

namespace {

constexpr float kSliderWidth = 1920.0f;
constexpr float kSliderHeight = 174.754f;
// The slider is centred on x 1280: 1280 - 1920 / 2 puts its left edge at 320.
constexpr float kSliderX = 1280.0f - kSliderWidth / 2;
constexpr float kFirstY = 572.0f;
// Rows are 2.25 slider heights apart, about 393.2, so the three sliders stand at y 572, about
// 965.2 and about 1358.4.
constexpr float kStepY = 2.25f * kSliderHeight;

}  // namespace

CCScene* AUDIO_SETTINGS_SCENE::create_scene() { return ui_scene_with(create()); }

AUDIO_SETTINGS_SCENE* AUDIO_SETTINGS_SCENE::create() { return ui_create_layer<AUDIO_SETTINGS_SCENE>(); }

AUDIO_SETTINGS_SCENE::~AUDIO_SETTINGS_SCENE() = default;

bool AUDIO_SETTINGS_SCENE::init() {
    if (!init_with_background("bg_01.jpg")) return false;
    add_back_button();
    add_title(ui_text(226));
    add_panel(0, 240, 420, 2080, 1300);
    std::vector<std::string> ticks;
    // Eleven tick labels, "0" to "10", matching the 11 passed to add_slider.
    for (int i = 0; i <= 10; ++i) ticks.push_back(STRING(i));

    struct ROW {
        UI_SLIDER** slider;
        const char* title;
        int volume;
    };
    const ROW rows[] = {
        {&m_music_slider, "Music Volume", GAME_CONFIG::get_sound_music_volume()},
        {&m_effects_slider, "SFX and Speech Volume", GAME_CONFIG::get_sound_speech_and_fx_volume()},
        {&m_mechanical_slider, "Mechanical Volume", GAME_CONFIG::get_sound_mechanical_volume()},
    };
    for (int i = 0; i < 3; ++i) {
        UI_SLIDER* slider = add_slider("sa_img_slider.png", "sa_img_slider_width.png", "sa_img_slider_bar.png",
                                       "btn_circle_02.png", kSliderX, kFirstY + kStepY * float(i), kSliderWidth,
                                       kSliderHeight, rows[i].title, 80, ticks, 11);
        *rows[i].slider = slider;
        if (slider != nullptr) slider->set_value(slider->get_minimum_value() + float(rows[i].volume) / 127.0f);
        // Seeding m_stored with the config's values keeps update from rewriting settings the
        // player has not touched.
        m_stored[i] = rows[i].volume;
    }
    return true;
}

int AUDIO_SETTINGS_SCENE::volume_of(const UI_SLIDER* slider) {
    const float range = slider->get_maximum_value() - slider->get_minimum_value();
    // A slider with no range reads as 0 instead of dividing by zero. Otherwise the position scales
    // linearly and truncates: min 0, max 1 and value 0.5 give 63.
    if (range <= 0) return 0;
    return int((slider->get_value() - slider->get_minimum_value()) * 127.0f / range);
}

void AUDIO_SETTINGS_SCENE::update(float dt) {
    UI_SCENE::update(dt);
    // A missing slider keeps its last stored volume, so it neither changes the sound nor causes a
    // write.
    const int music = m_music_slider != nullptr ? volume_of(m_music_slider) : m_stored[0];
    const int effects = m_effects_slider != nullptr ? volume_of(m_effects_slider) : m_stored[1];
    const int mechanical = m_mechanical_slider != nullptr ? volume_of(m_mechanical_slider) : m_stored[2];
    // Volumes reach the audio on every frame, so a moving thumb is heard at once. Category 0 takes
    // effects and speech, category 1 the mechanical sounds.
    music_set_volume(music);
    sound_set_category_volume(0, effects);
    sound_set_category_volume(1, mechanical);
    if (music != m_stored[0]) GAME_CONFIG::set_sound_music_volume(music);
    if (effects != m_stored[1]) GAME_CONFIG::set_sound_speech_and_fx_volume(effects);
    if (mechanical != m_stored[2]) GAME_CONFIG::set_sound_mechanical_volume(mechanical);
    m_stored[0] = music;
    m_stored[1] = effects;
    m_stored[2] = mechanical;
}
