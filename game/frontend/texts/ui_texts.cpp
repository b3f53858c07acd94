/*
 * Builds a flat table of interface texts at compile time, with each English row copied into all
 * six language columns and the decimal and thousands separators swapped in columns 1 to 4. Every
 * lookup picks the column from the engine's current language, so a language change takes effect on
 * the next call without rebuilding anything. The format helpers replace the first "{0}" and then
 * the first "{1}" of a looked-up text, and the upper-casing helpers change ASCII letters only.
 */
#include "game/frontend/texts/ui_texts.h"

#include <array>

#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCApplication.h"
#include "engine/platform/window/CCPlatformBackend.h"

namespace {

// The English column. Rows the program never reads are empty but keep their numbers.
constexpr const char* kEnglish[UI_TEXT_ROWS] = {
    // 0
    "Quorvex: Vorlaskin!", "The Sorvane Edition", "Game Center", "Exit Simulation", "Exit Application",
    "Remove Glass", "Replace Glass", "Magno\nSave", "Launch", "Confirm",
    // 10
    "Start", "Add\nPlayer", "Credits", "How To Play", "Operator's Menu", "Settings", "Ambient Light",
    "Backbox Light", "DMD Light", "GI Lights",
    // 20
    "Playfield Lights", "Light Settings", "Reset to Default", "Nudge Slide Level", "DMD Type: SHARP",
    "DMD Type: SOFT", "Use Sharp DMD", "Use Soft DMD", "DMD Settings", "Size",
    // 30
    "Width", "Relative Height", "Horizontal Position", "Vertical Position", "Opacity", "Bottom", "Top", "Left",
    "Right", "Min",
    // 40
    "DMD Type: PERMANENT", "DMD Type: INTELLIGENT", "Use Permanent DMD", "Use Intelligent DMD",
    "Style: FLIPPED", "Style: NORMAL", "Use Flipped", "Use Normal", "Display: FULL SCREEN", "Display: WINDOW",
    // 50
    "Use Full Screen", "Use Window", "Rotation: NONE", "Rotation: -90", "Rotation: +90", "Use Rotation None",
    "Use Rotation +90", "Use Rotation -90", "Backglass Settings", "Speaker Panel Settings",
    // 60
    "Max", "Resume", "Restart", "Done", "Paused", "Create Account",
    "Email addresses do not match. Please check and try again.", "I Agree", "View Terms",
    "To create an account you will need to agree to the terms and conditions of our forum.",
    // 70
    "My Account", "Leaderboards", "Exit", "Show {0}", "Play", "Sign In", "Save Changes", "Play As Guest",
    "Continue As Guest", "Are you sure?",
    // 80
    "Creating a free Quorvex account enables Global Leaderboards and subscribes you to News and Offers.",
    "We will never share your email address and you can unsubscribe at any time.", "Email or User ID", "Email",
    "Confirm Email", "User ID", "Password", "Sign Out", "Forgotten Password", "Modify Account",
    // 90
    "Ok", "Cancel", "Sorry, this device is not powerful enough to run the game", "INCOMPATIBLE DEVICE",
    "End Current Game", "Quit", "", "", "", "",
    // 100
    "", "", "", "", "", "", "", "", "", "",
    // 110
    "", "", "", "", "Operator\u2019s Menu Leave", "Remove Glass?",
    "Scores obtained with the glass removed are not eligible for the online leaderboards.", "Online Leaderboards",
    "Your scores cannot be submitted to the online leaderboards as we cannot authenticate your account. If you "
    "have changed your password recently, please sign out then sign in again.",
    "High Score",
    // 120
    "Buy-In", "Master of Time", "Ramp Champion", "Challenge", "Tournament", "{0} {1}", "Overall", "My Score", "My",
    "Friends",
    // 130
    "Rank", "Score", "Seconds", "Ways", ".", ",", "No Score Found", "No Scores Found",
    "An activation key has been sent to the e-mail address provided. Please check your e-mail for further "
    "information.",
    "An account with the e-mail address provided already exists.",
    // 140
    "An account with the username provided already exists.", "The username is not valid.",
    "The e-mail address is not valid.", "The password must be at least 6 characters long.",
    "The password contains invalid characters.", "There was a problem connecting to the server. Please try again.",
    "This account has not been activated. An activation key was sent to the account's e-mail address. Please "
    "check your e-mail for further information.",
    "The username, e-mail address or password is incorrect.", "Sign out and change account settings?",
    "View in Browser",
    // 150
    "Account - Terms of Use", "Your sign-in could not be saved on this device, so you are not signed in. Please try again.",
    "Please fill in: {0}", "", "", "", "", "", "", "",
    // 160
    "", "Vertical Resolution: {0}", "Shadows & Reflections",
    "BALLS ONLY - Only balls have shadows and reflections\nBALLS & FLIPPERS - Balls and flippers have shadows and "
    "reflections\nMOST - Balls, flippers and most prominent objects have shadows and reflections\nALL - All "
    "objects have shadows and reflections",
    "BALLS ONLY", "BALLS & FLIPPERS", "MOST", "ALL", "Display Mode",
    "RGB - Low dynamic range textures, approximate light blending\nsRGB - Low dynamic range textures, true light "
    "blending\nHDR - High dynamic range textures, true light blending",
    // 170
    "RGB", "sRGB", "HDR", "HDR Lights", "OFF - Low dynamic range light textures\nON - High dynamic range light textures",
    "OFF", "ON", "Light Size", "SMALL - Lights only affect nearby objects\nFULL - Lights affect the whole table",
    "SMALL",
    // 180
    "FULL", "Ball Detail",
    "LOW - Low resolution playfield reflection texture\nHIGH - High resolution playfield reflection texture", "LOW",
    "HIGH", "Ball Anti-Aliasing", "NONE - 1 sample per pixel\nX4 - 4 samples per pixel\nX16 - 16 samples per pixel",
    "NONE", "X4", "X16",
    // 190
    "", "", "", "", "", "", "", "", "Graphical Detail", "Low",
    // 200
    "Medium", "High", "Min", "Max", "Custom", "View Options", "Graphics", "Audio", "Controls", "Cabinet Mode",
    // 210
    "OFF", "ON", "Table Rotation", "NONE", "-90", "+90", "VSync", "OFF", "ON", "Low Latency",
    // 220
    "Enabling may improve the responsiveness of the controls but decrease graphics performance", "OFF", "ON",
    "Full Screen", "OFF", "ON", "Audio", "Graphics", "Controls", "Keyboard",
    // 230
    "Controller", "Restore Defaults", "Restore", "Controller Vibration", "OFF", "ON", "Left Flipper",
    "Right Flipper", "Launch", "Start",
    // 240
    "MagnoSave", "Nudge Up", "Left Nudge", "Right Nudge", "Pause", "Operator\u2019s Menu Next",
    "Operator\u2019s Menu Previous", "Operator\u2019s Menu Select", "Operator\u2019s Menu Cancel", "Exit Application",
    // 250
    "Connecting to server...",
    "Unable to update available graphics resolutions. Check your internet connection.",
    "Timed out while waiting for response from server.", "Downloading", "Vertical resolution {0}", "Unpacking",
    "Unable to download graphics for the selected resolution. Check your internet connection.",
    "Unable to create file {0}", "Insufficient space on drive writing to {0}", "Unable to create file in {0}",
    // 260
    "Insufficient space on drive writing to {0}", "Error unpacking zip file {0}",
    "There was a problem communicating with the server.\nError code {0}", "Ball", "Ball", "Standard Ball",
    "Gold Ball", "Custom Ball", "Custom Ball", "Custom Ball",
    // 270
    "Custom Ball", "Controls", "<DO NOT USE>", "Preparing graphics: {0}%",
    "The download server offers no graphics for this table view. Choose another view in the settings.",
    "This table view's graphics need larger textures than this graphics card can hold. Choose another view in the "
    "settings.",
    "The {0} view is installed and plays without a connection: choose it in the settings.",
};

// Every row is given: a short list would leave null rows at the end.
static_assert(kEnglish[UI_TEXT_ROWS - 1] != nullptr);

// In the English column row 134 holds "." and row 135 holds ","; the continental columns swap
// them, so 1,234.5 reads 1.234,5 there.
constexpr int kDecimalSeparatorRow = 134;
constexpr int kThousandsSeparatorRow = 135;

// Evaluated during compilation; rows are laid out one after another with UI_TEXT_COLUMNS pointers
// each, so row 2, column 3 lands at element 2 * 6 + 3 = 15.
constexpr std::array<const char*, UI_TEXT_ROWS * UI_TEXT_COLUMNS> build_table() {
    std::array<const char*, UI_TEXT_ROWS * UI_TEXT_COLUMNS> table{};
    for (int row = 0; row < UI_TEXT_ROWS; ++row) {
        for (int column = 0; column < UI_TEXT_COLUMNS; ++column) {
            // Columns 1 to 4 are the French, German, Italian and Spanish columns chosen by
            // ui_text_column_for_language; columns 0 and 5 keep the English separators.
            const bool continental = column >= 1 && column <= 4;
            const char* text = kEnglish[row];
            if (continental && row == kDecimalSeparatorRow) text = ",";
            if (continental && row == kThousandsSeparatorRow) text = ".";
            // Every entry points either into kEnglish or at one of the two separator literals, so
            // all of them have static storage and the table owns nothing.
            table[row * UI_TEXT_COLUMNS + column] = text;
        }
    }
    return table;
}


// The text is taken by value and returned modified. Only the first occurrence is replaced, and a
// text without the placeholder comes back unchanged.
std::string replace_first(std::string text, const char* placeholder, const std::string& with) {
    const size_t at = text.find(placeholder);
    // The 3 is the length of "{0}" and "{1}", the placeholders passed in by the format helpers.
    if (at != std::string::npos) text.replace(at, 3, with);
    return text;
}

// Prefers the running application's language. When no shared application exists, the platform
// backend's preferred language code is converted to the same engine language number.
int current_language() {
    if (q2d::CCApplication* application = q2d::CCApplication::sharedApplication()) {
        return application->getCurrentLanguage();
    }
    return q2d::CCApplication::languageFromCode(q2d::ccPlatformBackend()->preferredLanguage());
}

}  // namespace

// Filled by build_table as a constant expression, so callers read fixed data and have no
// initialisation order to respect.
constexpr std::array<const char*, UI_TEXT_ROWS * UI_TEXT_COLUMNS> ui_text_table = build_table();

// Maps the five handled engine languages to columns 0 to 4. Any other number, unknown ones
// included, falls back to column 0, and handled, when not null, reports whether that fallback was
// avoided.
int ui_text_column_for_language(int language, bool* handled) {
    int column = -1;
    switch (language) {
        case q2d::kLanguageEnglish: column = 0; break;
        case q2d::kLanguageFrench: column = 1; break;
        case q2d::kLanguageGerman: column = 2; break;
        case q2d::kLanguageItalian: column = 3; break;
        case q2d::kLanguageSpanish: column = 4; break;
        default: break;
    }
    if (handled != nullptr) *handled = column >= 0;
    return column >= 0 ? column : 0;
}

// Runs on every ui_text call, so an unhandled language writes its log line once per text read, not
// once per run.
int ui_text_column() {
    const int language = current_language();
    bool handled = false;
    const int column = ui_text_column_for_language(language, &handled);
    if (!handled) q2d::CCLog("Unhandled language %d, defaulting to English", language);
    return column;
}

// The column comes from ui_text_column and is always 0 to 4, so the computed element stays inside
// the id's row.
const char* ui_text(int id) {
    // Ids are the callers' constants; one outside the table is a programming error, read as "".
    if (id < 0 || id >= UI_TEXT_ROWS) {
        q2d::CCLog("ui_text: no row %d", id);
        return "";
    }
    return ui_text_table[id * UI_TEXT_COLUMNS + ui_text_column()];
}

// Only the first "{0}" is replaced. For example, row 161 with "1080" gives "Vertical Resolution:
// 1080", and a second "{0}" in the same text would stay as written.
std::string ui_text_format(int id, const std::string& text0) { return replace_first(ui_text(id), "{0}", text0); }

// The "{1}" search runs over the result of the first replacement, so a text0 that itself contains
// "{1}" is where text1 goes. Row 125, "{0} {1}", with "Overall" and "Score" gives "Overall Score".
std::string ui_text_format2(int id, const std::string& text0, const std::string& text1) {
    return replace_first(replace_first(ui_text(id), "{0}", text0), "{1}", text1);
}

// Looks the row up in the current column first, then upper-cases it, so only ASCII letters change
// and the separator rows pass through as they are.
std::string ui_text_upper(int id) { return ui_upper(ui_text(id)); }

std::string ui_upper(const char* text) {
    // A null text yields an empty string rather than constructing a std::string from a null
    // pointer.
    std::string out = text != nullptr ? text : "";
    for (char& c : out) {
        // Only 'a' to 'z' qualify, so no byte of a multibyte UTF-8 sequence falls in range,
        // whether char is signed or unsigned; the process locale plays no part.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}
