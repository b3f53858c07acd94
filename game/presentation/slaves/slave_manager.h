#pragma once
// The master's side of the slave processes: the windows on further monitors (the backbox, or the
// display and the backglass) and an optional outside feedback program. Each slave is a process of
// its own, started with an argument vector and kept by its pid, talking to the game over two
// message queues (and a third for the display frames). After the start-up nothing here blocks: a
// slow or dead slave only loses messages. At the end every slave is told to end and, if it does
// not, is terminated, so no slave outlives the game.
#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/CCGeometry.h"
#include "game/presentation/dot_matrix_display.h"
#include "game/presentation/slave_protocol/slave_protocol.h"
#include "game/presentation/slave_protocol/slave_queue.h"
#include "game/presentation/table_renderer.h"

class SLAVE {
public:
    // Creates the command and reply queues (a leftover of an earlier run is removed first). An
    // empty executable is the game program itself.
    SLAVE(const std::string& name, const std::string& executable);
    virtual ~SLAVE();
    SLAVE(const SLAVE&) = delete;
    SLAVE& operator=(const SLAVE&) = delete;

    const std::string& get_name() const { return name; }
    const std::string& get_executable() const { return executable; }
    bool is_ready() const { return ready; }
    // Zero until the slave reports its window.
    q2d::CCRect get_window_rectangle() const { return window_rectangle; }
    bool has_queues() const { return command_queue != nullptr && reply_queue != nullptr; }
    // The process, or -1 when none was started (or it has been reaped).
    pid_t get_pid() const { return pid; }
    // Once reaped: its exit code, or -1 when a signal ended it (or it has not ended).
    int get_exit_code() const { return exit_code; }

    // The program's four arguments: its name, "n" + name, "w" + the stored window rectangle with
    // its full-screen letter, "m" + the message size.
    std::vector<std::string> start_arguments() const;
    // Where its window opens when none is stored (zero: where the window system puts it).
    void set_first_place(const q2d::CCRect& place) { first_place = place; }
    // Starts the program and waits up to 10 s for it to report ready.
    void start();
    // Reads every reply waiting; never blocks.
    void poll();
    // Without waiting: a full queue drops the message (logged).
    void send_message(const SLAVE_MESSAGE& message);
    void send_type_only_message(SLAVE_MESSAGE_TYPE type);
    // END, waiting at most that long for room; false when it could not be sent.
    bool send_end(int milliseconds);
    // Reaps the process if it has ended; true when there is no process left.
    bool reap();
    // Sends the signal to the process (logged); nothing when there is none.
    void signal(int signal_number, const char* why);
    // Waits for the process to end, at most that long (forever when negative); true when it has.
    bool wait_for_exit(int milliseconds);
    // Removes the queues' names (what is open stays usable); nothing is left in /dev/shm.
    void remove_queue_names();

    // Where the slave programs are found: the installation folder unless set (tests).
    static void set_program_folder(const std::string& folder);
    static std::string program_folder();

protected:
    std::string name;
    std::string executable;
    std::unique_ptr<SLAVE_QUEUE> command_queue;
    std::unique_ptr<SLAVE_QUEUE> reply_queue;
    q2d::CCRect window_rectangle;
    q2d::CCRect first_place;
    bool ready = false;
    pid_t pid = -1;
    int exit_code = -1;
    // The queue names, removed when the slave goes.
    std::vector<std::string> queue_names;
    // The message types whose queue-full line has been logged since the last message got through.
    std::uint32_t full_types_logged = 0;

    void log_queue_full(std::int32_t type);

    std::unique_ptr<SLAVE_QUEUE> create_message_queue(const std::string& suffix, unsigned max_messages,
                                                      std::size_t message_size);
};

// The slave that shows the display gets its frames on a third queue.
class SLAVE_WITH_DOT_MATRIX_DISPLAY : public SLAVE, public DOT_MATRIX_FRAME_SINK {
public:
    SLAVE_WITH_DOT_MATRIX_DISPLAY(const std::string& name, const std::string& executable);
    ~SLAVE_WITH_DOT_MATRIX_DISPLAY() override;
    // Without waiting: a full queue drops the frame silently.
    void send_dot_matrix_display_frame(const std::uint8_t* page) override;

private:
    std::unique_ptr<SLAVE_QUEUE> frame_queue;
};

// The START, FIRE and MAGNOSAVE button lights, from the in-game interface (dark until it is there).
class SLAVE_BUTTON_LIGHTS {
public:
    virtual ~SLAVE_BUTTON_LIGHTS() = default;
    virtual bool start_button_lit() = 0;
    virtual bool fire_button_lit() = 0;
    virtual bool magnosave_button_lit() = 0;
};

class SLAVE_MANAGER : public TABLE_RENDERER_SLAVES {
public:
    static constexpr int NONE = 2147483647;

    // The process's manager, created empty on first use and never deleted.
    static SLAVE_MANAGER* instance();

    SLAVE_MANAGER() = default;
    ~SLAVE_MANAGER() override;

    // Before the windows open: where the slave windows with no stored place open on this start,
    // clear of the table's window (`master`, zero when it has none). Gives the table window's
    // place, which is `master` itself when that has a size.
    q2d::CCRect plan_first_windows(const std::vector<q2d::CCRect>& displays, const q2d::CCRect& master,
                                   int monitor_count, bool external_dmd_program);
    // Creates and starts the slaves for the monitor count (2 or 3): empty program names mean
    // option d or f named none. Each start waits for its slave, up to 10 s.
    void create_slaves(int monitor_count, const std::string& dmd_program, const std::string& feedback_program);
    // Reads every slave's replies; safe with no slaves. dt is not used.
    void poll(float dt);

    bool dmd_slave_is_external() const { return external_dmd_program; }
    int monitor_count() override { return monitors; }
    bool has_backbox_slave() override { return backbox_slave; }
    bool has_feedback_slave() override { return feedback_index != NONE; }
    SLAVE* backglass_slave() const;
    SLAVE_WITH_DOT_MATRIX_DISPLAY* dot_matrix_display_slave() override;
    SLAVE* feedback_slave() const;
    const std::vector<std::unique_ptr<SLAVE>>& get_slaves() const { return slaves; }

    void send_feedback_state() override;
    void send_light_values() override;
    void send_dot_matrix_display_settings();
    void send_speaker_panel_settings();
    // At the program's end: stores each slave's window rectangle under its name, sends it END (a
    // timed send of at most 1 s), gives the slaves 2 s to end, then terminates those still running.
    void end_all_slaves();

    // Null for dark buttons (not owned).
    static void set_button_lights(SLAVE_BUTTON_LIGHTS* lights);

private:
    void add_and_start(std::unique_ptr<SLAVE> slave);

    std::vector<std::unique_ptr<SLAVE>> slaves;
    std::vector<std::pair<std::string, q2d::CCRect>> first_places;
    int dot_matrix_display_index = NONE;
    int backglass_index = NONE;
    int feedback_index = NONE;
    bool backbox_slave = false;
    bool external_dmd_program = false;
    int monitors = 1;
};

// The cabinet outputs and light levels as the master sends them, from the machine's state now.
void slave_fill_cabinet_outputs(CABINET_OUTPUTS* outputs);
void slave_fill_light_levels(LIGHT_LEVELS* levels);
// The "w" argument's text for a rectangle and full-screen flag.
std::string slave_window_argument(const q2d::CCRect& rectangle, bool full_screen);
