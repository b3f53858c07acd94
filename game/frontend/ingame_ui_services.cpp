// The in-game interface behind the machine's front-end service, the touch layer's hooks and the
// slave manager's button lights.
#include "game/app/input/controls.h"
#include "game/frontend/ingame_ui.h"
#include "game/machine/machine_services.h"
#include "game/presentation/slaves/slave_manager.h"

namespace {

// Pause and glass queries go to the in-game interface's free functions. The two leaderboard calls
// pass on to the service installed before, and are dropped when there was none.
class INGAME_MACHINE_FRONTEND final : public MACHINE_FRONTEND {
public:
    void ingame_ui_pause() override { ::ingame_ui_pause(); }
    bool glass_removed() override { return ingame_ui_glass_removed(); }
    // The leaderboards belong to whatever front-end service was there before.
    void leaderboard_record_game_result(const SCORE_CODE_RECORD& record) override {
        if (previous != nullptr) previous->leaderboard_record_game_result(record);
    }
    void leaderboard_submit_next_pending_score() override {
        if (previous != nullptr) previous->leaderboard_submit_next_pending_score();
    }
    MACHINE_FRONTEND* previous = nullptr;
};

// Each hook forwards to the matching free function of the in-game interface.
class INGAME_CONTROLS_HOOKS final : public CONTROLS_HOOKS {
public:
    INPUT_CODE ingame_ui_input_code_at_touch(const TOUCH_INFO& touch) override {
        return ::ingame_ui_input_code_at_touch(touch);
    }
    void ingame_ui_touch_began(const TOUCH_INFO& touch) override { ::ingame_ui_touch_began(touch); }
    void ingame_ui_touch_ended(const TOUCH_INFO& touch) override { ::ingame_ui_touch_ended(touch); }
    bool glass_removed() override { return ingame_ui_glass_removed(); }
};

class INGAME_BUTTON_LIGHTS final : public SLAVE_BUTTON_LIGHTS {
public:
    bool start_button_lit() override { return ingame_ui_start_button_light(); }
    bool fire_button_lit() override { return ingame_ui_fire_button_light(); }
    bool magnosave_button_lit() override { return ingame_ui_magnosave_button_light(); }
};

// Static objects, so the pointers handed to the services stay valid between scenes.
INGAME_MACHINE_FRONTEND g_frontend;
INGAME_CONTROLS_HOOKS g_controls;
INGAME_BUTTON_LIGHTS g_lights;

}  // namespace

void ingame_ui_install_services() {
    MACHINE_SERVICES services = machine_services_installed();
    // Installing twice must not make previous point at g_frontend itself, or each leaderboard call
    // would forward to itself without end.
    if (services.frontend != &g_frontend) g_frontend.previous = services.frontend;
    services.frontend = &g_frontend;
    machine_services_install(services);
    controls_set_hooks(&g_controls);
    SLAVE_MANAGER::set_button_lights(&g_lights);
}

void ingame_ui_uninstall_services() {
    MACHINE_SERVICES services = machine_services_installed();
    // The earlier service comes back only while ours is still the installed one; a later
    // replacement stays. The controls hooks and button lights are cleared either way.
    if (services.frontend == &g_frontend) {
        services.frontend = g_frontend.previous;
        machine_services_install(services);
    }
    g_frontend.previous = nullptr;
    controls_set_hooks(nullptr);
    SLAVE_MANAGER::set_button_lights(nullptr);
}
