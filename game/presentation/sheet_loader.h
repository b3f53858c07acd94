#pragma once
// The table's sheets that its first frame does not show (lamps, flashers, the lights on moving
// objects and their shadows): asked for while the renderer is made, read ahead by a worker thread
// and uploaded by the main thread a few a frame, so the first frame waits only for the pictures it
// shows. A sheet is read once: one asked for at once while it waits is taken from what was read
// ahead, or read then and not again. A sheet larger than the texture loader's strip is only
// brought into the page cache ahead and read in strips as it goes up, so no whole copy of it is
// held. Until its sheet arrives a node draws nothing of it. Main thread only, but for the worker
// inside.
#include <string>

namespace q2d {
class CCTexture2D;
}

// What waits for a sheet: told once, with the texture (held by the texture cache) or null when the
// sheet could not be loaded.
class SHEET_WAITER {
public:
    virtual ~SHEET_WAITER() = default;
    virtual void sheet_arrived(int slot, q2d::CCTexture2D* texture) = 0;
};

// While one lives, sheets asked for through sheet_loader_sheet wait for sheet_loader_step.
class SHEET_LOADER_DEFER_SCOPE {
public:
    SHEET_LOADER_DEFER_SCOPE();
    ~SHEET_LOADER_DEFER_SCOPE();
    SHEET_LOADER_DEFER_SCOPE(const SHEET_LOADER_DEFER_SCOPE&) = delete;
    SHEET_LOADER_DEFER_SCOPE& operator=(const SHEET_LOADER_DEFER_SCOPE&) = delete;
};

bool sheet_loader_deferring();

// The texture of the sheet file (a name the file utilities resolve) for the waiter's slot: at once
// when it is loaded already or nothing is deferred (null when it cannot be loaded); otherwise null
// now and the waiter is told when it arrives.
q2d::CCTexture2D* sheet_loader_sheet(const std::string& file, SHEET_WAITER* waiter, int slot);

// Reads and uploads the sheet file ahead, into the texture cache, for a request to come.
void sheet_loader_prefetch(const std::string& file);

// A waiter that goes away is told nothing more.
void sheet_loader_forget(SHEET_WAITER* waiter);

// Uploads the sheets read so far, oldest first, until `budget_seconds` have passed (at least one
// when one is ready). Answers how many sheets still wait.
int sheet_loader_step(double budget_seconds);

// Uploads every waiting sheet now (a table wanted whole at once, and tests).
void sheet_loader_finish();

// Drops every waiting sheet and stops the worker (the table goes away).
void sheet_loader_stop();

// Waiting sheets, for tests and the log.
int sheet_loader_pending();
