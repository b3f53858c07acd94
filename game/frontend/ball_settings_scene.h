#pragma once
// The ball settings: one of six ball pictures on show, stepped through with previous and next (no
// wrap at either end), its name beneath; every step is stored at once.
#include "engine/nodes/CCScene.h"
#include "game/app/templates/arrays.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/ui_scene.h"

class BALL_SETTINGS_SCENE : public UI_SCENE {
public:
    static constexpr int BALL_COUNT = 6;
    // The picture and the name's text id of ball index i.
    static const char* ball_image(int ball);
    static int ball_name_text(int ball);

    static q2d::CCScene* create_scene();
    static BALL_SETTINGS_SCENE* create();

    ~BALL_SETTINGS_SCENE() override;
    virtual bool init();
    void on_previous(q2d::CCObject* sender);
    void on_next(q2d::CCObject* sender);
    void refresh();

    int get_current_ball() const { return m_current_ball; }
    UI_BUTTON* get_ball_image(int ball) { return ball >= 0 && ball < m_ball_images.size() ? *m_ball_images.at(ball) : nullptr; }
    UI_BUTTON* get_previous_button() const { return m_previous_button.get(); }
    UI_BUTTON* get_next_button() const { return m_next_button.get(); }
    UI_LABEL* get_ball_name_label() const { return m_ball_name_label.get(); }

private:
    BALL_SETTINGS_SCENE() = default;
    template <typename LAYER, typename INIT>
    friend LAYER* ui_create_layer(INIT init);
    void step(int direction);

    DYNAMIC_ARRAY<UI_BUTTON*> m_ball_images;
    int m_current_ball = 0;
    SAFE_POINTER<UI_BUTTON> m_previous_button;
    SAFE_POINTER<UI_BUTTON> m_next_button;
    SAFE_POINTER<UI_LABEL> m_ball_name_label;
};
