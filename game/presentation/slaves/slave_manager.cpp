/*
 * Runs the master's side of the slave processes. SLAVE_MANAGER first plans where slave windows
 * open when none is stored (plan_first_windows), then creates and starts each SLAVE.
 * plan_first_windows has to run before create_slaves, because add_and_start hands each slave its
 * planned place before start builds its arguments. Each SLAVE makes its queues in its constructor,
 * spawns its program, and polls the reply queue until READY arrives or 10 s pass. During play,
 * poll reads replies, and the send_ methods fill messages from the machine state and GAME_CONFIG
 * and push them without blocking. end_all_slaves stores each reported rectangle, sends END, waits
 * on one shared deadline, then escalates to SIGTERM and SIGKILL.
 */
#include "game/presentation/slaves/slave_manager.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCEGLViewProtocol.h"
#include "game/app/settings/game_config.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/render_export.h"
#include "game/presentation/slave_protocol/slave_master_watch.h"
#include "game/presentation/slaves/first_window_places.h"

// The process environment, walked in start so the slave inherits all of it except the master-pid
// variable, which start replaces.
extern char** environ;

namespace {

// Run from program_folder() when a slave has no executable of its own, with only the "n" argument
// telling the slaves apart.
constexpr const char* kGameProgramName = "Quorvex";
// start polls every 100 ms and counts 0.1 s each time, so 10 s gives about 100 polls before it
// gives up.
constexpr int kReadyPollMilliseconds = 100;
constexpr float kReadyWaitSeconds = 10.0f;
// How long send_end may wait for room in a full command queue, per slave.
constexpr int kEndSendMilliseconds = 1000;
#if defined(__SANITIZE_ADDRESS__)
// A sanitizer build's slave checks its whole heap for leaks as it exits: seconds on a busy machine.
constexpr int kEndGraceMilliseconds = 10000;
#else
// One grace for all slaves together: end_all_slaves measures it from its own start, not from each
// slave's END.
constexpr int kEndGraceMilliseconds = 2000;
#endif
// Time between SIGTERM and SIGKILL. The destructor gives it to each slave; end_all_slaves shares a
// single deadline among all slaves.
constexpr int kTerminateGraceMilliseconds = 500;
// A window rectangle is taken when it could be a place on some screen.
constexpr float kWindowCoordinateLimit = 100000.0f;

// Set by SLAVE::set_program_folder; empty means the installation path. The function-local static
// is built on first use, whatever order globals start in.
std::string& program_folder_override() {
    static std::string folder;
    return folder;
}

// Not owned. It is null until set_button_lights is called, and while null
// slave_fill_cabinet_outputs leaves the three button lights dark.
SLAVE_BUTTON_LIGHTS*& button_lights() {
    static SLAVE_BUTTON_LIGHTS* lights = nullptr;
    return lights;
}

// Stored only when the slave could open a window of that size at its next start: one it cannot
// open would end that slave at every start from then on.
bool window_rectangle_is_usable(const SLAVE_WINDOW_RECTANGLE& r) {
    // Both checks must pass: the engine's openable-window test on the whole rectangle, and each
    // origin coordinate within ±100000. For example, x = 250000 is refused even with a fine size.
    return q2d::CCEGLViewProtocol::isOpenableWindowRect(q2d::CCRect(r.x, r.y, r.width, r.height)) &&
           std::fabs(r.x) <= kWindowCoordinateLimit && std::fabs(r.y) <= kWindowCoordinateLimit;
}

// The queue prefix in force, said once when it is refused.
std::optional<std::string> queue_prefix() {
    // Null when the environment's prefix is refused. Every queue creation then returns null, so
    // has_queues is false and start spawns nothing.
    std::optional<std::string> prefix = slave_queue_prefix_from_environment();
    if (!prefix) {
        // Shared by every call, so the refusal is logged once per process, not once per queue or
        // per slave.
        static bool said = false;
        if (!said) {
            said = true;
            q2d::CCLogError("Refusing the message queue prefix in %s: only letters, digits and '_', at most %zu",
                            SLAVE_QUEUE_PREFIX_VARIABLE, SLAVE_QUEUE_PREFIX_MAX_LENGTH);
        }
    }
    return prefix;
}

using steady = std::chrono::steady_clock;

// With QUORVEX_SLAVE_TRACE set, every message handed to a slave goes to the log with the time, as
// the slave logs what it takes: how often the game sends is seen where it is decided, whatever
// keeps a slave from reading in time.
void trace_sending(std::int32_t type, const std::string& slave) {
    // Read once, at the first message sent; changing the variable later has no effect. Unset,
    // empty and "0" all mean off.
    static const bool wanted = [] {
        const char* value = std::getenv("QUORVEX_SLAVE_TRACE");
        return value != nullptr && *value != '\0' && std::string(value) != "0";
    }();
    if (!wanted) return;
    // Trace times are seconds since the first traced message, not since the process began.
    static const steady::time_point start = steady::now();
    const std::chrono::duration<double> since = steady::now() - start;
    q2d::CCLog("Slave trace: %.4f sending %d to '%s'", since.count(), static_cast<int>(type), slave.c_str());
}

void sleep_milliseconds(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

// --- SLAVE -----------------------------------------------------------------------------------------

SLAVE::SLAVE(const std::string& slave_name, const std::string& program) : name(slave_name), executable(program) {
    // Both queues use SLAVE_MESSAGE_SIZE. A null from create_message_queue leaves has_queues
    // false.
    command_queue = create_message_queue(SLAVE_COMMAND_QUEUE_SUFFIX, SLAVE_COMMAND_QUEUE_CAPACITY, SLAVE_MESSAGE_SIZE);
    reply_queue = create_message_queue(SLAVE_REPLY_QUEUE_SUFFIX, SLAVE_REPLY_QUEUE_CAPACITY, SLAVE_MESSAGE_SIZE);
}

SLAVE::~SLAVE() {
    // Nothing started here may outlive its holder.
    if (pid > 0 && !reap()) {
        // Reached only for a started process that reap finds still running: SIGTERM first, then
        // 500 ms for it to end.
        signal(SIGTERM, "its master is letting it go");
        if (!wait_for_exit(kTerminateGraceMilliseconds)) {
            signal(SIGKILL, "it did not end after SIGTERM");
            // SIGKILL cannot be caught, so this waits without limit until the process is reaped
            // and leaves no zombie.
            wait_for_exit(-1);
        }
    }
    // Closed in the destructor body, so the queues are shut before their names are removed below.
    command_queue.reset();
    reply_queue.reset();
    remove_queue_names();
}

void SLAVE::remove_queue_names() {
    for (const std::string& queue : queue_names) SLAVE_QUEUE::remove(queue);
    queue_names.clear();
}

void SLAVE::log_queue_full(std::int32_t type) {
    // A slave that has stopped reading would fill the log at the frame rate: each type is said once
    // until a message gets through again.
    const std::uint32_t bit = slave_message_type_is_known(type) ? 1u << type : 0u;
    if ((full_types_logged & bit) != 0) return;
    full_types_logged |= bit;
    q2d::CCLog("Message queue full sending message type %d to '%s'", type, name.c_str());
}

std::unique_ptr<SLAVE_QUEUE> SLAVE::create_message_queue(const std::string& suffix, unsigned max_messages,
                                                         std::size_t message_size) {
    // A refused prefix creates nothing and records no name, so nothing is removed later.
    const std::optional<std::string> prefix = queue_prefix();
    if (!prefix) return nullptr;
    const std::string queue = slave_queue_name(*prefix, name, suffix);
    // A queue of an earlier run that died is still there: start afresh.
    if (!SLAVE_QUEUE::remove(queue)) q2d::CCLog("Failed removing message queue '%s'", queue.c_str());
    std::string error;
    std::unique_ptr<SLAVE_QUEUE> created = SLAVE_QUEUE::create(queue, max_messages, message_size, &error);
    if (created == nullptr) {
        q2d::CCLog("Failed to create message queue '%s', error: '%s'", queue.c_str(), error.c_str());
        return nullptr;
    }
    // Recorded only once created, so remove_queue_names or the destructor deletes exactly the
    // names this slave made.
    queue_names.push_back(queue);
    return created;
}

// Stored in the process-wide static, so it holds for every slave, including those created later.
void SLAVE::set_program_folder(const std::string& folder) { program_folder_override() = folder; }

std::string SLAVE::program_folder() {
    std::string folder = program_folder_override();
    if (folder.empty()) folder = q2d::CCFileUtils::sharedFileUtils()->getInstallationPath();
    // The trailing '/' lets start append the program name directly. An empty folder stays empty,
    // and start then gives posix_spawn the bare name, a path relative to the working directory,
    // since posix_spawn does not search PATH.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string slave_window_argument(const q2d::CCRect& rectangle, bool full_screen) {
    std::ostringstream text;
    // The classic locale keeps '.' as the decimal point with no digit grouping, so the text is the
    // same under any global locale.
    text.imbue(std::locale::classic());
    // Example: origin (10, 20), size 800 by 600, not full screen, gives "w10_20_800_600_w"; full
    // screen ends in "_f" instead.
    text << 'w' << rectangle.origin.x << '_' << rectangle.origin.y << '_' << rectangle.size.width << '_'
         << rectangle.size.height << '_' << (full_screen ? 'f' : 'w');
    return text.str();
}

std::vector<std::string> SLAVE::start_arguments() const {
    q2d::CCRect stored = GAME_CONFIG::get_named_window_rectangle(name.c_str());
    const SLAVE_WINDOW_RECTANGLE check{stored.origin.x, stored.origin.y, stored.size.width, stored.size.height};
    // A hand-edited settings file must not reach the slave's command line as a nonsense place.
    if (!window_rectangle_is_usable(check)) stored = q2d::CCRectZero;
    // None stored yet: the place planned clear of the table's window.
    if (stored.size.width <= 0.0f || stored.size.height <= 0.0f) stored = first_place;
    // Only the DMD slave follows the DMD full-screen setting; every other slave, the backbox and
    // feedback included, takes the backglass setting.
    const bool full_screen = name == SLAVE_NAME_DMD ? GAME_CONFIG::get_graphics_dmd_full_screen_mode_enabled()
                                                    : GAME_CONFIG::get_graphics_backglass_full_screen_mode_enabled();
    // Example: a DMD slave with no usable stored place and a zero first place gets "w0_0_0_0_w",
    // or "_f" at the end when full screen is on.
    return {executable.empty() ? std::string(kGameProgramName) : executable, "n" + name,
            slave_window_argument(stored, full_screen), "m" + std::to_string(SLAVE_MESSAGE_SIZE)};
}

void SLAVE::start() {
    // Without both queues there is nothing to talk over, so no process is started and pid stays
    // -1.
    if (!has_queues()) return;
    const std::vector<std::string> arguments = start_arguments();
    const std::string path = program_folder() + arguments[0];
    std::vector<char*> argv;
    // posix_spawn takes non-const pointers. The strings stay alive in arguments until the call
    // returns, and argv must end in a null.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The slave starts with default signal handling and nothing blocked, whatever the game has set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // These four get their default actions in the child, so a signal the game ignores, such as
    // SIGPIPE, is not ignored in the slave.
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal_number);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Without these flags the mask and defaults set above are not applied.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t started = -1;
    // The slave learns who its master is, so it can tell when the master has gone.
    std::vector<std::string> environment{slave_master_pid_entry()};
    // Any inherited entry for this variable is dropped, so the slave sees only this process's pid,
    // placed first in its environment.
    const std::string variable = std::string(SLAVE_MASTER_PID_VARIABLE) + "=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string(*entry).rfind(variable, 0) != 0) environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    // data() on the non-const strings gives char*. environment must outlive the posix_spawn call.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // With no file actions, the slave inherits the game's open descriptors except those marked
    // close-on-exec.
    const int result = posix_spawn(&started, path.c_str(), nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself instead of setting errno. A failure leaves pid
    // at -1.
    if (result != 0) {
        q2d::CCLog("Failed to start executable at '%s', errno: %d", path.c_str(), result);
        return;
    }
    pid = started;

    q2d::CCLog("Started slave '%s', waiting for ready message", name.c_str());
    // If READY is already queued, ready is set before any sleep.
    poll();
    float waited = 0.0f;
    while (!ready) {
        sleep_milliseconds(kReadyPollMilliseconds);
        waited += 0.1f;
        // One that has already ended will never answer.
        if (waited > kReadyWaitSeconds || reap()) {
            // start returns with ready false in both cases. A slave still running keeps its pid
            // and can still set ready in a later poll.
            q2d::CCLog("No ready message received from slave '%s'", name.c_str());
            return;
        }
        poll();
    }
    q2d::CCLog("Waited %f seconds", static_cast<double>(waited));
}

void SLAVE::poll() {
    // Reaps first, so an ended slave's pid and exit code are updated even when it sent nothing.
    reap();
    if (reply_queue == nullptr) return;
    unsigned char buffer[SLAVE_MESSAGE_SIZE];
    // A slave that sends without pause must not hold the game's frame.
    for (unsigned count = 0; count < SLAVE_REPLY_QUEUE_CAPACITY; ++count) {
        std::size_t size = 0;
        std::string error;
        // At most SLAVE_REPLY_QUEUE_CAPACITY messages per call; anything beyond that waits for the
        // next poll.
        const SLAVE_QUEUE::RESULT result = reply_queue->try_receive(buffer, sizeof buffer, &size, &error);
        if (result == SLAVE_QUEUE::EMPTY) return;
        if (result != SLAVE_QUEUE::OK) {
            q2d::CCLog("Error receiving message from slave '%s': '%s'", name.c_str(), error.c_str());
            return;
        }
        SLAVE_MESSAGE message;
        // A message of the wrong size is skipped, and reading goes on with the next.
        if (!slave_message_from_bytes(buffer, size, &message)) {
            q2d::CCLog("Received message from slave '%s' size %d, but expecting size %d", name.c_str(),
                       static_cast<int>(size), static_cast<int>(SLAVE_MESSAGE_SIZE));
            continue;
        }
        switch (message.type) {
            case static_cast<std::int32_t>(SLAVE_MESSAGE_TYPE::READY):
                q2d::CCLog("Slave '%s' is ready", name.c_str());
                ready = true;
                break;
            case static_cast<std::int32_t>(SLAVE_MESSAGE_TYPE::WINDOW_RECTANGLE): {
                const SLAVE_WINDOW_RECTANGLE& r = message.payload.window_rectangle;
                // A refused rectangle keeps the last good one, so end_all_slaves never stores a
                // place the slave could not reopen.
                if (!window_rectangle_is_usable(r)) {
                    q2d::CCLog("Refusing window rectangle %g, %g, %g by %g from slave '%s'", double(r.x), double(r.y),
                               double(r.width), double(r.height), name.c_str());
                    break;
                }
                window_rectangle = q2d::CCRect(r.x, r.y, r.width, r.height);
                break;
            }
            default:
                q2d::CCLog("Invalid message type %d from slave '%s'", message.type, name.c_str());
                break;
        }
    }
}

void SLAVE::send_message(const SLAVE_MESSAGE& message) {
    // With no command queue (refused prefix or failed creation), every message is dropped without
    // a log line.
    if (command_queue == nullptr) return;
    trace_sending(message.type, name);
    std::string error;
    switch (command_queue->try_send(&message, sizeof message, &error)) {
        case SLAVE_QUEUE::OK:
            // A message got through, so every type may log a full queue again.
            full_types_logged = 0;
            break;
        case SLAVE_QUEUE::FULL:
            log_queue_full(message.type);
            break;
        default:
            q2d::CCLog("Error sending message type %d to '%s', error: '%s'", message.type, name.c_str(),
                       error.c_str());
            break;
    }
}

void SLAVE::send_type_only_message(SLAVE_MESSAGE_TYPE type) { send_message(slave_message_make(type)); }

bool SLAVE::send_end(int milliseconds) {
    if (command_queue == nullptr) return false;
    trace_sending(static_cast<std::int32_t>(SLAVE_MESSAGE_TYPE::END), name);
    const SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::END);
    std::string error;
    // Unlike send_message, this waits up to milliseconds for room, so a full queue can hold
    // end_all_slaves for up to 1 s per slave.
    switch (command_queue->timed_send(&message, sizeof message, milliseconds, &error)) {
        case SLAVE_QUEUE::OK:
            return true;
        case SLAVE_QUEUE::FULL:
            // Cleared first, so a full queue on END is always logged, even if END's bit was
            // already set.
            full_types_logged = 0;
            log_queue_full(message.type);
            return false;
        default:
            q2d::CCLog("Error sending message type %d to '%s', error: '%s'", message.type, name.c_str(),
                       error.c_str());
            return false;
    }
}

bool SLAVE::reap() {
    // No process, never started or already reaped, counts as ended.
    if (pid <= 0) return true;
    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child runs, so reap never blocks.
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    if (result == 0) return false;
    if (result == pid) {
        if (WIFEXITED(status)) {
            // exit_code is set only on a normal exit; a slave ended by a signal keeps -1.
            exit_code = WEXITSTATUS(status);
            q2d::CCLog("Slave '%s' ended with exit code %d", name.c_str(), WEXITSTATUS(status));
        } else if (WIFSIGNALED(status)) {
            q2d::CCLog("Slave '%s' ended by signal %d", name.c_str(), WTERMSIG(status));
        }
    }
    // Reaped, or not a child of ours any more: either way there is nothing left to wait for.
    pid = -1;
    return true;
}

void SLAVE::signal(int signal_number, const char* why) {
    // kill with pid -1 or 0 would signal every process the game may signal, or its whole process
    // group, so those pids are never passed on.
    if (pid <= 0) return;
    q2d::CCLog("Sending signal %d to slave '%s' (pid %d): %s", signal_number, name.c_str(), static_cast<int>(pid), why);
    ::kill(pid, signal_number);
}

bool SLAVE::wait_for_exit(int milliseconds) {
    // A negative wait sets no deadline and loops until reaped; zero checks once. For example,
    // wait_for_exit(500) checks about every 5 ms, roughly 100 times, before returning false.
    const steady::time_point deadline = steady::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
    while (!reap()) {
        if (milliseconds >= 0 && steady::now() >= deadline) return false;
        sleep_milliseconds(5);
    }
    return true;
}

// --- SLAVE_WITH_DOT_MATRIX_DISPLAY ---------------------------------------------------------------

SLAVE_WITH_DOT_MATRIX_DISPLAY::SLAVE_WITH_DOT_MATRIX_DISPLAY(const std::string& slave_name, const std::string& program)
    : SLAVE(slave_name, program) {
    // Frame messages are DOT_MATRIX_DISPLAY_FRAME_SIZE, not SLAVE_MESSAGE_SIZE. The name is added
    // to queue_names after the two base queues, so it is removed with them.
    frame_queue =
        create_message_queue(SLAVE_FRAME_QUEUE_SUFFIX, SLAVE_FRAME_QUEUE_CAPACITY, DOT_MATRIX_DISPLAY_FRAME_SIZE);
}

SLAVE_WITH_DOT_MATRIX_DISPLAY::~SLAVE_WITH_DOT_MATRIX_DISPLAY() = default;

void SLAVE_WITH_DOT_MATRIX_DISPLAY::send_dot_matrix_display_frame(const std::uint8_t* page) {
    if (frame_queue == nullptr || page == nullptr) return;
    std::string error;
    // A full queue drops the frame: the next one replaces it anyway.
    if (frame_queue->try_send(page, DOT_MATRIX_DISPLAY_FRAME_SIZE, &error) == SLAVE_QUEUE::FAILED) {
        q2d::CCLog("Error sending dot matrix display data message to '%s', error: '%s'", name.c_str(), error.c_str());
    }
}

// --- SLAVE_MANAGER ---------------------------------------------------------------------------------

SLAVE_MANAGER* SLAVE_MANAGER::instance() {
    // Built on the first call, once even if several threads call at the same time. Nothing deletes
    // it.
    static auto* manager = new SLAVE_MANAGER();
    return manager;
}

SLAVE_MANAGER::~SLAVE_MANAGER() = default;

void SLAVE_MANAGER::set_button_lights(SLAVE_BUTTON_LIGHTS* lights) { button_lights() = lights; }

q2d::CCRect SLAVE_MANAGER::plan_first_windows(const std::vector<q2d::CCRect>& displays, const q2d::CCRect& master,
                                              int monitor_count, bool external_dmd) {
    // The windows top to bottom with their shares of a shared monitor: the backglass above the
    // display, as in a cabinet's backbox. An outside display program opens no window.
    std::vector<std::pair<std::string, float>> windows;
    // Two monitors: one backbox window takes the whole further monitor. Otherwise the backglass
    // gets 3 shares and the display 1, so a shared height splits three quarters to one quarter.
    // With an outside display program only the backglass is planned.
    if (monitor_count == 2) {
        windows = {{SLAVE_NAME_BACKBOX, 1.0f}};
    } else {
        windows = {{SLAVE_NAME_BACKGLASS, 3.0f}};
        if (!external_dmd) windows.emplace_back(SLAVE_NAME_DMD, 1.0f);
    }
    std::vector<float> heights;
    for (const auto& window : windows) heights.push_back(window.second);
    // places.slaves follows the order of heights, one entry per window, which lets index i pair a
    // name with its place.
    const FIRST_WINDOW_PLACES places = first_window_places(displays, master, heights);
    // Replaces any earlier plan, so only the latest call's places reach the slaves.
    first_places.clear();
    for (std::size_t i = 0; i < windows.size(); ++i) first_places.emplace_back(windows[i].first, places.slaves[i]);
    return places.master;
}

void SLAVE_MANAGER::add_and_start(std::unique_ptr<SLAVE> slave) {
    // Matched by name and set before start, because start_arguments reads first_place. A slave
    // with no planned place keeps a zero first place.
    for (const auto& [name, place] : first_places) {
        if (name == slave->get_name()) slave->set_first_place(place);
    }
    slaves.push_back(std::move(slave));
    // start blocks for up to 10 s while the slave gets ready; the slave is kept even if it never
    // reports ready.
    slaves.back()->start();
}

void SLAVE_MANAGER::create_slaves(int monitor_count, const std::string& dmd_program,
                                  const std::string& feedback_program) {
    external_dmd_program = !dmd_program.empty();
    monitors = monitor_count;
    // Two monitors: one backbox slave holds the display queue and serves as both the display and
    // the backglass slave. Any other count makes a display slave (the outside program when one is
    // named) and a backglass slave running the game program.
    if (monitor_count == 2) {
        add_and_start(std::make_unique<SLAVE_WITH_DOT_MATRIX_DISPLAY>(SLAVE_NAME_BACKBOX, std::string()));
        dot_matrix_display_index = backglass_index = static_cast<int>(slaves.size()) - 1;
        backbox_slave = true;
    } else {
        add_and_start(std::make_unique<SLAVE_WITH_DOT_MATRIX_DISPLAY>(SLAVE_NAME_DMD, dmd_program));
        dot_matrix_display_index = static_cast<int>(slaves.size()) - 1;
        add_and_start(std::make_unique<SLAVE>(SLAVE_NAME_BACKGLASS, std::string()));
        backglass_index = static_cast<int>(slaves.size()) - 1;
    }
    // A feedback slave is made only when a program is named; it never gets a planned place.
    if (!feedback_program.empty()) {
        add_and_start(std::make_unique<SLAVE>(SLAVE_NAME_FEEDBACK, feedback_program));
        feedback_index = static_cast<int>(slaves.size()) - 1;
    }
}

void SLAVE_MANAGER::poll(float) {
    for (const std::unique_ptr<SLAVE>& slave : slaves) slave->poll();
}

SLAVE* SLAVE_MANAGER::backglass_slave() const {
    // NONE marks an index that was never set. slaves is only appended to, so an index, once set,
    // stays valid.
    return backglass_index == NONE ? nullptr : slaves[static_cast<size_t>(backglass_index)].get();
}

SLAVE_WITH_DOT_MATRIX_DISPLAY* SLAVE_MANAGER::dot_matrix_display_slave() {
    if (dot_matrix_display_index == NONE) return nullptr;
    // The static_cast holds because create_slaves sets this index only for a
    // SLAVE_WITH_DOT_MATRIX_DISPLAY.
    return static_cast<SLAVE_WITH_DOT_MATRIX_DISPLAY*>(slaves[static_cast<size_t>(dot_matrix_display_index)].get());
}

SLAVE* SLAVE_MANAGER::feedback_slave() const {
    return feedback_index == NONE ? nullptr : slaves[static_cast<size_t>(feedback_index)].get();
}

void slave_fill_cabinet_outputs(CABINET_OUTPUTS* outputs) {
    // Zeroed first, so with no button lights object the three button lights are sent as off.
    std::memset(outputs, 0, sizeof *outputs);
    for (int i = 0; i < SLAVE_FLASHER_COUNT; ++i) outputs->flasher_intensities[i] = flasher_intensity(i);
    // The arrays are filled index for index from the machine's counts; the asserts stop the build
    // if the counts differ.
    static_assert(SLAVE_SOLENOID_COUNT == COIL_COUNT);
    for (int i = 0; i < SLAVE_SOLENOID_COUNT; ++i) outputs->solenoids[i] = coil_is_active(i) ? 1 : 0;
    static_assert(SLAVE_FLIPPER_COUNT == FLIPPER_COUNT);
    for (int i = 0; i < SLAVE_FLIPPER_COUNT; ++i) {
        // A flipper counts as on while either its power or its hold is on.
        outputs->flippers[i] = (flippers[i].power_on != 0 || flippers[i].hold_on != 0) ? 1 : 0;
    }
    if (SLAVE_BUTTON_LIGHTS* lights = button_lights()) {
        outputs->button_lights[SLAVE_BUTTON_LIGHT_START] = lights->start_button_lit() ? 1 : 0;
        outputs->button_lights[SLAVE_BUTTON_LIGHT_FIRE] = lights->fire_button_lit() ? 1 : 0;
        outputs->button_lights[SLAVE_BUTTON_LIGHT_MAGNOSAVE] = lights->magnosave_button_lit() ? 1 : 0;
    }
}

void slave_fill_light_levels(LIGHT_LEVELS* levels) {
    std::memset(levels, 0, sizeof *levels);
    for (int i = 0; i < SLAVE_LIGHT_GROUP_COUNT; ++i) levels->light_groups[i] = light_group_intensity(i);
    // The speaker panel's single lights are drawn only at the full light size.
    if (GAME_CONFIG::get_graphics_light_size() != GAME_CONFIG::LIGHT_SIZE_FULL) return;
    // Below full light size, lamps and flashers stay zero from the memset, and only the light
    // groups carry values.
    for (int i = 0; i < SLAVE_LAMP_COUNT; ++i) levels->lamps[i] = lamp_intensity(i);
    for (int i = 0; i < SLAVE_FLASHER_COUNT; ++i) levels->flashers[i] = flasher_intensity(i);
}

void SLAVE_MANAGER::send_feedback_state() {
    SLAVE* slave = feedback_slave();
    // No feedback program was named, so nothing is built or sent.
    if (slave == nullptr) return;
    SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::CABINET_OUTPUTS);
    slave_fill_cabinet_outputs(&message.payload.cabinet_outputs);
    slave->send_message(message);
}

void SLAVE_MANAGER::send_light_values() {
    SLAVE* slave = backglass_slave();
    if (slave == nullptr) return;
    SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::LIGHT_LEVELS);
    slave_fill_light_levels(&message.payload.light_levels);
    slave->send_message(message);
}

void SLAVE_MANAGER::send_dot_matrix_display_settings() {
    // The outside display program places nothing.
    if (external_dmd_program) return;
    // The backbox slave also answers here, since its index is both the display and the backglass
    // index.
    SLAVE* slave = dot_matrix_display_slave();
    if (slave == nullptr) return;
    SLAVE_MESSAGE position = slave_message_make(SLAVE_MESSAGE_TYPE::DMD_POSITION);
    position.payload.position = {GAME_CONFIG::get_graphics_dot_matrix_position_x(),
                                 GAME_CONFIG::get_graphics_dot_matrix_position_y()};
    slave->send_message(position);
    SLAVE_MESSAGE scale = slave_message_make(SLAVE_MESSAGE_TYPE::DMD_SCALE);
    scale.payload.scale = {GAME_CONFIG::get_graphics_dot_matrix_scale(),
                           GAME_CONFIG::get_graphics_dot_matrix_y_scale_multiplier()};
    slave->send_message(scale);
    SLAVE_MESSAGE flipped = slave_message_make(SLAVE_MESSAGE_TYPE::DMD_FLIPPED);
    flipped.payload.flag = GAME_CONFIG::get_graphics_dot_matrix_flipped() ? 1 : 0;
    slave->send_message(flipped);
    // A window of its own also follows its own rotation and full-screen setting.
    if (dot_matrix_display_index != backglass_index) {
        // Rotation and full screen go only to a display slave with its own window. With a backbox,
        // the display and backglass share one slave and one window, so these are skipped.
        SLAVE_MESSAGE rotation = slave_message_make(SLAVE_MESSAGE_TYPE::SCREEN_ROTATION);
        rotation.payload.rotation = static_cast<std::int32_t>(GAME_CONFIG::get_graphics_dmd_screen_rotation());
        slave->send_message(rotation);
        SLAVE_MESSAGE full_screen = slave_message_make(SLAVE_MESSAGE_TYPE::FULL_SCREEN);
        full_screen.payload.flag = GAME_CONFIG::get_graphics_dmd_full_screen_mode_enabled() ? 1 : 0;
        slave->send_message(full_screen);
    }
}

void SLAVE_MANAGER::send_speaker_panel_settings() {
    SLAVE* slave = backglass_slave();
    if (slave == nullptr) return;
    SLAVE_MESSAGE position = slave_message_make(SLAVE_MESSAGE_TYPE::SPEAKER_PANEL_POSITION);
    position.payload.position = {GAME_CONFIG::get_graphics_speaker_panel_position_x(),
                                 GAME_CONFIG::get_graphics_speaker_panel_position_y()};
    slave->send_message(position);
    SLAVE_MESSAGE scale = slave_message_make(SLAVE_MESSAGE_TYPE::SPEAKER_PANEL_SCALE);
    scale.payload.scale = {GAME_CONFIG::get_graphics_speaker_panel_scale(),
                           GAME_CONFIG::get_graphics_speaker_panel_y_scale_multiplier()};
    slave->send_message(scale);
}

void SLAVE_MANAGER::end_all_slaves() {
    // The grace deadline counts from here, so time spent polling and sending END comes out of the
    // 2 s.
    const steady::time_point started = steady::now();
    for (const std::unique_ptr<SLAVE>& slave : slaves) {
        // The last report: where the player left the window.
        slave->poll();
        // A slave that never reported stores a zero rectangle, which start_arguments treats as no
        // place and replaces with the first place at the next start.
        GAME_CONFIG::set_named_window_rectangle(slave->get_name().c_str(), slave->get_window_rectangle());
    }
    std::vector<bool> told(slaves.size(), false);
    // END goes to every slave before any waiting, so all of them shut down in parallel. A slave
    // without a command queue gets false.
    for (size_t i = 0; i < slaves.size(); ++i) told[i] = slaves[i]->send_end(kEndSendMilliseconds);

    // Those that were told get their grace; one whose queue stayed full is stuck and waits no longer.
    const steady::time_point deadline = started + std::chrono::milliseconds(kEndGraceMilliseconds);
    // Checks every 5 ms until every told slave is reaped or the deadline passes. Slaves that were
    // not told are not waited for.
    for (;;) {
        bool waiting = false;
        for (size_t i = 0; i < slaves.size(); ++i) {
            if (told[i] && !slaves[i]->reap()) waiting = true;
        }
        if (!waiting || steady::now() >= deadline) break;
        sleep_milliseconds(5);
    }
    bool signalled = false;
    for (size_t i = 0; i < slaves.size(); ++i) {
        // reap is true both for slaves that ended and for those never started, so only a running
        // process gets SIGTERM, whether told or not.
        if (slaves[i]->reap()) continue;
        // The reason gives the grace in whole seconds; for example, 2000 ms reads as 2 s.
        const std::string why = told[i] ? "still running " + std::to_string(kEndGraceMilliseconds / 1000) +
                                              " s after its end message"
                                        : "its end message could not be sent";
        slaves[i]->signal(SIGTERM, why.c_str());
        signalled = true;
    }
    if (signalled) {
        // One shared 500 ms for all signalled slaves: each waits only for what is left, so the
        // total stays near 500 ms however many there are.
        const steady::time_point kill_at = steady::now() + std::chrono::milliseconds(kTerminateGraceMilliseconds);
        for (const std::unique_ptr<SLAVE>& slave : slaves) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kill_at - steady::now()).count();
            // Slaves already reaped return true at once. Once kill_at has passed, each remaining
            // slave gets a single check before SIGKILL.
            if (slave->wait_for_exit(left > 0 ? static_cast<int>(left) : 0)) continue;
            slave->signal(SIGKILL, "still running after SIGTERM");
            slave->wait_for_exit(-1);
        }
    }
    // Nobody reads them any more: nothing is left behind in /dev/shm.
    for (const std::unique_ptr<SLAVE>& slave : slaves) slave->remove_queue_names();
}
