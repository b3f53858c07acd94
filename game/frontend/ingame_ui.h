#pragma once
// The in-game interface: the touch buttons over the table (only the pause button and the glass bar
// ever show), the pause menu with its countdown and warnings, the settings popups, the pointer that
// hides in full screen, and the START, FIRE and MAGNOSAVE button lights. One object lives while the
// game scene does; the rest of the program reaches it only through the free functions below.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/extensions/CCControl.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "game/app/settings/timer.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/ui_popup.h"

namespace q2d {
class CCLabelTTF;
namespace extension {
class CCControlButton;
class CCControlSlider;
}  // namespace extension
}  // namespace q2d

struct TOUCH_INFO;
struct SLAVE_MESSAGE;

// What an in-game button stands for; 1..13 are controls (by their first binding), 14 the glass bar.
enum INGAME_BUTTON_KIND : int {
    INGAME_BUTTON_LEFT_FLIPPER = 1,
    INGAME_BUTTON_RIGHT_FLIPPER = 2,
    INGAME_BUTTON_FIRE = 3,
    INGAME_BUTTON_START = 4,
    INGAME_BUTTON_MAGNOSAVE = 5,
    INGAME_BUTTON_NUDGE = 6,
    INGAME_BUTTON_NUDGE_LEFT = 7,
    INGAME_BUTTON_NUDGE_RIGHT = 8,
    INGAME_BUTTON_PAUSE = 9,
    INGAME_BUTTON_MENU_PREVIOUS = 10,
    INGAME_BUTTON_MENU_NEXT = 11,
    INGAME_BUTTON_MENU_CANCEL = 12,
    INGAME_BUTTON_MENU_SELECT = 13,
    INGAME_BUTTON_GLASS = 14,
};

// The popup kinds, kept as each popup's user value.
enum INGAME_POPUP_KIND : int {
    INGAME_POPUP_PAUSE = 0,
    INGAME_POPUP_SETTINGS = 4,
    INGAME_POPUP_LIGHTS = 5,
    INGAME_POPUP_DMD = 6,
    INGAME_POPUP_BACKGLASS = 7,
    INGAME_POPUP_SPEAKER_PANEL = 8,
    INGAME_POPUP_COUNTDOWN = 10,
    INGAME_POPUP_GLASS_WARNING = 11,
    INGAME_POPUP_CONTROLS = 12,
};

constexpr float INGAME_DESIGN_WIDTH = 1920.0f;
constexpr float INGAME_DESIGN_HEIGHT = 2560.0f;
constexpr int INGAME_UPDATE_LEAVE = 4;
constexpr int INGAME_UPDATE_CARRY_ON = 13;

// What the in-game interface asks of the program around it. The default uses the window, the
// director, the command line and the slave manager; tests install their own.
class INGAME_UI_HOST {
public:
    virtual ~INGAME_UI_HOST() = default;
    virtual int monitor_count();
    virtual bool dmd_slave_is_external();
    // Nothing when there is no backglass slave.
    virtual void send_backglass_message(const SLAVE_MESSAGE& message);
    virtual void send_dot_matrix_display_settings();
    virtual void send_speaker_panel_settings();
    virtual void end_program();
    virtual void leave_to_main_menu();
    virtual q2d::CCPoint mouse_location();
    virtual bool is_full_screen();
    virtual void set_cursor_visible(bool visible);
    virtual void reset_force_feedback();
};
// Null puts the default back (not owned).
void ingame_ui_set_host(INGAME_UI_HOST* host);
INGAME_UI_HOST& ingame_ui_host();

class INGAME_BUTTON : public q2d::CCSprite {
public:
    // Starts invisible; the caller holds the one reference once the frame's pool drains. Null when
    // the image cannot be loaded.
    static INGAME_BUTTON* create(int kind, const char* image, const q2d::CCRect& rect, const char* icon,
                                 const char* text, float font_size);
    ~INGAME_BUTTON() override;

    // The glass bar puts the glass back and answers 0, a code no key gives.
    int input_code();
    bool is_shown() const { return m_shown; }
    void set_shown(bool shown);
    void set_shown_opacity(uint8_t opacity) { m_shown_opacity = opacity; }
    void track_touch(int id);
    void release_touch(int id);
    bool tracks_touch(int id) const;
    void set_label(const char* text, float font_size);
    void set_icon(const char* image);
    void set_icon_rotation(float degrees);
    void set_rect(const q2d::CCRect& rect);
    void set_kind(int kind) { m_kind = kind; }
    int get_kind() const { return m_kind; }
    q2d::CCLabelTTF* get_label() const { return m_label; }
    q2d::CCSprite* get_icon() const { return m_icon; }
    // The icon and label fade with the button.
    void setOpacity(uint8_t opacity) override;
    // A faded-out button draws nothing: its blended passes would change no pixel.
    void visit() override;

private:
    INGAME_BUTTON() = default;

    bool m_shown = false;
    uint8_t m_shown_opacity = 255;
    q2d::CCSprite* m_icon = nullptr;
    q2d::CCLabelTTF* m_label = nullptr;
    int m_kind = 0;
    std::vector<int> m_touch_ids;
};

class INGAME_UI : public q2d::CCObject {
public:
    explicit INGAME_UI(UI_POPUP::PARENT& parent);
    ~INGAME_UI() override;

    // The per-frame update (CCObject's own update takes no result).
    int frame_update(float dt);
    void open_popup(int kind);
    void relayout_buttons();
    void update_pointer(float dt);
    void send_backglass_settings();

    // The pause menu and what it leads to.
    void show_pause_menu();
    void show_controls_popup();
    void update_countdown(float dt);
    void finish_countdown();
    void cancel_countdown();
    void on_resume();
    void on_exit_application();
    void on_exit_simulation();
    void on_restart();
    void on_glass();
    void on_operator_menu();
    void on_remove_glass_cancel();
    void on_remove_glass_confirm();
    void on_controls_ok();

    // The settings popups.
    void on_settings();
    void show_settings_menu();
    void show_light_settings();
    void show_dmd_settings();
    void show_backglass_settings();
    void show_speaker_panel_settings();
    void on_settings_done();
    void clear_popup_controls();
    void light_settings_step();
    void dmd_settings_step();
    void popup_see_through(q2d::extension::CCControlSlider* held);
    void on_dmd_type();
    void on_dmd_mode();
    void on_dmd_flipped();
    void on_dmd_full_screen();
    void on_dmd_rotation();
    void on_backglass_full_screen();
    void on_backglass_rotation();
    void on_light_reset();
    void on_dmd_reset();
    void on_backglass_reset();
    void on_speaker_reset();
    void on_playfield_lights_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_gi_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_dmd_light_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_backbox_light_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_ambient_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_dmd_opacity_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_dmd_y_scale_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_dmd_scale_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_dmd_position_y_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_dmd_position_x_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_backglass_y_scale_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_backglass_scale_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_backglass_position_y_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_backglass_position_x_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_speaker_y_scale_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_speaker_scale_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_speaker_position_y_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);
    void on_speaker_position_x_changed(q2d::CCObject* sender, q2d::extension::CCControlEvent event);

    // For the free functions and tests.
    const std::shared_ptr<UI_POPUP>& get_popup() const { return m_popup; }
    void release_popup() { m_popup.reset(); }
    bool is_paused() const { return m_paused; }
    bool is_leaving() const { return m_leaving; }
    bool countdown_running() const { return m_countdown_timer.is_running(); }
    q2d::CCLabelTTF* get_countdown_label() const { return m_countdown_label.get(); }
    void request_pause() { m_pause_requested = true; }
    const std::vector<INGAME_BUTTON*>& get_buttons() const { return m_buttons; }
    INGAME_BUTTON* get_pause_button() const { return m_pause_button.get(); }
    INGAME_BUTTON* get_glass_button() const { return m_glass_button.get(); }
    INGAME_BUTTON* get_start_button() const { return m_start_button.get(); }
    INGAME_BUTTON* get_fire_button() const { return m_fire_button.get(); }

    // The controls of the open settings popup (null when it has none of that kind).
    struct POPUP_CONTROLS {
        SAFE_POINTER<q2d::extension::CCControlButton> dmd_type_button;
        SAFE_POINTER<q2d::CCLabelTTF> dmd_type_label;
        SAFE_POINTER<q2d::extension::CCControlSlider> ambient_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> backbox_light_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> dmd_light_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> gi_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> table_lights_slider;
        SAFE_POINTER<q2d::extension::CCControlButton> light_reset_button;
        SAFE_POINTER<q2d::extension::CCControlButton> dmd_reset_button;
        SAFE_POINTER<q2d::extension::CCControlSlider> dmd_scale_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> dmd_y_scale_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> dmd_position_x_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> dmd_position_y_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> dmd_opacity_slider;
        SAFE_POINTER<q2d::extension::CCControlButton> dmd_mode_button;
        SAFE_POINTER<q2d::CCLabelTTF> dmd_mode_label;
        SAFE_POINTER<q2d::extension::CCControlButton> dmd_flipped_button;
        SAFE_POINTER<q2d::CCLabelTTF> dmd_flipped_label;
        SAFE_POINTER<q2d::extension::CCControlButton> dmd_full_screen_button;
        SAFE_POINTER<q2d::CCLabelTTF> dmd_full_screen_label;
        SAFE_POINTER<q2d::extension::CCControlButton> dmd_rotation_button;
        SAFE_POINTER<q2d::CCLabelTTF> dmd_rotation_label;
        SAFE_POINTER<q2d::extension::CCControlSlider> backglass_scale_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> backglass_position_x_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> backglass_position_y_slider;
        SAFE_POINTER<q2d::extension::CCControlButton> backglass_rotation_button;
        SAFE_POINTER<q2d::CCLabelTTF> backglass_rotation_label;
        SAFE_POINTER<q2d::extension::CCControlSlider> backglass_y_scale_slider;
        SAFE_POINTER<q2d::extension::CCControlButton> backglass_full_screen_button;
        SAFE_POINTER<q2d::CCLabelTTF> backglass_full_screen_label;
        SAFE_POINTER<q2d::extension::CCControlButton> backglass_reset_button;
        SAFE_POINTER<q2d::extension::CCControlSlider> speaker_scale_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> speaker_position_x_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> speaker_position_y_slider;
        SAFE_POINTER<q2d::extension::CCControlSlider> speaker_y_scale_slider;
        SAFE_POINTER<q2d::extension::CCControlButton> speaker_reset_button;
    };
    const POPUP_CONTROLS& controls() const { return m_controls; }

private:
    // Releases the popup, clears the pause and lets the machine's sounds go on.
    void resume_play();
    INGAME_BUTTON* add_button(ENGINE_AUTO_POINTER<INGAME_BUTTON>& holder, int row);
    q2d::CCLabelTTF* add_status_label(const char* text);
    // A toggle button and its status label over it, made with their texts.
    void add_toggle(q2d::SEL_CallFunc handler, SAFE_POINTER<q2d::extension::CCControlButton>& button,
                    SAFE_POINTER<q2d::CCLabelTTF>& label, int button_text, int label_text);
    void set_toggle_texts(q2d::extension::CCControlButton* button, int button_text, q2d::CCLabelTTF* label,
                          int label_text);
    void update_dmd_type_texts();
    void update_dmd_mode_texts();
    void update_dmd_flipped_texts();
    void update_dmd_full_screen_texts();
    void update_dmd_rotation_texts();
    void update_backglass_full_screen_texts();
    void update_backglass_rotation_texts();
    void add_separator();
    q2d::extension::CCControlSlider* add_slider(float value, float minimum, float maximum,
                                                q2d::extension::SEL_CCControlHandler handler, int low_text,
                                                int high_text, int title);
    void add_done_and_reset(q2d::SEL_CallFunc reset, SAFE_POINTER<q2d::extension::CCControlButton>& holder);
    // The DMD settings go to the slaves only when they show it.
    void send_dmd_settings_to_slaves();

    ENGINE_AUTO_POINTER<INGAME_BUTTON> m_pause_button;
    ENGINE_AUTO_POINTER<INGAME_BUTTON> m_glass_button;
    ENGINE_AUTO_POINTER<INGAME_BUTTON> m_start_button;
    ENGINE_AUTO_POINTER<INGAME_BUTTON> m_fire_button;
    ENGINE_AUTO_POINTER<INGAME_BUTTON> m_magnosave_button;
    ENGINE_AUTO_POINTER<INGAME_BUTTON> m_menu_cancel_button;
    ENGINE_AUTO_POINTER<INGAME_BUTTON> m_menu_previous_button;
    ENGINE_AUTO_POINTER<INGAME_BUTTON> m_menu_next_button;
    ENGINE_AUTO_POINTER<INGAME_BUTTON> m_menu_select_button;
    // Touch routing walks these in creation order; the holders own the buttons.
    std::vector<INGAME_BUTTON*> m_buttons;
    SAFE_POINTER<UI_POPUP::PARENT> m_parent;
    std::shared_ptr<UI_POPUP> m_popup;
    POPUP_CONTROLS m_controls;
    SAFE_POINTER<q2d::CCLabelTTF> m_countdown_label;
    q2d::CCPoint m_window_size;
    bool m_paused = false;
    bool m_pause_requested = false;
    bool m_leaving = false;
    int m_start_text_id = 10;
    int m_fire_text_id = 8;
    TIMER m_countdown_timer;
    TIMER m_pointer_timer;
    q2d::CCPoint m_last_mouse_location;
};

// The game scene's interface to it.
void ingame_ui_create(UI_POPUP::PARENT& parent);
// Loads the buttons' images and icons into the texture cache, mipmapped as the buttons want them,
// so that making the interface later finds them there (the loading scene's time).
void ingame_ui_preload_images();
// 4 once the player has chosen to leave the game scene, else 13 (also with no interface).
int ingame_ui_update(float dt);
bool ingame_ui_is_menu_open();
void ingame_ui_pause();
void ingame_ui_destroy();
// Null outside the game scene.
INGAME_UI* ingame_ui_instance();
// The touch layer's: the input code of the shown button the touch began on and that tracked it
// from its beginning (447, none, otherwise).
int ingame_ui_input_code_at_touch(const TOUCH_INFO& touch);
void ingame_ui_touch_began(const TOUCH_INFO& touch);
void ingame_ui_touch_ended(const TOUCH_INFO& touch);
void ingame_ui_close_popup();
// The cabinet button lights as the last update left them.
bool ingame_ui_start_button_light();
bool ingame_ui_fire_button_light();
bool ingame_ui_magnosave_button_light();
// Set while the glass is off the table.
bool ingame_ui_glass_removed();
void ingame_ui_set_glass_removed(bool removed);
// The window height over 2560.
float ingame_ui_scale();

// Puts the interface behind the machine's front-end service, the touch layer and the slave
// manager's button lights. The machine's leaderboard calls still go to the front-end service that
// was installed before, if any.
void ingame_ui_install_services();
void ingame_ui_uninstall_services();
