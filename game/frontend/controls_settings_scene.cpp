/*
 * Builds the controls settings screen: a scroll list with one row per control, plus restore
 * defaults and a vibration choice below it. Each row holds the control's name and two
 * CONTROL_BUTTONs. Pressing a binding button clears its binding in the game config and starts a
 * capture. The scene's update passes each frame through the rows to the buttons, which poll every
 * input code until one suits their slot or the timer runs out. The button then closes the capture
 * and shows the stored binding's name. Buttons read bindings straight from GAME_CONFIG, so
 * restoring defaults only needs every button to refresh.
 */
#include "game/frontend/controls_settings_scene.h"

#include "engine/nodes/CCDirector.h"
#include "engine/platform/window/CCEGLView.h"
#include "game/app/input/controls.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/texts/ui_texts.h"

using namespace q2d;

namespace {

const ccColor3B kLabelColour{240, 240, 240};
constexpr float kButtonWidth = 740.8f;
constexpr float kButtonHeight = 172.8f;
// Rows are 190.08 apart, leaving 17.28 between buttons that are 172.8 high.
constexpr float kRowStep = 190.08f;
// The first of fourteen rows sat here; every extra row moves the list's top up by one row, so the
// last row keeps its place at the bottom of the list.
constexpr float kFourteenRowsTop = -723.84f;
// The name of the operator menu's leave control, which came after the fourteen of the table.
constexpr int kLeaveNameText = 114;

void set_cursor_visible(bool visible) {
    if (CCEGLView::sharedOpenGLViewExists()) CCEGLView::sharedOpenGLView()->setCursorVisible(visible);
}

// Bindings are stored two per control, slot 0 then slot 1, so control 3's slot 1 binding is entry
// 7.
std::string binding_name(int control, int slot) {
    return controls_code_display_name(GAME_CONFIG::control_bindings()[control * 2 + slot]);
}

// Takes a widget out of the scene's menu (or the scene) and puts it into the list.
void move_into(UI_SCROLL_VIEW* scroll_view, CCNode* node) {
    if (scroll_view == nullptr || node == nullptr) return;
    // The retain keeps the node alive between leaving its parent and joining the list, and the
    // release returns that extra reference.
    node->retain();
    node->removeFromParent();
    scroll_view->add_item(node);
    node->release();
}

}  // namespace

// --- CONTROL_BUTTON -----------------------------------------------------------------------------

bool CONTROL_BUTTON::accepts(int slot, INPUT_CODE code) {
    // Each slot takes only its own code ranges. A code outside all of them, such as 300, is taken
    // by neither slot, and any other slot number takes nothing.
    if (slot == 0) return (code >= 0 && code <= 255) || (code >= 384 && code <= 395);
    if (slot == 1) return (code >= 256 && code <= 280) || (code >= 320 && code <= 375);
    return false;
}

CONTROL_BUTTON::CONTROL_BUTTON(int control, int slot, UI_SCENE* scene, UI_SCROLL_VIEW* scroll_view, float x, float y)
    : m_control(control), m_slot(slot), m_scene(scene) {
    m_capture_timer.set(new TIMER());
    if (scene == nullptr) return;
    UI_BUTTON* button = scene->add_text_button("btn_rect_02.png", UI_LAYOUT_BOTTOM | UI_LAYOUT_LEFT, x, y, kButtonWidth,
                                               kButtonHeight, this, menu_selector(CONTROL_BUTTON::on_pressed), "",
                                               87.5f);
    m_button.set(button);
    move_into(scroll_view, button);
    refresh();
}

CONTROL_BUTTON::~CONTROL_BUTTON() = default;

void CONTROL_BUTTON::refresh() {
    if (m_button.get() != nullptr) m_button.get()->set_label_string(binding_name(m_control, m_slot).c_str());
}

void CONTROL_BUTTON::on_pressed(CCObject*) {
    UI_SCENE* scene = m_scene.get();
    // A second press during a capture is ignored. is_capturing is simply whether a capture popup
    // exists.
    if (scene == nullptr || is_capturing()) return;
    if (UI_BUTTON* button = m_button.get()) {
        button->set_icon("btn_rect_02_highlight.png", 1.0f);
        button->blink_icon();
        button->set_label_string("");
    }
    // Nothing to see: it only takes the touches, so nothing else can be pressed meanwhile.
    m_capture_popup = UI_POPUP::create(*scene);
    m_capture_popup->set_cascade_opacity(true);
    m_capture_popup->set_opacity(0);
    m_capture_popup->set_dim_opacity(0);
    m_capture_popup->show(0.5f, 0.5f);
    // The capture lasts at most CAPTURE_SECONDS of accumulated update time.
    m_capture_timer.get()->start(CAPTURE_SECONDS);
    // The cursor stays hidden until end_capture shows it again.
    set_cursor_visible(false);
    GAME_CONFIG::set_control_binding(m_control, m_slot, INPUT_CODE_NONE);
}

void CONTROL_BUTTON::update(float dt) {
    if (!is_capturing()) return;
    // The timer advances before the scan, so an input on the frame the limit passes still binds.
    m_capture_timer.get()->update(dt);
    // Every code is scanned each frame and the lowest accepted code that was pressed wins. Pressed
    // codes the slot does not accept are ignored and the capture goes on.
    for (INPUT_CODE code = 0; code < INPUT_CODE_COUNT; ++code) {
        if (input_code_was_pressed(code) && accepts(m_slot, code)) {
            GAME_CONFIG::set_control_binding(m_control, m_slot, code);
            end_capture();
            return;
        }
    }
    // Timed out: the slot stays unbound.
    if (m_capture_timer.get()->has_expired()) end_capture();
}

void CONTROL_BUTTON::end_capture() {
    // Resetting the popup is what ends is_capturing, so update stops polling from the next frame.
    m_capture_popup->close();
    m_capture_popup.reset();
    if (UI_BUTTON* button = m_button.get()) button->remove_icon();
    // refresh reads the binding back from the config, so the label shows either the captured
    // code's name or the cleared binding's.
    refresh();
    set_cursor_visible(true);
}

// --- CONTROL_SETTING ----------------------------------------------------------------------------

CONTROL_SETTING::CONTROL_SETTING(int control, UI_SCENE* scene, UI_SCROLL_VIEW* scroll_view, float y) {
    if (scene != nullptr) {
        UI_LABEL* name = scene->add_aligned_label(UI_LAYOUT_BOTTOM | UI_LAYOUT_LEFT, 685.24f, y, 0, kButtonHeight,
                                                  ui_text(CONTROL_SETTINGS_SCENE::control_name_text(control)), 72,
                                                  kLabelColour, 2, 1);
        move_into(scroll_view, name);
    }
    // The row owns both buttons through m_buttons. The slot 0 button sits at x 703.76 and the slot
    // 1 button 755.616 further right, at 1459.376, which leaves 14.816 between buttons 740.8 wide.
    m_buttons.pointers.push_back(new CONTROL_BUTTON(control, 0, scene, scroll_view, 703.76f, y));
    m_buttons.pointers.push_back(new CONTROL_BUTTON(control, 1, scene, scroll_view, 703.76f + 755.616f, y));
}

void CONTROL_SETTING::refresh() {
    for (int slot = 0; slot < m_buttons.pointers.size(); ++slot) (*m_buttons.pointers.at(slot))->refresh();
}

void CONTROL_SETTING::update(float dt) {
    for (int slot = 0; slot < m_buttons.pointers.size(); ++slot) (*m_buttons.pointers.at(slot))->update(dt);
}

// --- CONTROL_SETTINGS_SCENE ---------------------------------------------------------------------

int CONTROL_SETTINGS_SCENE::control_name_text(int control) {
    // The leave control's name has its own text id. Every other control's name is 236 plus its
    // index, so control 3 uses 239.
    if (control == GAME_CONFIG::CONTROL_OPMENU_LEAVE) return kLeaveNameText;
    return 236 + control;
}

CCScene* CONTROL_SETTINGS_SCENE::create_scene() { return ui_scene_with(create()); }

CONTROL_SETTINGS_SCENE* CONTROL_SETTINGS_SCENE::create() { return ui_create_layer<CONTROL_SETTINGS_SCENE>(); }

CONTROL_SETTINGS_SCENE::~CONTROL_SETTINGS_SCENE() = default;

bool CONTROL_SETTINGS_SCENE::init() {
    if (!init_with_background("bg_01.jpg")) return false;
    add_back_button();
    m_title_label.set(add_title(ui_text(228)));
    add_panel(UI_LAYOUT_STRETCH_HEIGHT, 40, 300, 2540, 1600);
    add_label(UI_LAYOUT_TOP, 1234.16f, 340, 0, 0, ui_text(229), 80, kLabelColour);
    add_label(UI_LAYOUT_TOP, 1989.776f, 340, 0, 0, ui_text(230), 80, kLabelColour);

    UI_LABEL* restore = add_label(UI_LAYOUT_BOTTOM, 768, 1542, 0, 0, ui_text(231), 80, kLabelColour);
    m_restore_label.set(restore);
    // The restore button is placed at the label's bottom edge, its y plus its height. Without a
    // label it uses the label's requested y of 1542.
    const float restore_y = restore != nullptr ? restore->get_design_y() + restore->get_design_height() : 1542;
    m_restore_button.set(add_text_button("btn_rect_02.png", UI_LAYOUT_BOTTOM, 397.6f, restore_y, kButtonWidth,
                                         kButtonHeight, this, menu_selector(CONTROL_SETTINGS_SCENE::on_restore_defaults),
                                         ui_text_upper(232).c_str(), 87.5f));

    UI_LABEL* vibration = add_label(UI_LAYOUT_BOTTOM, 1792, 1542, 0, 0, ui_text(233), 80, kLabelColour);
    m_vibration_setting.set(SETTING<bool>::create(*this, vibration, this,
                                                  callfunc_selector(CONTROL_SETTINGS_SCENE::on_vibration_changed),
                                                  UI_LAYOUT_BOTTOM));
    SETTING<bool>* row = m_vibration_setting.get();
    row->add_option(false, ui_text(234), false, false);
    row->add_option(true, ui_text(235), false, false);
    row->layout();
    // select shows the stored value. Later changes reach on_vibration_changed through the callback
    // given to create.
    row->select(GAME_CONFIG::get_controls_vibration_enabled());

    UI_SCROLL_VIEW* list = add_scroll_view(UI_LAYOUT_STRETCH_HEIGHT, 160, 480, 2240, 960);
    m_scroll_view.set(list);
    // Each row past fourteen pushes the top up by one step, so the last row always lands at
    // 1747.2. With 15 rows the top is -913.92, and row 14 sits at -913.92 + 14 × 190.08 = 1747.2,
    // the same place as row 13 when there are fourteen rows.
    const float top = kFourteenRowsTop - kRowStep * float(ROW_COUNT - 14);
    for (int control = 0; control < ROW_COUNT; ++control) {
        m_rows.pointers.push_back(new CONTROL_SETTING(control, this, list, top + kRowStep * float(control)));
    }
    if (list != nullptr) {
        list->update_content_size();
        list->set_clipping_to_bounds(true);
        // Once the content size is known, the list starts at its largest x offset and smallest y
        // offset.
        list->set_content_offset(CCPoint(list->max_container_offset().x, list->min_container_offset().y));
        list->set_item_count(unsigned(ROW_COUNT));
    }
    return true;
}

void CONTROL_SETTINGS_SCENE::update(float dt) {
    UI_SCENE::update(dt);
    // The scene passes its frame time to every row, which passes it to both of its buttons. Only a
    // button that is capturing acts on it.
    for (int i = 0; i < m_rows.pointers.size(); ++i) (*m_rows.pointers.at(i))->update(dt);
}

void CONTROL_SETTINGS_SCENE::on_restore_defaults(CCObject*) {
    GAME_CONFIG::reset_control_bindings();
    // The defaults are written to the config first, then every button rereads its binding.
    for (int i = 0; i < m_rows.pointers.size(); ++i) (*m_rows.pointers.at(i))->refresh();
}

void CONTROL_SETTINGS_SCENE::on_vibration_changed() {
    GAME_CONFIG::set_controls_vibration_enabled(m_vibration_setting.get()->get_value());
}
