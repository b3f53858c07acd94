/*
 * Parses a timed button script into events sorted by time, then replays them through a
 * MACHINE_CONTROLS wrapper that ORs the script's button bits onto the real devices' word. Each
 * advance moves a frame-time clock on and applies every event due by it. Screenshot paths queue
 * until taken, and an end event makes advance answer true from then on.
 */
#include "game/presentation/scene/scripted_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "game/machine/cabinet_input.h"

namespace {

struct BUTTON_NAME {
    const char* name;
    int32_t bit;
};

constexpr BUTTON_NAME kButtons[] = {
    {"LEFT_FLIPPER", CABINET_LEFT_FLIPPER}, {"RIGHT_FLIPPER", CABINET_RIGHT_FLIPPER}, {"FIRE", CABINET_FIRE},
    {"START", CABINET_START},               {"MAGNO_SAVE", CABINET_MAGNO_SAVE},       {"NUDGE", CABINET_NUDGE},
    {"NUDGE_LEFT", CABINET_NUDGE_LEFT},     {"NUDGE_RIGHT", CABINET_NUDGE_RIGHT},     {"PAUSE", CABINET_PAUSE},
};

}  // namespace

bool scripted_input_parse(const std::string& text, std::vector<SCRIPTED_INPUT_EVENT>& events, std::string& error) {
    events.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Everything from the first '#' is dropped, so a comment or blank line yields no time word
        // and is skipped, while still counting toward line numbers.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string time, action, button, extra;
        if (!(words >> time)) continue;
        words >> action >> button >> extra;
        // Any error also empties the events read so far, so a failed parse leaves nothing
        // half-read.
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            events.clear();
            return false;
        };
        char* end = nullptr;
        const double seconds = std::strtod(time.c_str(), &end);
        // strtod must use the whole word: "2.5s" stops at 's' and fails, as do negative times and
        // infinities.
        if (end == time.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0)
            return fail("\"" + time + "\" is not a time in seconds");
        SCRIPTED_INPUT_EVENT event{seconds, SCRIPTED_INPUT_EVENT::END, 0, {}};
        if (action == "end") {
            // Checking button is enough: words are read in order, so an empty button means extra
            // is empty too.
            if (!button.empty()) return fail("nothing may follow \"end\"");
            events.push_back(event);
            continue;
        }
        if (action == "screenshot") {
            if (button.empty() || !extra.empty()) return fail("a screenshot takes one file name");
            event.action = SCRIPTED_INPUT_EVENT::SCREENSHOT;
            event.path = button;
            events.push_back(event);
            continue;
        }
        if (action == "press") {
            event.action = SCRIPTED_INPUT_EVENT::PRESS;
        } else if (action == "release") {
            event.action = SCRIPTED_INPUT_EVENT::RELEASE;
        } else if (action == "tap") {
            event.action = SCRIPTED_INPUT_EVENT::TAP;
        } else {
            return fail("expected press, release, tap, screenshot or end");
        }
        const auto found = std::find_if(std::begin(kButtons), std::end(kButtons),
                                        [&](const BUTTON_NAME& b) { return button == b.name; });
        if (found == std::end(kButtons)) return fail("no button \"" + button + "\"");
        if (!extra.empty()) return fail("one button a line");
        event.bits = found->bit;
        events.push_back(event);
    }
    // Stable sort keeps file order at equal times: "3 press FIRE" then "3 release FIRE" both apply
    // in one advance and leave FIRE up.
    std::stable_sort(events.begin(), events.end(),
                     [](const SCRIPTED_INPUT_EVENT& a, const SCRIPTED_INPUT_EVENT& b) { return a.seconds < b.seconds; });
    return true;
}

SCRIPTED_CONTROLS::SCRIPTED_CONTROLS(MACHINE_CONTROLS& devices, std::vector<SCRIPTED_INPUT_EVENT> events)
    : m_devices(devices), m_events(std::move(events)) {}

bool SCRIPTED_CONTROLS::advance(float dt) {
    // A tap lasts the frame after the one that pressed it.
    m_word &= ~m_tapped;
    m_tapped = 0;
    m_seconds += static_cast<double>(dt);
    // With dt 0.5, events at 2.6 and 2.9 both apply in the advance that moves the clock from 2.5
    // to 3.0.
    while (m_next < m_events.size() && m_events[m_next].seconds <= m_seconds) {
        const SCRIPTED_INPUT_EVENT& event = m_events[m_next++];
        switch (event.action) {
            case SCRIPTED_INPUT_EVENT::PRESS:
                m_word |= event.bits;
                break;
            case SCRIPTED_INPUT_EVENT::RELEASE:
                m_word &= ~event.bits;
                break;
            case SCRIPTED_INPUT_EVENT::TAP:
                m_word |= event.bits;
                m_tapped |= event.bits;
                break;
            case SCRIPTED_INPUT_EVENT::SCREENSHOT:
                m_screenshots.push_back(event.path);
                break;
            case SCRIPTED_INPUT_EVENT::END:
                m_ended = true;
                break;
        }
    }
    return m_ended;
}

// The script can only add held buttons; it cannot hide one held on a real device.
int32_t SCRIPTED_CONTROLS::read_button_word() { return m_devices.read_button_word() | m_word; }

std::vector<std::string> SCRIPTED_CONTROLS::take_screenshots() {
    std::vector<std::string> due;
    // Swapping hands the queued paths over and leaves the queue empty for later frames.
    due.swap(m_screenshots);
    return due;
}
