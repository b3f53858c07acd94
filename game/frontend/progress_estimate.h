#pragma once
// How fast a piece of work goes and how long it has left, from readings of the work done (bytes of
// a transfer, the share of a pack the server has drawn). The rate is the one of the last few
// seconds; the time left comes from it and counts down between readings; a shorter estimate is
// taken at once, a longer one followed over a few seconds, so that one slow stretch does not
// throw it about: while the work goes on it rises by at most a twentieth a second. Both are worked out again at most once a refresh period, so the figures a popup shows
// stay readable.
#include <cstdint>
#include <deque>

class PROGRESS_ESTIMATE {
public:
    // `window`: the seconds of readings the rate is taken over (longer for coarse readings);
    // `refresh`: the least seconds between two new figures.
    explicit PROGRESS_ESTIMATE(double window = 3.0, double refresh = 1.0);

    // Forgets every reading: a new piece of work.
    void reset();
    // A reading at `now` (seconds on a steady clock): `done` of `total` units. Readings whose
    // time goes back are ignored; work that goes back (a transfer begun again) starts over.
    void add_reading(double now, double done, double total);
    // A first guess of the time left from elsewhere (the server's), taken while none is known.
    void guess_seconds_left(double seconds);

    // Units a second over the recent readings; 0 while not known (fewer than two readings of
    // different work, or no time between them).
    double rate() const { return m_rate; }
    // Whole seconds left; -1 while not known; 0 once the work is done.
    int64_t seconds_left() const { return m_shown; }

private:
    struct READING {
        double time;
        double done;
    };
    void refresh(double now, double done, double total);

    double m_window;
    double m_refresh;
    // The readings at which the work done changed, oldest first: the newest older than the
    // window is kept, so the rate spans the whole window.
    std::deque<READING> m_changes;
    bool m_any = false;
    double m_last_time = 0;
    double m_last_done = 0;
    // When the figures were last worked out, and the work done then.
    double m_refresh_time = 0;
    double m_refresh_done = 0;
    bool m_refreshed = false;
    double m_rate = 0;
    // The smoothed time left behind the whole seconds shown; negative while not known.
    double m_left = -1;
    int64_t m_shown = -1;
};
