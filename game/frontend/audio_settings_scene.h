#pragma once
// The audio settings: three sliders for the music, the effects-and-speech and the mechanical
// volumes (0 to 127), heard at once while a thumb moves and stored when a value changes.
#include "engine/nodes/CCScene.h"
#include "game/frontend/ui_scene.h"

class AUDIO_SETTINGS_SCENE : public UI_SCENE {
public:
    // A scene holding a new audio settings screen; null when it cannot be made.
    static q2d::CCScene* create_scene();
    static AUDIO_SETTINGS_SCENE* create();

    ~AUDIO_SETTINGS_SCENE() override;
    virtual bool init();
    void update(float dt) override;

    UI_SLIDER* get_music_slider() const { return m_music_slider; }
    UI_SLIDER* get_effects_slider() const { return m_effects_slider; }
    UI_SLIDER* get_mechanical_slider() const { return m_mechanical_slider; }

    // 0..127 for a slider's position.
    static int volume_of(const UI_SLIDER* slider);

private:
    AUDIO_SETTINGS_SCENE() = default;
    template <typename LAYER, typename INIT>
    friend LAYER* ui_create_layer(INIT init);

    UI_SLIDER* m_music_slider = nullptr;
    UI_SLIDER* m_effects_slider = nullptr;
    UI_SLIDER* m_mechanical_slider = nullptr;
    // What the settings hold, so a value is written only when it changes: the store rewrites its
    // whole file on every write.
    int m_stored[3] = {-1, -1, -1};
};
