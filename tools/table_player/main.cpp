// table_player: a casual player at the real table, headless, over many seeded games; prints each
// game's figures and a summary (drain sides, lost balls, ball lives, shots made, locks entered, long rests).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "table_player.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: table_player [--data DIR] [--seed FIRST] [--games N] [--minutes M] [--jobs J] [--verbose]\n"
                 "  plays N games (default 30) on seeds FIRST.. (default 1), each cut off after M minutes (5),\n"
                 "  J at a time (default 4)\n");
}

// A shot is a report name plus the switch whose closure count it reads. sw is -1 or -2 for the
// orbit counters that GAME_FIGURES keeps separately.
struct SHOT {
    const char* name;
    int32_t sw;  // -1 and -2: the orbits' upward shots
};

const SHOT shots[] = {
    {"LEFT ORBIT (up)", -1},       {"RIGHT ORBIT (up)", -2},        {"LEFT RAMP", SWITCH_LEFT_RAMP_EXIT},
    {"RIGHT RAMP", SWITCH_RIGHT_RAMP_EXIT}, {"TOP RAMP", SWITCH_TOP_RAMP_ENTRY}, {"MIDDLE RAMP ENTRY", SWITCH_MIDDLE_RAMP_ENTRY},
    {"SPINNER", SWITCH_SPINNER},   {"MIDDLE ORBIT EXIT", SWITCH_MIDDLE_ORBIT_EXIT}, {"MIDDLE RAMP EXIT", SWITCH_MIDDLE_RAMP_EXIT},
    {"MIDDLE SCOOP", SWITCH_MIDDLE_SCOOP}, {"TOP SCOOP", SWITCH_TOP_SCOOP}, {"MAGNO LOCK", SWITCH_MAGNO_LOCK},
    {"LEFT INLANE", SWITCH_LEFT_INLANE}, {"RIGHT INLANE", SWITCH_RIGHT_INLANE},
    {"LEFT SLING", SWITCH_LEFT_SLING}, {"RIGHT SLING", SWITCH_RIGHT_SLING},
};

// Negative sw values select the two orbit counters, and every other entry indexes switch_closures
// directly.
int32_t shot_count(const GAME_FIGURES& g, const SHOT& s) {
    if (s.sw == -1) return g.left_orbit_up;
    if (s.sw == -2) return g.right_orbit_up;
    return g.switch_closures[s.sw];
}

void print_game(const GAME_FIGURES& g) {
    // For an even count the median is the upper of the two middle lives, so lives of 4, 6, 8 and
    // 20 s give 8.0 s.
    std::vector<int32_t> lives(g.lives_ms, g.lives_ms + g.lives_count);
    std::sort(lives.begin(), lives.end());
    const double median = lives.empty() ? 0 : lives[lives.size() / 2] / 1000.0;
    std::printf("seed %u: %d s, %d launches, drains L/C/R %d/%d/%d (tilt %d), lost %d, median life %.1f s, caught %d, "
                "lock lit %d, middle aims %d, magnet %d, tube %d, time zone opened %d, entered %d, long rests %d\n",
                g.seed, g.seconds, g.launches, g.drains[0], g.drains[1], g.drains[2], g.tilt_drains, g.lost_balls, median, g.catches,
                g.lock_lightings, g.middle_aims, g.magnet_lock_entries, g.lock_tube_entries, g.time_zone_openings, g.time_zone_entries,
                g.long_rests);
    std::printf("  shots:");
    // Only shots made at least once in this game are listed.
    for (const SHOT& s : shots)
        if (shot_count(g, s)) std::printf(" %s %d;", s.name, shot_count(g, s));
    std::printf("\n");
}

void print_summary(const std::vector<GAME_FIGURES>& games) {
    // The totals cover all games. Drain index 0 is the left outlane, 1 the centre and 2 the right
    // outlane, as the printout below labels them.
    int32_t drains[DRAIN_SIDE_COUNT] = {}, rests = 0, magnet = 0, tube = 0, zone = 0, catches = 0, tilt = 0, aims = 0;
    int32_t lost = 0;
    std::string lost_places;
    std::vector<int32_t> lives;
    for (const GAME_FIGURES& g : games) {
        for (int32_t s = 0; s < DRAIN_SIDE_COUNT; ++s) drains[s] += g.drains[s];
        lost += g.lost_balls;
        // Only the first LOST_BALLS_KEPT positions of each game are stored. Further lost balls add
        // to the count but not to the list of places.
        for (int32_t k = 0; k < std::min(g.lost_balls, LOST_BALLS_KEPT); ++k) {
            char place[64];
            std::snprintf(place, sizeof place, " (%.0f, %.0f) level %d, seed %u;", g.lost[k].x, g.lost[k].y, g.lost[k].level,
                          g.seed);
            lost_places += place;
        }
        lives.insert(lives.end(), g.lives_ms, g.lives_ms + g.lives_count);
        rests += g.long_rests;
        magnet += g.magnet_lock_entries;
        tube += g.lock_tube_entries;
        zone += g.time_zone_entries;
        catches += g.catches;
        aims += g.middle_aims;
        tilt += g.tilt_drains;
    }
    const int32_t total = drains[0] + drains[1] + drains[2];
    std::sort(lives.begin(), lives.end());
    double sum = 0;
    int32_t short_lives = 0;
    for (int32_t ms : lives) {
        sum += ms;
        if (ms < 10000) ++short_lives;
    }
    // n is 1 when there are no lives, so the mean and the under-10 s share print as 0 instead of
    // dividing by zero.
    const double n = lives.empty() ? 1 : static_cast<double>(lives.size());
    // results arrive sorted by seed, so front and back hold the lowest and highest seeds.
    std::printf("\n%zu games, seeds %u..%u\n", games.size(), games.empty() ? 0 : games.front().seed,
                games.empty() ? 0 : games.back().seed);
    // std::max(1, total) makes a run with no drains print 0% rather than divide by zero.
    std::printf("drains: %d; left outlane %.0f%%, centre %.0f%%, right outlane %.0f%% (tilt %d)\n", total,
                100.0 * drains[0] / std::max(1, total), 100.0 * drains[1] / std::max(1, total),
                100.0 * drains[2] / std::max(1, total), tilt);
    std::printf("lost balls (off the table other than through the drain or an outlane): %d%s%s\n", lost,
                lost ? ", at" : "", lost_places.c_str());
    std::printf("launched balls' lives: %zu; median %.1f s, mean %.1f s, %.0f%% under 10 s\n", lives.size(),
                lives.empty() ? 0 : lives[lives.size() / 2] / 1000.0, sum / n / 1000.0, 100.0 * short_lives / n);
    std::printf("caught on a raised flipper %d (aimed at the lit middle ramp %d); magnet lock %d, lock tube %d, "
                "time-zone locks %d; long rests %d\n",
                catches, aims, magnet, tube, zone, rests);
    // Each lock: the games in which the rules opened it, and the games in which a ball went in.
    int32_t lit_games = 0, magnet_games = 0, tube_games = 0, opened_games = 0, zone_games = 0;
    // These count games rather than events: each comparison adds 0 or 1.
    for (const GAME_FIGURES& g : games) {
        lit_games += g.lock_lightings > 0;
        magnet_games += g.magnet_lock_entries > 0;
        tube_games += g.lock_tube_entries > 0;
        opened_games += g.time_zone_openings > 0;
        zone_games += g.time_zone_entries > 0;
    }
    std::printf("locks (games opened, games entered): lock tube and magnet lock %d, magnet %d, tube %d; "
                "time-zone locks %d, %d\n",
                lit_games, magnet_games, tube_games, opened_games, zone_games);
    std::printf("shots (made, in how many games):\n");
    // For each shot, made sums the count over all games and in_games counts the games where it was
    // made at least once.
    for (const SHOT& s : shots) {
        int32_t made = 0, in_games = 0;
        for (const GAME_FIGURES& g : games) {
            made += shot_count(g, s);
            in_games += shot_count(g, s) > 0;
        }
        std::printf("  %-18s %5d  %3d\n", s.name, made, in_games);
    }
}

}  // namespace

int main(int argc, char** argv) {
    PLAYER_SETTINGS settings;
#ifdef QUORVEX_DATA_DIR
    // A build-time data directory becomes the default, and --data replaces it. If data_root is
    // still empty after parsing, the check below stops the run.
    settings.data_root = QUORVEX_DATA_DIR;
#endif
    uint32_t first = 1;
    int32_t games = 30, jobs = 4;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last falls through to usage with exit code 2.
        const bool has_value = i + 1 < argc;
        if (arg == "--data" && has_value) settings.data_root = argv[++i];
        else if (arg == "--seed" && has_value) first = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0));
        else if (arg == "--games" && has_value) games = std::atoi(argv[++i]);
        else if (arg == "--minutes" && has_value) settings.game_seconds = static_cast<int32_t>(std::atof(argv[++i]) * 60);
        else if (arg == "--jobs" && has_value) jobs = std::atoi(argv[++i]);
        else if (arg == "--verbose") settings.verbose = true;
        else {
            usage(arg == "--help" ? stdout : stderr);
            return arg == "--help" ? 0 : 2;
        }
    }
    if (games < 1 || jobs < 1 || settings.game_seconds < 1 || settings.data_root.empty()) {
        usage(stderr);
        return 2;
    }
    // Flushing before any fork keeps buffered output from being copied into each child and printed
    // twice.
    std::fflush(stdout);
    // The machine's state is the process's own, so each game runs in a child of its own.
    std::vector<GAME_FIGURES> results;
    struct RUNNING {
        pid_t pid;
        int fd;
    };
    std::vector<RUNNING> running;
    int32_t started = 0;
    // Up to jobs children run at once, and the parent always waits on the oldest. Per-game lines
    // therefore print in start order, which is seed order.
    while (started < games || !running.empty()) {
        while (started < games && static_cast<int32_t>(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) {
                std::perror("table_player: pipe");
                return 1;
            }
            PLAYER_SETTINGS mine = settings;
            // Child k plays seed first + k, so the games cover first to first + games - 1.
            mine.seed = first + static_cast<uint32_t>(started++);
            const pid_t pid = fork();
            if (pid < 0) {
                std::perror("table_player: fork");
                return 1;
            }
            if (pid == 0) {
                // The child keeps only the write end and sends the figures as the struct's raw
                // bytes. This works because parent and child are the same program with one layout.
                // The loop repeats because write may take fewer bytes than asked.
                close(fds[0]);
                const GAME_FIGURES figures = table_player_game(mine);
                // The game's own output is flushed here, because _exit below discards stdio
                // buffers.
                std::fflush(stdout);
                const char* p = reinterpret_cast<const char*>(&figures);
                size_t left = sizeof figures;
                while (left > 0) {
                    const ssize_t n = write(fds[1], p, left);
                    if (n <= 0) _exit(1);
                    p += n;
                    left -= static_cast<size_t>(n);
                }
                _exit(0);
            }
            // The parent closes its copy of the write end so that read sees end of file once the
            // child exits or dies.
            close(fds[1]);
            running.push_back({pid, fds[0]});
        }
        RUNNING job = running.front();
        running.erase(running.begin());
        GAME_FIGURES figures{};
        char* p = reinterpret_cast<char*>(&figures);
        size_t got = 0;
        // Reading continues until the whole struct arrives or the pipe closes, and a short result
        // is caught below.
        while (got < sizeof figures) {
            const ssize_t n = read(job.fd, p + got, sizeof figures - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        close(job.fd);
        int status = 0;
        waitpid(job.pid, &status, 0);
        // A short result, a crash or a nonzero exit in any child ends the whole run with status 1.
        if (got != sizeof figures || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "table_player: the game on one seed failed\n");
            return 1;
        }
        print_game(figures);
        std::fflush(stdout);
        results.push_back(figures);
    }
    // Sorting by seed puts the summary's seed range and its list of lost-ball places in seed
    // order.
    std::sort(results.begin(), results.end(), [](const GAME_FIGURES& a, const GAME_FIGURES& b) { return a.seed < b.seed; });
    print_summary(results);
    return 0;
}
