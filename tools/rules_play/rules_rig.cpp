#include "tools/rules_play/rules_rig.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/render_export.h"
#include "game/machine/resource_cache.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_scoops.h"

namespace {

enum PLACE : int32_t {
    PLACE_TROUGH,
    PLACE_SHOOTER_LANE,
    PLACE_PLAYFIELD,
    PLACE_MIDDLE_SCOOP,
    PLACE_TOP_SCOOP,
    PLACE_LOCK_1,
    PLACE_LOCK_2,
    PLACE_LOCK_3,
    PLACE_TIME_ZONE_ALPHA,
    PLACE_TIME_ZONE_BETA,
    PLACE_TIME_ZONE_GAMMA,
    PLACE_TIME_ZONE_DELTA
};

struct SHOT {
    const char* name;
    std::vector<int32_t> switches;
};

const std::vector<SHOT>& shots() {
    static const std::vector<SHOT> table = {
        {"left orbit", {SWITCH_LEFT_ORBIT_LOW, SWITCH_LEFT_ORBIT_HIGH, SWITCH_RIGHT_ORBIT_HIGH}},
        {"right orbit", {SWITCH_RIGHT_ORBIT_LOW, SWITCH_RIGHT_ORBIT_HIGH, SWITCH_LEFT_ORBIT_HIGH}},
        {"left ramp", {SWITCH_LEFT_RAMP_ENTRY, SWITCH_LEFT_RAMP_EXIT}},
        {"right ramp", {SWITCH_RIGHT_RAMP_ENTRY, SWITCH_RIGHT_RAMP_EXIT}},
        {"middle ramp", {SWITCH_MIDDLE_RAMP_ENTRY, SWITCH_MIDDLE_RAMP_EXIT}},
        {"top ramp", {SWITCH_TOP_RAMP_ENTRY, SWITCH_TOP_RAMP_EXIT}},
        {"spinner", {SWITCH_SPINNER, SWITCH_MIDDLE_ORBIT_EXIT}},
        {"left sling", {SWITCH_LEFT_SLING}},
        {"right sling", {SWITCH_RIGHT_SLING}},
        {"left jet", {SWITCH_LEFT_JET_BUMPER}},
        {"right jet", {SWITCH_RIGHT_JET_BUMPER}},
        {"bottom jet", {SWITCH_BOTTOM_JET_BUMPER}},
        {"left inlane", {SWITCH_LEFT_INLANE}},
        {"right inlane", {SWITCH_RIGHT_INLANE}},
        {"left outlane", {SWITCH_HIGHER_LEFT_OUTLANE, SWITCH_LOWER_LEFT_OUTLANE}},
        {"right outlane", {SWITCH_RIGHT_OUTLANE}},
    };
    return table;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool parse_int(const std::string& text, int64_t& out) {
    std::string t;
    for (char c : text)
        if (c != ',' && c != '_') t += c;
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(t.c_str(), &end, 10);
    return end && *end == 0;
}

bool parse_seconds(const std::string& text, int64_t& machine_ticks) {
    std::string t = trim(text);
    if (!t.empty() && t.back() == 's') t.pop_back();
    char* end = nullptr;
    const double s = std::strtod(t.c_str(), &end);
    if (t.empty() || !end || *end != 0 || s < 0 || s > 36000) return false;
    machine_ticks = static_cast<int64_t>(s * 50 + 0.5);
    return true;
}

class RIG {
public:
    explicit RIG(const std::string& data_root) {
        headless_.host.quiet = true;
        headless_.files = HEADLESS_FILES(data_root, "");
        headless_.install(nullptr);
        machine_power_up_reset();
        resource_cache_init();
        cabinet_input_init();
        resource_purge();
        cabinet_input_set_mode(CABINET_MODE_GAME);
        sim_init();
        render_export_init();
        machine_init();
        for (int32_t b = 0; b < BALL_COUNT; ++b) place_[b] = PLACE_TROUGH;
        for (int32_t c = 0; c < COIL_COUNT; ++c) coil_was_[c] = 0;
    }
    ~RIG() {
        sim_exit();
        resource_free_all();
    }

    // One machine tick: about 21 simulation ticks, with the input read as the frame does.
    void machine_ticks(int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t target = machine_frame.machine_ticks_run + 1;
            while (machine_frame.machine_ticks_run < target) frame();
        }
    }

    void set_buttons(int32_t bits, bool down) {
        if (down) headless_.controls.word |= bits;
        else headless_.controls.word &= ~bits;
    }

    // Closes each switch for one machine tick, with an open tick after each.
    void pulse(const std::vector<int32_t>& switches) {
        for (int32_t sw : switches) {
            switch_scripted_levels[sw] = 1;
            machine_ticks(1);
            switch_scripted_levels[sw] = 0;
            machine_ticks(1);
        }
    }

    bool drain_one() {
        for (int32_t b = BALL_COUNT - 1; b >= 0; --b)
            if (place_[b] == PLACE_PLAYFIELD) {
                place_[b] = PLACE_TROUGH;
                trough_order_[b] = ++trough_serial_;
                return true;
            }
        return false;
    }
    // A ball from the playfield comes to rest somewhere a shot or the magnet would leave it.
    bool put(PLACE to) {
        for (int32_t b = BALL_COUNT - 1; b >= 0; --b)
            if (place_[b] == PLACE_PLAYFIELD) {
                place_[b] = to;
                return true;
            }
        return false;
    }
    void drain_all() {
        while (drain_one()) {
        }
    }
    int32_t count(PLACE p) const {
        return static_cast<int32_t>(std::count(std::begin(place_), std::end(place_), p));
    }

private:
    void frame() {
        const int32_t ticks = static_cast<int32_t>(((frame_ + 1) * 1050) / 60 - (frame_ * 1050) / 60);
        ++frame_;
        cabinet_input_poll(static_cast<float>(ticks / 1050.0));
        machine_buttons.held |= cabinet_input.current;
        machine_buttons.pressed |= cabinet_input.newly_pressed;
        machine_buttons.repeat |= cabinet_input.auto_repeat;
        for (int32_t i = 0; i < ticks; ++i) tick();
    }

    bool due(int32_t phase, int32_t rate) {
        int32_t& counter = tick_phase_counters[phase];
        counter -= rate;
        if (counter > 0) return false;
        counter += MACHINE_TICKS_PER_SECOND;
        return true;
    }

    void tick() {
        ++machine_frame.tick_count;
        if (due(TICK_PHASE_STEP_60, MACHINE_STEP_60_RATE)) {
            machine_buttons.held |= cabinet_input.current;
            ++machine_frame.steps_60_run;
            machine_step_60hz();
        }
        answer_coils();
        place_balls();
        rules_fast_tick();
        if (due(TICK_PHASE_MACHINE_TICK, MACHINE_TICK_RATE)) {
            ++machine_frame.machine_ticks_run;
            machine_tick();
        }
        due(TICK_PHASE_DISPLAY, DISPLAY_STEP_RATE);
    }

    int32_t ball_at(PLACE p) const {
        int32_t found = -1;
        for (int32_t b = 0; b < BALL_COUNT; ++b)
            if (place_[b] == p && (p != PLACE_TROUGH || found < 0 || trough_order_[b] < trough_order_[found])) found = b;
        return found;
    }

    void move(PLACE from, PLACE to) {
        const int32_t b = ball_at(from);
        if (b >= 0) place_[b] = to;
    }

    // What the balls do when a coil fires under them.
    void answer_coils() {
        for (int32_t c = 0; c < COIL_COUNT; ++c) {
            const int32_t active = coil_is_active(c) ? 1 : 0;
            const bool fired = active && !coil_was_[c];
            coil_was_[c] = active;
            if (!fired) continue;
            switch (c) {
                case COIL_TROUGH_EJECT: move(PLACE_TROUGH, PLACE_SHOOTER_LANE); break;
                case COIL_PLUNGER: move(PLACE_SHOOTER_LANE, PLACE_PLAYFIELD); break;
                case COIL_MIDDLE_EJECT: move(PLACE_MIDDLE_SCOOP, PLACE_PLAYFIELD); break;
                case COIL_TOP_EJECT_STRONG:
                case COIL_TOP_EJECT_WEAK: move(PLACE_TOP_SCOOP, PLACE_PLAYFIELD); break;
                case COIL_LOCK_RELEASE_1: move(PLACE_LOCK_1, PLACE_PLAYFIELD); break;
                case COIL_LOCK_RELEASE_2: move(PLACE_LOCK_2, PLACE_PLAYFIELD); break;
                case COIL_LOCK_RELEASE_3: move(PLACE_LOCK_3, PLACE_PLAYFIELD); break;
                case COIL_LOCK_RELEASE_ALPHA: move(PLACE_TIME_ZONE_ALPHA, PLACE_PLAYFIELD); break;
                case COIL_LOCK_RELEASE_BETA: move(PLACE_TIME_ZONE_BETA, PLACE_PLAYFIELD); break;
                case COIL_LOCK_RELEASE_GAMMA: move(PLACE_TIME_ZONE_GAMMA, PLACE_PLAYFIELD); break;
                case COIL_LOCK_RELEASE_DELTA: move(PLACE_TIME_ZONE_DELTA, PLACE_PLAYFIELD); break;
                default: break;
            }
        }
    }

    // The ball states and resting switches the places stand for; a ball the machine drained (the
    // ball search of a tilted game) goes home.
    void place_balls() {
        for (int32_t b = 0; b < BALL_COUNT; ++b)
            if (balls[b].state == BALL_DRAINED && place_[b] == PLACE_PLAYFIELD) {
                place_[b] = PLACE_TROUGH;
                trough_order_[b] = ++trough_serial_;
            }
        std::vector<int32_t> trough;
        for (int32_t b = 0; b < BALL_COUNT; ++b)
            if (place_[b] == PLACE_TROUGH) trough.push_back(b);
        std::sort(trough.begin(), trough.end(), [&](int32_t a, int32_t c) { return trough_order_[a] < trough_order_[c]; });
        for (size_t i = 0; i < trough.size(); ++i) set_state(trough[i], BALL_TROUGH_1 + static_cast<int32_t>(i));
        static constexpr int32_t resting_switch[] = {-1, SWITCH_PLUNGER_LANE, -1, -1, -1, SWITCH_LOCK_1, SWITCH_LOCK_2,
                                                     SWITCH_LOCK_3, -1, -1, -1, -1};
        for (int32_t sw : {SWITCH_PLUNGER_LANE, SWITCH_LOCK_1, SWITCH_LOCK_2, SWITCH_LOCK_3}) lane_levels_[sw] = 0;
        for (int32_t b = 0; b < BALL_COUNT; ++b) {
            switch (place_[b]) {
                case PLACE_TROUGH: break;
                case PLACE_MIDDLE_SCOOP: set_state(b, BALL_IN_MIDDLE_SCOOP); break;
                case PLACE_TOP_SCOOP: set_state(b, BALL_IN_TOP_SCOOP); break;
                case PLACE_LOCK_1: set_state(b, BALL_LOCK_TUBE_1); break;
                case PLACE_LOCK_2: set_state(b, BALL_LOCK_TUBE_2); break;
                case PLACE_LOCK_3: set_state(b, BALL_LOCK_TUBE_3); break;
                case PLACE_TIME_ZONE_ALPHA: set_state(b, BALL_TIME_ZONE_ALPHA); break;
                case PLACE_TIME_ZONE_BETA: set_state(b, BALL_TIME_ZONE_BETA); break;
                case PLACE_TIME_ZONE_GAMMA: set_state(b, BALL_TIME_ZONE_GAMMA); break;
                case PLACE_TIME_ZONE_DELTA: set_state(b, BALL_TIME_ZONE_DELTA); break;
                default: set_state(b, BALL_ON_PLAYFIELD); break;
            }
            const int32_t sw = resting_switch[place_[b]];
            if (sw >= 0) lane_levels_[sw] = 1;
        }
        for (int32_t sw : {SWITCH_PLUNGER_LANE, SWITCH_LOCK_1, SWITCH_LOCK_2, SWITCH_LOCK_3})
            switch_scripted_levels[sw] = lane_levels_[sw];
    }

    static void set_state(int32_t b, int32_t state) {
        if (balls[b].state != state) ball_set_state(b, state);
    }

    HEADLESS_MACHINE headless_;
    int64_t frame_ = 0;
    int32_t place_[BALL_COUNT];
    int64_t trough_order_[BALL_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    int64_t trough_serial_ = BALL_COUNT;
    int32_t coil_was_[COIL_COUNT];
    int32_t lane_levels_[SWITCH_COUNT] = {};

public:
    int32_t playfield_balls() const { return count(PLACE_PLAYFIELD); }
    int32_t shooter_balls() const { return count(PLACE_SHOOTER_LANE); }
};

int32_t player_index(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n - 1, 0, PLAYERS - 1)); }

// The player words a script may set, as the shot and award rules would: "set scanners 1 = 3".
int32_t* player_word(const std::string& name, int64_t index) {
    PLAYER_STATE& p = player_states[player_index(index)];
    if (name == "score_units") return &p.score;
    if (name == "scanners") return &p.scanners;
    if (name == "ramp_ways") return &p.ramp_ways;
    if (name == "souvenirs") return &p.souvenirs;
    if (name == "continents") return &p.continents_explored;
    if (name == "bonus_multiplier") return &p.bonus_multiplier;
    if (name == "extra_pending") return &p.extra_balls_pending;
    if (name == "extra_lit") return &p.extra_balls_lit;
    if (name == "video_mode_lit") return &p.video_mode_lit;
    if (name == "scan_state") return &p.scan_state;
    return nullptr;
}

// The rule globals a script may set or read: "set awards_allowed = 1", "expect centre_stage = 3".
int32_t* rule_global(const std::string& name) {
    static const struct {
        const char* name;
        int32_t* word;
    } globals[] = {
        {"awards_allowed", &awards_allowed},
        {"centre_stage", &centre_stage},
        {"scoop_eject_delay", &scoop_eject_delay},
        {"middle_scoop_held", &fast_rules.middle_scoop_held},
    };
    for (const auto& g : globals)
        if (name == g.name) return g.word;
    return nullptr;
}

// The value an expectation names; false when there is no such name.
bool observe(const RIG& rig, const std::string& name, int64_t index, int64_t& value) {
    const PLAYER_STATE& p = player_states[player_index(index)];
    if (name == "score") value = score_total(p) * 10;
    else if (name == "ball") value = p.ball_number;
    else if (name == "score_units") value = static_cast<uint32_t>(p.score);
    else if (name == "replay") value = p.replay_awarded;
    else if (name == "carry") value = static_cast<uint32_t>(p.score_carry);
    else if (name == "buy_ins") value = p.buy_ins;
    else if (name == "extra_pending") value = p.extra_balls_pending;
    else if (name == "state") value = rules_game_state;
    else if (name == "player_up") value = player_up + 1;
    else if (name == "players") value = player_count;
    else if (name == "credits") value = game_data.credits;
    else if (name == "audit") value = index >= 0 && index < AUDIT_COUNT ? game_data.audits[index] : -1;
    else if (name == "tilted") value = tilted;
    else if (name == "flippers") value = flippers_enabled;
    else if (name == "machine") value = machine_state;
    else if (name == "attract_page") value = dmd_attract_state.page;
    else if (name == "ball_search_phase") value = rules_flow.ball_search_phase;
    else if (name == "upper_flipper") value = fast_rules.ball_search_upper_flipper;
    else if (name == "balls_in_play") value = rig.playfield_balls();
    else if (name == "trough") value = rules_trough_ball_count();
    else if (name == "match_digit") value = rules_flow.match_digit;
    else if (name == "match_winners") value = rules_flow.match_winners;
    else if (name == "effect") value = dmd_effect_state.id;
    else if (name == "bonus_step") value = rules_flow.bonus_step;
    else if (name == "bonus_count") value = rules_flow.bonus_count;
    else if (const int32_t* word = player_word(name, index)) value = *word;
    else if (int32_t* global = rule_global(name)) value = *global;
    else return false;
    return true;
}

// "name [index] = value", with a few words for values.
bool parse_condition(const std::string& text, std::string& name, int64_t& index, int64_t& value) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    std::istringstream left(text.substr(0, eq));
    std::string idx;
    left >> name >> idx;
    index = 0;
    if (!idx.empty() && !parse_int(idx, index)) return false;
    const std::string right = upper(trim(text.substr(eq + 1)));
    if (right == "\"GAME OVER\"" && name == "attract_page") value = DMD_ATTRACT_PAGE_GAME_OVER;
    else if (right == "ATTRACT") value = MACHINE_STATE_ATTRACT;
    else if (right == "GAME") value = MACHINE_STATE_GAME;
    else if (!parse_int(right, value)) return false;
    return true;
}

}  // namespace

bool rules_rig_run(const std::string& script, const std::string& data_root, std::string& report) {
    RIG rig(data_root);
    std::istringstream in(script);
    std::string raw;
    int32_t line_number = 0;
    bool ok = true;
    auto fail = [&](const std::string& what) {
        report += "line " + std::to_string(line_number) + ": " + what + "\n";
        ok = false;
    };
    while (std::getline(in, raw)) {
        ++line_number;
        const std::string line = trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string rest;
        std::getline(words, rest);
        rest = trim(rest);
        if (command == "seed") {
            int64_t seed = 0;
            if (!parse_int(rest, seed)) fail("a seed is a number");
            machine_srand(static_cast<uint32_t>(seed));
        } else if (command == "set") {
            std::string name;
            int64_t index = 0, value = 0;
            const std::string r = rest.rfind("replay level", 0) == 0 ? "replay_level " + rest.substr(12) : rest;
            if (!parse_condition(r, name, index, value)) {
                fail("set what = value?");
            } else if (name == "adjustment" && index >= 0 && index < ADJUSTMENT_COUNT) {
                game_data.adjustments[index] = static_cast<int32_t>(value);
            } else if (name == "credits") {
                game_data.credits = static_cast<int32_t>(value);
            } else if (player_word(name, index)) {
                *player_word(name, index) = static_cast<int32_t>(value);
            } else if (rule_global(name)) {
                *rule_global(name) = static_cast<int32_t>(value);
            } else if (name == "replay_level") {
                game_data.audits[AUDIT_REPLAY_LEVEL] = static_cast<int32_t>(value / 10);
            } else {
                fail("can't set " + name);
            }
        } else if (command == "press" || command == "release" || command == "tap") {
            const int32_t bits = [&] {
                const std::string b = upper(rest);
                if (b == "START") return static_cast<int32_t>(CABINET_START);
                if (b == "FIRE") return static_cast<int32_t>(CABINET_FIRE);
                if (b == "LEFT_FLIPPER" || b == "LEFT FLIPPER") return static_cast<int32_t>(CABINET_LEFT_FLIPPER);
                if (b == "RIGHT_FLIPPER" || b == "RIGHT FLIPPER") return static_cast<int32_t>(CABINET_RIGHT_FLIPPER);
                if (b == "MAGNO_SAVE" || b == "MAGNO SAVE") return static_cast<int32_t>(CABINET_MAGNO_SAVE);
                return 0;
            }();
            if (bits == 0) {
                fail("no button " + rest);
                continue;
            }
            if (command != "release") rig.set_buttons(bits, true);
            if (command == "tap") rig.machine_ticks(3);
            if (command != "press") rig.set_buttons(bits, false);
            rig.machine_ticks(1);
        } else if (command == "wait") {
            if (rest.rfind("until", 0) == 0) {
                std::string condition = trim(rest.substr(5));
                int64_t limit = 60 * 50;
                const size_t within = condition.find(" within ");
                if (within != std::string::npos) {
                    if (!parse_seconds(condition.substr(within + 8), limit)) fail("within how long?");
                    condition = condition.substr(0, within);
                }
                std::string name;
                int64_t index = 0, want = 0, have = 0;
                if (!parse_condition(condition, name, index, want) || !observe(rig, name, index, have)) {
                    fail("can't wait until " + condition);
                    continue;
                }
                int64_t waited = 0;
                while (observe(rig, name, index, have), have != want && waited < limit) {
                    rig.machine_ticks(1);
                    ++waited;
                }
                if (have != want) fail("waited for " + condition + ", still " + std::to_string(have));
            } else {
                int64_t ticks = 0;
                if (!parse_seconds(rest, ticks)) fail("wait how long?");
                rig.machine_ticks(ticks);
            }
        } else if (command == "launch") {
            int64_t served = 0;
            while (rig.shooter_balls() == 0 && served < 250) {
                rig.machine_ticks(1);
                ++served;
            }
            rig.machine_ticks(2);  // the lane's switch is read
            rig.set_buttons(CABINET_FIRE, true);
            rig.machine_ticks(3);
            rig.set_buttons(CABINET_FIRE, false);
            int64_t waited = 0;
            while (rig.shooter_balls() > 0 && waited < 250) {
                rig.machine_ticks(1);
                ++waited;
            }
            if (rig.shooter_balls() > 0) fail("the ball stayed in the shooter lane");
        } else if (command == "shot") {
            bool found = false;
            for (const SHOT& shot : shots())
                if (rest == shot.name) {
                    rig.pulse(shot.switches);
                    found = true;
                }
            if (!found) fail("no shot " + rest);
        } else if (command == "switch") {
            int32_t id = -1;
            for (int32_t i = 0; i < SWITCH_COUNT; ++i)
                if (upper(rest) == switch_names[i]) id = i;
            if (id < 0) fail("no switch " + rest);
            else rig.pulse({id});
        } else if (command == "drain") {
            if (rest == "all") rig.drain_all();
            else if (!rig.drain_one()) fail("no ball in play to drain");
            rig.machine_ticks(1);
        } else if (command == "put") {
            static const struct {
                const char* name;
                PLACE place;
            } places[] = {{"middle scoop", PLACE_MIDDLE_SCOOP},          {"top scoop", PLACE_TOP_SCOOP},
                          {"lock 1", PLACE_LOCK_1},                      {"lock 2", PLACE_LOCK_2},
                          {"lock 3", PLACE_LOCK_3},                      {"time zone lock alpha", PLACE_TIME_ZONE_ALPHA},
                          {"time zone lock beta", PLACE_TIME_ZONE_BETA}, {"time zone lock gamma", PLACE_TIME_ZONE_GAMMA},
                          {"time zone lock delta", PLACE_TIME_ZONE_DELTA}};
            const std::string where = rest.rfind("ball in ", 0) == 0 ? rest.substr(8) : rest;
            bool known = false;
            for (const auto& p : places)
                if (where == p.name) {
                    known = true;
                    if (!rig.put(p.place)) fail("no ball in play to put in the " + where);
                }
            if (!known) fail("no place " + where);
            rig.machine_ticks(1);
        } else if (command == "score") {
            int64_t points = 0;
            if (!parse_int(rest, points) || points < 0 || points > INT32_MAX) fail("score a number of points");
            else rules_add_points(static_cast<int32_t>(points));
        } else if (command == "expect") {
            std::string name;
            int64_t index = 0, want = 0, have = 0;
            if (!parse_condition(rest, name, index, want) || !observe(rig, name, index, have))
                fail("can't expect " + rest);
            else if (have != want)
                fail("expected " + rest + ", found " + std::to_string(have));
        } else {
            fail("unknown command " + command);
        }
    }
    return ok;
}
