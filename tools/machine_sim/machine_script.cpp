/*
 * Turns the text of an input script into a list of timed press and release events for the cabinet
 * input word. machine_script_parse reads the text line by line, drops '#' comments and splits each
 * line into words. It hands times to machine_script_time and button names to
 * machine_script_button, both case-insensitive through the same upper-casing. Each command adds
 * one or two SCRIPT_EVENTs tagged with its line number. Parsing stops at the first bad line, and
 * the events are stable-sorted by tick only at the end, so events sharing a tick keep their
 * written order.
 */
#include "machine_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "game/machine/cabinet_input.h"
#include "game/machine/machine_ids.h"

namespace {

// One script name and the cabinet input bit it sets; the lookup compares against the upper-cased
// name.
struct BUTTON_NAME {
    const char* name;
    int32_t bit;
};

const BUTTON_NAME buttons[] = {
    {"LEFT_FLIPPER", CABINET_LEFT_FLIPPER},
    {"RIGHT_FLIPPER", CABINET_RIGHT_FLIPPER},
    {"FIRE", CABINET_FIRE},
    {"START", CABINET_START},
    {"MAGNO_SAVE", CABINET_MAGNO_SAVE},
    {"NUDGE", CABINET_NUDGE},
    {"NUDGE_LEFT", CABINET_NUDGE_LEFT},
    {"NUDGE_RIGHT", CABINET_NUDGE_RIGHT},
    {"PAUSE", CABINET_PAUSE},
    {"MENU_NEXT", CABINET_MENU_NEXT},
    {"MENU_PREVIOUS", CABINET_MENU_PREVIOUS},
    {"MENU_SELECT", CABINET_MENU_SELECT},
    {"MENU_CANCEL", CABINET_MENU_CANCEL},
    {"FIXED_0", 1 << 20},
    {"FIXED_1", 1 << 21},
    {"FIXED_2", 1 << 22},
    {"FIXED_3", 1 << 23},
    {"FIXED_4", 1 << 24},
    {"FIXED_5", 1 << 25},
    {"FIXED_6", 1 << 26},
    {"FIXED_7", 1 << 27},
};

// A day of simulated time is plenty for a script and keeps tick arithmetic small.
constexpr double MAX_SCRIPT_SECONDS = 86400.0;
// Used as the release delay for a tap without a duration and for every nudge.
const int64_t DEFAULT_TAP_TICKS = 105;  // 0.1 s

// Upper-cases byte by byte; the cast to unsigned char keeps std::toupper defined for bytes above
// 127.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Splits on any run of whitespace, so extra spaces or tabs between words are ignored.
std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

}  // namespace

// A trailing s or S means seconds and a trailing t or T means ticks; with no suffix the number is
// seconds. For example, "2.5s" gives llround(2.5 * MACHINE_TICKS_PER_SECOND), "2625t" gives 2625,
// and "2.4t" rounds to 2. The value must be finite and not negative, and it must not exceed a day
// once converted to seconds. The check is made before rounding, so the result stays small.
bool machine_script_time(const std::string& text, int64_t& tick) {
    if (text.empty()) return false;
    std::string number = text;
    bool ticks = false;
    if (number.back() == 's' || number.back() == 'S') {
        number.pop_back();
    } else if (number.back() == 't' || number.back() == 'T') {
        number.pop_back();
        ticks = true;
    }
    // A lone suffix such as "s" leaves nothing to parse and is rejected.
    if (number.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // end must reach the string's terminator, so any trailing text after the number fails the
    // whole time.
    if (!end || *end != '\0' || !std::isfinite(value) || value < 0) return false;
    const double seconds = ticks ? value / MACHINE_TICKS_PER_SECOND : value;
    if (seconds > MAX_SCRIPT_SECONDS) return false;
    tick = ticks ? static_cast<int64_t>(std::llround(value))
                 : static_cast<int64_t>(std::llround(value * MACHINE_TICKS_PER_SECOND));
    return true;
}

// Returns 0 for an unknown name, which callers treat as failure; no button in the table has bit 0
// clear of all bits.
int32_t machine_script_button(const std::string& name) {
    const std::string wanted = upper(name);
    for (const BUTTON_NAME& button : buttons)
        if (wanted == button.name) return button.bit;
    return 0;
}

std::string machine_script_button_names() {
    std::string names;
    for (const BUTTON_NAME& button : buttons) {
        if (!names.empty()) names += ' ';
        names += button.name;
    }
    return names;
}

// The script is reset first, so a failed parse leaves only the events read before the bad line,
// not a previous script.
bool machine_script_parse(const std::string& text, MACHINE_SCRIPT& script, std::string& error) {
    script = MACHINE_SCRIPT{};
    std::istringstream in(text);
    std::string line;
    int32_t number = 0;
    // number is captured by reference, so the message and each event's line always name the line
    // being read.
    auto fail = [&](const std::string& why) {
        error = "script line " + std::to_string(number) + ": " + why;
        return false;
    };
    auto add = [&](int64_t tick, int32_t bits, bool press) {
        script.events.push_back(SCRIPT_EVENT{tick, bits, press, number});
    };

    while (std::getline(in, line)) {
        ++number;
        // '#' cuts the line wherever it appears, even inside a word.
        const size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        const std::vector<std::string> words = words_of(line);
        if (words.empty()) continue;
        const std::string command = upper(words[0]);

        // A later end line replaces an earlier one.
        if (command == "END") {
            if (words.size() != 2 || !machine_script_time(words[1], script.end_tick))
                return fail("expected: end TIME");
            continue;
        }
        if (command == "HOLD") {
            // The range must be one word, such as 5s..5.3s. Equal ends are allowed and give a
            // press and a release at the same tick, in that order.
            const size_t dots = words.size() == 3 ? words[2].find("..") : std::string::npos;
            int64_t from = 0;
            int64_t to = 0;
            const int32_t bit = words.size() == 3 ? machine_script_button(words[1]) : 0;
            if (dots == std::string::npos || !bit || !machine_script_time(words[2].substr(0, dots), from) ||
                !machine_script_time(words[2].substr(dots + 2), to) || to < from)
                return fail("expected: hold BUTTON FROM..TO");
            add(from, bit, true);
            add(to, bit, false);
            continue;
        }
        // Anything that is neither end nor hold must be an at line with at least a time and an
        // action.
        if (command != "AT" || words.size() < 3) return fail("expected: at TIME press|release|tap|nudge ...");
        int64_t tick = 0;
        if (!machine_script_time(words[1], tick)) return fail("bad time '" + words[1] + "'");
        const std::string action = upper(words[2]);
        if (action == "NUDGE") {
            // The direction is read only when it is the fourth and last word; otherwise it stays
            // empty and fails below.
            const std::string direction = words.size() == 4 ? upper(words[3]) : std::string();
            const int32_t bit = direction == "LEFT"      ? CABINET_NUDGE_LEFT
                                : direction == "RIGHT"   ? CABINET_NUDGE_RIGHT
                                : direction == "FORWARD" ? CABINET_NUDGE
                                                         : 0;
            if (!bit) return fail("expected: at TIME nudge LEFT|RIGHT|FORWARD");
            add(tick, bit, true);
            add(tick + DEFAULT_TAP_TICKS, bit, false);
            continue;
        }
        // Every other action needs a button as its fourth word, so an unknown action with a known
        // button fails only at the final else.
        const int32_t bit = words.size() >= 4 ? machine_script_button(words[3]) : 0;
        if (!bit) return fail("unknown button" + (words.size() >= 4 ? " '" + words[3] + "'" : std::string()));
        if (action == "PRESS" && words.size() == 4) {
            add(tick, bit, true);
        } else if (action == "RELEASE" && words.size() == 4) {
            add(tick, bit, false);
        } else if (action == "TAP" && (words.size() == 4 || words.size() == 5)) {
            int64_t duration = DEFAULT_TAP_TICKS;
            if (words.size() == 5 && !machine_script_time(words[4], duration)) return fail("bad duration");
            add(tick, bit, true);
            add(tick + duration, bit, false);
        } else {
            return fail("expected: at TIME press|release BUTTON, or at TIME tap BUTTON [DURATION]");
        }
    }
    // Stable, so a press and release written for the same tick stay press first.
    std::stable_sort(script.events.begin(), script.events.end(), [](const SCRIPT_EVENT& a, const SCRIPT_EVENT& b) {
        return a.tick < b.tick;
    });
    return true;
}
