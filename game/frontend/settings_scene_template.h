#pragma once
// SETTING<T>: one row of a settings screen: a title label, a row of option buttons of which one is
// selected, an optional info button with its popup, and a change handler on the host scene. An
// option is selected exactly when its button carries its highlight image as the icon, so what the
// player sees is the row's state.
#include <climits>
#include <memory>
#include <string>

#include "engine/base/CCObject.h"
#include "game/app/templates/arrays.h"
#include "game/app/templates/game_string.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/frontend/ui_popup.h"
#include "game/frontend/ui_scene.h"
#include "game/frontend/ui_widgets.h"

template <typename T>
class SETTING : public q2d::CCObject {
public:
    static constexpr int NOT_FOUND = INT_MAX;

    struct OPTION {
        T value{};
        UI_BUTTON* button = nullptr;  // null when the toolkit could not make it
        STRING highlight;
    };

    // One reference for the caller (held by an ENGINE_AUTO_POINTER); the handler is called on the
    // target after the player picks an option.
    static SETTING* create(UI_SCENE& scene, UI_LABEL* title, q2d::CCObject* target, q2d::SEL_CallFunc handler,
                           int flags) {
        return new SETTING(scene, title, target, handler, flags);
    }

    void add_option(T value, const char* text, bool wide, bool large) {
        UI_SCENE* scene = m_scene.get();
        if (scene == nullptr) return;
        const char* image = wide ? "btn_rect_02.png" : "btn_rect_03.png";
        const char* highlight = wide ? "btn_rect_02_highlight.png" : "btn_rect_03_highlight.png";
        const float w = wide ? (large ? 926.0f : 740.8f) : (large ? 366.0f : 292.8f);
        const float h = large ? 216.0f : 172.8f;
        OPTION option;
        option.value = value;
        option.highlight = highlight;
        option.button = scene->add_text_button(image, m_flags, 0, 0, w, h, this,
                                               menu_selector(SETTING::on_option_pressed), text, large ? 80.0f : 87.5f);
        m_options.push_back(option);
    }

    void set_info_text(const char* text) {
        m_info_text = text != nullptr ? text : "";
        UI_SCENE* scene = m_scene.get();
        if (scene == nullptr || m_info_button != nullptr) return;
        m_info_button = scene->add_icon_button("mm_btn_info_small.png", m_flags, 0, 0, 62.4f, 62.4f, this,
                                               menu_selector(SETTING::show_info), "mm_btn_info_small.png");
    }

    // The options side by side under the title, centred on it; the info button beside the title.
    void layout() {
        UI_SCENE* scene = m_scene.get();
        if (scene == nullptr || m_title == nullptr) return;
        const float left = m_title->get_design_x();
        const float top = m_title->get_design_y();
        const float width = m_title->get_design_width();
        const float height = m_title->get_design_height();
        float total = 0;
        for (int i = 0; i < m_options.size(); ++i) {
            if (UI_BUTTON* b = m_options.at(i)->button) total += b->UI_ITEM::get_design_width();
        }
        float x = left + width / 2 - total / 2;
        for (int i = 0; i < m_options.size(); ++i) {
            UI_BUTTON* b = m_options.at(i)->button;
            if (b == nullptr) continue;
            b->set_design_x(x);
            b->set_design_y(top + height);
            b->apply_layout(*scene);
            x += b->UI_ITEM::get_design_width();
        }
        if (m_info_button != nullptr) {
            m_info_button->set_design_x(left + width + m_title->get_design_font_size() / 4);
            m_info_button->set_design_y(top + height / 2 - 31.2f);
            m_info_button->apply_layout(*scene);
        }
    }

    void select(T value) {
        for (int i = 0; i < m_options.size(); ++i) set_selected(*m_options.at(i), m_options.at(i)->value == value);
    }

    // The first selected option's value, else the first option's.
    T get_value() {
        for (int i = 0; i < m_options.size(); ++i) {
            if (is_selected(*m_options.at(i))) return m_options.at(i)->value;
        }
        return m_options.size() > 0 ? m_options.at(0)->value : T{};
    }

    int find_option(T value) {
        for (int i = 0; i < m_options.size(); ++i) {
            if (m_options.at(i)->value == value) return i;
        }
        return NOT_FOUND;
    }

    void set_option_enabled(T value, bool on) {
        const int i = find_option(value);
        if (i != NOT_FOUND && m_options.at(i)->button != nullptr) m_options.at(i)->button->setEnabled(on);
    }

    bool is_option_enabled(T value) {
        const int i = find_option(value);
        return i != NOT_FOUND && m_options.at(i)->button != nullptr && m_options.at(i)->button->isEnabled();
    }

    void on_option_pressed(q2d::CCObject* sender) {
        int pressed = NOT_FOUND;
        for (int i = 0; i < m_options.size(); ++i) {
            if (m_options.at(i)->button == sender) pressed = i;
        }
        if (pressed == NOT_FOUND) return;
        for (int i = 0; i < m_options.size(); ++i) set_selected(*m_options.at(i), i == pressed);
        if (m_target != nullptr && m_handler != nullptr) (m_target->*m_handler)();
    }

    void show_info(q2d::CCObject*) {
        UI_SCENE* scene = m_scene.get();
        if (scene == nullptr) return;
        std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*scene);
        if (popup == nullptr) return;
        popup->set_width(1818);
        popup->add_text_button(ui_text_upper(90).c_str(), 80, nullptr, nullptr, 1);
        popup->add_label(m_info_text.c_str(), 80);
        popup->add_label(m_title != nullptr ? m_title->getString() : "", 120);
        popup->show(0.5f, 0.5f);
    }

    int option_count() const { return m_options.size(); }
    OPTION* option(int i) { return i >= 0 && i < m_options.size() ? m_options.at(i) : nullptr; }
    UI_LABEL* get_title() const { return m_title; }
    UI_BUTTON* get_info_button() const { return m_info_button; }
    const STRING& get_info_text() const { return m_info_text; }

private:
    SETTING(UI_SCENE& scene, UI_LABEL* title, q2d::CCObject* target, q2d::SEL_CallFunc handler, int flags)
        : m_scene(&scene), m_title(title), m_target(target), m_handler(handler), m_flags(flags) {}

    static bool is_selected(OPTION& option) { return option.button != nullptr && option.button->has_icon(); }

    // The icon is only made when the state changes: the full-screen row is selected every frame.
    static void set_selected(OPTION& option, bool on) {
        if (option.button == nullptr || is_selected(option) == on) return;
        if (on) {
            option.button->set_icon(option.highlight.c_str(), 1.0f);
        } else {
            option.button->remove_icon();
        }
    }

    SAFE_POINTER<UI_SCENE> m_scene;
    UI_LABEL* m_title;
    UI_BUTTON* m_info_button = nullptr;
    DYNAMIC_ARRAY<OPTION> m_options;
    q2d::CCObject* m_target;
    q2d::SEL_CallFunc m_handler;
    STRING m_info_text;
    int m_flags;
};
