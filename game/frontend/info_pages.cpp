/*
 * Turns the compiled-in page texts into sized screen lines and ties the three info pages to them.
 * info_page_lines walks the text one line at a time, picks a size from the line's form and
 * substitutes the support-mail markers. add_lines hands each result to the page's add_text_line.
 * The extra button of help and credits builds the other page and hands it to the director through
 * replace_scene; the one on terms opens the page's web address.
 */
#include "game/frontend/info_pages.h"

#include <cstring>

#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCCommon.h"
#include "game/frontend/online_requests.h"
#include "game/frontend/texts/ui_texts.h"

using namespace q2d;

namespace {

// The closing brace is left off so that one search finds both marker forms; the character right
// after it decides which form this is.
constexpr const char* kSupportMarker = "{SUPPORT_EMAIL";

// The one-argument overload is used, so every page gets the build's support address.
void add_lines(INFO_SCENE& page, const char* text) {
    for (const INFO_PAGE_LINE& line : info_page_lines(text)) page.add_text_line(line.size, line.text.c_str());
}

// A page that could not be made is logged, and the current scene stays on screen.
void replace_scene(CCScene* scene) {
    if (scene == nullptr) {
        CCLogError("Info page: the next page could not be made");
        return;
    }
    CCDirector::sharedDirector()->replaceScene(scene);
}

}  // namespace

const char* support_email_address() { return QUORVEX_SUPPORT_EMAIL; }

std::vector<INFO_PAGE_LINE> info_page_lines(const char* text, const char* address) {
    // A null address counts as empty, so "{SUPPORT_EMAIL|TEXT}" then shows TEXT.
    const std::string mail = address != nullptr ? address : "";
    std::vector<INFO_PAGE_LINE> lines;
    // A null text gives no lines, and so does "" because the loop never starts. A trailing newline
    // adds no empty line: "a\n" gives the one line "a".
    if (text == nullptr) return lines;
    const char* at = text;
    while (*at != '\0') {
        const char* end = std::strchr(at, '\n');
        const size_t length = end != nullptr ? size_t(end - at) : std::strlen(at);
        std::string line(at, length);
        // Dropping a final '\r' makes CRLF text read the same as LF text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        INFO_PAGE_LINE out{30.0f, std::string()};
        // rfind from 0 is a prefix test: "# Rules" becomes a heading "Rules", while "#Rules" stays
        // ordinary text.
        if (line.rfind("# ", 0) == 0) {
            out = {40.0f, line.substr(2)};
        } else if (line == "~") {
            out = {10.0f, std::string()};
        } else {
            out.text = line;
        }
        // Each marker on a line is replaced in turn. The search goes on after the inserted text,
        // so an address that held the marker would not be scanned again.
        for (size_t found = out.text.find(kSupportMarker); found != std::string::npos;
             found = out.text.find(kSupportMarker, found)) {
            const size_t after = found + std::strlen(kSupportMarker);
            size_t end = after;
            std::string shown = mail;
            if (out.text.compare(after, 1, "}") == 0) {
                end = after + 1;
            } else if (out.text.compare(after, 1, "|") == 0 && out.text.find('}', after) != std::string::npos) {
                end = out.text.find('}', after) + 1;
                if (mail.empty()) shown = out.text.substr(after + 1, end - after - 2);
            } else {
                // This marker and any later one on the same line stay as written.
                break;  // not a marker after all
            }
            out.text.replace(found, end - found, shown);
            found += shown.size();
        }
        lines.push_back(std::move(out));
        // A last line with no newline ends the walk here.
        if (end == nullptr) break;
        at = end + 1;
    }
    return lines;
}

// --- help ----------------------------------------------------------------------------------------

HOW_TO_SCENE* HOW_TO_SCENE::create() { return ui_create_layer<HOW_TO_SCENE>(); }
CCScene* HOW_TO_SCENE::create_scene() { return ui_scene_with(create()); }
const char* HOW_TO_SCENE::title_text() { return ui_text(0); }
void HOW_TO_SCENE::add_content() { add_lines(*this, INFO_PAGE_TEXT_help); }
// Help and credits swap places, so the back button of either returns to whoever opened help.
void HOW_TO_SCENE::on_extra_button() { replace_scene(CREDITS_SCENE::create_scene()); }

// --- credits -------------------------------------------------------------------------------------

CREDITS_SCENE* CREDITS_SCENE::create() { return ui_create_layer<CREDITS_SCENE>(); }
CCScene* CREDITS_SCENE::create_scene() { return ui_scene_with(create()); }
const char* CREDITS_SCENE::title_text() { return ui_text(0); }
void CREDITS_SCENE::add_content() { add_lines(*this, INFO_PAGE_TEXT_credits); }
void CREDITS_SCENE::on_extra_button() { replace_scene(HOW_TO_SCENE::create_scene()); }

// --- terms ---------------------------------------------------------------------------------------

TERMS_SCENE* TERMS_SCENE::create() { return ui_create_layer<TERMS_SCENE>(); }
CCScene* TERMS_SCENE::create_scene() { return ui_scene_with(create()); }
const char* TERMS_SCENE::title_text() { return ui_text(150); }
void TERMS_SCENE::add_content() { add_lines(*this, INFO_PAGE_TEXT_terms); }
// Built by web_site_url from this path; on_extra_button opens it.
STRING TERMS_SCENE::page_url() { return web_site_url("/forum/ucp.php?mode=terms"); }
void TERMS_SCENE::on_extra_button() { open_web_page(page_url()); }
