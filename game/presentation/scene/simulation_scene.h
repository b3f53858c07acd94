#pragma once
// The game scene: the layer on screen while the table is played. It starts the emulated machine,
// turns each frame's time into whole machine ticks of 1/1050 s, hands touches to the controls,
// hosts the in-game interface and updates the table's picture; leaving the screen stops the
// machine (which saves the game data) and unloads the table's assets.
#include <cstdint>

#include "engine/nodes/CCLayer.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/ui_popup.h"
#include "game/presentation/scene/frame_rate_meter.h"
#include "game/presentation/scene/machine_pace.h"
#include "game/presentation/scene/simulation_tick_clock.h"

namespace q2d {
class CCScene;
}

class SIMULATION_TABLE_VIEW;

class SIMULATION_SCENE : public q2d::CCLayer, public UI_POPUP::PARENT {
public:
    // The node tag the program looks for under the running scene.
    static constexpr int NODE_TAG = 1;

    // A scene holding a new game scene as its only child; null on failure.
    static q2d::CCScene* create_scene();
    // Constructed and initialised, autoreleased; null on failure.
    static SIMULATION_SCENE* create();

    ~SIMULATION_SCENE() override;

    // A new slot: builds the scene and starts the machine; false only when the layer cannot be made.
    virtual bool init();
    void update(float dt) override;
    void onExit() override;
    // Draws nothing of its own (its children draw the table); notes the first frame.
    void draw() override;
    // Before the scene comes on screen: draws it once into the frame the director is about to
    // clear, so that the GL driver compiles what the first frame uses ahead. Not a first frame.
    void draw_ahead();
    bool ccTouchBegan(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchMoved(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchEnded(q2d::CCTouch* touch, q2d::CCEvent* event) override;
    void ccTouchCancelled(q2d::CCTouch* touch, q2d::CCEvent* event) override;

    // The application went to the background: the in-game pause menu comes up.
    void pause();
    // Turns dt into machine ticks and runs them; the run's result code.
    int step(float dt);

    // The visible height in points over 1920: the scale of popups the scene hosts.
    float get_ui_scale() override;
    void add_popup_layer(q2d::CCNode* layer, int z_order) override;
    // The scene has no text boxes to hide under a popup.
    void set_text_boxes_visible(bool) override {}

    // Book-keeping of the frame clock: ticks run, and the frame time they were run for.
    uint64_t ticks_run() const { return m_ticks_run; }
    // The same from the second frame on, against the wall time those frames took.
    const MACHINE_PACE& pace() const { return m_pace; }
    double frame_seconds_run() const { return m_frame_seconds_run; }
    float tick_carry() const { return m_clock.carry(); }

private:
    SIMULATION_SCENE() = default;
    void start_machine();
    // With more than one monitor: what the slaves need before the first frame.
    void send_first_slave_settings();
    void create_table_renderer();
    void end_if_exit_pressed();
    // Stops the machine (which saves the game data) and gives back what the scene took.
    void stop_machine();

    SIMULATION_TICK_CLOCK m_clock;
    ENGINE_AUTO_POINTER<q2d::CCNode> m_table_node;
    ENGINE_AUTO_POINTER<q2d::CCNode> m_overlay_node;
    AUTO_POINTER<SIMULATION_TABLE_VIEW> m_renderer;
    uint64_t m_ticks_run = 0;
    double m_frame_seconds_run = 0.0;
    // This frame's ticks and the frame time they ran for.
    int32_t m_frame_ticks = 0;
    float m_frame_seconds = 0.0f;
    MACHINE_PACE m_pace;
    bool m_log_frame_rate = false;
    FRAME_RATE_METER m_frame_rate;
    bool m_machine_running = false;
    bool m_game_mode = false;
    bool m_drawn = false;
    bool m_drawing_ahead = false;
};
