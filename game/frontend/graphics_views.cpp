/*
 * Finds, fetches and installs the graphics packs of each table view. RESOLUTION_INFO reads a pack
 * name of digits and underscores into a height and a required texture size, and each
 * RESOLUTION_MANAGER scans one view's folder and lists only subfolders holding an empty
 * "installed" marker, sorted by height. The singleton VIEW_MANAGER owns one manager per packed
 * view, fetches the server's JSON view list into those managers, and downloads a pack to a ".part"
 * file with resume. It waits and retries while the server answers 503 with preparation progress,
 * then unzips into a ".unpacking" folder that replaces the installed one only when whole. Popups
 * show progress and errors, and one callback per request reports the final true or false.
 */
#include "game/frontend/graphics_views.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include <rapidjson/document.h>

#include "engine/base/CCConfiguration.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/ZipUtils.h"
#include "engine/network/CCHttpClient.h"
#include "engine/network/CCHttpRequest.h"
#include "engine/network/CCHttpResponse.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCEGLView.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/online_requests.h"
#include "game/frontend/texts/ui_texts.h"

#ifndef QUORVEX_DOWNLOAD_SERVER_DEFAULT
#define QUORVEX_DOWNLOAD_SERVER_DEFAULT "https://downloads.quorvex.invalid"
#endif

using q2d::CCLog;
using q2d::extension::CCHttpClient;
using q2d::extension::CCHttpRequest;
using q2d::extension::CCHttpResponse;

namespace {

// Appended to the download server's address to form view_list_url.
const char* const kViewListPath = "/sorvane/gfx/vorlaskin/resolution_data3.json";
// An empty file inside a resolution folder; the scan counts the folder as installed only when this
// is a file, not a folder.
const char* const kMarkerName = "installed";
// Beside the resolution's folder; neither name can be a resolution name, so a scan never lists them.
const char* const kUnpackSuffix = ".unpacking";
// The previous install is renamed to this while the new folder takes its name, and is removed once
// the new one is in place.
const char* const kReplacedSuffix = ".replaced";
// The views that have packs, in the order their managers are made.
const char* const kManagedViews[] = {"low", "high", "high_no_backbox", "medium", "medium_with_backbox"};
// A view as the player knows it: the caption on its picture in the settings.
struct VIEW_CAPTION {
    const char* view;
    const char* caption;
};
// This order, not kManagedViews, sets the order of installed_views and of the captions in
// installed_views_hint.
const VIEW_CAPTION kViewCaptions[] = {{"low", "LOW"},
                                      {"medium_with_backbox", "MEDIUM WITH BACKBOX"},
                                      {"medium", "MEDIUM"},
                                      {"high", "HIGH WITH BACKBOX"},
                                      {"high_no_backbox", "HIGH"}};

// Made on first use by instance and released by destroy_instance.
SAFE_POINTER<VIEW_MANAGER> g_view_manager;
// Empty means GAME_CONFIG's folder is used; set_table_data_folder replaces it.
STRING g_table_data_folder_override;

// Text from outside (a server, a folder name) as a log shows it: printable ASCII, cut short.
std::string printable(const std::string& text) {
    std::string shown;
    // Bytes outside 0x20 to 0x7e become '?', and only the first 80 characters are kept, with "..."
    // added when more were cut.
    for (char c : text.substr(0, 80)) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    if (text.size() > 80) shown += "...";
    return shown;
}

bool starts_with_no_case(const std::string& text, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// An http or https address with a host and nothing a URL may not carry; without trailing '/'.
bool checked_web_address(const std::string& text, std::string* address) {
    std::string value = text;
    size_t scheme = 0;
    if (starts_with_no_case(value, "http://")) scheme = 7;
    else if (starts_with_no_case(value, "https://")) scheme = 8;
    else return false;
    for (char c : value) {
        // Any control byte, space, DEL or backslash anywhere fails the whole address.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return false;
    }
    while (value.size() > scheme && value.back() == '/') value.pop_back();
    if (value.size() == scheme || value[scheme] == '/') return false;
    *address = value;
    return true;
}

// Removes a file, a link or a whole folder (links never followed); 0 when nothing is left.
int remove_path(const std::string& path) {
    // A missing path, or one whose status cannot be read, counts as already removed and gives 0;
    // otherwise the result comes from CCFileUtils. symlink_status makes a link be removed itself,
    // never its target.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::exists(status)) return 0;
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    if (std::filesystem::is_directory(status)) return files->removeDirectoryAndContents(path);
    return files->remove(path);
}

bool path_exists_no_follow(const std::string& path) {
    std::error_code error;
    // A dangling link counts as existing, which lets finish_unzip move or replace it.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// An empty file written and closed without error.
bool write_marker(const std::string& path) {
    // Opening with "wb" also empties a marker that already exists.
    FILE* file = q2d::CCFileUtils::sharedFileUtils()->openFile(path, "wb");
    if (file == nullptr) return false;
    return std::fclose(file) == 0;
}

double seconds_between(const q2d::cc_timeval& from, const q2d::cc_timeval& to) {
    // Negative when to is earlier than from; update waits on that sign.
    return double(to.tv_sec - from.tv_sec) + double(to.tv_usec - from.tv_usec) / 1000000.0;
}

// For rates: a clock no change of the wall clock moves.
double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// --- RESOLUTION_INFO ----------------------------------------------------------------------------

bool is_safe_resolution_name(const std::string& name) {
    // One to three groups of one to five digits joined by single underscores, such as "1080",
    // "1080_2048" or "2160_4096_8192". The whole name must match, so separators, dots, empty names
    // and overlong numbers are all refused.
    static const std::regex form("[0-9]{1,5}(_[0-9]{1,5}){0,2}");
    return std::regex_match(name, form);
}

// name is always kept, but the numbers are parsed only when the name has the safe form.
RESOLUTION_INFO::RESOLUTION_INFO(const STRING& text) : name(text) {
    if (!is_safe_resolution_name(text)) return;
    int numbers[3] = {-1, -1, -1};
    int count = 0;
    const char* p = text.c_str();
    // At most five digits each: no overflow.
    while (*p != '\0' && count < 3) {
        // strtol moves p past the digits it read, and an underscore after them is skipped.
        // "1440_3000" gives 1440 and then 3000.
        numbers[count++] = int(std::strtol(p, const_cast<char**>(&p), 10));
        if (*p == '_') ++p;
    }
    vertical_resolution = numbers[0];
    second_number = numbers[1];
    required_texture_size = numbers[2];
    // Two-number names derive the texture size from the second number, so "1440_3000" needs 4096
    // and "1080_2048" needs 2048. Three-number names take the third number as given. One-number
    // names keep -1, which as unsigned exceeds every real maximum.
    if (count == 2) required_texture_size = second_number <= 2048 ? 2048 : 4096;
}

bool RESOLUTION_INFO::is_supported() const {
    return is_supported_with(q2d::CCConfiguration::sharedConfiguration()->getMaxTextureSize());
}

bool RESOLUTION_INFO::is_supported_with(int max_texture_size) const {
    // Compared as unsigned, so a -1 requirement counts as larger than any card holds.
    return unsigned(max_texture_size) >= unsigned(required_texture_size);
}

STRING RESOLUTION_INFO::vertical_resolution_text() const { return STRING(unsigned(vertical_resolution)); }

// --- RESOLUTION_MANAGER -------------------------------------------------------------------------

RESOLUTION_MANAGER::RESOLUTION_MANAGER(const STRING& folder) : m_folder(folder) {
    // A missing folder gives an empty list. Among subfolders, a bad name is logged and skipped,
    // and a folder without a marker file is skipped silently. The remaining entries are marked
    // installed, and a repeated name is kept only once.
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    if (files->isDirectory(folder)) {
        for (const std::string& item : files->getItemsInDirectory(folder)) {
            const std::string path = std::string(folder) + "/" + item;
            if (!files->isDirectory(path)) continue;
            if (!is_safe_resolution_name(item)) {
                CCLog("Graphics: the folder '%s' in %s is not a resolution, skipped", printable(item).c_str(),
                      folder.c_str());
                continue;
            }
            RESOLUTION_INFO resolution{STRING(item)};
            const std::string marker = path + "/" + kMarkerName;
            if (!resolution.is_valid() || !files->isFileExist(marker) || files->isDirectory(marker)) continue;
            resolution.installed = true;
            if (find(resolution.name) == NOT_FOUND) m_resolutions.push_back(resolution);
        }
    }
    sort();
}

void RESOLUTION_MANAGER::sort() {
    // Stable, ascending by height. As unsigned, an unparsed height of -1 sorts last, and equal
    // heights keep the order they were added in.
    std::stable_sort(m_resolutions.begin(), m_resolutions.end(), [](const RESOLUTION_INFO& a, const RESOLUTION_INFO& b) {
        return unsigned(a.vertical_resolution) < unsigned(b.vertical_resolution);
    });
}

void RESOLUTION_MANAGER::add(const RESOLUTION_INFO& resolution) {
    // A name already listed is ignored, even if the new entry differs; add never marks an entry
    // installed.
    if (find(resolution.name) != NOT_FOUND) return;
    m_resolutions.push_back(resolution);
    sort();
}

int RESOLUTION_MANAGER::find(const STRING& name) const {
    for (int i = 0; i < m_resolutions.size(); ++i) {
        if (m_resolutions.at(i)->name == name) return i;
    }
    return NOT_FOUND;
}

bool RESOLUTION_MANAGER::is_installed(const STRING& name) const {
    const int index = find(name);
    return index != NOT_FOUND && m_resolutions.at(index)->installed;
}

bool RESOLUTION_MANAGER::has_installed() const {
    for (const RESOLUTION_INFO& resolution : m_resolutions) {
        if (resolution.installed) return true;
    }
    return false;
}

// The marker file is written first, and the entry is flagged installed only if writing and closing
// it succeeded. An unlisted name gives false.
bool RESOLUTION_MANAGER::mark_installed(const STRING& name) {
    const int index = find(name);
    if (index == NOT_FOUND) return false;
    if (!write_marker(m_folder + "/" + name + "/" + kMarkerName)) return false;
    m_resolutions.at(index)->installed = true;
    return true;
}

RESOLUTION_INFO RESOLUTION_MANAGER::recommended_resolution() const {
    // The screen height in points times the content scale gives the height in pixels.
    const float height = q2d::CCEGLView::getScreenRect().size.height;
    return recommended_resolution_for(height * q2d::CCDirector::sharedDirector()->getContentScaleFactor());
}

// Takes the lowest resolution at least as tall as the target, or else the tallest. With 720, 1080
// and 1440 listed, a target of 1200 gives 1440, and so does 2000. An empty list gives a default
// RESOLUTION_INFO, which set_recommended_resolutions skips as invalid.
RESOLUTION_INFO RESOLUTION_MANAGER::recommended_resolution_for(float target_height) const {
    if (m_resolutions.empty()) return RESOLUTION_INFO();
    for (const RESOLUTION_INFO& resolution : m_resolutions) {
        if (float(unsigned(resolution.vertical_resolution)) >= target_height) return resolution;
    }
    return *m_resolutions.at(m_resolutions.size() - 1);
}

// --- progress text ------------------------------------------------------------------------------

namespace {

// "\n1 minutes 20 seconds": the time left as the progress popup shows it.
std::string time_left_line(int64_t seconds_left) {
    char line[80];
    const long long days = seconds_left / 86400;
    const long long hours = seconds_left % 86400 / 3600;
    const long long minutes = seconds_left % 3600 / 60;
    const long long seconds = seconds_left % 60;
    // Only the two largest units are shown. For example, 90061 seconds reads "1 days 1 hours" and
    // 80 seconds reads "1 minutes 20 seconds".
    if (days > 0) {
        std::snprintf(line, sizeof(line), "\n%lld days %lld hours", days, hours);
    } else if (hours > 0) {
        std::snprintf(line, sizeof(line), "\n%lld hours %lld minutes", hours, minutes);
    } else if (minutes > 0) {
        std::snprintf(line, sizeof(line), "\n%lld minutes %lld seconds", minutes, seconds);
    } else {
        std::snprintf(line, sizeof(line), "\n%lld seconds", seconds);
    }
    return line;
}

}  // namespace

STRING download_progress_text(uint64_t received, uint64_t total, int64_t seconds_left, int32_t speed) {
    const double mb = 1.0 / 1048576.0;
    const unsigned long long percent =
        total == 0 ? 100ull : static_cast<unsigned long long>(static_cast<unsigned __int128>(received) * 100 / total);
    char line[160];
    // For example, 52428800 of 104857600 bytes reads "50.0 of 100.0 MB (50%)".
    std::snprintf(line, sizeof(line), "%.1f of %.1f MB (%llu%%)", double(received) * mb, double(total) * mb, percent);
    STRING text(line);
    // A negative time left means no estimate yet, so the speed and time lines are left off.
    if (seconds_left < 0) return text;

    // Speeds below one MiB per second are shown in KB, from 1024-byte units.
    if (speed < 1048576) {
        std::snprintf(line, sizeof(line), "\n%.1f KB/S", double(speed) / 1024.0);
    } else {
        std::snprintf(line, sizeof(line), "\n%.1f MB/S", double(speed) * mb);
    }
    text += line;
    text += time_left_line(seconds_left);
    return text;
}

STRING preparing_progress_text(int percent, int64_t seconds_left) {
    STRING text;
    if (percent >= 0) text = STRING(ui_text_format(273, STRING(percent)));
    if (seconds_left >= 0) {
        std::string line = time_left_line(seconds_left);
        // With no percent line the time-left line loses its leading newline; when both inputs are
        // negative the text is empty.
        if (text.empty()) line.erase(0, 1);
        text += line;
    }
    return text;
}

bool read_pack_preparing(int status, const std::string& headers, PACK_PREPARING* preparing) {
    *preparing = PACK_PREPARING();
    if (status != 503) return false;
    // The last answer's headers count (a redirect or an interim answer may come first).
    size_t start = 0;
    // start ends at the last status line. A "\nHTTP/" match leaves start on the newline, which
    // getline reads as an empty line that is skipped for lacking a colon.
    for (size_t at = headers.find("HTTP/"); at != std::string::npos; at = headers.find("\nHTTP/", at + 1)) {
        start = at;
    }
    std::istringstream lines(headers.substr(start));
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // Header names are compared in lower case, and values are trimmed of spaces and a trailing
        // CR.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // Whole small numbers only: anything else reads as not given.
        long long number = -1;
        // At most nine digits, so stoll cannot overflow. "Retry-After: 5" gives 5, while a date
        // form or "-1" gives -1.
        if (!value.empty() && value.size() <= 9 && value.find_first_not_of("0123456789") == std::string::npos) {
            number = std::stoll(value);
        }
        if (name == "retry-after") preparing->retry_after = int(number);
        else if (name == "x-pack-progress" && number <= 100) preparing->percent = int(number);
        else if (name == "x-pack-seconds-left") preparing->seconds_left = number;
    }
    return preparing->retry_after >= 0;
}

// --- VIEW_MANAGER -------------------------------------------------------------------------------

VIEW_MANAGER* VIEW_MANAGER::instance() {
    if (g_view_manager.get() == nullptr) g_view_manager.set(new VIEW_MANAGER());
    return g_view_manager.get();
}

void VIEW_MANAGER::destroy_instance() {
    VIEW_MANAGER* manager = g_view_manager.get();
    if (manager == nullptr) return;
    // The global is cleared before release, so instance never hands out a manager that is being
    // released.
    g_view_manager.reset();
    manager->release();
}

void VIEW_MANAGER::set_table_data_folder(const STRING& folder) { g_table_data_folder_override = folder; }

STRING VIEW_MANAGER::table_data_folder() {
    return g_table_data_folder_override.empty() ? GAME_CONFIG::table_data_folder() : g_table_data_folder_override;
}

STRING VIEW_MANAGER::download_server() {
    std::string address;
    // The environment variable wins when it is set, non-empty and valid. An invalid value is
    // logged and the built-in address is used. If that also fails the check, the result is empty.
    if (const char* value = std::getenv("QUORVEX_DOWNLOAD_SERVER"); value != nullptr && *value != '\0') {
        if (checked_web_address(value, &address)) return STRING(address);
        CCLog("QUORVEX_DOWNLOAD_SERVER is not an http or https address; using the built-in one");
    }
    if (checked_web_address(QUORVEX_DOWNLOAD_SERVER_DEFAULT, &address)) return STRING(address);
    return STRING();
}

STRING VIEW_MANAGER::view_list_url() { return download_server() + kViewListPath; }

VIEW_MANAGER::VIEW_MANAGER() {
    const STRING folder = table_data_folder();
    // One manager per packed view, each scanning table_data_folder/view as it is made; the folder
    // in force at construction is the one used.
    for (const char* view : kManagedViews) m_views[STRING(view)] = RESOLUTION_MANAGER(folder + "/" + view);
}

VIEW_MANAGER::~VIEW_MANAGER() {
    // The manager is dropped as an HTTP receiver, and its download is cancelled, so no answer
    // arrives for a manager that is gone.
    http_forget_receiver(this);
    if (m_download_request.get() != nullptr) m_download_request.get()->cancel();
}

STRING VIEW_MANAGER::current_view_folder() const {
    return table_data_folder() + "/" + GAME_CONFIG::current_table_view_name();
}

RESOLUTION_MANAGER& VIEW_MANAGER::resolution_manager(const STRING& view_name) {
    // Every view name without a manager gets this one shared object, which is never freed, so
    // anything added to it is seen by every such caller.
    static RESOLUTION_MANAGER* empty = new RESOLUTION_MANAGER();
    if (!m_views.contains(view_name)) return *empty;
    return *m_views.find_value(view_name);
}

DYNAMIC_ARRAY<RESOLUTION_INFO> VIEW_MANAGER::current_view_resolutions() {
    const STRING view = GAME_CONFIG::current_table_view_name();
    if (!m_views.contains(view)) return DYNAMIC_ARRAY<RESOLUTION_INFO>();
    // Returns a copy of the list.
    return m_views.find_value(view)->resolutions();
}

bool VIEW_MANAGER::is_resolution_installed(const STRING& name) {
    const STRING view = GAME_CONFIG::current_table_view_name();
    return m_views.contains(view) && m_views.find_value(view)->is_installed(name);
}

bool VIEW_MANAGER::current_view_has_installed_resolution() {
    return view_has_installed_resolution(GAME_CONFIG::current_table_view_name());
}

std::string VIEW_MANAGER::why_current_view_has_no_resolution() {
    const STRING view = GAME_CONFIG::current_table_view_name();
    // unsupported_count comes from read_view_list, so before the list is fetched the general
    // reason is always given.
    if (m_views.contains(view) && m_views.find_value(view)->unsupported_count() > 0) return ui_text(275);
    return ui_text(274);
}

bool VIEW_MANAGER::view_has_installed_resolution(const STRING& view) {
    return m_views.contains(view) && m_views.find_value(view)->has_installed();
}

std::vector<STRING> VIEW_MANAGER::installed_views() {
    std::vector<STRING> views;
    for (const VIEW_CAPTION& entry : kViewCaptions) {
        if (view_has_installed_resolution(STRING(entry.view))) views.push_back(STRING(entry.view));
    }
    return views;
}

std::string VIEW_MANAGER::installed_views_hint() {
    // Empty when the current view already has a pack, or when no view has one.
    if (current_view_has_installed_resolution()) return std::string();
    std::vector<const char*> captions;
    for (const VIEW_CAPTION& entry : kViewCaptions) {
        if (view_has_installed_resolution(STRING(entry.view))) captions.push_back(entry.caption);
    }
    std::string names;
    for (size_t i = 0; i < captions.size(); ++i) {
        // Captions are joined as "A, B or C" for three, and "A or B" for two.
        if (i > 0) names += i + 1 == captions.size() ? " or " : ", ";
        names += captions[i];
    }
    return names.empty() ? std::string() : ui_text_format(276, names);
}

namespace {

// A message that the server cannot be reached, with the views that play without it.
std::string with_installed_views_hint(VIEW_MANAGER& views, const std::string& text) {
    const std::string hint = views.installed_views_hint();
    return hint.empty() ? text : text + "\n\n" + hint;
}

}  // namespace

UI_POPUP::PARENT* VIEW_MANAGER::popup_parent() const {
    // The parent is used only while its weak host token is alive, so a popup is never made on a
    // destroyed scene.
    return m_popup_parent_alive.expired() ? nullptr : m_popup_parent.get();
}

void VIEW_MANAGER::close_popup() {
    if (m_popup) m_popup->close();
    m_popup.reset();
}

// Any popup already open is closed first. With no live parent the handler runs at once, so the
// request still finishes with its callback.
void VIEW_MANAGER::show_popup_with_button(const std::string& text, q2d::SEL_CallFunc handler) {
    close_popup();
    UI_POPUP::PARENT* parent = popup_parent();
    if (parent == nullptr) {
        // Nobody to show it to: the answer is given at once.
        CCLog("Graphics: no scene to show \"%s\"", printable(text).c_str());
        (this->*handler)();
        return;
    }
    m_popup = UI_POPUP::create(*parent);
    m_popup->add_text_button(ui_text_upper(90).c_str(), 80, handler, this, 1);
    m_popup->add_label(text.c_str(), 80);
    m_popup->show(0.5f, 0.5f);
}

// --- the view list ------------------------------------------------------------------------------

void VIEW_MANAGER::refresh_view_list(UI_POPUP::PARENT* parent, q2d::CCObject* target,
                                     SEL_VIEW_MANAGER_CALLBACK callback) {
    // A second request while one is in flight gets false at once, and the first request keeps its
    // target and callback.
    if (m_view_list_pending) {
        CCLog("Graphics: the view list is already being fetched");
        if (target != nullptr && callback != nullptr) (target->*callback)(false);
        return;
    }
    m_popup_parent.set(parent);
    m_popup_parent_alive = parent != nullptr ? parent->popup_host_token() : std::weak_ptr<const int>();
    // The target is retained here and held until call_list_callback hands it over.
    if (target != nullptr) target->retain();
    m_list_target.replace(target);
    m_list_callback = callback;
    m_view_list_pending = true;

    close_popup();
    if (parent != nullptr) {
        m_popup = UI_POPUP::create(*parent);
        m_popup->add_label(ui_text(250), 80);
        m_popup->show(0.5f, 0.5f);
    }

    // The answer arrives in on_view_list_response, which ignores it unless m_view_list_pending is
    // still set.
    http_send_request(view_list_url(), STRING(), this, httpresponse_selector(VIEW_MANAGER::on_view_list_response),
                      STRING(), HTTP_GET);
}

bool VIEW_MANAGER::read_view_list(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        CCLog("Graphics: the view list is not a JSON object");
        return false;
    }
    auto base = document.FindMember("base_url");
    auto views = document.FindMember("views");
    // Any missing or wrongly typed top-level field rejects the whole list, and nothing is changed.
    if (base == document.MemberEnd() || !base->value.IsString() || views == document.MemberEnd() ||
        !views->value.IsArray()) {
        CCLog("Graphics: the view list lacks \"base_url\" or \"views\"");
        return false;
    }
    std::string address;
    const std::string base_text(base->value.GetString(), base->value.GetStringLength());
    if (!checked_web_address(base_text, &address)) {
        CCLog("Graphics: the view list's base address '%s' is not an http or https address, refused",
              printable(base_text).c_str());
        return false;
    }
    // The base address is replaced only after it passes the same check as the server address;
    // downloads are built from it.
    m_base_url = address;

    for (const rapidjson::Value& view : views->value.GetArray()) {
        if (!view.IsObject()) continue;
        auto name = view.FindMember("name");
        if (name == view.MemberEnd() || !name->value.IsString()) continue;
        const STRING view_name(std::string(name->value.GetString(), name->value.GetStringLength()));
        // Views without a manager are logged and skipped; entries that are not objects, or lack a
        // string name, are skipped without a log.
        if (!m_views.contains(view_name)) {
            CCLog("Unrecognised view name '%s'", printable(view_name).c_str());
            continue;
        }
        RESOLUTION_MANAGER* manager = m_views.find_value(view_name);
        auto resolutions = view.FindMember("resolutions");
        if (resolutions == view.MemberEnd() || !resolutions->value.IsArray()) continue;
        int unsupported = 0;
        for (const rapidjson::Value& entry : resolutions->value.GetArray()) {
            std::string resolution_name;
            if (entry.IsObject()) {
                auto member = entry.FindMember("name");
                if (member != entry.MemberEnd() && member->value.IsString()) {
                    resolution_name.assign(member->value.GetString(), member->value.GetStringLength());
                }
            }
            // The name becomes a folder, a file and a download address.
            if (!is_safe_resolution_name(resolution_name)) {
                CCLog("Graphics: the resolution name '%s' of view %s is refused", printable(resolution_name).c_str(),
                      view_name.c_str());
                continue;
            }
            RESOLUTION_INFO resolution{STRING(resolution_name)};
            // Only resolutions this card can hold are added, and they are added as not installed;
            // add ignores names the folder scan already listed.
            if (resolution.is_supported()) {
                manager->add(resolution);
            } else {
                CCLog("Graphics: %s %s needs textures of %d texels, more than this graphics card holds",
                      view_name.c_str(), resolution.name.c_str(), resolution.required_texture_size);
                ++unsupported;
            }
        }
        // Set only for views that carry a resolutions array; other views keep their previous
        // count.
        manager->set_unsupported_count(unsupported);
    }
    return true;
}

void VIEW_MANAGER::on_view_list_response(CCHttpClient*, CCHttpResponse* response) {
    if (!m_view_list_pending) return;
    m_view_list_pending = false;
    bool loaded = false;
    STRING text;
    // A null response or unreadable text counts as failure, just like a list that read_view_list
    // refuses.
    if (response != nullptr && http_response_text(response, text)) loaded = read_view_list(text);
    close_popup();
    if (loaded) {
        m_view_list_loaded = true;
        call_list_callback(true);
        return;
    }
    // On failure the callback gets false only after the player presses the popup's button.
    show_popup_with_button(with_installed_views_hint(*this, ui_text(251)),
                           callfunc_selector(VIEW_MANAGER::on_list_error_acknowledged));
}

void VIEW_MANAGER::on_list_error_acknowledged() {
    m_popup.reset();
    call_list_callback(false);
}

void VIEW_MANAGER::call_list_callback(bool result) {
    // The target and callback are taken and cleared before the call, so the callback may start a
    // new request.
    ENGINE_AUTO_POINTER<q2d::CCObject> target(m_list_target.release());
    SEL_VIEW_MANAGER_CALLBACK callback = m_list_callback;
    m_list_callback = nullptr;
    if (target.get() != nullptr && callback != nullptr) (target.get()->*callback)(result);
}

void VIEW_MANAGER::set_recommended_resolutions() {
    // Views whose resolution is already stored keep it; the recommended one is stored only for
    // views whose stored name is empty.
    for (int view = 0; view <= GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX; ++view) {
        const STRING view_name = GAME_CONFIG::table_view_name(view);
        if (!m_views.contains(view_name)) continue;
        if (!GAME_CONFIG::get_view_resolution_name(view).empty()) continue;
        const RESOLUTION_INFO recommended = m_views.find_value(view_name)->recommended_resolution();
        if (!recommended.is_valid()) continue;
        GAME_CONFIG::set_view_resolution_name(view, recommended.name);
        CCLog("Recommend res for %s set %s", view_name.c_str(), recommended.name.c_str());
    }
}

// --- downloading --------------------------------------------------------------------------------

void VIEW_MANAGER::download_resolution(const STRING& name, UI_POPUP::PARENT* parent, q2d::CCObject* target,
                                       SEL_VIEW_MANAGER_CALLBACK callback) {
    const STRING view = GAME_CONFIG::current_table_view_name();
    const char* refusal = nullptr;
    // A refused request changes no state and answers false at once.
    if (is_busy()) refusal = "another download is running";
    else if (view.empty()) refusal = "there is no current table view";
    else if (!is_safe_resolution_name(name)) refusal = "the name is not a resolution";
    if (refusal != nullptr) {
        CCLog("Graphics: download of '%s' refused: %s", printable(name).c_str(), refusal);
        if (target != nullptr && callback != nullptr) (target->*callback)(false);
        return;
    }

    // Per-download flags and both estimates start fresh for each download.
    m_download_cancelled = false;
    m_whole_file_restart_done = false;
    m_retry_pending = false;
    m_popup_parent.set(parent);
    m_popup_parent_alive = parent != nullptr ? parent->popup_host_token() : std::weak_ptr<const int>();
    if (target != nullptr) target->retain();
    m_download_target.replace(target);
    m_download_callback = callback;
    m_download_callback_pending = true;
    m_resolution_name = name;
    m_transfer_estimate.reset();
    m_preparing_estimate.reset();

    const STRING folder = current_view_folder();
    // A failure is only logged; the transfer then fails to create its file and reports that
    // instead.
    if (int error = q2d::CCFileUtils::sharedFileUtils()->createDirectories(folder); error != 0) {
        // The transfer then fails to create its file and says so.
        CCLog("Graphics: cannot create %s, error code %d", folder.c_str(), error);
    }
    // The transfer writes to this path plus ".part", which is renamed to this path only when the
    // transfer succeeds.
    m_zip_path = folder + "/" + name + ".zip";

    close_popup();
    m_progress_label.reset();
    if (parent != nullptr) {
        m_popup = UI_POPUP::create(*parent);
        m_popup->add_text_button(ui_text_upper(91).c_str(), 80, callfunc_selector(VIEW_MANAGER::cancel_download), this,
                                 0);
        // Made with three lines so the panel keeps room for them.
        if (q2d::CCLabelTTF* label = m_popup->add_label("A\nA\nA", 80)) {
            label->setString("");
            label->retain();
            m_progress_label.replace(label);
        }
        m_popup->add_label(ui_text_format(254, RESOLUTION_INFO(name).vertical_resolution_text()).c_str(), 80);
        m_popup->add_label(ui_text(253), 120);
        m_popup->show(0.5f, 0.5f);
    }
    // resume is true, so a ".part" left by an earlier attempt is continued rather than downloaded
    // again.
    send_download_request(m_base_url + "/" + view + "/" + name + ".zip", true);
}

void VIEW_MANAGER::send_download_request(const STRING& url, bool resume) {
    auto* request = new CCHttpRequest();
    request->setUrl(url.c_str());
    request->setRequestType(CCHttpRequest::kHttpGet);
    request->setDestinationFilename(m_zip_path + ".part");
    request->setCanTryToResumeDownloads(resume);
    request->setResponseCallback(this, httpresponse_selector(VIEW_MANAGER::on_download_response));
    m_download_request.replace(request);
    // The transfer starts now from what the partial file holds, so that bytes arriving all at
    // once still have a time they took.
    std::error_code error;
    // With resume off, or when the size cannot be read, the first reading starts at 0 bytes.
    const std::uintmax_t part_size = resume ? std::filesystem::file_size(m_zip_path + ".part", error) : 0;
    m_transfer_estimate.add_reading(steady_seconds(), error ? 0.0 : double(part_size), 0.0);
    CCHttpClient* client = CCHttpClient::getInstance();
    // The read timeout stays off while a pack downloads; on_download_response and the retry branch
    // of cancel_download restore it.
    client->disableReadTimeout();
    client->send(request);
}

void VIEW_MANAGER::cancel_download() {
    if (m_download_request.get() == nullptr) return;
    // Set before cancel, so the answer that follows gets no error popup and ends with false.
    m_download_cancelled = true;
    m_progress_label.reset();
    if (m_retry_pending) {
        // Nothing is in flight while the server makes the pack: the download ends here.
        m_retry_pending = false;
        CCHttpClient::getInstance()->setDefaultReadTimeout();
        m_download_request.reset();
        close_popup();
        m_popup_parent.reset();
        call_download_callback(false);
        return;
    }
    m_download_request.get()->cancel();
}

void VIEW_MANAGER::on_download_response(CCHttpClient* client, CCHttpResponse* response) {
    CCHttpRequest* request = response != nullptr ? response->getHttpRequest() : nullptr;
    // Answers are matched to the current request by pointer, so an answer to a replaced or
    // abandoned request is dropped.
    if (request == nullptr || request != m_download_request.get()) {
        CCLog("Graphics: an answer to a download no longer wanted is ignored");
        return;
    }
    const int curl_code = response->getCURLCode();
    const int status = response->getResponseCode();
    const int file_error = response->getResponseDataFileErrno();
    // A partial file the server will not continue (no ranges, a bad resume, or a file already as
    // long as the pack or longer) is downloaded again from its first byte, once.
    const bool unresumable = curl_code == 33 || curl_code == 36 || (curl_code == 0 && status == 416);
    // Only one restart from the first byte per download, and only when no local file error
    // happened and the player did not cancel.
    if (!response->isSucceed() && unresumable && file_error == 0 && !m_whole_file_restart_done &&
        !m_download_cancelled) {
        CCLog("Unable to resume download, downloading whole file");
        m_whole_file_restart_done = true;
        m_transfer_estimate.reset();
        // The same address is used again, this time without resume.
        send_download_request(STRING(request->getUrl()), false);
        return;
    }
    // A pack the server is still making: the popup stays, shows how far it is and asks again.
    PACK_PREPARING preparing;
    const std::vector<char>* headers = response->getResponseHeader();
    if (!response->isSucceed() && curl_code == 0 && file_error == 0 && !m_download_cancelled &&
        read_pack_preparing(status, std::string(headers->begin(), headers->end()), &preparing)) {
        // The server's wait is held between 1 and 10 seconds: 30 becomes 10, and 0 becomes 1.
        const int wait = std::clamp(preparing.retry_after, 1, 10);
        CCLog("Graphics: the server is preparing %s (%d%%), asking again in %d s", m_resolution_name.c_str(),
              preparing.percent, wait);
        // The time left comes from how fast the share grew of late; the server's own figure is
        // only a first guess.
        if (preparing.percent >= 0) m_preparing_estimate.add_reading(steady_seconds(), preparing.percent, 100);
        if (preparing.seconds_left >= 0) m_preparing_estimate.guess_seconds_left(double(preparing.seconds_left));
        if (m_progress_label.get() != nullptr) {
            m_progress_label.get()->setString(
                preparing_progress_text(preparing.percent, m_preparing_estimate.seconds_left()).c_str());
        }
        // m_download_request is kept, so cancel_download still sees a download and takes its retry
        // branch; update sends the request again once m_retry_time has passed.
        m_retry_pending = true;
        m_retry_url = STRING(request->getUrl());
        q2d::CCTime::gettimeofdayQ2d(&m_retry_time, nullptr);
        m_retry_time.tv_sec += wait;
        return;
    }

    if (client == nullptr) client = CCHttpClient::getInstance();
    // From here the download is over, whether it succeeded, failed or was cancelled.
    client->setDefaultReadTimeout();
    // Kept until the end of this call: the response holds it too.
    request->retain();
    m_download_request.reset();
    close_popup();
    m_progress_label.reset();

    std::string error_text;
    const std::string part_path = request->getDestinationFilename();
    if (response->isSucceed()) {
        q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
        // An old zip of the same name is removed first so the rename can take its place.
        remove_path(m_zip_path);
        if (files->rename(part_path, m_zip_path) != 0) {
            error_text = ui_text_format(257, m_zip_path);
        } else {
            m_unzip.replace(new q2d::ZipFile(m_zip_path));
            if (!m_unzip.get()->isOpen()) {
                error_text = ui_text_format(261, m_zip_path);
                m_unzip.reset();
                // A zip that will not open is deleted, so the next attempt downloads it again.
                remove_zip_file();
            } else {
                start_unzip();
                // start_unzip clears m_unzip when extraction cannot start, which is how this
                // failure is detected.
                if (m_unzip.get() == nullptr) error_text = ui_text_format(261, m_zip_path);
            }
        }
    } else {
        CCLog("Download failed: %s, errno %d, curl error %d", response->getErrorBuffer(), file_error, curl_code);
        if (file_error != 0) {
            // A full disk gets its own message; any other file error gets the general write
            // message.
            error_text = ui_text_format(file_error == ENOSPC ? 258 : 257, part_path);
        } else if (!m_download_cancelled) {
            switch (curl_code) {
                case 0:
                    // An answer that is not the pack (a missing file, a server error).
                    CCLog("Download failed with HTTP status %d", status);
                    error_text = ui_text_format(262, STRING(status));
                    break;
                case 6:
                case 7:
                    error_text = with_installed_views_hint(*this, ui_text(256));
                    break;
                case 28:
                    error_text = ui_text(252);
                    break;
                default:
                    error_text = ui_text_format(262, STRING(curl_code));
                    break;
            }
        }
    }
    request->release();

    // When unzipping has started, nothing is reported here; update follows the extraction and
    // finish_unzip gives the result.
    if (!error_text.empty()) {
        show_popup_with_button(error_text, callfunc_selector(VIEW_MANAGER::on_download_error_acknowledged));
    } else if (m_unzip.get() == nullptr) {
        // Cancelled.
        m_popup_parent.reset();
        call_download_callback(false);
    }
}

void VIEW_MANAGER::start_unzip() {
    const STRING folder = current_view_folder();
    m_install_folder = folder + "/" + m_resolution_name;
    // The pack is unpacked beside the install folder, so an installed pack stays usable until
    // finish_unzip swaps the folders.
    m_unpack_folder = m_install_folder + kUnpackSuffix;
    // A leftover of an interrupted install goes; an installed pack stays until the new one is whole.
    if (int error = remove_path(m_unpack_folder); error != 0) {
        CCLog("Failed to remove unzip directory %s, error code %d", m_unpack_folder.c_str(), error);
    }
    q2d::CCFileUtils::sharedFileUtils()->createDirectories(m_unpack_folder);
    // On failure the zip and the half-made folder are removed, and m_unzip is cleared for the
    // caller to see.
    if (!m_unzip.get()->startUnzip(m_unpack_folder)) {
        CCLog("Graphics: unpacking %s could not start", m_zip_path.c_str());
        m_unzip.reset();
        remove_path(m_unpack_folder);
        remove_zip_file();
        return;
    }
    UI_POPUP::PARENT* parent = popup_parent();
    if (parent != nullptr) {
        m_popup = UI_POPUP::create(*parent);
        if (q2d::CCLabelTTF* label = m_popup->add_label("0%", 80)) {
            label->retain();
            m_progress_label.replace(label);
        }
        m_popup->add_label(ui_text(255), 120);
        m_popup->show(0.5f, 0.5f);
    }
}

void VIEW_MANAGER::remove_zip_file() {
    if (int error = remove_path(m_zip_path); error != 0) {
        CCLog("Failed to remove zip file %s, error code %d", m_zip_path.c_str(), error);
    }
    // The path is cleared, so a second call finds nothing to remove.
    m_zip_path.clear();
}

void VIEW_MANAGER::update(float) {
    // Each call handles only the first phase that applies, in this order: waiting to retry,
    // transferring, then unzipping.
    if (m_retry_pending) {
        q2d::cc_timeval now {0, 0};
        q2d::CCTime::gettimeofdayQ2d(&now, nullptr);
        // Negative means the retry time has not come yet.
        if (seconds_between(m_retry_time, now) < 0.0) return;
        m_retry_pending = false;
        // The transfer's speed is measured from its own start.
        m_transfer_estimate.reset();
        send_download_request(m_retry_url, true);
        return;
    }
    if (m_download_request.get() != nullptr) {
        if (m_progress_label.get() == nullptr) return;
        uint64_t received = 0, total = 0;
        m_download_request.get()->getDownloadProgress(&received, &total);
        // No figures have arrived yet, so the label keeps its last text.
        if (received == 0 && total == 0) return;
        // A reading where received exceeds total is not added to the estimate, but it is still
        // shown.
        if (received <= total) m_transfer_estimate.add_reading(steady_seconds(), double(received), double(total));
        // The rate is capped at the largest int32 before narrowing.
        const int32_t speed = int32_t(std::min(m_transfer_estimate.rate(), 2147483647.0));
        m_progress_label.get()->setString(
            download_progress_text(received, total, m_transfer_estimate.seconds_left(), speed).c_str());
        return;
    }
    if (m_unzip.get() == nullptr) return;
    int state = 0;
    uint64_t done = 0, total = 0;
    m_unzip.get()->getUnzipProgress(state, done, total);
    if (total != 0 && m_progress_label.get() != nullptr) {
        // The percent is formed in 128 bits, as in download_progress_text.
        const unsigned long long percent =
            static_cast<unsigned long long>(static_cast<unsigned __int128>(done) * 100 / total);
        m_progress_label.get()->setString((STRING(percent) + "%").c_str());
    }
    // Any state other than still extracting ends the install.
    if (state == q2d::ZipFile::kUnzipExtracting) return;
    finish_unzip(state);
}

// For a finished extraction the marker goes into the unpacked folder first, then the old install
// is renamed aside, then the unpacked folder takes its name. If that last rename fails, the old
// install is moved back. Any failed step turns the result into a write failure.
void VIEW_MANAGER::finish_unzip(int state) {
    // Joins the extraction thread.
    m_unzip.reset();
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    if (state == q2d::ZipFile::kUnzipFinished) {
        // The marker goes in before the folder takes its place, so a folder in place is whole.
        const std::string replaced = m_install_folder + kReplacedSuffix;
        bool placed = write_marker(m_unpack_folder + "/" + kMarkerName);
        if (placed && path_exists_no_follow(m_install_folder)) {
            remove_path(replaced);
            placed = files->rename(m_install_folder, replaced) == 0;
        }
        if (placed && files->rename(m_unpack_folder, m_install_folder) != 0) {
            placed = false;
            // The previous install returns to its name, so a failed swap leaves the old pack in
            // place.
            if (path_exists_no_follow(replaced)) files->rename(replaced, m_install_folder);
        }
        if (placed) {
            if (int error = remove_path(replaced); error != 0) {
                CCLog("Failed to remove unzip directory %s, error code %d", replaced.c_str(), error);
            }
            RESOLUTION_MANAGER& manager = resolution_manager(GAME_CONFIG::current_table_view_name());
            manager.add(RESOLUTION_INFO(m_resolution_name));
            // mark_installed writes the marker again, now inside the installed folder, and flags
            // the entry.
            placed = manager.mark_installed(m_resolution_name);
        }
        if (!placed) state = q2d::ZipFile::kUnzipFailedWrite;
    }

    std::string error_text;
    if (state != q2d::ZipFile::kUnzipFinished) {
        CCLog("Unzip failed result %d", state);
        if (state == q2d::ZipFile::kUnzipFailedWrite) error_text = ui_text_format(259, m_install_folder);
        else if (state == q2d::ZipFile::kUnzipFailedDiskFull) error_text = ui_text_format(260, m_install_folder);
        else error_text = ui_text_format(261, m_zip_path);
        // Only the folder this install made: an installed pack and anything else stay.
        if (int error = remove_path(m_unpack_folder); error != 0) {
            CCLog("Failed to remove unzip directory %s, error code %d", m_unpack_folder.c_str(), error);
        }
    }
    // The zip is removed whatever the result, so a failed pack is downloaded again next time.
    remove_zip_file();
    close_popup();
    m_progress_label.reset();

    if (error_text.empty()) {
        // The callback gets true only after every step above succeeded.
        m_popup_parent.reset();
        call_download_callback(true);
    } else {
        show_popup_with_button(error_text, callfunc_selector(VIEW_MANAGER::on_download_error_acknowledged));
    }
}

void VIEW_MANAGER::on_download_error_acknowledged() {
    m_popup.reset();
    // The parent is forgotten only after the player has seen the error.
    m_popup_parent.reset();
    call_download_callback(false);
}

void VIEW_MANAGER::call_download_callback(bool result) {
    ENGINE_AUTO_POINTER<q2d::CCObject> target(m_download_target.release());
    SEL_VIEW_MANAGER_CALLBACK callback = m_download_callback;
    m_download_callback = nullptr;
    // The pending flag is cleared before the callback runs, so the callback may start another
    // download.
    m_download_callback_pending = false;
    if (target.get() != nullptr && callback != nullptr) (target.get()->*callback)(result);
}
