#include "table_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/collision_maps.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/render_export.h"
#include "game/machine/resource_cache.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_game_flow.h"

namespace {

constexpr int32_t FRAMES_PER_SECOND = 60;
constexpr double TICKS_PER_SECOND = 1050.0;
// Where along the right bat (px from the pivot) a ball dropped from a hold is flipped into the
// middle orbit: past the spinner, or up the middle ramp when its flap is down. A player learns the
// spot by playing; a sweep of flip times from a held ball finds it at 16.1 to 17.1 px.
constexpr double MIDDLE_ORBIT_SPOT = 16.6;
// A player's timing error on an aimed flip, s either way.
constexpr double AIM_TIMING_ERROR = 0.012;

// A ball as the runner prints it: px, and px per second.
struct SEEN_BALL {
    bool on_table = false;
    int32_t level = 0;
    double x = 0, y = 0, vx = 0, vy = 0;
};

SEEN_BALL seen(int32_t n) {
    const BALL_STATE& b = balls[n];
    SEEN_BALL s;
    s.on_table = b.state == BALL_ON_PLAYFIELD;
    s.level = b.level;
    s.x = b.x / 65536.0;
    s.y = b.y / 65536.0;
    s.vx = b.vx / 16777216.0 * TICKS_PER_SECOND;
    s.vy = b.vy / 16777216.0 * TICKS_PER_SECOND;
    return s;
}

bool in_shooter_lane(const SEEN_BALL& b) { return b.level == 0 && b.x >= 280 && b.y < 110; }

// Where a drained ball went, from the switch zone it drained through: the drain between the
// flippers, or an outlane's return (left or right of the table's middle); -1 for any other way.
int32_t drain_side(int32_t zone, double x) {
    if (zone == ZONE_SWITCH_FIRST - 1 + ZONE_DRAIN) return DRAIN_CENTRE;
    if (zone == ZONE_SWITCH_FIRST - 1 + ZONE_TO_TROUGH) return x < 160 ? DRAIN_LEFT_OUTLANE : DRAIN_RIGHT_OUTLANE;
    return -1;
}

// A lower bat at rest, as a line from its pivot to its tip's centre (px).
struct BAT {
    double px, py;  // pivot
    double ux, uy;  // along the bat, toward the tip
    double length;
};

BAT bat_of(int32_t flipper) {
    const FLIPPER_STATE& f = flippers[flipper];
    const int32_t world = f.direction > 0 ? f.rest_angle : 0x1000000 - f.rest_angle;
    const double a = (world - 0x400000) / 16777216.0 * 2 * M_PI;
    BAT bat;
    bat.px = f.pivot_x / 256.0;
    bat.py = f.pivot_y / 256.0;
    bat.ux = std::cos(a);
    bat.uy = -std::sin(a);
    bat.length = f.tip_offset / 256.0 + f.tip_radius / 256.0;
    return bat;
}

class PLAY_TRACE final : public MACHINE_TRACE {
public:
    explicit PLAY_TRACE(GAME_FIGURES& figures) : figures_(figures) {}
    void trace(const MACHINE_TRACE_EVENT& e) override {
        if (e.kind == MACHINE_TRACE_SWITCH_EDGE && switch_id_valid(e.a)) on_switch(e.tick, e.a);
        if (e.kind == MACHINE_TRACE_COIL_FIRE && e.a == COIL_PLUNGER) plunged = true;
        // The centre scoop's kick with a pocket's gate opened in the same tick: the rules lock the ball.
        if (e.kind == MACHINE_TRACE_COIL_FIRE && e.a == COIL_MIDDLE_EJECT) eject_tick_ = e.tick;
        if (e.kind == MACHINE_TRACE_COIL_FIRE && e.a >= COIL_LOCK_RELEASE_ALPHA && e.a <= COIL_LOCK_RELEASE_DELTA &&
            e.tick == eject_tick_)
            ++figures_.time_zone_openings;
        if (e.kind == MACHINE_TRACE_BALL_STATE && e.a >= 0 && e.a < BALL_COUNT) {
            // Where the ball was as its state changed (a ball off the table's edge is moved after).
            const BALL_STATE& b = balls[e.a];
            state_places[changes % 16] = {b.x / 65536.0, b.y / 65536.0, b.zone, b.level};
            state_changes[changes++ % 16] = e;
        }
    }
    void on_switch(uint32_t tick, int32_t sw) {
        ++figures_.switch_closures[sw];
        if (sw == SWITCH_LEFT_ORBIT_LOW) left_low_at_ = tick;
        if (sw == SWITCH_RIGHT_ORBIT_LOW) right_low_at_ = tick;
        if (sw == SWITCH_LEFT_ORBIT_HIGH && tick - left_low_at_ < 1050) ++figures_.left_orbit_up;
        if (sw == SWITCH_RIGHT_ORBIT_HIGH && tick - right_low_at_ < 1050) ++figures_.right_orbit_up;
    }
    bool plunged = false;
    struct PLACE {
        double x, y;
        int32_t zone, level;
    };
    MACHINE_TRACE_EVENT state_changes[16] = {};
    PLACE state_places[16] = {};
    int32_t changes = 0;

private:
    GAME_FIGURES& figures_;
    uint32_t left_low_at_ = 0x80000000u, right_low_at_ = 0x80000000u;
    uint32_t eject_tick_ = 0xFFFFFFFFu;
};

// What the player does with one lower flipper.
enum HAND : int32_t { HAND_IDLE, HAND_FLIPPING, HAND_CATCHING, HAND_HOLDING, HAND_RELEASED };

class PLAYER {
public:
    PLAYER(const PLAYER_SETTINGS& settings, GAME_FIGURES& figures)
        : settings_(settings), figures_(figures), trace_(figures), random_(settings.seed * 2654435761u + 1) {
        headless_.host.quiet = true;
        headless_.files = HEADLESS_FILES(settings.data_root, "");
        headless_.install(&trace_);
        machine_power_up_reset();
        resource_cache_init();
        cabinet_input_init();
        resource_purge();
        cabinet_input_set_mode(CABINET_MODE_GAME);
        sim_init();
        render_export_init();
        machine_init();
        machine_srand(settings.seed);
        bats_[0] = bat_of(FLIPPER_LOWER_LEFT);
        bats_[1] = bat_of(FLIPPER_LOWER_RIGHT);
        for (int32_t n = 0; n < BALL_COUNT; ++n) launched_at_[n] = -1;
    }
    ~PLAYER() {
        machine_exit();
        sim_exit();
        resource_free_all();
    }

    void play() {
        for (int32_t i = 0; i < 3 * FRAMES_PER_SECOND; ++i) frame(0);  // the power-up
        frame(CABINET_START);
        frame(0);
        bool started = false;
        const int64_t last = static_cast<int64_t>(settings_.game_seconds) * FRAMES_PER_SECOND;
        for (int64_t f = 0; f < last; ++f) {
            if (machine_state == MACHINE_STATE_GAME) started = true;
            if (started && (machine_state != MACHINE_STATE_GAME || rules_game_state == GAME_STATE_OVER)) break;
            frame(decide());
        }
        figures_.seconds = static_cast<int32_t>(frame_ / FRAMES_PER_SECOND);
    }

private:
    uint32_t next() {
        random_ ^= random_ << 13;
        random_ ^= random_ >> 17;
        random_ ^= random_ << 5;
        return random_;
    }
    double uniform() { return (next() & 0xFFFFFF) / 16777216.0; }
    bool chance(double p) { return uniform() < p; }
    int32_t frames_between(double from_s, double to_s) {
        return static_cast<int32_t>((from_s + (to_s - from_s) * uniform()) * FRAMES_PER_SECOND);
    }

    void frame(int32_t word) {
        headless_.controls.word = word;
        trace_.plunged = false;
        const int32_t before_changes = trace_.changes;
        machine_run_ticks(static_cast<int32_t>(((frame_ + 1) * 1050) / 60 - (frame_ * 1050) / 60));
        render_export_update();
        ++frame_;
        for (int32_t n = 0; n < BALL_COUNT; ++n) balls_[n] = seen(n);
        if (trace_.plunged) {
            for (int32_t n = 0; n < BALL_COUNT; ++n)
                if (balls_[n].on_table && in_shooter_lane(previous_[n])) {
                    launched_at_[n] = frame_;
                    ++figures_.launches;
                }
        }
        for (int32_t c = before_changes; c < trace_.changes; ++c)
            on_state_change(trace_.state_changes[c % 16], trace_.state_places[c % 16]);
        if (lock_lit && !lock_lit_seen_) ++figures_.lock_lightings;
        lock_lit_seen_ = lock_lit != 0;
        for (int32_t lamp = LAMP_MIDDLE_RAMP_ARROW; lamp <= LAMP_MIDDLE_RAMP_1; ++lamp)
            if (render_export.lamps[lamp] > 128) middle_lamp_seen_ = frame_;
        watch_rests();
        for (int32_t n = 0; n < BALL_COUNT; ++n) {
            if (balls_[n].on_table && frame_ % 15 == 0) {
                path_[n][path_next_[n] % 10] = balls_[n];
                ++path_next_[n];
            }
            previous_[n] = balls_[n];
        }
    }

    void on_state_change(const MACHINE_TRACE_EVENT& e, const PLAY_TRACE::PLACE& at) {
        const int32_t n = e.a;
        if (e.b == BALL_ON_PLAYFIELD && (e.c == BALL_DRAINED || e.c == BALL_TO_TROUGH)) {
            const double x = at.x, y = at.y;
            if (tilted) {
                ++figures_.tilt_drains;
            } else {
                const int32_t side = drain_side(at.zone, x);
                if (side >= 0) {
                    ++figures_.drains[side];
                } else {
                    if (figures_.lost_balls < LOST_BALLS_KEPT)
                        figures_.lost[figures_.lost_balls] = {static_cast<float>(x), static_cast<float>(y), at.level};
                    ++figures_.lost_balls;
                    std::printf("seed %u %6.1f s: ball lost off the table at (%.1f, %.1f) level %d\n", settings_.seed,
                                frame_ / double(FRAMES_PER_SECOND), x, y, at.level);
                }
                if (settings_.verbose) {
                    static const char* const names[] = {"left outlane", "centre", "right outlane"};
                    std::printf("seed %u %6.1f s: %s %s at (%.0f, %.0f), hands %d %d; before:", settings_.seed,
                                frame_ / double(FRAMES_PER_SECOND), side >= 0 ? "drain" : "lost",
                                side >= 0 ? names[side] : "off the table", x, y, hands_[0].state, hands_[1].state);
                    for (int32_t k = 0; k < 10; ++k) {
                        const SEEN_BALL& p = path_[n][(path_next_[n] + k) % 10];
                        if (p.on_table) std::printf(" (%.0f,%.0f)", p.x, p.y);
                    }
                    std::printf("\n");
                }
            }
            if (launched_at_[n] >= 0 && figures_.lives_count < 64)
                figures_.lives_ms[figures_.lives_count++] =
                    static_cast<int32_t>((frame_ - launched_at_[n]) * 1000 / FRAMES_PER_SECOND);
            launched_at_[n] = -1;
            path_next_[n] = 0;
            for (SEEN_BALL& p : path_[n]) p.on_table = false;
        }
        if (e.c == BALL_ON_MAGNET_ARM) ++figures_.magnet_lock_entries;
        if (e.c == BALL_LOCK_TUBE_3 || (e.c >= BALL_LOCK_TUBE_1 && e.c <= BALL_LOCK_TUBE_3 && e.b == BALL_ON_MAGNET_ARM))
            ++figures_.lock_tube_entries;
        if (e.c >= BALL_TIME_ZONE_ALPHA && e.c <= BALL_TIME_ZONE_DELTA && e.b != e.c) ++figures_.time_zone_entries;
    }

    // A ball that sits still for 10 s outside the shooter lane, unless the player is holding it.
    void watch_rests() {
        for (int32_t n = 0; n < BALL_COUNT; ++n) {
            const SEEN_BALL& b = balls_[n];
            if (!b.on_table || in_shooter_lane(b) || held_ball_ == n || std::fabs(b.x - still_x_[n]) >= 2 ||
                std::fabs(b.y - still_y_[n]) >= 2) {
                still_x_[n] = b.x;
                still_y_[n] = b.y;
                still_since_[n] = frame_;
                rest_reported_[n] = false;
            } else if (!rest_reported_[n] && frame_ - still_since_[n] > 10 * FRAMES_PER_SECOND) {
                rest_reported_[n] = true;
                ++figures_.long_rests;
                if (settings_.verbose)
                    std::printf("seed %u %6.1f s: ball %d still for 10 s at (%.0f, %.0f) level %d, speed %.0f, hands %d %d\n",
                                settings_.seed, frame_ / double(FRAMES_PER_SECOND), n, b.x, b.y, b.level,
                                std::hypot(b.vx, b.vy), hands_[0].state, hands_[1].state);
            }
        }
    }

    // Where a ball is against a lower bat at rest: along it from the pivot, and above it.
    void bat_frame(int32_t side, const SEEN_BALL& b, double& along, double& above) const {
        const BAT& bat = bats_[side];
        const double rx = b.x - bat.px, ry = b.y - bat.py;
        along = rx * bat.ux + ry * bat.uy;
        above = side == 0 ? rx * -bat.uy + ry * bat.ux : rx * bat.uy - ry * bat.ux;
    }

    int32_t decide() {
        int32_t word = 0;
        if (ball_awaiting_launch) {
            if (launch_in_ < 0) launch_in_ = frames_between(0.4, 2.5);
            if (--launch_in_ == 0) word |= CABINET_FIRE;
        } else {
            launch_in_ = -1;
        }
        for (int32_t side = 0; side < 2; ++side)
            if (hand(side)) word |= side == 0 ? CABINET_LEFT_FLIPPER : CABINET_RIGHT_FLIPPER;
        if (upper_flip()) word |= CABINET_RIGHT_FLIPPER;
        word |= saves();
        return word;
    }

    // The casual player's hand on a lower flipper button: flips at a ball coming over the bat and
    // not rising, with a human's reaction; now and then catches a slow ball on the raised bat, lets
    // it settle, drops it and flips at it again (a rough aim by timing).
    bool hand(int32_t side) {
        HAND_STATE& h = hands_[side];
        int32_t nearest = -1;
        double best_along = 0, best_above = 1e9;
        for (int32_t n = 0; n < BALL_COUNT; ++n) {
            const SEEN_BALL& b = balls_[n];
            if (!b.on_table || b.level != 0) continue;
            double along = 0, above = 0;
            bat_frame(side, b, along, above);
            if (along < -10 || along > bats_[side].length + 6 || above < -4 || above > 60) continue;
            if (above < best_above) {
                best_above = above;
                best_along = along;
                nearest = n;
            }
        }
        // A ball coming down this side's inlane: half the time the flipper goes up to catch it.
        bool in_inlane = false;
        for (int32_t n = 0; n < BALL_COUNT; ++n) {
            const SEEN_BALL& ball = balls_[n];
            const bool lane = side == 0 ? ball.x > 50 && ball.x < 70 : ball.x > 237 && ball.x < 256;
            if (ball.on_table && ball.level == 0 && lane && ball.y > 135 && ball.y < 240 && ball.vy < 0) in_inlane = true;
        }
        if (in_inlane && !h.inlane_seen && h.state == HAND_IDLE && chance(0.5)) {
            h.state = HAND_CATCHING;
            h.frames = 0;
            h.still = 0;
        }
        h.inlane_seen = in_inlane;
        const SEEN_BALL* b = nearest >= 0 ? &balls_[nearest] : nullptr;
        const double speed = b ? std::hypot(b->vx, b->vy) : 0;
        switch (h.state) {
        case HAND_IDLE:
            if (h.frames > 0) --h.frames;  // the finger coming back up
            if (!b || b->vy > 20 || h.frames > 0) {
                h.react = -1;
                return false;
            }
            // A slow ball at the pivot is let roll down the bat first.
            if (speed < 60 && best_along < 8) return false;
            // How far ahead the player acts: a reaction of 30 to 90 ms against the ball's approach.
            if (h.react < 0) h.react = 0.03 + 0.06 * uniform();
            if (best_above - 7 > 6 + speed * h.react) return false;
            if (speed < 260 && best_along > 2 && best_along < bats_[side].length - 8 && chance(0.5)) {
                h.state = HAND_CATCHING;
                h.frames = 0;
                h.frames = 0;
                return true;
            }
            h.state = HAND_FLIPPING;
            h.frames = frames_between(0.15, 0.35);
            return true;
        case HAND_FLIPPING:
            if (--h.frames > 0) return true;
            h.state = HAND_IDLE;
            h.react = -1;
            h.frames = frames_between(0.08, 0.2);
            return false;
        case HAND_CATCHING:
            // Held up; the ball has come to rest on the bat?
            ++h.frames;
            if (!b || best_above > 45) {
                if (h.frames > 2 * FRAMES_PER_SECOND) h = HAND_STATE{};
                return h.state != HAND_IDLE;
            }
            // At rest on the bat: a quarter of a second without moving half a pixel a frame.
            if (std::hypot(b->x - h.last_x, b->y - h.last_y) < 0.5) ++h.still;
            else h.still = 0;
            h.last_x = b->x;
            h.last_y = b->y;
            if (h.still >= FRAMES_PER_SECOND / 4) {
                h.state = HAND_HOLDING;
                h.frames = frames_between(0.4, 2.0);
                held_ball_ = nearest;
                ++figures_.catches;
            } else if (h.frames > 3 * FRAMES_PER_SECOND) {
                h = HAND_STATE{};
            }
            return h.state != HAND_IDLE;
        case HAND_HOLDING:
            if (!b || best_above > 45) {
                h = HAND_STATE{};
                held_ball_ = -1;
                return false;
            }
            if (--h.frames > 0) return true;
            h.state = HAND_RELEASED;
            if (side == 1 && middle_lit()) {
                // A lit middle ramp (its lock, the spinner's progress toward it, its arrow): the
                // player aims there, flipping as the ball reaches the spot, half a frame ahead.
                h.aim_along = MIDDLE_ORBIT_SPOT;
                h.react = 0.5 / FRAMES_PER_SECOND + AIM_TIMING_ERROR * (2 * uniform() - 1);
                ++figures_.middle_aims;
            } else {
                // The aim: the player watches the dropped ball roll down the bat and flips when it
                // reaches a spot picked along the bat, with a reaction of 30 to 90 ms.
                h.aim_along = 6 + (bats_[side].length - 12) * uniform();
                h.react = 0.03 + 0.06 * uniform();
            }
            h.frames = FRAMES_PER_SECOND;  // gives up after a second
            held_ball_ = -1;
            return false;
        case HAND_RELEASED:
            if (b && --h.frames > 0) {
                const BAT& bat = bats_[side];
                const double rolling = b->vx * bat.ux + b->vy * bat.uy;  // along the bat, px/s
                if (best_along + rolling * h.react < h.aim_along) return false;
            }
            h.state = HAND_FLIPPING;
            h.frames = frames_between(0.15, 0.3);
            return true;
        }
        return false;
    }

    // Any of the lamps in front of the middle ramp lit, or blinking, within the last second.
    bool middle_lit() const { return frame_ - middle_lamp_seen_ <= FRAMES_PER_SECOND; }

    // The upper right flipper (on the right button): flipped at a ball falling past its bat, unless
    // the right hand is holding a ball.
    bool upper_flip() {
        if (hands_[1].state == HAND_HOLDING || hands_[1].state == HAND_CATCHING) return false;
        if (upper_frames_ > 0) {
            --upper_frames_;
            return true;
        }
        const FLIPPER_STATE& f = flippers[FLIPPER_UPPER_RIGHT];
        const double px = f.pivot_x / 256.0, py = f.pivot_y / 256.0;
        for (int32_t n = 0; n < BALL_COUNT; ++n) {
            const SEEN_BALL& b = balls_[n];
            if (!b.on_table || b.level != 0 || b.vy > 0) continue;
            const double dx = b.x - px, dy = b.y - py;
            if (dx < -45 && dx > -60) continue;
            if (dx > -48 && dx < 4 && dy > -40 && dy < 18 && chance(0.35)) {
                upper_frames_ = frames_between(0.15, 0.3);
                return true;
            }
        }
        return false;
    }

    // MAGNO SAVE half the times a ball heads for the right outlane; a nudge now and then.
    int32_t saves() {
        int32_t word = 0;
        if (magnet_frames_ > 0) {
            --magnet_frames_;
            word |= CABINET_MAGNO_SAVE;
        }
        if (nudge_wait_ > 0) --nudge_wait_;
        bool right_danger = false, danger = false;
        for (int32_t n = 0; n < BALL_COUNT; ++n) {
            const SEEN_BALL& b = balls_[n];
            if (!b.on_table || b.level != 0 || b.vy > 0 || b.y > 260 || b.y < 120) continue;
            if (b.x > 240 && b.x < 282) right_danger = true;
            if (b.x < 50 || (b.x > 250 && b.x < 282)) danger = true;
        }
        if (right_danger && !right_danger_) {
            if (chance(0.5)) magnet_frames_ = frames_between(0.4, 0.8);
        }
        right_danger_ = right_danger;
        if (danger && !danger_ && nudge_wait_ == 0 && chance(0.25)) {
            word |= chance(0.5) ? CABINET_NUDGE_LEFT : CABINET_NUDGE_RIGHT;
            nudge_wait_ = 2 * FRAMES_PER_SECOND;
        }
        danger_ = danger;
        if (nudge_wait_ == 0 && next() % 2400 == 0) {
            word |= chance(0.5) ? CABINET_NUDGE_LEFT : CABINET_NUDGE_RIGHT;
            nudge_wait_ = 2 * FRAMES_PER_SECOND;
        }
        return word;
    }

    struct HAND_STATE {
        HAND state = HAND_IDLE;
        int32_t frames = 0;
        double react = -1;
        int32_t still = 0;
        double last_x = 0, last_y = 0;
        bool inlane_seen = false;
        double aim_along = 0;
    };

    const PLAYER_SETTINGS& settings_;
    GAME_FIGURES& figures_;
    PLAY_TRACE trace_;
    HEADLESS_MACHINE headless_;
    uint32_t random_;
    int64_t frame_ = 0;
    BAT bats_[2];
    SEEN_BALL balls_[BALL_COUNT];
    SEEN_BALL previous_[BALL_COUNT];
    SEEN_BALL path_[BALL_COUNT][10];
    int32_t path_next_[BALL_COUNT] = {};
    int64_t launched_at_[BALL_COUNT];
    double still_x_[BALL_COUNT] = {}, still_y_[BALL_COUNT] = {};
    int64_t still_since_[BALL_COUNT] = {};
    bool rest_reported_[BALL_COUNT] = {};
    HAND_STATE hands_[2];
    int32_t held_ball_ = -1;
    bool lock_lit_seen_ = false;
    int64_t middle_lamp_seen_ = -1000;
    int32_t launch_in_ = -1;
    int32_t upper_frames_ = 0;
    int32_t magnet_frames_ = 0;
    int32_t nudge_wait_ = 0;
    bool right_danger_ = false, danger_ = false;
};

}  // namespace

GAME_FIGURES table_player_game(const PLAYER_SETTINGS& settings) {
    GAME_FIGURES figures{};
    figures.seed = settings.seed;
    PLAYER player(settings, figures);
    player.play();
    return figures;
}
