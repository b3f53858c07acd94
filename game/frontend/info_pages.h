#pragma once
// The read-only text screens: help (opened by the main menu's info button), credits (reached from
// help, and back) and the terms of use (opened from account creation). Their lines come from the
// readable texts in content/frontend/info/, compiled in.
#include <string>
#include <vector>

#include "game/app/templates/game_string.h"
#include "game/frontend/ui_scene.h"

namespace q2d {
class CCScene;
}

// The texts as the build compiled them in.
extern const char* const INFO_PAGE_TEXT_help;
extern const char* const INFO_PAGE_TEXT_credits;
extern const char* const INFO_PAGE_TEXT_terms;

// The address the help and terms pages give for support (the build setting QUORVEX_SUPPORT_EMAIL);
// empty when the build names none, and then no address is shown.
const char* support_email_address();

struct INFO_PAGE_LINE {
    float size;
    std::string text;
};

// One screen line per text line: "# TEXT" a heading (40), "~" the small spacer (10), anything else
// ordinary text (30); "{SUPPORT_EMAIL}" becomes the support address, "{SUPPORT_EMAIL|TEXT}" the
// address or, where there is none, TEXT.
std::vector<INFO_PAGE_LINE> info_page_lines(const char* text, const char* address);
inline std::vector<INFO_PAGE_LINE> info_page_lines(const char* text) { return info_page_lines(text, support_email_address()); }

class HOW_TO_SCENE : public INFO_SCENE {
public:
    static q2d::CCScene* create_scene();
    static HOW_TO_SCENE* create();
    const char* title_text() override;
    void add_content() override;
    void on_extra_button() override;
    int extra_button_text_id() override { return 12; }
};

class CREDITS_SCENE : public INFO_SCENE {
public:
    static q2d::CCScene* create_scene();
    static CREDITS_SCENE* create();
    const char* title_text() override;
    void add_content() override;
    void on_extra_button() override;
    int extra_button_text_id() override { return 13; }
};

class TERMS_SCENE : public INFO_SCENE {
public:
    static q2d::CCScene* create_scene();
    static TERMS_SCENE* create();
    const char* title_text() override;
    void add_content() override;
    void on_extra_button() override;
    int extra_button_text_id() override { return 149; }
    // The forum's terms page on the makers' web site, which the extra button opens.
    static STRING page_url();
};
