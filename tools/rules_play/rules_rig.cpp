/*
 * Plays a text script against the headless machine and checks its expectations, reporting failures
 * by script line. RIG powers the machine up and runs frames of simulation ticks as the game's
 * frame does. Instead of moving balls physically, it keeps a place for each ball and turns those
 * places into ball states and resting-switch levels every tick, while coil firings move balls
 * between places. rules_rig_run reads the script one line at a time: commands set machine or rule
 * state, press buttons, close switches, move balls or let time pass, and expectations and waits
 * read values through observe. A failing line adds a message, often with machine_summary, and the
 * run goes on; the result is false once any line has failed.
 */
#include "tools/rules_play/rules_rig.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/render_export.h"
#include "game/machine/resource_cache.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/dmd_list_reader.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/opmenu.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_scoops.h"
#include "game/rules/rules_time_travel.h"

namespace {

// Where the rig keeps a ball. The values index resting_switch in place_balls, so a new place needs
// its entry there in the same position.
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
    PLACE_TIME_ZONE_DELTA,
    PLACE_MAGNO_LOCK
};

// A named shot: the switches a ball passes, closed one after another by RIG::pulse, so a
// three-switch orbit takes six machine ticks.
struct SHOT {
    const char* name;
    std::vector<int32_t> switches;
};

// The shots a script may name after "shot", built once on first use; each orbit ends on the
// opposite orbit's high switch, and the spinner shot enters by the middle ramp's entry switch.
const std::vector<SHOT>& shots() {
    static const std::vector<SHOT> table = {
        {"left orbit", {SWITCH_LEFT_ORBIT_LOW, SWITCH_LEFT_ORBIT_HIGH, SWITCH_RIGHT_ORBIT_HIGH}},
        {"right orbit", {SWITCH_RIGHT_ORBIT_LOW, SWITCH_RIGHT_ORBIT_HIGH, SWITCH_LEFT_ORBIT_HIGH}},
        {"left ramp", {SWITCH_LEFT_RAMP_ENTRY, SWITCH_LEFT_RAMP_EXIT}},
        {"right ramp", {SWITCH_RIGHT_RAMP_ENTRY, SWITCH_RIGHT_RAMP_EXIT}},
        {"middle ramp", {SWITCH_MIDDLE_RAMP_ENTRY, SWITCH_MIDDLE_RAMP_EXIT}},
        {"top ramp", {SWITCH_TOP_RAMP_ENTRY, SWITCH_TOP_RAMP_EXIT}},
        {"spinner", {SWITCH_MIDDLE_RAMP_ENTRY, SWITCH_SPINNER, SWITCH_MIDDLE_ORBIT_EXIT}},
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

// What the machine played and fired, as the expectations read it: the last speech, and how often
// each sound effect and coil has been played or fired.
class RIG_TRACE final : public MACHINE_TRACE {
public:
    // Counts each played sound effect whose id is in range. A play in the speech group also
    // becomes the last speech and a call-out stamped with the machine tick being run. Coil fires
    // are counted per coil, and every other event is ignored.
    void trace(const MACHINE_TRACE_EVENT& event) override {
        if (event.kind == MACHINE_TRACE_SOUND_PLAY) {
            if (event.a >= 0 && event.a < SOUND_EFFECT_COUNT) sound_plays[event.a] += 1;
            if (event.d == SOUND_GROUP_SPEECH) {
                last_speech = event.a;
                speeches.push_back({event.a, static_cast<int64_t>(machine_frame.machine_ticks_run)});
            }
        } else if (event.kind == MACHINE_TRACE_COIL_FIRE && event.a >= 0 && event.a < COIL_COUNT) {
            coil_fires[event.a] += 1;
        }
    }
    // One call-out: the speech id and the machine tick it was played in; print shows it as seconds
    // by doubling the tick into centiseconds.
    struct CALL_OUT {
        int32_t speech;
        int64_t machine_tick;
    };
    // -1 until the first speech is played; observed as "speech".
    int32_t last_speech = -1;
    std::vector<CALL_OUT> speeches;  // every call-out of the run, in order
    // How many times the speech id was called out in the whole run, by a scan of every call-out;
    // observed as "spoken ID".
    int32_t spoken(int64_t id) const {
        return static_cast<int32_t>(
            std::count_if(speeches.begin(), speeches.end(), [&](const CALL_OUT& c) { return c.speech == id; }));
    }
    // Indexed by sound effect and coil id, counted from the start of the run and never reset.
    int32_t sound_plays[SOUND_EFFECT_COUNT] = {};
    int32_t coil_fires[COIL_COUNT] = {};
};

// The drop targets stay down once hit, until their bank's reset coil fires.
bool is_drop_target(int32_t sw) { return sw >= SWITCH_MAGNET_M && sw <= SWITCH_MAGNET_M + 5; }

// Strips blanks, tabs and carriage returns from both ends, so scripts with CRLF line ends read the
// same; an all-blank string gives an empty one.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Upper-cases byte by byte; the cast to unsigned char keeps bytes above 127 valid arguments for
// toupper.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Reads a whole decimal number, with commas and underscores dropped first so "1,000,000" and
// "1_000" are allowed; an empty text or anything left after the digits fails.
bool parse_int(const std::string& text, int64_t& out) {
    std::string t;
    for (char c : text)
        if (c != ',' && c != '_') t += c;
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtoll(t.c_str(), &end, 10);
    return end && *end == 0;
}

// Seconds with an optional trailing 's', from 0 to 36000, rounded to the nearest 50 Hz machine
// tick: "1.5s" gives 75 ticks, and "0.03" gives 1.5 + 0.5, so 2.
bool parse_seconds(const std::string& text, int64_t& machine_ticks) {
    std::string t = trim(text);
    if (!t.empty() && t.back() == 's') t.pop_back();
    char* end = nullptr;
    const double s = std::strtod(t.c_str(), &end);
    if (t.empty() || !end || *end != 0 || s < 0 || s > 36000) return false;
    machine_ticks = static_cast<int64_t>(s * 50 + 0.5);
    return true;
}

// The machine and the balls under it for one script run. It works on the machine's global state
// (balls, switch_scripted_levels, machine_frame) and adds its own record of where each ball rests.
class RIG {
public:
    // The headless host comes first, quiet, given data_root for its files, with the trace
    // installed before the machine is reset and initialised. Every ball then starts in the trough,
    // ordered by number, so ball 0 is served first.
    explicit RIG(const std::string& data_root) {
        headless_.host.quiet = true;
        headless_.files = HEADLESS_FILES(data_root, "");
        headless_.install(&trace_);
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
    // Shuts the simulation down and frees every cached resource the run loaded.
    ~RIG() {
        sim_exit();
        resource_free_all();
    }

    // One machine tick: about 21 simulation ticks, with the input read as the frame does.
    void machine_ticks(int64_t count) {
        // Runs whole frames until the machine-tick counter reaches the target. A count of zero
        // runs nothing, and each machine tick ends at the end of the frame that reached it, not
        // exactly at the tick.
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t target = machine_frame.machine_ticks_run + 1;
            while (machine_frame.machine_ticks_run < target) frame();
        }
    }

    // The bits stay in the host's control word until cleared; each frame's input poll reads them.
    void set_buttons(int32_t bits, bool down) {
        if (down) headless_.controls.word |= bits;
        else headless_.controls.word &= ~bits;
    }

    // Closes each switch for one machine tick, with an open tick after each (a drop target stays
    // down).
    void pulse(const std::vector<int32_t>& switches) {
        // Two machine ticks per switch, so the rules see each switch alone and in order; a drop
        // target's level is left at 1 for answer_coils to clear.
        for (int32_t sw : switches) {
            switch_scripted_levels[sw] = 1;
            machine_ticks(1);
            if (!is_drop_target(sw)) switch_scripted_levels[sw] = 0;
            machine_ticks(1);
        }
    }
    // Closes the switches together for one machine tick.
    void together(const std::vector<int32_t>& switches) {
        // All levels rise in the same tick, so the rules see the switches closed at once; one open
        // tick follows.
        for (int32_t sw : switches) switch_scripted_levels[sw] = 1;
        machine_ticks(1);
        for (int32_t sw : switches)
            if (!is_drop_target(sw)) switch_scripted_levels[sw] = 0;
        machine_ticks(1);
    }
    const RIG_TRACE& trace() const { return trace_; }
    // The glass the in-game interface takes off the table and puts back.
    void set_glass_removed(bool removed) { headless_.frontend.glass_off = removed; }
    int32_t leaderboard_submissions() const { return headless_.frontend.submissions; }

    // Sends the highest-numbered ball in play to the trough, behind every ball already there;
    // false when none is in play. The machine sees the drain when place_balls next runs, in the
    // next simulation tick.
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
        // Like drain_one, this takes the highest-numbered ball in play and returns false when
        // there is none; the new place's state and switch follow on the next simulation tick.
        for (int32_t b = BALL_COUNT - 1; b >= 0; --b)
            if (place_[b] == PLACE_PLAYFIELD) {
                place_[b] = to;
                return true;
            }
        return false;
    }
    // Drains one ball at a time until none is in play, each one queued behind the one before.
    void drain_all() {
        while (drain_one()) {
        }
    }
    // Balls resting at the place; the shooter lane, the playfield and each lock tube are counted
    // this way.
    int32_t count(PLACE p) const {
        return static_cast<int32_t>(std::count(std::begin(place_), std::end(place_), p));
    }

private:
    // Splits 1050 simulation ticks a second over 60 frames by integer division: frame 0 gets 17,
    // frame 1 gets 35 - 17 = 18, and 60 frames add up to exactly 1050.
    void frame() {
        const int32_t ticks = static_cast<int32_t>(((frame_ + 1) * 1050) / 60 - (frame_ * 1050) / 60);
        ++frame_;
        // The operator menu reads its buttons in an input mode of its own, as in the game's frame.
        const int32_t mode = machine_state == MACHINE_STATE_OPERATOR_MENU ? CABINET_MODE_OPERATOR_MENU : CABINET_MODE_GAME;
        if (cabinet_input_get_mode() != mode) cabinet_input_set_mode(mode);
        // The input is polled once a frame with the frame's length in seconds. Its current, new
        // and repeating buttons are ORed into machine_buttons and never cleared here.
        cabinet_input_poll(static_cast<float>(ticks / 1050.0));
        machine_buttons.held |= cabinet_input.current;
        machine_buttons.pressed |= cabinet_input.newly_pressed;
        machine_buttons.repeat |= cabinet_input.auto_repeat;
        for (int32_t i = 0; i < ticks; ++i) tick();
    }

    // A phase accumulator: each call takes rate off the phase's counter, and when the counter
    // reaches zero or below, the step is due and a whole period is added back. A rate of 50
    // against a period of 1050 falls due on every 21st call, and remainders carry over with no
    // drift.
    bool due(int32_t phase, int32_t rate) {
        int32_t& counter = tick_phase_counters[phase];
        counter -= rate;
        if (counter > 0) return false;
        counter += MACHINE_TICKS_PER_SECOND;
        return true;
    }

    // One simulation tick in the frame's order. The 60 Hz step runs first. Then the balls answer
    // fired coils and their places are written into states and switches, before the fast rules and
    // the machine tick read them, so a ball let go by a coil is on the playfield in the same tick.
    // The display phase is only counted; nothing is drawn.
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

    // The ball at a place, or -1 when there is none. In the trough, the ball with the lowest
    // order, the one drained longest ago, is the one served.
    int32_t ball_at(PLACE p) const {
        int32_t found = -1;
        for (int32_t b = 0; b < BALL_COUNT; ++b)
            if (place_[b] == p && (p != PLACE_TROUGH || found < 0 || trough_order_[b] < trough_order_[found])) found = b;
        return found;
    }

    // Moves one ball, the one ball_at picks; nothing happens when the place is empty.
    void move(PLACE from, PLACE to) {
        const int32_t b = ball_at(from);
        if (b >= 0) place_[b] = to;
    }

    // What the balls do when a coil fires under them.
    void answer_coils() {
        // Acts on rising edges only, so a coil held active moves one ball, not one each tick.
        // coil_was_ starts at 0, so a coil already active in the first tick counts as fired.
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
                // The upper tubes let a ball down one place, and only into a free one.
                case COIL_LOCK_RELEASE_2:
                    // Tube 2 empties into tube 1 only when tube 1 is empty; otherwise this firing
                    // moves nothing, since coil_was_ has already taken the new level.
                    if (ball_at(PLACE_LOCK_1) < 0) move(PLACE_LOCK_2, PLACE_LOCK_1);
                    break;
                case COIL_LOCK_RELEASE_3:
                    if (ball_at(PLACE_LOCK_2) < 0) move(PLACE_LOCK_3, PLACE_LOCK_2);
                    break;
                case COIL_LOCK_RELEASE_ALPHA: move(PLACE_TIME_ZONE_ALPHA, PLACE_PLAYFIELD); break;
                case COIL_LOCK_RELEASE_BETA: move(PLACE_TIME_ZONE_BETA, PLACE_PLAYFIELD); break;
                case COIL_LOCK_RELEASE_GAMMA: move(PLACE_TIME_ZONE_GAMMA, PLACE_PLAYFIELD); break;
                case COIL_LOCK_RELEASE_DELTA: move(PLACE_TIME_ZONE_DELTA, PLACE_PLAYFIELD); break;
                case COIL_LEFT_DROPS_UP:
                case COIL_RIGHT_DROPS_UP: {
                    // A reset coil opens the three switches of its bank, counted from
                    // SWITCH_MAGNET_M for the left bank and SWITCH_MAGNET_N for the right.
                    const int32_t first = c == COIL_LEFT_DROPS_UP ? SWITCH_MAGNET_M : SWITCH_MAGNET_N;
                    for (int32_t sw = first; sw < first + 3; ++sw) switch_scripted_levels[sw] = 0;
                    break;
                }
                default: break;
            }
        }
    }

    // The ball states and resting switches the places stand for; a ball the machine drained (the
    // ball search of a tilted game) goes home.
    void place_balls() {
        // A drained ball the rig still holds in play goes to the back of the trough queue.
        for (int32_t b = 0; b < BALL_COUNT; ++b)
            if (balls[b].state == BALL_DRAINED && place_[b] == PLACE_PLAYFIELD) {
                place_[b] = PLACE_TROUGH;
                trough_order_[b] = ++trough_serial_;
            }
        // The magnet lets its ball go into the lock tubes with the arm down, back onto the
        // playfield with the arm up: the machine moves it, the rig follows.
        for (int32_t b = 0; b < BALL_COUNT; ++b) {
            // on_magnet_ lets a ball just put on the arm pass one tick untouched: its state still
            // reads playfield until set_state below marks it BALL_ON_MAGNET_ARM. From then on, the
            // state the machine gives it decides: lock tube 3 sends it to PLACE_LOCK_3, and any
            // other state sends it back into play.
            if (place_[b] == PLACE_MAGNO_LOCK && on_magnet_[b] && balls[b].state != BALL_ON_MAGNET_ARM)
                place_[b] = balls[b].state == BALL_LOCK_TUBE_3 ? PLACE_LOCK_3 : PLACE_PLAYFIELD;
            on_magnet_[b] = place_[b] == PLACE_MAGNO_LOCK;
        }
        // The trough balls, in queue order, take BALL_TROUGH_1 onward, so the oldest drained ball
        // holds the first trough state.
        std::vector<int32_t> trough;
        for (int32_t b = 0; b < BALL_COUNT; ++b)
            if (place_[b] == PLACE_TROUGH) trough.push_back(b);
        std::sort(trough.begin(), trough.end(), [&](int32_t a, int32_t c) { return trough_order_[a] < trough_order_[c]; });
        for (size_t i = 0; i < trough.size(); ++i) set_state(trough[i], BALL_TROUGH_1 + static_cast<int32_t>(i));
        // Indexed by PLACE value: the shooter lane rests on the plunger lane switch, and the three
        // tubes and the magnet arm on their own switches; other places close no resting switch.
        static constexpr int32_t resting_switch[] = {-1, SWITCH_PLUNGER_LANE, -1, -1, -1, SWITCH_LOCK_1, SWITCH_LOCK_2,
                                                     SWITCH_LOCK_3, -1, -1, -1, -1, SWITCH_MAGNO_LOCK};
        // The levels are built in lane_levels_ and copied afterwards, so a switch under a ball
        // that stays put never drops to 0 in switch_scripted_levels.
        for (int32_t sw : {SWITCH_PLUNGER_LANE, SWITCH_LOCK_1, SWITCH_LOCK_2, SWITCH_LOCK_3, SWITCH_MAGNO_LOCK})
            lane_levels_[sw] = 0;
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
                case PLACE_MAGNO_LOCK: set_state(b, BALL_ON_MAGNET_ARM); break;
                // The shooter lane and the playfield both give BALL_ON_PLAYFIELD; only the plunger
                // lane switch tells the two apart.
                default: set_state(b, BALL_ON_PLAYFIELD); break;
            }
            const int32_t sw = resting_switch[place_[b]];
            if (sw >= 0) lane_levels_[sw] = 1;
        }
        for (int32_t sw : {SWITCH_PLUNGER_LANE, SWITCH_LOCK_1, SWITCH_LOCK_2, SWITCH_LOCK_3, SWITCH_MAGNO_LOCK})
            switch_scripted_levels[sw] = lane_levels_[sw];
    }

    // Only a changed state is set, so a ball resting in one place isn't set to the same state
    // again on every tick.
    static void set_state(int32_t b, int32_t state) {
        if (balls[b].state != state) ball_set_state(b, state);
    }

    RIG_TRACE trace_;
    HEADLESS_MACHINE headless_;
    // Frames counted from 0, for the tick split in frame.
    int64_t frame_ = 0;
    int32_t place_[BALL_COUNT];
    // Queue order in the trough: the initial 0..9 put every ball in by number, and trough_serial_
    // starting at BALL_COUNT ranks each later drain after all of them.
    int64_t trough_order_[BALL_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    int64_t trough_serial_ = BALL_COUNT;
    // Each coil's level in the previous tick, for the edge test in answer_coils.
    int32_t coil_was_[COIL_COUNT];
    // Scratch levels of the resting switches, rebuilt each tick in place_balls.
    int32_t lane_levels_[SWITCH_COUNT] = {};
    bool on_magnet_[BALL_COUNT] = {};  // the ball was put on the magnet arm in an earlier tick

public:
    // Counts only balls at PLACE_PLAYFIELD; balls in scoops, in tubes or on the magnet arm are not
    // counted as in play.
    int32_t playfield_balls() const { return count(PLACE_PLAYFIELD); }
    int32_t shooter_balls() const { return count(PLACE_SHOOTER_LANE); }
};

// The texts of the display list the last machine tick built, one per positioned item: the operator
// menu's lines, markers and prompts as they are drawn ("PLEASE CONFIRM: YES").
std::vector<std::string> display_items() {
    // Walks the list to DMD_CODE_END or its capacity. A position code starts a new text and its
    // two operand bytes are skipped; codes from IMAGE to ATTRIBUTES skip one operand; printable
    // ASCII is appended and any other byte is ignored. Text before any position goes into a first
    // item of its own.
    std::vector<std::string> texts;
    const uint8_t* list = dmd_display_list;
    for (int32_t at = 0; at < DMD_LIST_CAPACITY && list[at] != DMD_CODE_END; ++at) {
        const uint8_t code = list[at];
        if (code == DMD_CODE_POSITION) {
            texts.emplace_back();
            at += 2;
        } else if (code >= DMD_CODE_IMAGE && code <= DMD_CODE_ATTRIBUTES) {
            at += 1;
        } else if (code >= 32 && code < 128) {
            if (texts.empty()) texts.emplace_back();
            texts.back() += static_cast<char>(code);
        }
    }
    return texts;
}

// A whole item must equal the text; display_condition_holds matches part of a line instead.
bool display_shows(const std::string& text) {
    for (const std::string& shown : display_items())
        if (shown == text) return true;
    return false;
}

// Scripts count players from 1: n is clamped into 1..PLAYERS first, so 0 (no index written) and
// negatives mean player 1, and too large a number means the last player.
int32_t player_index(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n - 1, 0, PLAYERS - 1)); }

// The player words a script may set, as the shot and award rules would: "set scanners 1 = 3".
int32_t* player_word(const std::string& name, int64_t index) {
    // Returns a pointer into the chosen player's state, so set writes through it and observe reads
    // it; unknown names give null.
    PLAYER_STATE& p = player_states[player_index(index)];
    if (name == "score_units") return &p.score;
    // The time-travel words: per zone as "zone_enabled_2", "fragment_locked_4".
    for (int32_t z = 0; z < TIME_ZONES; ++z) {
        // Zones count from 0 here: "zone_enabled_0" is the first of TIME_ZONES.
        if (name == "zone_enabled_" + std::to_string(z)) return &p.zone_enabled[z];
        if (name == "fragment_locked_" + std::to_string(z)) return &p.fragment_locked[z];
    }
    if (name == "universe_saved") return &p.universe_saved;
    if (name == "lock_destination") return &p.lock_destination;
    if (name == "lit_continent") return &p.lit_continent;
    if (name == "time_travels") return &p.time_travels;
    if (name == "scanners") return &p.scanners;
    if (name == "ramp_ways") return &p.ramp_ways;
    if (name == "souvenirs") return &p.souvenirs;
    if (name == "continents") return &p.continents_explored;
    if (name == "bonus_multiplier") return &p.bonus_multiplier;
    if (name == "extra_pending") return &p.extra_balls_pending;
    if (name == "time_zone") return &p.time_zone;
    if (name == "skill_shots") return &p.skill_shots;
    if (name == "magnosave_state") return &p.magnosave_state;
    if (name == "time_drive_left") return &p.time_drive_left;
    if (name == "time_drive_right") return &p.time_drive_right;
    if (name == "best_ways") return &p.best_ways;
    if (name == "super_jets_level") return &p.super_jets_level;
    if (name == "jets_toward_super") return &p.jets_toward_super;
    if (name == "quickshots_started") return &p.quickshots_started;
    if (name == "quickshots_lit") return &p.quickshots_lit;
    if (name == "orbit_awards_collected") return &p.orbit_awards_collected;
    if (name == "multiplier_extra_ball_given") return &p.multiplier_extra_ball_given;
    if (name == "rollover_left") return &p.rollovers_lit[0];
    if (name == "rollover_right") return &p.rollovers_lit[1];
    // The S-C-A-N lane flags: "scan_lane_s 1" .. "scan_lane_n 1".
    static const char* const lanes[4] = {"scan_lane_s", "scan_lane_c", "scan_lane_a", "scan_lane_n"};
    for (int32_t i = 0; i < 4; ++i)
        if (name == lanes[i]) return &p.scan_lanes[i];
    if (name == "extra_lit") return &p.extra_balls_lit;
    if (name == "video_mode_lit") return &p.video_mode_lit;
    if (name == "scan_state") return &p.scan_state;
    if (name == "lit_continent") return &p.lit_continent;
    if (name == "explorations_completed") return &p.explorations_completed;
    if (name == "locks_lit") return &p.locks_lit;
    if (name == "balls_locked") return &p.balls_locked;
    if (name == "frenzies_played") return &p.frenzies_played;
    return nullptr;
}

// The rule globals a script may set or read: "set skill_target = 3", "expect combo_step = 2".
int32_t* rule_global(const std::string& name) {
    // Maps names to pointers to the rule globals and to fields of fast_rules, exploration_state
    // and rules_flow, searched in order; an unknown name gives null.
    static const struct {
        const char* name;
        int32_t* word;
    } globals[] = {
        {"skill_target", &skill_target},
        {"skill_shot_timer", &skill_shot_timer},
        {"secret_skill_shot", &secret_skill_shot},
        {"combo_step", &combo_step},
        {"ramp_run", &ramp_run},
        {"random_shot", &random_shot},
        {"random_shot_level", &random_shot_level},
        {"left_ramp_lit", &left_ramp_lit},
        {"right_ramp_lit", &right_ramp_lit},
        {"drop_letters", &drop_letters},
        {"left_drops_reset", &left_drops_reset},
        {"right_drops_reset", &right_drops_reset},
        {"magnosave_window", &magnosave_window},
        {"magnosave_cooldown", &magnosave_cooldown},
        {"lucky_escape_timer", &lucky_escape_timer},
        {"orbit_run_count", &orbit_run_count},
        {"jets_total", &jets_total},
        {"ramp_rampage_timer", &ramp_rampage_timer},
        {"ultra_jets_timer", &ultra_jets_timer},
        {"drops_timeout", &drops_timeout},
        {"lock_refuse_timer", &lock_refuse_timer},
        {"ball_saves_used", &ball_saves_used},
        {"ball_saver_timer", &ball_saver_timer},
        {"multiplier_target", &multiplier_target},
        {"extra_ball_quickshot_timer", &extra_ball_quickshot_timer},
        {"prompt_state", &rules_prompt_state},
        {"travel_phase", &travel_phase},
        {"selected_zone", &selected_zone},
        {"frenzy_balls", &frenzy_balls},
        {"victory_timer", &victory_timer},
        {"selection_awaiting_confirm", &selection_awaiting_confirm},
        {"crystal_run_command", &crystal_run_command},
        {"end_of_ball_silence", &end_of_ball_silence},
        {"time_drive_display", &time_drive_display},
        {"quickshot_diverted", &quickshot_diverted},
        {"diverter_hold", &diverter_hold},
        {"awards_allowed", &awards_allowed},
        {"centre_stage", &centre_stage},
        {"scoop_eject_delay", &scoop_eject_delay},
        {"middle_scoop_held", &fast_rules.middle_scoop_held},
        {"exploration_mode", &exploration_state.mode},
        {"exploration_running", &exploration_state.running},
        {"exploration_timer", &exploration_state.timer},
        {"lock_lit", &lock_lit},
        {"lock_pending", &lock_pending},
        {"frenzy_running", &frenzy_running},
        {"balls_wanted", &fast_rules.balls_wanted},
        {"novice_selection", &novice_selection},
        {"novice_timer", &rules_flow.novice_timer},
        {"match_timer", &rules_flow.match_timer},
        {"tilt_warnings_left", &rules_flow.tilt_warnings_left},
        {"ball_awaiting_launch", &ball_awaiting_launch},
        {"shoot_again", &shoot_again},
        {"ball_hold_timer", &ball_hold_timer},
        {"end_of_ball_timer", &rules_flow.end_of_ball_timer},
        {"start_button_mode", &start_button_mode},
        {"launch_power", &fast_rules.launch_power},
        {"factory_game", &factory_game},
        {"tournament_game", &tournament_game},
        {"challenge_game", &challenge_game},
    };
    for (const auto& g : globals)
        if (name == g.name) return g.word;
    return nullptr;
}

// An entry of the factory category's main table: 0 the grand champion, 1..4 HIGH-SCORE 1..4.
HIGH_SCORE_ENTRY& high_score_entry(int64_t n) { return game_data.main_tables[1][std::clamp<int64_t>(n, 0, 4)]; }

// A lamp flashes while any event slot names it with a timer above zero.
bool lamp_flashing(int32_t lamp) {
    for (int32_t i = 0; i < LAMP_EVENT_COUNT; ++i)
        if (lamps_state.event_lamps[i] == lamp && lamps_state.event_timers[i] > 0) return true;
    return false;
}

// What the display was last asked to show: the texts of the display list the last machine tick
// built, one a line, and the list described item by item.
std::string display_texts() {
    char text[2048];
    dmd_list_texts(dmd_display_list, DMD_LIST_CAPACITY, text, text + sizeof text);
    return text;
}
std::string display_description() {
    char text[4096];
    dmd_list_describe(dmd_display_list, DMD_LIST_CAPACITY, text, text + sizeof text);
    return text;
}
// The list's hash folded to 32 bits, so that a script can write it as a plain number.
int64_t display_hash() {
    // Folds the high half into the low one: a hash of 0x0000000100000002 gives 1 ^ 2 = 3.
    const uint64_t hash = dmd_list_hash(dmd_display_list, DMD_LIST_CAPACITY);
    return static_cast<int64_t>((hash ^ (hash >> 32)) & 0xFFFFFFFFu);
}

// "shows \"TEXT\"" or "lacks \"TEXT\"": whether one of the display's texts contains TEXT.
bool parse_display_condition(const std::string& text, bool& shows, std::string& wanted) {
    // The first word is the verb, and TEXT runs from the first double quote to the last, so quotes
    // inside it are kept. An unmatched quote, an empty TEXT or anything after the closing quote is
    // refused. For example, shows "BALL 1" gives shows = true and wanted = BALL 1.
    std::istringstream words(text);
    std::string verb;
    words >> verb;
    if (verb != "shows" && verb != "lacks") return false;
    shows = verb == "shows";
    const size_t open = text.find('"');
    const size_t close = text.rfind('"');
    if (open == std::string::npos || close <= open) return false;
    wanted = text.substr(open + 1, close - open - 1);
    return !wanted.empty() && trim(text.substr(close + 1)).empty();
}
// Looks for TEXT inside each line of display_texts. shows needs one line to hold it and lacks
// needs none to; a TEXT spanning two lines never matches.
bool display_condition_holds(bool shows, const std::string& wanted) {
    const std::string texts = display_texts();
    bool found = false;
    size_t at = 0;
    while (at < texts.size()) {
        const size_t end = texts.find('\n', at);
        const std::string line = texts.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find(wanted) != std::string::npos) found = true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return found == shows;
}

// The value an expectation names; false when there is no such name.
bool observe(const RIG& rig, const std::string& name, int64_t index, int64_t& value) {
    // The index means what the name needs: a 1-based player for player values, an id for audits,
    // sounds, coils, lamps, adjustments and speeches, a rank 0..4 for high scores, and a tube 1..3
    // for lock_tube. Most out-of-range indexes give -1 (lamp_flash gives 0) and still count as a
    // known name. Names listed here are tried before player_word and rule_global, so they win over
    // a player word or global of the same name.
    const PLAYER_STATE& p = player_states[player_index(index)];
    // Scores are observed at ten times the stored value, the same scale that set high_score
    // divides by; score_units and carry are read as unsigned 32-bit words.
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
    else if (name == "lock_tube") value = index >= 1 && index <= 3 ? rig.count(static_cast<PLACE>(PLACE_LOCK_1 + index - 1)) : -1;
    else if (name == "magno_lock") value = rig.count(PLACE_MAGNO_LOCK);
    else if (name == "match_digit") value = rules_flow.match_digit;
    else if (name == "match_winners") value = rules_flow.match_winners;
    else if (name == "effect") value = dmd_effect_state.id;
    else if (name == "bonus_step") value = rules_flow.bonus_step;
    else if (name == "bonus_count") value = rules_flow.bonus_count;
    else if (name == "effect_value") value = dmd_effect_state.value;
    else if (name == "effect_time") value = dmd_effect_state.time;
    else if (name == "effect_next") value = dmd_effect_state.next_id;
    else if (name == "spoken") value = rig.trace().spoken(index);
    else if (name == "shooter_lane") value = rig.shooter_balls();
    else if (name == "high_score") value = index >= 0 && index <= 4 ? high_score_entry(index).score * int64_t{10} : -1;
    else if (name == "other_high_score")
        value = index >= 0 && index <= 4 ? game_data.main_tables[0][index].score * int64_t{10} : -1;
    else if (name == "leaderboard_submissions") value = rig.leaderboard_submissions();
    else if (name == "speech") value = rig.trace().last_speech;
    else if (name == "sound") value = index >= 0 && index < SOUND_EFFECT_COUNT ? rig.trace().sound_plays[index] : -1;
    else if (name == "coil") value = index >= 0 && index < COIL_COUNT ? rig.trace().coil_fires[index] : -1;
    else if (name == "lamp_flash") value = index >= 0 && index < LAMP_COUNT && lamp_flashing(static_cast<int32_t>(index));
    else if (name == "game_audit")
        value = index >= 0 && index < AUDIT_COUNT ? game_data_state.audit_game_increments[index] : -1;
    else if (const int32_t* word = player_word(name, index)) value = *word;
    else if (int32_t* global = rule_global(name)) value = *global;
    else if (name == "wizard_start_score") value = wizard_start_score;
    else if (name == "display_hash") value = display_hash();
    else if (name == "adjustment") value = index >= 0 && index < ADJUSTMENT_COUNT ? game_data.adjustments[index] : -1;
    else if (name == "menu_level") value = opmenu_state.level;
    else if (name == "lamp") value = index >= 0 && index < LAMP_COUNT ? lamp_outputs[index] : -1;
    else if (name == "lamps_on") value = std::count_if(std::begin(lamp_outputs), std::end(lamp_outputs), [](int32_t v) { return v != 0; });
    else if (name == "flasher") value = index >= 0 && index < FLASHER_COUNT ? flasher_requests[index] : -1;
    else if (name == "coil_active") value = index >= 0 && index < COIL_COUNT ? (coil_is_active(static_cast<int32_t>(index)) ? 1 : 0) : -1;
    else if (name == "gi") value = gi_level;
    else return false;
    return true;
}

// A comparison of an observed value with a number: "=" (or "=="), "!=", "<", "<=", ">", ">=".
enum COMPARISON { CMP_EQ, CMP_NE, CMP_LT, CMP_LE, CMP_GT, CMP_GE };

// One parsed "name [index] OP value": the index is 0 when none is written, and text keeps the
// trimmed line for messages.
struct CONDITION {
    std::string name;
    int64_t index = 0;
    COMPARISON op = CMP_EQ;
    int64_t value = 0;
    std::string text;  // as written
};

// The final return covers an op outside the enum.
bool compare(int64_t have, COMPARISON op, int64_t want) {
    switch (op) {
        case CMP_EQ: return have == want;
        case CMP_NE: return have != want;
        case CMP_LT: return have < want;
        case CMP_LE: return have <= want;
        case CMP_GT: return have > want;
        case CMP_GE: return have >= want;
    }
    return false;
}

// "name [index] OP value", with a few words for values.
bool parse_condition(const std::string& text, CONDITION& c) {
    // The operator is the first of = < > !, so names and indexes may not hold those. '!' must be
    // followed by '=', "==" reads as '=', and "=<" leaves '<' in the value, which then fails. The
    // left side takes one or two words, and the right side is upper-cased so value words match in
    // any case: "score 2 >= 1,000" gives score, index 2, CMP_GE, 1000.
    const size_t at = text.find_first_of("=<>!");
    if (at == std::string::npos) return false;
    size_t length = 1;
    const char first = text[at];
    const char second = at + 1 < text.size() ? text[at + 1] : 0;
    if (first == '!' && second != '=') return false;
    if (second == '=') length = 2;
    c.op = first == '<' ? (length == 2 ? CMP_LE : CMP_LT)
           : first == '>' ? (length == 2 ? CMP_GE : CMP_GT)
           : first == '!' ? CMP_NE
                          : CMP_EQ;
    c.text = trim(text);
    std::istringstream left(text.substr(0, at));
    std::string idx, extra;
    c.name.clear();
    left >> c.name >> idx >> extra;
    if (c.name.empty() || !extra.empty()) return false;
    c.index = 0;
    if (!idx.empty() && !parse_int(idx, c.index)) return false;
    const std::string right = upper(trim(text.substr(at + length)));
    // The value words apply to any name, except "GAME OVER" in quotes, which only attract_page
    // takes.
    if (right == "\"GAME OVER\"" && c.name == "attract_page") c.value = DMD_ATTRACT_PAGE_GAME_OVER;
    else if (right == "ATTRACT") c.value = MACHINE_STATE_ATTRACT;
    else if (right == "GAME") c.value = MACHINE_STATE_GAME;
    else if (right == "OPERATOR MENU") c.value = MACHINE_STATE_OPERATOR_MENU;
    else if (!parse_int(right, c.value)) return false;
    return true;
}

// Readable machine state for summaries; unknown states print as '?'.
const char* machine_state_name(int32_t state) {
    switch (state) {
        case MACHINE_STATE_INIT: return "starting";
        case MACHINE_STATE_POWER_UP_TEST: return "power-up test";
        case MACHINE_STATE_ATTRACT: return "attract";
        case MACHINE_STATE_OPERATOR_MENU: return "operator menu";
        case MACHINE_STATE_GAME: return "game";
        default: return "?";
    }
}

// Indexed by the game state number; anything outside 0..9 prints as '?'.
const char* game_state_name(int32_t state) {
    static const char* const names[10] = {"start ball", "ball served, waiting for its launch", "ball in play",
                                          "drained", "bonus count", "end of ball", "game end",
                                          "high-score processing", "match", "over"};
    return state >= 0 && state < 10 ? names[state] : "?";
}

// Centiseconds as seconds; a machine tick is 2 cs, so callers double tick counts: 75 ticks become
// 150 and print as "1.50 s".
std::string seconds_text(int64_t cs) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(cs) / 100.0);
    return text;
}

// What the machine is doing, for a failed wait or expectation: its state, the display, the balls
// and the rule state a factory game most often waits on, with a hint where one is plain.
std::string machine_summary(const RIG& rig) {
    // Each line is indented four spaces and ended, ready to follow a failure message.
    std::string out;
    auto line = [&](const std::string& text) { out += "    " + text + "\n"; };
    line(std::string("machine: ") + machine_state_name(machine_state) + " (" + std::to_string(machine_state) + ")");
    // Game lines appear only when a game runs with players; player_up & 3 keeps the index in 0..3.
    const bool in_game = machine_state == MACHINE_STATE_GAME && player_count > 0;
    if (in_game) {
        const PLAYER_STATE& p = player_states[player_up & 3];
        line("game: state " + std::to_string(rules_game_state) + " (" + game_state_name(rules_game_state) +
             "), player " + std::to_string(player_up + 1) + " of " + std::to_string(player_count) + ", ball " +
             std::to_string(p.ball_number) + ", score " + std::to_string(score_total(p) * 10) +
             (tilted ? ", TILTED" : ""));
    }
    std::string texts;
    // The display items joined with " | " into one line.
    for (const std::string& t : display_items()) texts += (texts.empty() ? "" : " | ") + t;
    // A negative effect time means the effect lasts until replaced; a next effect is named only
    // when its id is nonzero.
    line("display: effect " + std::to_string(dmd_effect_state.id) +
         (dmd_effect_state.time < 0 ? " (until replaced)" : " (" + seconds_text(dmd_effect_state.time) + " left)") +
         (dmd_effect_state.next_id ? ", then effect " + std::to_string(dmd_effect_state.next_id) : "") +
         (texts.empty() ? "" : ": " + texts));
    line("balls: " + std::to_string(rig.count(PLACE_TROUGH)) + " in the trough, " + std::to_string(rig.shooter_balls()) +
         " in the shooter lane, " + std::to_string(rig.playfield_balls()) + " in play" +
         (in_game ? ", awaiting launch " + std::to_string(ball_awaiting_launch) : ""));
    if (in_game) {
        line("ball saver " + seconds_text(ball_saver_timer) + " left, saves used " + std::to_string(ball_saves_used) +
             ", tilt warnings left " + std::to_string(rules_flow.tilt_warnings_left) + ", novice_selection " +
             std::to_string(novice_selection));
    }
    const RIG_TRACE& trace = rig.trace();
    if (!trace.speeches.empty()) {
        std::string said;
        // Only the last eight call-outs, oldest first.
        const size_t from = trace.speeches.size() > 8 ? trace.speeches.size() - 8 : 0;
        for (size_t i = from; i < trace.speeches.size(); ++i) said += " " + std::to_string(trace.speeches[i].speech);
        line("last call-outs:" + said);
    }
    // Hints for what a factory game holds up.
    if (machine_state == MACHINE_STATE_POWER_UP_TEST || machine_state == MACHINE_STATE_INIT)
        line("hint: the machine is still starting; \"wait until machine = attract within 10s\" first");
    else if (machine_state == MACHINE_STATE_ATTRACT)
        line("hint: no game runs; \"tap START\" starts one");
    if (in_game && novice_selection == -1)
        line("hint: the skill choice (ALLOW NOVICE MODE, adjustment 13) waits: \"tap LEFT FLIPPER\" picks "
             "novice, \"tap RIGHT FLIPPER\" or a launch picks regular play");
    if (in_game && rules_game_state == GAME_STATE_BALL_SERVED && ball_awaiting_launch)
        line("hint: the ball waits in the shooter lane; \"launch\" plunges it");
    if (in_game && rules_game_state == GAME_STATE_BALL_IN_PLAY && ball_saver_timer > 0)
        line("hint: the ball saver (BALL SAVER TIME, adjustment 23) runs " + seconds_text(ball_saver_timer) +
             " more: a drain now is saved and the ball served again");
    if (in_game && rules_game_state == GAME_STATE_END_OF_BALL && start_button_mode == START_BUTTON_BUY_IN)
        line("hint: the extra-ball buy-in is offered (adjustment 21): START buys, FIRE skips it");
    if (in_game && rules_game_state == GAME_STATE_HIGH_SCORES)
        line("hint: the high-score processing may wait for initials (ENABLE HIGH-SCORES, adjustment 41)");
    return out;
}

}  // namespace

// Runs the whole script on a fresh rig. A failing line adds to report and sets the result false
// but never stops the run. Time passes only through waits and the commands that run machine ticks;
// set, seed, score, expect and print run none.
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
        // Everything after '#' is cut before parsing, even inside quotes, so a display TEXT can't
        // hold '#'.
        const std::string line = trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string rest;
        std::getline(words, rest);
        rest = trim(rest);
        // Reseeds the machine's random generator; no time passes.
        if (command == "seed") {
            int64_t seed = 0;
            if (!parse_int(rest, seed)) fail("a seed is a number");
            machine_srand(static_cast<uint32_t>(seed));
        } else if (command == "set") {
            CONDITION c;
            // "replay level" is rewritten to one word because a condition's left side allows only
            // a name and an index: "set replay level = 2,000,000" stores 200000 in the replay
            // level audit.
            const std::string r = rest.rfind("replay level", 0) == 0 ? "replay_level " + rest.substr(12) : rest;
            // set takes only '='. The checks run in order, so adjustment, audit and high_score
            // with an index out of range fall through to the player words and globals and then
            // fail as unknown.
            const bool parsed = parse_condition(r, c) && c.op == CMP_EQ;
            const std::string& name = c.name;
            const int64_t index = c.index, value = c.value;
            if (!parsed) {
                fail("set what = value? (\"set adjustment 23 = 0\")");
            } else if (name == "adjustment" && index >= 0 && index < ADJUSTMENT_COUNT) {
                game_data.adjustments[index] = static_cast<int32_t>(value);
            } else if (name == "audit" && index >= 0 && index < AUDIT_COUNT) {
                game_data.audits[index] = static_cast<int32_t>(value);
            } else if (name == "high_score" && index >= 0 && index <= 4) {
                high_score_entry(index).score = static_cast<int32_t>(value / 10);  // in points
            } else if (name == "credits") {
                game_data.credits = static_cast<int32_t>(value);
            } else if (player_word(name, index)) {
                *player_word(name, index) = static_cast<int32_t>(value);
            } else if (rule_global(name)) {
                *rule_global(name) = static_cast<int32_t>(value);
            } else if (name == "wizard_start_score") {
                wizard_start_score = value;  // in score units, a whole score
            } else if (name == "replay_level") {
                game_data.audits[AUDIT_REPLAY_LEVEL] = static_cast<int32_t>(value / 10);
            } else {
                fail("can't set " + name);
            }
        } else if (command == "press" || command == "release" || command == "tap") {
            // Button names take an underscore or a space; BOTH FLIPPERS sets both flipper bits,
            // and 0 marks an unknown name.
            const int32_t bits = [&] {
                const std::string b = upper(rest);
                if (b == "START") return static_cast<int32_t>(CABINET_START);
                if (b == "FIRE") return static_cast<int32_t>(CABINET_FIRE);
                if (b == "LEFT_FLIPPER" || b == "LEFT FLIPPER") return static_cast<int32_t>(CABINET_LEFT_FLIPPER);
                if (b == "RIGHT_FLIPPER" || b == "RIGHT FLIPPER") return static_cast<int32_t>(CABINET_RIGHT_FLIPPER);
                if (b == "MAGNO_SAVE" || b == "MAGNO SAVE") return static_cast<int32_t>(CABINET_MAGNO_SAVE);
                if (b == "MENU_NEXT" || b == "MENU NEXT") return static_cast<int32_t>(CABINET_MENU_NEXT);
                if (b == "MENU_PREVIOUS" || b == "MENU PREVIOUS") return static_cast<int32_t>(CABINET_MENU_PREVIOUS);
                if (b == "MENU_SELECT" || b == "MENU SELECT") return static_cast<int32_t>(CABINET_MENU_SELECT);
                if (b == "MENU_CANCEL" || b == "MENU CANCEL") return static_cast<int32_t>(CABINET_MENU_CANCEL);
                if (b == "MENU_LEAVE" || b == "MENU LEAVE") return OPMENU_BUTTON_LEAVE;
                if (b == "BOTH_FLIPPERS" || b == "BOTH FLIPPERS")
                    return static_cast<int32_t>(CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER);
                return 0;
            }();
            if (bits == 0) {
                fail("no button " + rest);
                continue;
            }
            // press sets the bits and runs 1 tick; tap sets them, runs 3 ticks, clears them and
            // runs 1 more; release clears them and runs 1.
            if (command != "release") rig.set_buttons(bits, true);
            if (command == "tap") rig.machine_ticks(3);
            if (command != "press") rig.set_buttons(bits, false);
            rig.machine_ticks(1);
        } else if (command == "wait") {
            // "wait until C within T": without "within" the limit is 60 s, 3000 machine ticks, and
            // the condition is everything before the first " within ".
            if (rest.rfind("until", 0) == 0) {
                std::string condition = trim(rest.substr(5));
                int64_t limit = 60 * 50;
                const size_t within = condition.find(" within ");
                if (within != std::string::npos) {
                    if (!parse_seconds(condition.substr(within + 8), limit)) fail("within how long?");
                    condition = condition.substr(0, within);
                }
                if (condition.rfind("display ", 0) == 0) {
                    bool shows = true;
                    std::string wanted;
                    if (!parse_display_condition(trim(condition.substr(8)), shows, wanted)) {
                        fail("can't wait until " + condition);
                        continue;
                    }
                    int64_t waited = 0;
                    // The condition is tested before each tick, so one already true passes with no
                    // time run; the message gives the limit doubled into centiseconds.
                    while (!display_condition_holds(shows, wanted) && waited < limit) {
                        rig.machine_ticks(1);
                        ++waited;
                    }
                    // A final test after the loop decides, so a condition met on the last allowed
                    // tick still passes.
                    if (!display_condition_holds(shows, wanted))
                        fail("waited until " + condition + " (" + seconds_text(limit * 2) + "), the display shows:\n" +
                             display_texts() + "the machine:\n" + machine_summary(rig));
                    continue;
                }
                CONDITION c;
                int64_t have = 0;
                if (!parse_condition(condition, c)) {
                    fail("can't wait until " + condition + " (\"wait until NAME [N] OP VALUE within T\")");
                    continue;
                }
                if (!observe(rig, c.name, c.index, have)) {
                    fail("can't wait until " + condition + ": nothing is named " + c.name + " (docs/RULES_RIG.md lists the names)");
                    continue;
                }
                int64_t waited = 0;
                // The comma expression reads the value before each test, so have holds the latest
                // value for the failure message.
                while (observe(rig, c.name, c.index, have), !compare(have, c.op, c.value) && waited < limit) {
                    rig.machine_ticks(1);
                    ++waited;
                }
                if (!compare(have, c.op, c.value))
                    fail("waited " + seconds_text(limit * 2) + " for " + c.text + ", still " + std::to_string(have) +
                         "; the machine:\n" + machine_summary(rig));
            } else {
                // "wait 2.5s" runs 125 machine ticks.
                int64_t ticks = 0;
                if (!parse_seconds(rest, ticks)) fail("wait how long?");
                rig.machine_ticks(ticks);
            }
        } else if (command == "launch") {
            // Waits up to 250 machine ticks, 5 s, for a ball to reach the shooter lane, and gives
            // the lane switch two ticks to be read. It then holds FIRE for three ticks and waits
            // up to 250 more for the plunger coil to move the ball into play.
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
            // A lane still empty after the whole first wait means no ball was served; a ball still
            // there after the second wait means the launch didn't take.
            if (served >= 250 && rig.shooter_balls() == 0)
                fail("launch: no ball came to the shooter lane in 5 s; the machine:\n" + machine_summary(rig));
            else if (rig.shooter_balls() > 0)
                fail("launch: the ball stayed in the shooter lane; the machine:\n" + machine_summary(rig));
        } else if (command == "shot") {
            // Names must match exactly, in lower case as listed in shots().
            bool found = false;
            for (const SHOT& shot : shots())
                if (rest == shot.name) {
                    rig.pulse(shot.switches);
                    found = true;
                }
            if (!found) fail("no shot " + rest);
        } else if (command == "switch" || command == "switches") {
            // "switches A + B": closed together in one tick.
            std::vector<int32_t> ids;
            // "switch NAME" takes the whole rest as one name and pulses it; "switches A + B"
            // splits on " + " and closes all the switches together. Names match switch_names in
            // any case, and one unknown name fails the line with nothing closed.
            std::string names = rest;
            bool known = true;
            while (!names.empty()) {
                const size_t plus = command == "switches" ? names.find(" + ") : std::string::npos;
                const std::string one = trim(names.substr(0, plus));
                names = plus == std::string::npos ? std::string() : names.substr(plus + 3);
                int32_t id = -1;
                for (int32_t i = 0; i < SWITCH_COUNT; ++i)
                    if (upper(one) == switch_names[i]) id = i;
                if (id < 0) {
                    fail("no switch " + one);
                    known = false;
                }
                ids.push_back(id);
            }
            if (known && command == "switch") rig.pulse(ids);
            else if (known) rig.together(ids);
        } else if ((command == "remove" || command == "replace") && rest == "glass") {
            // The glass is set on the headless frontend, and one machine tick runs so the machine
            // sees it.
            rig.set_glass_removed(command == "remove");
            rig.machine_ticks(1);
        } else if (command == "drain") {
            // Anything but "all" drains one ball; either way one tick runs so the machine sees the
            // trough.
            if (rest == "all") rig.drain_all();
            else if (!rig.drain_one()) fail("no ball in play to drain; the machine:\n" + machine_summary(rig));
            rig.machine_ticks(1);
        } else if (command == "put") {
            static const struct {
                const char* name;
                PLACE place;
            } places[] = {{"middle scoop", PLACE_MIDDLE_SCOOP},          {"top scoop", PLACE_TOP_SCOOP},
                          {"lock 1", PLACE_LOCK_1},                      {"lock 2", PLACE_LOCK_2},
                          {"lock 3", PLACE_LOCK_3},                      {"time zone lock alpha", PLACE_TIME_ZONE_ALPHA},
                          {"time zone lock beta", PLACE_TIME_ZONE_BETA}, {"time zone lock gamma", PLACE_TIME_ZONE_GAMMA},
                          {"time zone lock delta", PLACE_TIME_ZONE_DELTA}, {"magno lock", PLACE_MAGNO_LOCK}};
            // An optional "ball in " prefix is dropped: "put ball in top scoop" and "put top
            // scoop" are the same.
            const std::string where = rest.rfind("ball in ", 0) == 0 ? rest.substr(8) : rest;
            bool known = false;
            for (const auto& p : places)
                if (where == p.name) {
                    known = true;
                    if (!rig.put(p.place)) fail("no ball in play to put in the " + where);
                }
            if (!known) fail("no place " + where);
            // One tick runs whether or not the put succeeded, so the new place reaches the
            // machine.
            rig.machine_ticks(1);
        } else if (command == "score") {
            // Points from 0 to INT32_MAX go straight to rules_add_points; no time passes.
            int64_t points = 0;
            if (!parse_int(rest, points) || points < 0 || points > INT32_MAX) fail("score a number of points");
            else rules_add_points(static_cast<int32_t>(points));
        } else if (command == "expect" && (rest.rfind("display shows ", 0) == 0 || rest.rfind("display lacks ", 0) == 0)) {
            // substr(8) drops "display ", leaving "shows ..." or "lacks ...".
            bool shows = true;
            std::string wanted;
            if (!parse_display_condition(trim(rest.substr(8)), shows, wanted))
                fail("can't expect " + rest + " (display shows \"TEXT\" or display lacks \"TEXT\")");
            else if (!display_condition_holds(shows, wanted))
                fail("expected " + rest + ", the display shows:\n" + display_texts());
        } else if (command == "show" && rest == "display") {
            // For a script's author: what the display shows now, with the hash to expect.
            report += "line " + std::to_string(line_number) + ": the display shows (display_hash = " +
                      std::to_string(display_hash()) + "):\n" + display_description();
        } else if (command == "expect" && (rest.rfind("display \"", 0) == 0 || rest.rfind("display not ", 0) == 0)) {
            // expect display "TEXT" / expect display not "TEXT"
            std::string what = trim(rest.substr(7));
            // This form matches a whole display item, unlike "display shows", which matches part
            // of a line.
            const bool negated = what.rfind("not ", 0) == 0;
            if (negated) what = trim(what.substr(4));
            if (what.size() < 2 || what.front() != '"' || what.back() != '"') {
                fail("expect display \"TEXT\"?");
                continue;
            }
            what = what.substr(1, what.size() - 2);
            // Fails when the item's presence equals negated: present though not expected, or
            // missing though expected.
            if (display_shows(what) == negated) {
                std::string shown;
                for (const std::string& text : display_items()) shown += (shown.empty() ? "" : " | ") + text;
                fail(std::string(negated ? "did not expect" : "expected") + " display \"" + what + "\", shown: " + shown);
            }
        } else if (command == "expect") {
            // Same condition syntax as wait until, checked once at the current tick.
            CONDITION c;
            int64_t have = 0;
            if (!parse_condition(rest, c))
                fail("can't expect " + rest + " (\"expect NAME [N] OP VALUE\")");
            else if (!observe(rig, c.name, c.index, have))
                fail("can't expect " + rest + ": nothing is named " + c.name + " (docs/RULES_RIG.md lists the names)");
            else if (!compare(have, c.op, c.value))
                fail("expected " + rest + ", found " + std::to_string(have) + "; the machine:\n" + machine_summary(rig));
        } else if (command == "print") {
            // "print score 1, state, effect": each value into the report; "print machine" the summary;
            // "print speeches" every call-out so far with its time.
            std::string out;
            // Items are split on commas. An unknown item fails the line without stopping the
            // others, and the report line is stamped with the machine time, ticks doubled into
            // centiseconds.
            std::istringstream items(rest);
            std::string item;
            while (std::getline(items, item, ',')) {
                item = trim(item);
                if (item == "machine") {
                    out += "\n" + machine_summary(rig);
                    continue;
                }
                if (item == "speeches") {
                    out += " speeches:";
                    for (const RIG_TRACE::CALL_OUT& c : rig.trace().speeches)
                        out += " " + std::to_string(c.speech) + " (" + seconds_text(c.machine_tick * 2) + ")";
                    continue;
                }
                std::istringstream words2(item);
                std::string name, idx;
                words2 >> name >> idx;
                int64_t index = 0, value = 0;
                if ((!idx.empty() && !parse_int(idx, index)) || !observe(rig, name, index, value)) {
                    fail("can't print " + item);
                    continue;
                }
                out += " " + item + " = " + std::to_string(value);
            }
            report += "line " + std::to_string(line_number) + " at " + seconds_text(machine_frame.machine_ticks_run * 2) +
                      ":" + out + "\n";
        } else {
            fail("unknown command " + command);
        }
    }
    // True only if no line called fail.
    return ok;
}
