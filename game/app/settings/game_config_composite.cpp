// The settings whose keys are built from parts, the control-binding table and the configuration
// start-up.
#include <cmath>
#include <optional>
#include <regex>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "game/app/settings/account_token_store.h"
#include "game/app/settings/game_config.h"
#include "game/app/settings/settings_values.h"

namespace {

// Indexed by CONTROL value; each name becomes part of the binding's store key, so renaming an
// entry makes bindings saved under the old name unreadable and they fall back to the defaults.
constexpr const char* kControlNames[GAME_CONFIG::CONTROL_COUNT] = {
    "left_flipper",   "right_flipper",   "fire",          "start",         "magnosave",
    "nudge",          "nudge_leftside",  "nudge_rightside", "pause_sim",   "opmenu_next",
    "opmenu_previous", "opmenu_select",  "opmenu_cancel", "exit_application", "opmenu_leave"};

// Keyboard codes are Windows virtual-key codes; controller codes are pad inputs.
constexpr int kDefaultBindings[GAME_CONFIG::CONTROL_BINDING_COUNT] = {
    160, 278,  // left_flipper: left Shift, left trigger
    161, 279,  // right_flipper: right Shift, right trigger
    13,  266,  // fire: Enter, A
    83,  269,  // start: S, Y
    8,   265,  // magnosave: Backspace, right shoulder
    32,  272,  // nudge: Space, left stick up
    164, 271,  // nudge_leftside: left Alt, left stick right
    165, 270,  // nudge_rightside: right Alt, left stick left
    27,  260,  // pause_sim: Escape, Start
    39,  259,  // opmenu_next: Right arrow, pad right
    37,  258,  // opmenu_previous: Left arrow, pad left
    40,  257,  // opmenu_select: Down arrow, pad down
    38,  256,  // opmenu_cancel: Up arrow, pad up
    447, 447,  // exit_application: unbound
    35,  261,  // opmenu_leave: End, Back
};

// Indexed by TABLE_VIEW value, 0 to 5; table_view_name bounds by TABLE_VIEW_HIGH_NO_BACKBOX, so
// this list and the enum must grow together. Each name is also a folder under table_data_folder
// and the tail of a resolution key.
constexpr const char* kTableViewNames[] = {"low_with_backbox", "low",  "medium_with_backbox",
                                           "medium",           "high", "high_no_backbox"};
// Indexed by leaderboard mode; online_leaderboard_mode_name accepts 0 to 5 by a literal bound, so
// a new mode needs that bound raised too.
constexpr const char* kLeaderboardModeNames[] = {"ways", "master_of_time", "regular", "buyin", "tournament", "challenge"};

// Followed by a table view name, e.g. "graphics_view_resolution_name_high".
constexpr const char* kViewResolutionPrefix = "graphics_view_resolution_name_";
// A single key read only as the fallback of the high view; nothing here writes it.
constexpr const char* kLegacyResolutionKey = "graphics_resolution_name";
// The main window's fields are this plus "_x", "_y", "_width", "_height"; a named window adds
// "_<name>_" first, giving keys like "graphics_window_rectangle_<name>__x".
constexpr const char* kWindowRectanglePrefix = "graphics_window_rectangle";

// All zero until load_control_bindings runs from init; after that, set_control_binding keeps it in
// step with the store.
int g_control_bindings[GAME_CONFIG::CONTROL_BINDING_COUNT];

// Modes 0 to 3 pick a fixed rate and channel count from the tables below; only mode 4 reads the
// custom fields.
struct SOUND_FORMAT {
    int mode = 0;
    bool stereo = false;
    int custom_rate_a = 0;
    int custom_rate_b = 0;
    int custom_channel_count = 0;
    bool custom_low_rate = false;
};
SOUND_FORMAT g_sound_format;
// While null, probe_sound_format accepts nothing and settles on mode 0, mono.
GAME_CONFIG::SOUND_FORMAT_PROBE g_sound_format_probe = nullptr;

// Slot 0 is the keyboard binding, slot 1 the controller binding.
bool valid_binding_entry(int control, int slot) {
    return control >= 0 && control < GAME_CONFIG::CONTROL_COUNT && (slot == 0 || slot == 1);
}

// A stored -1 is "unbound"; anything else outside the code space goes to its nearer end.
int binding_read_rule(int stored) {
    // Traced: -1 gives 447, -5 gives 0, 500 gives 447, 12 stays 12; a stored 447 also reads as
    // 447.
    if (stored == -1) return GAME_CONFIG::INPUT_CODE_NONE;
    if (stored < 0) return 0;
    return stored > GAME_CONFIG::INPUT_CODE_NONE ? GAME_CONFIG::INPUT_CODE_NONE : stored;
}

// An absent key takes the fallback silently; a NaN is reported and replaced, so a returned
// rectangle never holds NaN.
float read_rectangle_field(const STRING& key, float fallback) {
    const std::optional<float> value = settings_values::read_float(key);
    if (!value) return fallback;
    if (std::isnan(*value)) {
        settings_values::report_unreadable(key, "nan", "number");
        return fallback;
    }
    return *value;
}

// The name becomes a folder of the downloaded graphics: only the forms the front end makes pass.
bool checked_resolution_name(const std::string& key, const std::string& name) {
    // Empty passes unreported: it means no resolution has been chosen for the view.
    if (name.empty() || GAME_CONFIG::is_valid_resolution_name(name)) return true;
    settings_values::report_unreadable(key, name, "resolution folder name");
    return false;
}

}  // namespace

// --- control bindings ----------------------------------------------------------------------------

void GAME_CONFIG::default_control_bindings(int* table) {
    // The table must hold CONTROL_BINDING_COUNT ints.
    for (int i = 0; i < CONTROL_BINDING_COUNT; ++i) table[i] = kDefaultBindings[i];
}

const char* GAME_CONFIG::control_name(int control) {
    return control >= 0 && control < CONTROL_COUNT ? kControlNames[control] : "";
}

STRING GAME_CONFIG::control_binding_key(int control, int slot) {
    if (control < 0 || control >= CONTROL_COUNT) return STRING();
    // E.g. control 2, slot 1 gives "controls_new_fire_1".
    return STRING("controls_new_") + kControlNames[control] + "_" + STRING(slot);
}

int GAME_CONFIG::load_control_binding(int control, int slot, int default_code) {
    // The default is put in stored form so it goes through the read rule like a stored value: 447
    // becomes -1 and reads back as 447.
    const int stored_default = default_code == INPUT_CODE_NONE ? -1 : default_code;
    const STRING key = control_binding_key(control, slot);
    // Only an out-of-range control has no key; it gets the default through the read rule.
    if (key.empty()) return binding_read_rule(stored_default);
    return binding_read_rule(settings_values::read_int(key).value_or(stored_default));
}

void GAME_CONFIG::load_control_bindings() {
    // Reads go into a local table and are copied over g_control_bindings only after every entry is
    // read.
    int table[CONTROL_BINDING_COUNT];
    default_control_bindings(table);
    for (int control = 0; control < CONTROL_COUNT; ++control) {
        for (int slot = 0; slot < 2; ++slot) {
            int& entry = table[control * 2 + slot];
            // Each entry starts as its default and is replaced by the loaded value, which keeps
            // the default when the key is absent.
            entry = load_control_binding(control, slot, entry);
        }
    }
    for (int i = 0; i < CONTROL_BINDING_COUNT; ++i) g_control_bindings[i] = table[i];
}

void GAME_CONFIG::set_control_binding(int control, int slot, int code) {
    if (!valid_binding_entry(control, slot)) {
        q2d::CCLog("Settings: there is no control %d, slot %d, to bind", control, slot);
        return;
    }
    // The code is kept in memory as given; only 447 is changed, to -1, for the store, and a later
    // load applies the read rule to anything out of range.
    g_control_bindings[control * 2 + slot] = code;
    settings_values::write_int(control_binding_key(control, slot), code == INPUT_CODE_NONE ? -1 : code);
}

void GAME_CONFIG::reset_control_bindings() {
    for (int control = 0; control < CONTROL_COUNT; ++control) {
        // Every entry is written to both the table and the store; the indexes are always valid, so
        // nothing is logged.
        for (int slot = 0; slot < 2; ++slot) set_control_binding(control, slot, kDefaultBindings[control * 2 + slot]);
    }
}

// Not a copy: reads through this pointer see later loads and set_control_binding calls.
const int* GAME_CONFIG::control_bindings() { return g_control_bindings; }

// --- table views and resolutions -----------------------------------------------------------------

const char* GAME_CONFIG::table_view_name(int view) {
    return view >= 0 && view <= TABLE_VIEW_HIGH_NO_BACKBOX ? kTableViewNames[view] : "";
}

const char* GAME_CONFIG::current_table_view_name() { return table_view_name(get_graphics_table_view()); }

bool GAME_CONFIG::is_valid_resolution_name(const std::string& name) {
    // Compiled once on first use; regex_match needs the whole name to match, so "1920_1080" and
    // "1920_1080_2" pass while "1920x1080" or a name holding "/" fails.
    static const std::regex form("[0-9]{1,5}_[0-9]{1,5}(_[0-9]{1,5})?");
    return std::regex_match(name, form);
}

STRING GAME_CONFIG::get_view_resolution_name(int view) {
    const char* view_name = table_view_name(view);
    // An unknown view has no key and gets an empty name.
    if (*view_name == '\0') return STRING();
    std::string fallback;
    // Only the high view falls back to the legacy key, and only when its own key is absent; a
    // legacy value of the wrong form is reported and dropped.
    if (view == TABLE_VIEW_HIGH) {
        fallback = settings_values::read_text(kLegacyResolutionKey).value_or(std::string());
        if (!checked_resolution_name(kLegacyResolutionKey, fallback)) fallback.clear();
    }
    const std::string key = std::string(kViewResolutionPrefix) + view_name;
    // The view's own key wins whenever present, even when it holds an empty name.
    const std::string name = settings_values::read_text(key).value_or(fallback);
    // A stored name of the wrong form is reported and read as empty, never passed on as a folder.
    return checked_resolution_name(key, name) ? STRING(name) : STRING();
}

void GAME_CONFIG::set_view_resolution_name(int view, const STRING& name) {
    const char* view_name = table_view_name(view);
    if (*view_name == '\0') {
        q2d::CCLog("Settings: there is no table view %d to give a resolution", view);
        return;
    }
    // Empty is allowed and clears the view's choice.
    if (!name.empty() && !is_valid_resolution_name(name)) {
        q2d::CCLog("Settings: a resolution folder name of the wrong form is refused for the %s view", view_name);
        return;
    }
    settings_values::write_text(std::string(kViewResolutionPrefix) + view_name, name);
}

STRING GAME_CONFIG::get_current_view_resolution_name() { return get_view_resolution_name(get_graphics_table_view()); }

void GAME_CONFIG::set_current_view_resolution_name(const STRING& name) {
    set_view_resolution_name(get_graphics_table_view(), name);
}

STRING GAME_CONFIG::table_data_folder() {
    return STRING(q2d::CCFileUtils::sharedFileUtils()->getInstallationPath()) + "extra_data/vorlaskin";
}

// E.g. the high view gives the table data folder followed by "/high".
STRING GAME_CONFIG::current_view_data_folder() { return table_data_folder() + "/" + current_table_view_name(); }

// --- rectangles ----------------------------------------------------------------------------------

q2d::CCRect GAME_CONFIG::get_rectangle(const STRING& prefix, const q2d::CCRect& default_rectangle) {
    // Each field is read on its own, so a partly stored rectangle takes its missing fields from
    // the default.
    return q2d::CCRect(read_rectangle_field(prefix + "_x", default_rectangle.origin.x),
                       read_rectangle_field(prefix + "_y", default_rectangle.origin.y),
                       read_rectangle_field(prefix + "_width", default_rectangle.size.width),
                       read_rectangle_field(prefix + "_height", default_rectangle.size.height));
}

void GAME_CONFIG::set_rectangle(const STRING& prefix, const q2d::CCRect& rectangle) {
    settings_values::write_float(prefix + "_x", rectangle.origin.x);
    settings_values::write_float(prefix + "_y", rectangle.origin.y);
    settings_values::write_float(prefix + "_width", rectangle.size.width);
    settings_values::write_float(prefix + "_height", rectangle.size.height);
}

// Nothing stored gives the zero rectangle.
q2d::CCRect GAME_CONFIG::get_window_rectangle() { return get_rectangle(kWindowRectanglePrefix, q2d::CCRectZero); }

void GAME_CONFIG::set_window_rectangle(const q2d::CCRect& rectangle) {
    set_rectangle(kWindowRectanglePrefix, rectangle);
}

STRING GAME_CONFIG::named_window_rectangle_key(const char* name) {
    return STRING(kWindowRectanglePrefix) + "_" + name + "_";
}

q2d::CCRect GAME_CONFIG::get_named_window_rectangle(const char* name) {
    return get_rectangle(named_window_rectangle_key(name), q2d::CCRectZero);
}

void GAME_CONFIG::set_named_window_rectangle(const char* name, const q2d::CCRect& rectangle) {
    set_rectangle(named_window_rectangle_key(name), rectangle);
}

// --- the signed-in account -----------------------------------------------------------------------

int GAME_CONFIG::get_licence_user_id() { return settings_values::read_int("licence_user_id").value_or(-1); }

void GAME_CONFIG::set_licence_user_id(int value) { settings_values::write_int("licence_user_id", value); }

STRING GAME_CONFIG::get_licence_username() {
    return settings_values::read_text("licence_username").value_or(std::string());
}

void GAME_CONFIG::set_licence_username(const STRING& value) { settings_values::write_text("licence_username", value); }

// Goes to account_token_store, not settings_values, so the token never enters the settings file.
STRING GAME_CONFIG::get_licence_token() { return account_token_store::read_token(); }

void GAME_CONFIG::set_licence_token(const STRING& value) { account_token_store::write_token(value); }

STRING GAME_CONFIG::get_licence_email() { return settings_values::read_text("licence_email").value_or(std::string()); }

void GAME_CONFIG::set_licence_email(const STRING& value) { settings_values::write_text("licence_email", value); }

bool GAME_CONFIG::get_licence_should_show_sign_out_and_in_popup() {
    // Per account: user 42 reads "42_licence_should_show_sign_out_and_in_popup"; with no user id
    // stored the prefix is "-1_".
    return settings_values::read_bool(account_key("licence_should_show_sign_out_and_in_popup")).value_or(false);
}

void GAME_CONFIG::set_licence_should_show_sign_out_and_in_popup(bool value) {
    settings_values::write_bool(account_key("licence_should_show_sign_out_and_in_popup"), value);
}

// The id is read on each call, so keys follow a change of account at once; every call made while
// no id is stored shares the "-1_" keys.
STRING GAME_CONFIG::account_key(const char* suffix) { return STRING(get_licence_user_id()) + "_" + suffix; }

// --- online leaderboard caches -------------------------------------------------------------------

const char* GAME_CONFIG::online_leaderboard_mode_name(int mode) {
    // An out-of-range mode gives "", so its keys end in "online_leaderboard__score" and the like.
    return mode >= 0 && mode <= 5 ? kLeaderboardModeNames[mode] : "";
}

STRING GAME_CONFIG::online_leaderboard_key(int mode) {
    // E.g. user 42, mode 1 gives "42_online_leaderboard_master_of_time", to which the callers add
    // "_score", "_score_code" or "_submitted".
    return account_key((STRING("online_leaderboard_") + online_leaderboard_mode_name(mode)).c_str());
}

std::uint64_t GAME_CONFIG::get_online_leaderboard_score(int mode) {
    // Mode 1 starts at 12000 when nothing is stored; every other mode starts at 0.
    return get_uint64(online_leaderboard_key(mode) + "_score", mode == 1 ? 12000u : 0u);
}

void GAME_CONFIG::set_online_leaderboard_score(int mode, std::uint64_t score) {
    set_uint64(online_leaderboard_key(mode) + "_score", score);
}

STRING GAME_CONFIG::get_online_leaderboard_score_code(int mode) {
    return settings_values::read_text(online_leaderboard_key(mode) + "_score_code").value_or(std::string());
}

void GAME_CONFIG::set_online_leaderboard_score_code(int mode, const STRING& code) {
    settings_values::write_text(online_leaderboard_key(mode) + "_score_code", code);
}

bool GAME_CONFIG::get_online_leaderboard_submitted(int mode) {
    return settings_values::read_bool(online_leaderboard_key(mode) + "_submitted").value_or(false);
}

void GAME_CONFIG::set_online_leaderboard_submitted(int mode, bool flag) {
    settings_values::write_bool(online_leaderboard_key(mode) + "_submitted", flag);
}

std::uint64_t GAME_CONFIG::get_uint64(const STRING& key, std::uint64_t default_value) {
    // Held as decimal text; the default is formatted and parsed back, so both paths go through the
    // same to_uint64 parse.
    return STRING(settings_values::read_text(key).value_or(STRING(static_cast<unsigned long long>(default_value))))
        .to_uint64();
}

void GAME_CONFIG::set_uint64(const STRING& key, std::uint64_t value) {
    settings_values::write_text(key, STRING(static_cast<unsigned long long>(value)));
}

// --- configuration start-up and the legacy sound format ------------------------------------------

bool GAME_CONFIG::check_config_version() {
    // The version is not used yet: every start initialises.
    (void)settings_values::read_int("config_version");
    // Written on every start, whatever was read.
    settings_values::write_int("config_version", 1);
    return false;
}

void GAME_CONFIG::init() {
    // Order matters: the probe sets mode and stereo, then mode is overwritten to 4 with 16
    // channels, so only the probed stereo choice survives and the rates come from the custom
    // fields.
    load_control_bindings();
    probe_sound_format();
    g_sound_format.custom_channel_count = 16;
    g_sound_format.mode = 4;
}

// Must be set before init for the probe to use it.
void GAME_CONFIG::set_sound_format_probe(SOUND_FORMAT_PROBE probe) { g_sound_format_probe = probe; }

void GAME_CONFIG::probe_sound_format() {
    struct PROBE {
        int mode;
        bool stereo;
    };
    // Tried in order and the first accepted wins: a probe taking only 22050 mono is asked 44100,
    // 11025 and 5512 stereo, then 22050 mono, and stops at mode 2, mono.
    static constexpr PROBE kProbes[] = {{3, true}, {1, true}, {0, true}, {2, false}, {1, false}, {0, false}};
    for (const PROBE& probe : kProbes) {
        g_sound_format.mode = probe.mode;
        g_sound_format.stereo = probe.stereo;
        // Rates A and B are equal for the modes probed.
        if (g_sound_format_probe != nullptr && g_sound_format_probe(sound_format_rate_a(), probe.stereo)) return;
    }
    // No format accepted: mode 0, mono.
    g_sound_format.mode = 0;
    g_sound_format.stereo = false;
}

int GAME_CONFIG::sound_format_mode() { return g_sound_format.mode; }

int GAME_CONFIG::sound_format_rate_a() {
    // Indexed by mode 0 to 3; mode 4 takes its custom rate and any other mode gives 0.
    static constexpr int kRates[] = {5512, 11025, 22050, 44100};
    if (g_sound_format.mode >= 0 && g_sound_format.mode <= 3) return kRates[g_sound_format.mode];
    return g_sound_format.mode == 4 ? g_sound_format.custom_rate_a : 0;
}

int GAME_CONFIG::sound_format_rate_b() {
    // Differs from rate A only in mode 4.
    if (g_sound_format.mode == 4) return g_sound_format.custom_rate_b;
    return sound_format_rate_a();
}

int GAME_CONFIG::sound_format_channel_count() {
    // Fixed counts by mode 0 to 3; mode 4 takes its custom count, any other mode 0.
    static constexpr int kCounts[] = {3, 4, 6, 8};
    if (g_sound_format.mode >= 0 && g_sound_format.mode <= 3) return kCounts[g_sound_format.mode];
    return g_sound_format.mode == 4 ? g_sound_format.custom_channel_count : 0;
}

bool GAME_CONFIG::sound_format_low_rate_flag() {
    // True for modes 0 to 2, false for mode 3, the custom flag for mode 4, false otherwise.
    if (g_sound_format.mode >= 0 && g_sound_format.mode <= 2) return true;
    return g_sound_format.mode == 4 ? g_sound_format.custom_low_rate : false;
}

bool GAME_CONFIG::sound_format_stereo() { return g_sound_format.stereo; }

int GAME_CONFIG::get_legacy_option_word() { return 0; }

void GAME_CONFIG::reset_process_state() {
    // Entries become 0, not the defaults, until the next load; the probe pointer is kept.
    for (int& entry : g_control_bindings) entry = 0;
    g_sound_format = SOUND_FORMAT();
    settings_values::reset_reports();
}
