#pragma once
// The table's graphics packs, one per table view and resolution: which the download server
// offers, which are installed (a resolution folder holding the marker "installed"), which one
// suits the screen, and the download of one (resumed from its ".part" file), its unpacking and
// installing, with the progress in a popup.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCObject.h"
#include "engine/base/CCTime.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "game/app/templates/arrays.h"
#include "game/app/templates/game_string.h"
#include "game/app/templates/map.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/progress_estimate.h"
#include "game/frontend/ui_popup.h"

namespace q2d {
class ZipFile;
namespace extension {
class CCHttpClient;
class CCHttpRequest;
class CCHttpResponse;
}  // namespace extension
}  // namespace q2d

// The only resolution names that may become folder names: one to three numbers of at most five
// digits joined by '_' ("1080", "1080_1920", "1080_1920_4096").
bool is_safe_resolution_name(const std::string& name);

// One resolution of one view, named after its folder: the vertical resolution, a second number
// and the largest texture size the pack needs.
class RESOLUTION_INFO {
public:
    RESOLUTION_INFO() = default;
    // A name that is not a safe resolution name reads as invalid (every number -1).
    explicit RESOLUTION_INFO(const STRING& name);

    bool is_valid() const { return vertical_resolution != -1; }
    // The driver's largest texture is at least the pack's; a pack without a size never fits.
    bool is_supported() const;
    bool is_supported_with(int max_texture_size) const;
    // As the popups show it.
    STRING vertical_resolution_text() const;
    bool operator==(const RESOLUTION_INFO& other) const { return name == other.name; }

    STRING name;
    int vertical_resolution = -1;
    int second_number = -1;
    int required_texture_size = -1;
    bool installed = false;
};

// The resolutions of one view, sorted by vertical resolution, no two of the same name.
class RESOLUTION_MANAGER {
public:
    static constexpr int NOT_FOUND = 2147483647;

    RESOLUTION_MANAGER() = default;
    // Lists the installed resolutions found in the folder.
    explicit RESOLUTION_MANAGER(const STRING& folder);

    // Ignored when an entry has the name already.
    void add(const RESOLUTION_INFO& resolution);
    int find(const STRING& name) const;
    bool is_installed(const STRING& name) const;
    // Writes the empty marker into the resolution's folder; false when there is no such entry or
    // the marker cannot be written.
    bool mark_installed(const STRING& name);
    DYNAMIC_ARRAY<RESOLUTION_INFO> resolutions() const { return m_resolutions; }
    const STRING& folder() const { return m_folder; }
    bool has_installed() const;
    // Resolutions the server offered that this graphics card cannot hold: why a view may have none.
    void set_unsupported_count(int count) { m_unsupported = count; }
    int unsupported_count() const { return m_unsupported; }

    // The first resolution not below the screen's height in pixels, else the largest; invalid
    // when there is none.
    RESOLUTION_INFO recommended_resolution() const;
    RESOLUTION_INFO recommended_resolution_for(float target_height) const;

private:
    void sort();

    STRING m_folder;
    DYNAMIC_ARRAY<RESOLUTION_INFO> m_resolutions;
    int m_unsupported = 0;
};

// The progress popup's text: "12.3 of 456.7 MB (2%)", then, once the time left is known, the
// speed and the time left on two more lines.
STRING download_progress_text(uint64_t received, uint64_t total, int64_t seconds_left, int32_t speed);
// While the server is still making the pack: "Preparing graphics: 35%" (nothing when the server
// gave no share), then the time left as the download shows it, once it is known.
STRING preparing_progress_text(int percent, int64_t seconds_left);

// A pack the server is still making: it answers 503 with "Retry-After" (seconds) and, when it
// knows them, "X-Pack-Progress" (percent done) and "X-Pack-Seconds-Left". False for any other
// answer; the fields it could not read stay -1.
struct PACK_PREPARING {
    int retry_after = -1;
    int percent = -1;
    int64_t seconds_left = -1;
};
bool read_pack_preparing(int status, const std::string& headers, PACK_PREPARING* preparing);

// Called with true when the operation succeeded, false when it failed (after the player has
// acknowledged the message) or was cancelled.
typedef void (q2d::CCObject::*SEL_VIEW_MANAGER_CALLBACK)(bool);
#define view_manager_selector(_SELECTOR) static_cast<SEL_VIEW_MANAGER_CALLBACK>(&_SELECTOR)

class VIEW_MANAGER : public q2d::CCObject {
public:
    // Made on first use, kept until the program ends.
    static VIEW_MANAGER* instance();

    // The download server's address: the build's setting, or QUORVEX_DOWNLOAD_SERVER when that
    // is an http or https address. No trailing '/'.
    static STRING download_server();
    static STRING view_list_url();

    // The view's manager, or a shared empty one when the view has none.
    RESOLUTION_MANAGER& resolution_manager(const STRING& view_name);
    DYNAMIC_ARRAY<RESOLUTION_INFO> current_view_resolutions();
    bool is_resolution_installed(const STRING& name);
    bool is_view_list_loaded() const { return m_view_list_loaded; }
    // Some resolution of the current view is installed: it can be played without a server.
    bool current_view_has_installed_resolution();
    bool view_has_installed_resolution(const STRING& view_name);
    // Why the current view has no resolution to download, for the player: the server offers
    // none, or none this graphics card can hold.
    std::string why_current_view_has_no_resolution();
    // The views with some resolution installed, in the settings' order of views.
    std::vector<STRING> installed_views();
    // While the current view has nothing installed: the views that do, named as the settings'
    // pictures name them, for a message that says the server cannot be reached. Empty otherwise.
    std::string installed_views_hint();

    // Fetches the list of packs from the download server, with a popup while it waits.
    void refresh_view_list(UI_POPUP::PARENT* parent, q2d::CCObject* target, SEL_VIEW_MANAGER_CALLBACK callback);
    // A recommended resolution for every view that has none stored; a stored one is kept.
    void set_recommended_resolutions();
    // Downloads, unpacks and installs the resolution for the current view. The caller runs
    // update every frame until the callback has been called.
    void download_resolution(const STRING& name, UI_POPUP::PARENT* parent, q2d::CCObject* target,
                             SEL_VIEW_MANAGER_CALLBACK callback);
    // The progress line and the end of unpacking.
    void update(float dt) override;

    // The HTTP client's answers (main thread).
    void on_view_list_response(q2d::extension::CCHttpClient* client, q2d::extension::CCHttpResponse* response);
    void on_download_response(q2d::extension::CCHttpClient* client, q2d::extension::CCHttpResponse* response);
    // The progress popup's cancel button.
    void cancel_download();

    // What is going on, for the scenes and tests.
    bool is_downloading() const { return m_download_request.get() != nullptr; }
    // The server is making the pack; the request is sent again once it has said to wait.
    bool is_waiting_for_server() const { return m_retry_pending; }
    bool is_unpacking() const { return m_unzip.get() != nullptr; }
    bool is_busy() const { return is_downloading() || is_unpacking() || m_download_callback_pending; }
    std::shared_ptr<UI_POPUP> popup() const { return m_popup; }
    q2d::extension::CCHttpRequest* download_request() const { return m_download_request.get(); }
    bool whole_file_restart_done() const { return m_whole_file_restart_done; }
    const STRING& base_url() const { return m_base_url; }

    // Tests: the folder the views live in, in place of the installation's "extra_data/vorlaskin"
    // (before the instance is made), and a fresh instance.
    static void set_table_data_folder(const STRING& folder);
    static void destroy_instance();

private:
    VIEW_MANAGER();
    ~VIEW_MANAGER() override;
    VIEW_MANAGER(const VIEW_MANAGER&) = delete;
    VIEW_MANAGER& operator=(const VIEW_MANAGER&) = delete;

    static STRING table_data_folder();
    bool read_view_list(const std::string& text);
    void show_popup_with_button(const std::string& text, q2d::SEL_CallFunc handler);
    void close_popup();
    void send_download_request(const STRING& url, bool resume);
    void finish_unzip(int state);
    void start_unzip();
    void remove_zip_file();
    void on_list_error_acknowledged();
    void on_download_error_acknowledged();
    void call_list_callback(bool result);
    void call_download_callback(bool result);
    UI_POPUP::PARENT* popup_parent() const;
    STRING current_view_folder() const;

    MAP<STRING, RESOLUTION_MANAGER> m_views;
    std::shared_ptr<UI_POPUP> m_popup;
    STRING m_base_url;
    STRING m_resolution_name;
    // The transfer's speed and time left, and the time left of the server's drawing.
    PROGRESS_ESTIMATE m_transfer_estimate {3.0, 1.0};
    PROGRESS_ESTIMATE m_preparing_estimate {20.0, 1.0};
    ENGINE_AUTO_POINTER<q2d::extension::CCHttpRequest> m_download_request;
    // Retained while shown, so a label taken down with its scene is never written through.
    ENGINE_AUTO_POINTER<q2d::CCLabelTTF> m_progress_label;
    AUTO_POINTER<q2d::ZipFile> m_unzip;
    STRING m_zip_path;
    // The folder the pack is unpacked into, beside its place, and that place.
    STRING m_unpack_folder;
    STRING m_install_folder;
    SAFE_POINTER<UI_POPUP::PARENT> m_popup_parent;
    std::weak_ptr<const int> m_popup_parent_alive;
    bool m_view_list_loaded = false;
    bool m_view_list_pending = false;
    bool m_download_cancelled = false;
    bool m_whole_file_restart_done = false;
    bool m_retry_pending = false;
    q2d::cc_timeval m_retry_time {0, 0};
    STRING m_retry_url;
    // From the start of a download until its callback has been called.
    bool m_download_callback_pending = false;
    // Targets are retained while their operation runs.
    ENGINE_AUTO_POINTER<q2d::CCObject> m_list_target;
    SEL_VIEW_MANAGER_CALLBACK m_list_callback = nullptr;
    ENGINE_AUTO_POINTER<q2d::CCObject> m_download_target;
    SEL_VIEW_MANAGER_CALLBACK m_download_callback = nullptr;
};
