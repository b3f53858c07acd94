/*
 * Shows one of six ball pictures at a time and lets previous and next step through them, storing
 * each new choice in the game config at once. init stacks all six images in the same place, reads
 * the stored ball and calls refresh. refresh hides every image except the current one and sets the
 * name label. step moves the index and calls refresh again.
 */
#include "game/frontend/ball_settings_scene.h"

#include "game/app/settings/game_config.h"
#include "game/frontend/texts/ui_texts.h"

using namespace q2d;

namespace {

const char* const kBallImages[BALL_SETTINGS_SCENE::BALL_COUNT] = {
    "ball_standard.png", "ball_gold.png",     "ball_custom_1.png",
    "ball_custom_2.png", "ball_custom_3.png", "ball_custom_4.png",
};

}  // namespace

const char* BALL_SETTINGS_SCENE::ball_image(int ball) {
    return ball >= 0 && ball < BALL_COUNT ? kBallImages[ball] : "";
}

// Ball names are consecutive text ids from 265. An index outside 0..5 falls back to the first
// name, 265.
int BALL_SETTINGS_SCENE::ball_name_text(int ball) { return 265 + (ball >= 0 && ball < BALL_COUNT ? ball : 0); }

CCScene* BALL_SETTINGS_SCENE::create_scene() { return ui_scene_with(create()); }

BALL_SETTINGS_SCENE* BALL_SETTINGS_SCENE::create() { return ui_create_layer<BALL_SETTINGS_SCENE>(); }

BALL_SETTINGS_SCENE::~BALL_SETTINGS_SCENE() = default;

bool BALL_SETTINGS_SCENE::init() {
    if (!init_with_background("bg_01.jpg")) return false;
    add_back_button();
    add_panel(0, 600, 640, 1360, 820);
    m_previous_button.set(add_icon_button("btn_circle_01.png", 0, 709, 889, 142, 142, this,
                                          menu_selector(BALL_SETTINGS_SCENE::on_previous), "icn_back.png"));
    m_next_button.set(add_icon_button("btn_circle_01.png", 0, 1709, 889, 142, 142, this,
                                      menu_selector(BALL_SETTINGS_SCENE::on_next), "icn_back.png"));
    // The back arrow turned round points forwards.
    if (m_next_button.get() != nullptr) m_next_button.get()->setRotation(180);
    add_title(ui_text(263));
    m_ball_name_label.set(add_label(0, 1280, 1310, 0, 0, ui_text(265), 80, ccColor3B{240, 240, 240}));
    for (int ball = 0; ball < BALL_COUNT; ++ball) {
        // All images share one position and size, so only the visibility that refresh sets decides
        // which one is seen.
        m_ball_images.push_back(add_image(kBallImages[ball], 0, 1030, 710, 500, 500));
    }
    m_current_ball = GAME_CONFIG::get_graphics_custom_ball_type();
    refresh();
    return true;
}

void BALL_SETTINGS_SCENE::refresh() {
    for (int ball = 0; ball < m_ball_images.size(); ++ball) {
        // A slot holding no widget is skipped.
        if (UI_BUTTON* image = *m_ball_images.at(ball)) image->setVisible(ball == m_current_ball);
    }
    if (m_ball_name_label.get() != nullptr) m_ball_name_label.get()->setString(ui_text(ball_name_text(m_current_ball)));
}

void BALL_SETTINGS_SCENE::step(int direction) {
    // Walks from the neighbour in the given direction, skips slots that hold no image and stops at
    // either end of the array. For example, from ball 2 going back with slot 1 empty it lands on
    // 0. From ball 5 going forward the loop never runs, so nothing changes and nothing is stored.
    for (int ball = m_current_ball + direction; ball >= 0 && ball < m_ball_images.size(); ball += direction) {
        if (*m_ball_images.at(ball) == nullptr) continue;
        m_current_ball = ball;
        refresh();
        GAME_CONFIG::set_graphics_custom_ball_type(ball);
        return;
    }
}

void BALL_SETTINGS_SCENE::on_next(CCObject*) { step(1); }

void BALL_SETTINGS_SCENE::on_previous(CCObject*) { step(-1); }
