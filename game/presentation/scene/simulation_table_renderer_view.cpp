#include "game/machine/machine_services.h"
#include "game/presentation/scene/simulation_table_view.h"
#include "game/presentation/slaves/slave_manager.h"
#include "game/presentation/slider_controls.h"
#include "game/presentation/table_renderer.h"

namespace {

// The machine's light levels are weighted by the player's sliders.
class SLIDER_PRESENTATION final : public MACHINE_PRESENTATION {
public:
    void reprojection_shutdown_globals() override {}
    void loading_progress_add(int32_t) override {}
    void loading_flag_clear() override {}
    float slider_controls_table_lights_intensity() override { return ::slider_controls_table_lights_intensity(); }
    float slider_controls_gi_intensity() override { return ::slider_controls_gi_intensity(); }
    float slider_controls_backbox_intensity() override { return ::slider_controls_backbox_intensity(); }
    float slider_controls_dmd_intensity() override { return ::slider_controls_dmd_intensity(); }
    float slider_controls_ambient_intensity() override { return ::slider_controls_ambient_intensity(); }
};

class TABLE_RENDERER_VIEW final : public SIMULATION_TABLE_VIEW {
public:
    // The sliders' weights are in place before the renderer is made: it loads the pictures of
    // the light levels they give.
    TABLE_RENDERER_VIEW(q2d::CCNode* table_node, q2d::CCNode* overlay_node) {
        MACHINE_SERVICES services = machine_services_installed();
        m_previous = services.presentation;
        services.presentation = &m_presentation;
        machine_services_install(services);
        m_renderer.replace(TABLE_RENDERER::create(table_node, overlay_node, SLAVE_MANAGER::instance()));
    }
    bool has_renderer() const { return m_renderer.get() != nullptr; }
    // The sliders go first, then the renderer (the member, after this body).
    ~TABLE_RENDERER_VIEW() override {
        MACHINE_SERVICES services = machine_services_installed();
        services.presentation = m_previous;
        machine_services_install(services);
        slider_controls_release();
    }
    void update(float dt) override { m_renderer.get()->update(dt); }

private:
    AUTO_POINTER<TABLE_RENDERER> m_renderer;
    SLIDER_PRESENTATION m_presentation;
    MACHINE_PRESENTATION* m_previous = nullptr;
};

}  // namespace

SIMULATION_TABLE_VIEW* simulation_table_renderer_view_create(q2d::CCNode* table_node, q2d::CCNode* overlay_node) {
    slider_controls_create(overlay_node);
    auto* view = new TABLE_RENDERER_VIEW(table_node, overlay_node);
    if (!view->has_renderer()) {
        delete view;  // puts the presentation back and lets the sliders go
        return nullptr;
    }
    return view;
}
