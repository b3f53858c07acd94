#pragma once
// One input's down state as the frames see it. Keys and buttons change between frames, often
// more than once (a tap shorter than a frame is a press and a release before the next frame),
// and a frame reads one state: so the changes are kept in order and each frame takes at most one,
// a press+release in one frame reads down for a frame and up in the next. The pending changes
// are bounded: past the bound the last tap merges into the one before it, so a held-up main loop
// never replays a long backlog, and the latest state always wins in the end.
#include <cstdint>

struct INPUT_LATCH {
    // What the current frame reads.
    bool down = false;
    // `down` changed since the last frame began and no frame has shown it yet.
    bool fresh = false;
    // Changes still to show, after `down`; they alternate, so a count says them all.
    uint8_t pending = 0;
};

constexpr uint8_t INPUT_LATCH_MAX_PENDING = 4;

// The state after every change seen so far.
constexpr bool input_latch_latest(const INPUT_LATCH& latch) { return latch.down != ((latch.pending & 1u) != 0); }

// The input went down (or up); a state it is already heading for (a key repeat) changes nothing.
constexpr void input_latch_set(INPUT_LATCH& latch, bool down) {
    if (down == input_latch_latest(latch)) return;
    if (!latch.fresh && latch.pending == 0) {
        // Nothing waits: the current frame may read it at once.
        latch.down = down;
        latch.fresh = true;
    } else if (latch.pending < INPUT_LATCH_MAX_PENDING) {
        ++latch.pending;
    } else {
        --latch.pending;  // the newest tap merges; the state stays the latest one
    }
}

// A new frame begins: it reads a change no frame has shown yet, else the next pending one.
constexpr void input_latch_next_frame(INPUT_LATCH& latch) {
    if (latch.fresh) {
        latch.fresh = false;
    } else if (latch.pending > 0) {
        latch.down = !latch.down;
        --latch.pending;
    }
}
