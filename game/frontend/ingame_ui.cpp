/*
 * Builds the on-screen buttons of the game scene, keeps them in step with the machine and rules
 * state, and drives the popups that pause play. A single INGAME_UI, made by ingame_ui_create and
 * reached through the free functions, creates one INGAME_BUTTON per kRows entry and hands each to
 * a popup parent. ingame_ui_update runs frame_update, which handles pause requests, works out the
 * start, fire and MagnoSave lights, fades buttons, re-places them on a resize and steps the open
 * popup. Touches are recorded per button between ingame_ui_touch_began and ingame_ui_touch_ended
 * and turned into input codes through the control bindings. Backglass messages, the cursor,
 * program end and scene changes all go through the replaceable INGAME_UI_HOST.
 */
#include "game/frontend/ingame_ui.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "engine/actions/CCActionProperties.h"
#include "engine/base/CCArray.h"
#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureCache.h"
#include "game/app/input/controls.h"
#include "game/app/input/force_feedback.h"
#include "game/app/input/input_codes.h"
#include "game/app/settings/display_object.h"
#include "game/app/settings/game_config.h"
#include "game/app/startup/command_line.h"
#include "game/app/startup/startup_hooks.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/frontend/ui_layout.h"
#include "game/frontend/ui_widgets.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_sound.h"
#include "game/machine/switch_matrix.h"
#include "game/presentation/slave_protocol/slave_protocol.h"
#include "game/presentation/slaves/slave_manager.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_time_travel.h"

using namespace q2d;

namespace {

// One on-screen button's look and place, in design units that row_rect scales by g_scale.
struct BUTTON_ROW {
    // An INGAME_BUTTON_ kind; control_of_kind maps it to the control the button presses.
    int kind;
    const char* image;
    // Passed unchanged to ui_layout_rect together with the rectangle below.
    int flags;
    float x, y, width, height;
    // Optional icon sprite stretched over the button image; nullptr for none.
    const char* icon;
    // A ui_text id; with upper set it is read through ui_text_upper instead.
    int text;  // 0: none
    bool upper;
    // Font size at design scale; add_button multiplies it by g_scale.
    float font_size;
    // Degrees, applied only when the row has an icon and the value is not zero.
    float icon_rotation;
};

// In creation order: pause, glass, start, fire, MagnoSave, next, previous, select, cancel.
constexpr BUTTON_ROW kRows[] = {
    {INGAME_BUTTON_PAUSE, "btn_circle_01.png", 5, 0, 0, 142, 142, "icn_pause.png", 0, false, 0, 0},
    {INGAME_BUTTON_GLASS, "btn_bar_01.png", 9, 1609, 23, 288, 80, nullptr, 6, false, 40, 0},
    {INGAME_BUTTON_START, "btn_circle_02.png", 6, 50, 2222, 288, 288, nullptr, 10, true, 70, 0},
    {INGAME_BUTTON_FIRE, "btn_circle_02.png", 0, 737, 2064, 446, 446, nullptr, 8, true, 90, 0},
    {INGAME_BUTTON_MAGNOSAVE, "btn_circle_02.png", 10, 1582, 1682, 288, 288, nullptr, 7, true, 60, 0},
    {INGAME_BUTTON_MENU_NEXT, "btn_circle_02.png", 2, 1322, 2222, 288, 288, "icn_arrow.png", 0, false, 0, 90},
    {INGAME_BUTTON_MENU_PREVIOUS, "btn_circle_02.png", 2, 985, 2222, 288, 288, "icn_arrow.png", 0, false, 0, 270},
    {INGAME_BUTTON_MENU_SELECT, "btn_circle_02.png", 2, 648, 2222, 288, 288, "icn_arrow.png", 0, false, 0, 180},
    {INGAME_BUTTON_MENU_CANCEL, "btn_circle_02.png", 2, 311, 2222, 288, 288, "icn_arrow.png", 0, false, 0, 0},
};
// Indexes into kRows. The order must match kRows and the holders list in the INGAME_UI
// constructor, which passes its loop index as the row, or a button gets another row's image and
// place.
enum { ROW_PAUSE, ROW_GLASS, ROW_START, ROW_FIRE, ROW_MAGNOSAVE, ROW_NEXT, ROW_PREVIOUS, ROW_SELECT, ROW_CANCEL };

// Added to the file search paths only when absent, both by the constructor and by
// ingame_ui_preload_images, so repeated calls do not grow the list.
const char* const kUiSearchPath = "gfx/vorlaskin/ui/";
constexpr int kButtonZOrder = 100;
// Seconds the pointer stays visible after the mouse last moved; see update_pointer.
constexpr float kPointerIdleSeconds = 3.0f;

// Window height divided by INGAME_DESIGN_HEIGHT; set by the constructor and on each resize, and
// read by row_rect and every font size.
float g_scale = 1.0f;
// frame_update shows the glass bar exactly while this is set, and a touch on the bar clears it.
bool g_glass_removed = false;
// Written by each frame_update, read by the ingame_ui_*_button_light accessors.
bool g_lights[3] = {};  // START, FIRE, MAGNOSAVE
// The one INGAME_UI; set by ingame_ui_create and cleared by ingame_ui_destroy.
ENGINE_AUTO_POINTER<INGAME_UI> g_instance;

INGAME_UI_HOST g_default_host;
// Never null: ingame_ui_set_host falls back to g_default_host.
INGAME_UI_HOST* g_host = &g_default_host;

// The control whose first binding a button kind (1..13) presses.
int control_of_kind(int kind) {
    // Indexed by button kind. Entry 0 is a placeholder so kind 1 lands on the left flipper; kinds
    // outside 1..13 give -1.
    static constexpr int kControls[] = {
        -1,
        GAME_CONFIG::CONTROL_LEFT_FLIPPER,
        GAME_CONFIG::CONTROL_RIGHT_FLIPPER,
        GAME_CONFIG::CONTROL_FIRE,
        GAME_CONFIG::CONTROL_START,
        GAME_CONFIG::CONTROL_MAGNOSAVE,
        GAME_CONFIG::CONTROL_NUDGE,
        GAME_CONFIG::CONTROL_NUDGE_LEFTSIDE,
        GAME_CONFIG::CONTROL_NUDGE_RIGHTSIDE,
        GAME_CONFIG::CONTROL_PAUSE_SIM,
        GAME_CONFIG::CONTROL_OPMENU_PREVIOUS,
        GAME_CONFIG::CONTROL_OPMENU_NEXT,
        GAME_CONFIG::CONTROL_OPMENU_CANCEL,
        GAME_CONFIG::CONTROL_OPMENU_SELECT,
    };
    return kind >= 1 && kind <= 13 ? kControls[kind] : -1;
}

CCSize design_size() { return CCSize(INGAME_DESIGN_WIDTH, INGAME_DESIGN_HEIGHT); }

// The screen rectangle for a row at the current g_scale, as worked out by ui_layout_rect.
CCRect row_rect(const BUTTON_ROW& row) {
    return ui_layout_rect(row.flags, row.x, row.y, row.width, row.height, design_size(), g_scale);
}

// Returned as a point (x width, y height) so frame_update can compare it field by field with
// m_window_size.
CCPoint display_size() {
    DISPLAY_INTERFACE* display = get_display();
    return CCPoint(float(display->get_width()), float(display->get_height()));
}

// Sets the opacity of every descendant that takes one, and recurses through children that do not,
// so a node nested under a plain node still fades.
void node_set_opacity_recursive(CCNode* node, uint8_t opacity) {
    CCArray* children = node->getChildren();
    if (children == nullptr) return;
    for (unsigned i = 0; i < children->count(); ++i) {
        auto* child = static_cast<CCNode*>(children->objectAtIndex(i));
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(child)) rgba->setOpacity(opacity);
        node_set_opacity_recursive(child, opacity);
    }
}

// An empty scene between the game scene and the main menu.
class INGAME_LEAVE_SCENE : public CCScene {
public:
    // A failed init deletes the scene and returns nullptr; otherwise the scene is autoreleased for
    // the director to keep.
    static INGAME_LEAVE_SCENE* create() {
        auto* scene = new (std::nothrow) INGAME_LEAVE_SCENE();
        if (scene == nullptr || !scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        CCScene::onEnter();
        // The menu is then made on the first update after this scene has entered, not during the
        // scene swap.
        scheduleUpdate();
    }
    void update(float) override {
        // m_done and the unscheduling make sure the main menu is built and swapped in once only.
        if (m_done) return;
        m_done = true;
        unscheduleUpdate();
        CCScene* menu = startup_hooks().frontend->create_main_menu_scene();
        if (menu == nullptr) {
            // Better the program's end than a screen nobody can leave.
            CCLogError("In-game interface: the main menu cannot be made; ending the program");
            CCDirector::sharedDirector()->end();
            return;
        }
        CCDirector::sharedDirector()->replaceScene(menu);
    }

private:
    bool m_done = false;
};

}  // namespace

// --- host ------------------------------------------------------------------------------------

int INGAME_UI_HOST::monitor_count() { return command_line_monitor_count(); }
// The default host forwards straight to the slave manager, the engine's view and force feedback;
// ingame_ui_set_host replaces it.
bool INGAME_UI_HOST::dmd_slave_is_external() { return SLAVE_MANAGER::instance()->dmd_slave_is_external(); }
void INGAME_UI_HOST::send_backglass_message(const SLAVE_MESSAGE& message) {
    // With no backglass slave the message is dropped.
    if (SLAVE* slave = SLAVE_MANAGER::instance()->backglass_slave()) slave->send_message(message);
}
void INGAME_UI_HOST::send_dot_matrix_display_settings() {
    SLAVE_MANAGER::instance()->send_dot_matrix_display_settings();
}
void INGAME_UI_HOST::send_speaker_panel_settings() { SLAVE_MANAGER::instance()->send_speaker_panel_settings(); }
void INGAME_UI_HOST::end_program() { CCDirector::sharedDirector()->end(); }
void INGAME_UI_HOST::leave_to_main_menu() {
    // The main menu is made only once the game scene has left (its exit saves the game data), so
    // nothing the menu's making touches can overtake that save.
    CCScene* transit = INGAME_LEAVE_SCENE::create();
    // Without the transit scene the game scene could not be left, so the program ends instead.
    if (transit == nullptr) {
        CCDirector::sharedDirector()->end();
        return;
    }
    CCDirector::sharedDirector()->replaceScene(transit);
}
CCPoint INGAME_UI_HOST::mouse_location() {
    // Gives the origin when no view exists, so callers need no check of their own.
    return CCEGLView::sharedOpenGLViewExists() ? CCEGLView::sharedOpenGLView()->getMouseLocation() : CCPoint();
}
bool INGAME_UI_HOST::is_full_screen() {
    return CCEGLView::sharedOpenGLViewExists() && CCEGLView::sharedOpenGLView()->isFullScreen();
}
void INGAME_UI_HOST::set_cursor_visible(bool visible) {
    if (CCEGLView::sharedOpenGLViewExists()) CCEGLView::sharedOpenGLView()->setCursorVisible(visible);
}
void INGAME_UI_HOST::reset_force_feedback() { FORCE_FEEDBACK::instance()->reset(); }

// Passing nullptr restores the default host.
void ingame_ui_set_host(INGAME_UI_HOST* host) { g_host = host != nullptr ? host : &g_default_host; }
INGAME_UI_HOST& ingame_ui_host() { return *g_host; }

// --- INGAME_BUTTON ---------------------------------------------------------------------------

INGAME_BUTTON* INGAME_BUTTON::create(int kind, const char* image, const CCRect& rect, const char* icon,
                                     const char* text, float font_size) {
    // Mipmaps are on only while this button's textures load, and are turned off again on both the
    // failure and the success path.
    CCTexture2D::setMipMapGenerationEnabled(true);
    auto* button = new (std::nothrow) INGAME_BUTTON();
    if (button == nullptr || !button->initWithFile(image)) {
        delete button;
        CCTexture2D::setMipMapGenerationEnabled(false);
        CCLogError("In-game interface: the button image %s cannot be loaded", image);
        return nullptr;
    }
    // With a centred anchor, set_rect places the button's centre on the rectangle's origin.
    button->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // The scale is set before the label so set_label can counter it.
    button->set_rect(rect);
    button->m_kind = kind;
    if (icon != nullptr) button->set_icon(icon);
    if (text != nullptr && *text != '\0') button->set_label(text, font_size);
    // Buttons start transparent, so visit draws nothing until set_shown fades them in.
    button->setOpacity(0);
    // add_button retains the button to keep it past the autorelease pool.
    button->autorelease();
    CCTexture2D::setMipMapGenerationEnabled(false);
    return button;
}

INGAME_BUTTON::~INGAME_BUTTON() = default;

int INGAME_BUTTON::input_code() {
    // A touch on the glass bar presses no control: it clears the glass-removed flag, which hides
    // the bar at the next frame_update, and returns 0.
    if (m_kind == INGAME_BUTTON_GLASS) {
        ingame_ui_set_glass_removed(false);
        return 0;
    }
    const int control = control_of_kind(m_kind);
    if (control < 0) return INPUT_CODE_NONE;
    // Bindings hold two entries per control and the first one is used. Example: control 3 reads
    // bindings[6].
    const int* bindings = GAME_CONFIG::control_bindings();
    return bindings != nullptr ? bindings[2 * control] : INPUT_CODE_NONE;
}

void INGAME_BUTTON::set_shown(bool shown) {
    // The early return keeps per-frame calls with an unchanged value from restarting the fade.
    if (shown == m_shown) return;
    m_shown = shown;
    // A fade still running the other way would fight this one.
    stopAllActions();
    // Fades over a quarter second to the opacity given to set_shown_opacity, or to 0; CCFadeTo
    // goes through setOpacity, so the label and icon fade too.
    runAction(CCFadeTo::create(0.25f, shown ? m_shown_opacity : 0));
}

void INGAME_BUTTON::track_touch(int id) {
    // An id is kept once however often it is tracked.
    if (!tracks_touch(id)) m_touch_ids.push_back(id);
}

void INGAME_BUTTON::release_touch(int id) {
    // Removes the id; an id that is not tracked leaves the list unchanged.
    m_touch_ids.erase(std::remove(m_touch_ids.begin(), m_touch_ids.end(), id), m_touch_ids.end());
}

bool INGAME_BUTTON::tracks_touch(int id) const {
    return std::find(m_touch_ids.begin(), m_touch_ids.end(), id) != m_touch_ids.end();
}

void INGAME_BUTTON::set_label(const char* text, float font_size) {
    // An existing label is reused with new text and size, so frame_update can relabel without
    // adding children.
    if (m_label != nullptr) {
        m_label->setString(text);
        m_label->setFontSize(font_size);
        return;
    }
    CCLabelTTF* label = CCLabelTTF::create(text, UI_FONT_NAME, font_size);
    if (label == nullptr) return;
    // The text keeps its point size however the image is stretched.
    label->setScaleX(getScaleX() != 0.0f ? 1.0f / getScaleX() : 1.0f);
    label->setScaleY(getScaleY() != 0.0f ? 1.0f / getScaleY() : 1.0f);
    label->setAnchorPoint(CCPoint(0.5f, 0.5f));
    const CCSize size = getContentSize();
    label->setPosition(CCPoint(size.width / 2, size.height / 2));
    // Copies the button's current opacity, so a label added while the button is hidden stays
    // hidden.
    label->setOpacity(getOpacity());
    addChild(label, getZOrder() + 1);
    m_label = label;
}

void INGAME_BUTTON::set_icon(const char* image) {
    // Mipmaps only for this icon's load, as in create.
    CCTexture2D::setMipMapGenerationEnabled(true);
    CCSprite* icon = CCSprite::create(image);
    CCTexture2D::setMipMapGenerationEnabled(false);
    if (icon == nullptr) return;
    const CCSize size = getContentSize();
    const CCSize own = icon->getContentSize();
    // Stretched to the button image's content size; as a child it then scales with the button. A
    // zero-sized texture is left unscaled.
    if (own.width > 0 && own.height > 0) {
        icon->setScaleX(size.width / own.width);
        icon->setScaleY(size.height / own.height);
    }
    icon->setAnchorPoint(CCPoint(0.5f, 0.5f));
    icon->setPosition(CCPoint(size.width / 2, size.height / 2));
    icon->setOpacity(getOpacity());
    // The old icon goes only after the new one has loaded, so a failed load keeps the old icon.
    if (m_icon != nullptr) removeChild(m_icon, true);
    addChild(icon, getZOrder() + 1);
    m_icon = icon;
}

void INGAME_BUTTON::set_icon_rotation(float degrees) {
    if (m_icon != nullptr) m_icon->setRotation(degrees);
}

void INGAME_BUTTON::set_rect(const CCRect& rect) {
    const CCSize size = getContentSize();
    // The scale maps content size onto rect size. Example: a rect 446 wide over a 223-pixel image
    // gives scale 2. Zero-size content keeps the old scale but still moves.
    if (size.width > 0 && size.height > 0) {
        setScaleX(rect.size.width / size.width);
        setScaleY(rect.size.height / size.height);
    }
    setPosition(rect.origin);
}

void INGAME_BUTTON::setOpacity(uint8_t opacity) {
    // Every opacity change, including those made by fade actions, thereby reaches the label and
    // icon.
    CCSprite::setOpacity(opacity);
    node_set_opacity_recursive(this, opacity);
}

void INGAME_BUTTON::visit() {
    // A fully faded button skips drawing itself and its children.
    if (getOpacity() == 0) return;
    CCSprite::visit();
}

// --- INGAME_UI -------------------------------------------------------------------------------

INGAME_UI::INGAME_UI(UI_POPUP::PARENT& parent) {
    m_parent.set(&parent);
    m_last_mouse_location = ingame_ui_host().mouse_location();
    // This size is the baseline frame_update compares against to detect a resize, and g_scale
    // follows it.
    m_window_size = display_size();
    g_scale = m_window_size.y / INGAME_DESIGN_HEIGHT;
    // Backglass settings go out only when more than one monitor is reported.
    if (ingame_ui_host().monitor_count() > 1) send_backglass_settings();
    // These match the texts kRows gives the start and fire buttons, so frame_update relabels only
    // on an actual change.
    m_start_text_id = 10;
    m_fire_text_id = 8;

    // The game scene may be the first scene of the run: the interface images must be findable.
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::vector<std::string>& paths = files->getSearchPaths();
    if (std::find(paths.begin(), paths.end(), kUiSearchPath) == paths.end()) files->addSearchPath(kUiSearchPath);

    ENGINE_AUTO_POINTER<INGAME_BUTTON>* holders[] = {&m_pause_button,        &m_glass_button,      &m_start_button,
                                                     &m_fire_button,         &m_magnosave_button,  &m_menu_next_button,
                                                     &m_menu_previous_button, &m_menu_select_button, &m_menu_cancel_button};
    // A button whose image fails to load is skipped and its holder stays empty.
    for (int row = 0; row < int(sizeof holders / sizeof holders[0]); ++row) add_button(*holders[row], row);

    // The controls popup opens only until the config records that it has been shown.
    if (!GAME_CONFIG::get_have_shown_start_game_info_popup()) show_controls_popup();
}

INGAME_BUTTON* INGAME_UI::add_button(ENGINE_AUTO_POINTER<INGAME_BUTTON>& holder, int index) {
    const BUTTON_ROW& row = kRows[index];
    std::string text;
    // A zero text id leaves the string empty, and create then adds no label.
    if (row.text != 0) text = row.upper ? ui_text_upper(row.text) : std::string(ui_text(row.text));
    INGAME_BUTTON* button =
        INGAME_BUTTON::create(row.kind, row.image, row_rect(row), row.icon, text.c_str(), row.font_size * g_scale);
    if (button == nullptr) return nullptr;
    holder.set(button);
    // Shown buttons fade to 128 of 255, half of full opacity.
    button->set_shown_opacity(128);
    // Balances the autorelease in create.
    button->retain();
    // Without a parent the button is made and tracked for touches but never added to a scene.
    if (UI_POPUP::PARENT* parent = m_parent.get()) parent->add_popup_layer(button, kButtonZOrder);
    // m_buttons keeps creation order; the touch lookup takes the first match in this order.
    m_buttons.push_back(button);
    if (row.icon != nullptr && row.icon_rotation != 0.0f) button->set_icon_rotation(row.icon_rotation);
    return button;
}

INGAME_UI::~INGAME_UI() {
    // Each button is taken off its parent and out of m_buttons before its holder lets go; then the
    // timers stop and the popup controls, countdown label and popup are released.
    ENGINE_AUTO_POINTER<INGAME_BUTTON>* holders[] = {&m_pause_button,        &m_glass_button,         &m_start_button,
                                                     &m_fire_button,         &m_magnosave_button,     &m_menu_cancel_button,
                                                     &m_menu_previous_button, &m_menu_next_button,    &m_menu_select_button};
    for (ENGINE_AUTO_POINTER<INGAME_BUTTON>* holder : holders) {
        INGAME_BUTTON* button = holder->get();
        if (button == nullptr) continue;
        if (CCNode* parent = button->getParent()) parent->removeChild(button, true);
        m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), button), m_buttons.end());
        holder->reset();
    }
    m_countdown_timer.stop();
    m_pointer_timer.stop();
    clear_popup_controls();
    m_countdown_label.reset();
    m_popup.reset();
}

void INGAME_UI::open_popup(int kind) {
    UI_POPUP::PARENT* parent = m_parent.get();
    // Without a parent no popup is made and m_popup is left as it was.
    if (parent == nullptr) return;
    m_popup = UI_POPUP::create(*parent);
    // The popup lets touches through. Its user value records the kind, which frame_update reads to
    // tell the pause menu, countdown and settings popups apart.
    m_popup->set_swallow_touches(false);
    m_popup->set_user_value(kind);
}

int INGAME_UI::frame_update(float dt) {
    // No machine tick runs behind the countdown, so the machine cannot see the pause key there: the
    // key is read here, as the pause menu reads it.
    if (m_popup && m_popup->get_user_value() == INGAME_POPUP_COUNTDOWN &&
        (cabinet_input.newly_pressed & CABINET_PAUSE) != 0) {
        m_pause_requested = true;
    }
    // 1. A pause request opens the pause menu in play, brings it back during the countdown, and is
    // dropped while the controls popup (or a popup of the pause menu) is open.
    if (m_pause_requested && (m_paused || !m_popup || m_countdown_timer.is_running())) {
        // Example: in play with no popup and not paused, the test passes, so the pause menu opens,
        // sound is paused, its channels saved and stopped, and force feedback reset. With only the
        // controls popup open all three tests fail and the request is dropped below.
        if (m_countdown_timer.is_running()) cancel_countdown();
        if (!m_paused) {
            m_paused = true;
            cabinet_input_poll(dt);
            show_pause_menu();
            sound_pause_all();
            sound_save_channels();
            sound_stop_all();
            ingame_ui_host().reset_force_feedback();
        }
    }
    // Cleared every frame whatever happened, so a request never carries into a later frame.
    m_pause_requested = false;

    // 2. The button lights by the machine's state.
    int start_text = 10;
    bool start = false, fire = false, magnosave = false;
    // In the operator menu all three lights stay off; outside a game only start is lit. start_text
    // begins at 10 and becomes 11 only in the ball-served case below.
    if (machine_state == MACHINE_STATE_OPERATOR_MENU) {
    } else if (machine_state != MACHINE_STATE_GAME) {
        start = true;
    } else {
        switch (rules_game_state) {
            case GAME_STATE_BALL_SERVED:
                // Example: first player, still on ball 1, two players, so start lights with text
                // 11; with four players or from ball 2 on it stays off.
                if (current_player == 0 && player_states[0].ball_number < 2 && player_count < 4) {
                    start = true;
                    start_text = 11;
                }
                break;
            case GAME_STATE_BALL_IN_PLAY:
                magnosave = rules_magnosave_available() != 0;
                break;
            case GAME_STATE_END_OF_BALL: {
                // Clamped so an out-of-range current_player still indexes player_states inside its
                // bounds.
                const int player = std::clamp(current_player, 0, int(PLAYERS) - 1);
                const PLAYER_STATE& p = player_states[player];
                start = rules_buy_in_available(p.ball_number, novice_selection == 1, p.buy_ins,
                                               tournament_game != 0 || challenge_game != 0);
                break;
            }
            case GAME_STATE_HIGH_SCORES:
                fire = true;
                break;
            default:
                break;
        }
        // Fire also lights when the rules prompt is in state 3, when a ball waits to launch with
        // the plunger-lane switch closed, or when a selection awaits confirmation.
        if (rules_prompt_state == 3 || (ball_awaiting_launch != 0 && switch_levels[SWITCH_PLUNGER_LANE] != 0) ||
            selection_awaiting_confirm != 0) {
            fire = true;
        }
    }
    // 3, 4. Labels follow the state only while their light is on.
    const int fire_text = ball_awaiting_launch != 0 ? 8 : 9;
    // The fire text is 8 while a ball awaits launch and 9 otherwise; both labels change only on a
    // lit button whose text actually differs.
    if (fire && fire_text != m_fire_text_id && m_fire_button.get() != nullptr) {
        m_fire_text_id = fire_text;
        m_fire_button.get()->set_label(ui_text_upper(fire_text).c_str(), 90 * g_scale);
    }
    if (start && start_text != m_start_text_id && m_start_button.get() != nullptr) {
        m_start_text_id = start_text;
        m_start_button.get()->set_label(ui_text_upper(start_text).c_str(), 60 * g_scale);
    }
    if (m_start_button.get() != nullptr) m_start_button.get()->set_kind(INGAME_BUTTON_START);
    // The accessors below return these values until the next frame_update.
    g_lights[0] = start;
    g_lights[1] = fire;
    g_lights[2] = magnosave;

    // 7. Only the pause button and the glass bar ever show.
    for (INGAME_BUTTON* button : {m_start_button.get(), m_fire_button.get(), m_magnosave_button.get(),
                                  m_menu_cancel_button.get(), m_menu_select_button.get(),
                                  m_menu_previous_button.get(), m_menu_next_button.get()}) {
        if (button != nullptr) button->set_shown(false);
    }
    // The glass bar shows exactly while the glass is removed.
    if (m_glass_button.get() != nullptr) m_glass_button.get()->set_shown(g_glass_removed);

    // 8.
    if (m_countdown_timer.is_running()) update_countdown(dt);

    // 9. A resize re-places the buttons; a move does nothing.
    const CCPoint size = display_size();
    // Example: a window going from 1080 to 720 pixels high makes g_scale two thirds of what it
    // was, and every button is re-placed at the new scale.
    if (size.x != m_window_size.x || size.y != m_window_size.y) {
        m_window_size = size;
        g_scale = size.y / INGAME_DESIGN_HEIGHT;
        relayout_buttons();
    }

    // 10.
    update_pointer(dt);

    // 11.
    if (m_popup) {
        switch (m_popup->get_user_value()) {
            case INGAME_POPUP_PAUSE: {
                UI_POPUP_LAYER* layer = m_popup->get_layer();
                const bool closing = layer != nullptr && layer->is_closing();
                // The pause key closes the pause menu and resumes play, unless the menu's layer is
                // already closing, so a second press cannot close it twice.
                if ((cabinet_input.newly_pressed & CABINET_PAUSE) != 0 && !closing) {
                    ingame_ui_close_popup();
                    on_resume();
                }
                break;
            }
            case INGAME_POPUP_LIGHTS:
                light_settings_step();
                break;
            case INGAME_POPUP_DMD:
                dmd_settings_step();
                break;
            default:
                break;
        }
    }
    // Once m_leaving is set, every later call tells the caller to leave.
    return m_leaving ? INGAME_UPDATE_LEAVE : INGAME_UPDATE_CARRY_ON;
}

void INGAME_UI::update_pointer(float dt) {
    INGAME_UI_HOST& host = ingame_ui_host();
    const CCPoint mouse = host.mouse_location();
    // Any mouse move restarts the idle timer.
    if (mouse.x != m_last_mouse_location.x || mouse.y != m_last_mouse_location.y) {
        m_pointer_timer.start(kPointerIdleSeconds);
    }
    m_last_mouse_location = mouse;
    bool visible = true;
    // The timer counts down only with no popup, in full screen and with the glass on; otherwise
    // the cursor stays visible.
    if (!m_popup && host.is_full_screen() && !g_glass_removed) {
        // Each of the scene's two updates a frame advances it: it runs out after 1.5 s of play.
        m_pointer_timer.update(dt);
        visible = m_pointer_timer.is_running();
    }
    host.set_cursor_visible(visible);
    // The pause button follows the cursor, fading out and in with it.
    if (m_pause_button.get() != nullptr) m_pause_button.get()->set_shown(visible);
}

void INGAME_UI::relayout_buttons() {
    // Each button is paired with its kRows row by name, so the order here does not matter; missing
    // buttons are skipped.
    const std::pair<INGAME_BUTTON*, int> buttons[] = {
        {m_pause_button.get(), ROW_PAUSE},     {m_glass_button.get(), ROW_GLASS},
        {m_start_button.get(), ROW_START},     {m_fire_button.get(), ROW_FIRE},
        {m_magnosave_button.get(), ROW_MAGNOSAVE}, {m_menu_next_button.get(), ROW_NEXT},
        {m_menu_previous_button.get(), ROW_PREVIOUS}, {m_menu_select_button.get(), ROW_SELECT},
        {m_menu_cancel_button.get(), ROW_CANCEL}};
    for (const auto& [button, row] : buttons) {
        if (button != nullptr) button->set_rect(row_rect(kRows[row]));
    }
}

void INGAME_UI::send_backglass_settings() {
    INGAME_UI_HOST& host = ingame_ui_host();
    // Four messages go out in order: position, scale, rotation and full-screen flag, each read
    // from the config.
    SLAVE_MESSAGE position = slave_message_make(SLAVE_MESSAGE_TYPE::BACKGLASS_POSITION);
    position.payload.position = {GAME_CONFIG::get_graphics_backglass_position_x(),
                                 GAME_CONFIG::get_graphics_backglass_position_y()};
    host.send_backglass_message(position);
    SLAVE_MESSAGE scale = slave_message_make(SLAVE_MESSAGE_TYPE::BACKGLASS_SCALE);
    scale.payload.scale = {GAME_CONFIG::get_graphics_backglass_scale(),
                           GAME_CONFIG::get_graphics_backglass_y_scale_multiplier()};
    host.send_backglass_message(scale);
    SLAVE_MESSAGE rotation = slave_message_make(SLAVE_MESSAGE_TYPE::SCREEN_ROTATION);
    rotation.payload.rotation = static_cast<int32_t>(GAME_CONFIG::get_graphics_backglass_screen_rotation());
    host.send_backglass_message(rotation);
    SLAVE_MESSAGE full_screen = slave_message_make(SLAVE_MESSAGE_TYPE::FULL_SCREEN);
    // Sent as 1 or 0.
    full_screen.payload.flag = GAME_CONFIG::get_graphics_backglass_full_screen_mode_enabled() ? 1 : 0;
    host.send_backglass_message(full_screen);
}

// --- free functions --------------------------------------------------------------------------

void ingame_ui_preload_images() {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::vector<std::string>& paths = files->getSearchPaths();
    if (std::find(paths.begin(), paths.end(), kUiSearchPath) == paths.end()) files->addSearchPath(kUiSearchPath);
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    // Loads every button and icon image into the texture cache ahead of time, with mipmaps as
    // create uses. Images shared by several rows are loaded once, since the cache returns the
    // texture it already holds.
    CCTexture2D::setMipMapGenerationEnabled(true);
    for (const BUTTON_ROW& row : kRows) {
        cache->addImage(row.image);
        if (row.icon != nullptr) cache->addImage(row.icon);
    }
    CCTexture2D::setMipMapGenerationEnabled(false);
}

void ingame_ui_create(UI_POPUP::PARENT& parent) {
    // Calling again while an instance exists does nothing.
    if (g_instance.get() != nullptr) return;
    auto* ui = new (std::nothrow) INGAME_UI(parent);
    if (ui == nullptr) return;
    g_instance.set(ui);
    // The pause button fades in at once rather than waiting for update_pointer.
    if (INGAME_BUTTON* pause = ui->get_pause_button()) pause->set_shown(true);
}

int ingame_ui_update(float dt) {
    INGAME_UI* ui = g_instance.get();
    // Without an instance the caller is told to carry on.
    return ui != nullptr ? ui->frame_update(dt) : INGAME_UPDATE_CARRY_ON;
}

bool ingame_ui_is_menu_open() {
    INGAME_UI* ui = g_instance.get();
    return ui != nullptr && ui->get_popup() != nullptr;
}

void ingame_ui_pause() {
    INGAME_UI* ui = g_instance.get();
    if (ui == nullptr) return;
    // The request is handled at once by an update with zero time, which advances no timer.
    ui->request_pause();
    ui->frame_update(0.0f);
}

void ingame_ui_destroy() { g_instance.reset(); }

INGAME_UI* ingame_ui_instance() { return g_instance.get(); }

int ingame_ui_input_code_at_touch(const TOUCH_INFO& touch) {
    INGAME_UI* ui = g_instance.get();
    // A touch maps to a button's input code only when the button is shown, the touch started
    // inside it, and the button has tracked this touch id since ingame_ui_touch_began. The first
    // such button in creation order wins.
    if (ui == nullptr || ui->get_buttons().empty()) return INPUT_CODE_NONE;
    for (INGAME_BUTTON* button : ui->get_buttons()) {
        if (button->is_shown() && button->boundingBox().containsPoint(touch.start_location) &&
            button->tracks_touch(touch.id)) {
            return button->input_code();
        }
    }
    return INPUT_CODE_NONE;
}

void ingame_ui_touch_began(const TOUCH_INFO& touch) {
    INGAME_UI* ui = g_instance.get();
    // Touches are not tracked while any popup is open.
    if (ui == nullptr || ui->get_popup() != nullptr || ui->get_buttons().empty()) return;
    for (INGAME_BUTTON* button : ui->get_buttons()) {
        if (button->is_shown() && button->boundingBox().containsPoint(touch.start_location)) {
            button->track_touch(touch.id);
        }
    }
}

void ingame_ui_touch_ended(const TOUCH_INFO& touch) {
    INGAME_UI* ui = g_instance.get();
    if (ui == nullptr) return;
    // Released from every button, shown or not, so no id stays tracked after its touch ends.
    for (INGAME_BUTTON* button : ui->get_buttons()) button->release_touch(touch.id);
}

void ingame_ui_close_popup() {
    INGAME_UI* ui = g_instance.get();
    if (ui != nullptr && ui->get_popup() != nullptr) ui->get_popup()->close();
}

// These read the lights written by the last frame_update.
bool ingame_ui_start_button_light() { return g_lights[0]; }
bool ingame_ui_fire_button_light() { return g_lights[1]; }
bool ingame_ui_magnosave_button_light() { return g_lights[2]; }
bool ingame_ui_glass_removed() { return g_glass_removed; }
void ingame_ui_set_glass_removed(bool removed) { g_glass_removed = removed; }
float ingame_ui_scale() { return g_scale; }
