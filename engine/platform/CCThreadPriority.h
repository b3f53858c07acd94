#pragma once
// Worker threads that read and decode ahead (sheets, sounds) while the main thread draws: they
// yield the cores to it, so a start-up frame is not stretched by work that can wait.

namespace q2d {
namespace platform {

// The nice value workers take: they still get every core the main thread leaves idle.
constexpr int kBackgroundThreadNice = 10;

// Lowers the calling thread's scheduling priority to kBackgroundThreadNice (never raises it).
// False, logged once, when the host refuses; the thread then runs as before.
bool runCurrentThreadInBackground();

// The calling thread's nice value.
int currentThreadNice();

}  // namespace platform
}  // namespace q2d
