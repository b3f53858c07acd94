/*
 * Implements the headless host, file, game-data and trace services and installs them as the
 * machine's global services. Data files are read only through open_data_file, which refuses
 * anything but a regular file. Each load request is counted by name, so tests can check what was
 * read. HEADLESS_MACHINE installs pointers to its own members, so the installed services are valid
 * only while that object lives, and its destructor uninstalls them.
 */
#include "game/machine/machine_services_headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A data file for reading, opened without blocking: anything but a regular file is refused.
FILE* open_data_file(const std::string& path) {
    // O_NONBLOCK keeps the open itself from stalling on a FIFO or device node before fstat can
    // reject it, and O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        machine_log("%s is not a regular file; it is not read", path.c_str());
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, "rb");
    // If fdopen fails, the descriptor is still owned here and must be closed. On success the FILE
    // owns it and fclose closes it.
    if (!file) ::close(fd);
    return file;
}

}  // namespace

void HEADLESS_HOST::log_line(const char* text) {
    // A null text is kept as an empty line, so lines gets one entry per call.
    lines.emplace_back(text ? text : "");
    if (!quiet) std::fprintf(stderr, "%s\n", text ? text : "");
}

bool HEADLESS_HOST::local_time(MACHINE_CALENDAR_TIME& out) {
    if (!clock_readable) return false;
    out = clock;
    return true;
}

void HEADLESS_HOST::exit_process(int status) {
    // _Exit skips atexit handlers and static destructors, so stdio buffers are flushed first to
    // keep logged output.
    std::fflush(nullptr);
    std::_Exit(status);
}

std::string HEADLESS_FILES::full_path(const char* name) const {
    // An empty result tells callers that there is no data file. For example, data_root "data" with
    // name "a.bin" gives "data/a.bin".
    if (data_root.empty() || !name) return std::string();
    return data_root + "/" + name;
}

int64_t HEADLESS_FILES::get_file_size(const char* name) {
    const std::string path = full_path(name);
    if (path.empty()) return -1;
    FILE* file = open_data_file(path);
    if (!file) return -1;
    int64_t size = -1;
    // The size is the stream's end offset. It stays -1 if the seek fails, and ftell's own -1
    // passes through.
    if (std::fseek(file, 0, SEEK_END) == 0) size = static_cast<int64_t>(std::ftell(file));
    std::fclose(file);
    return size;
}

int64_t HEADLESS_FILES::load_file_into(const char* name, void* buffer, int64_t capacity) {
    const std::string path = full_path(name);
    if (path.empty() || !buffer || capacity < 0) return -1;
    // The count is taken before the open, so a request for a missing or refused file is still
    // counted.
    ++reads[name];
    FILE* file = open_data_file(path);
    if (!file) return -1;
    // At most capacity bytes are read, so a longer file yields only its first capacity bytes and
    // that count is returned.
    const size_t count = std::fread(buffer, 1, static_cast<size_t>(capacity), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? -1 : static_cast<int64_t>(count);
}

bool HEADLESS_FILES::get_writable_path(const char* name, char* out, size_t capacity) {
    if (writable_dir.empty() || !name || !out) return false;
    const int written = std::snprintf(out, capacity, "%s/%s", writable_dir.c_str(), name);
    // Fails when snprintf had to truncate. For example, capacity 8 with a 9-character result gives
    // written 9, which is not below 8.
    return written >= 0 && static_cast<size_t>(written) < capacity;
}

bool HEADLESS_FILES::write_text_file(const char* full_path, const char* text) {
    if (!full_path || !text) return false;
    FILE* file = std::fopen(full_path, "w");
    if (!file) return false;
    const bool written = std::fputs(text, file) >= 0;
    // fclose runs even after a failed fputs, and its result counts too, because buffered text may
    // only reach the file at close.
    return (std::fclose(file) == 0) && written;
}

int32_t HEADLESS_FILES::reads_of(const std::string& name) const {
    const auto found = reads.find(name);
    return found == reads.end() ? 0 : found->second;
}

int32_t HEADLESS_GAME_DATA_FILE::load_game_data(void* record, size_t size) {
    ++loads;
    // Result codes are 0 when nothing is stored, 2 when the stored size differs or record is null,
    // and 1 after copying. loads is counted in every case.
    if (stored.empty()) return 0;
    if (stored.size() != size || !record) return 2;
    std::memcpy(record, stored.data(), size);
    return 1;
}

bool HEADLESS_GAME_DATA_FILE::save_game_data(const void* record, size_t size) {
    // A null record fails without counting a save. A size of zero stores nothing, which a later
    // load reports as 0.
    if (!record) return false;
    ++saves;
    const unsigned char* bytes = static_cast<const unsigned char*>(record);
    stored.assign(bytes, bytes + size);
    return true;
}

void RECORDING_TRACE::trace(const MACHINE_TRACE_EVENT& event) {
    // The text is copied into the entry and the event's pointer is nulled, so entries never point
    // at the caller's string. Read the text from ENTRY::text.
    ENTRY entry{event, event.text ? event.text : ""};
    entry.event.text = nullptr;
    entries.push_back(std::move(entry));
}

// Returns copies of the events only, and their text pointers are null.
std::vector<MACHINE_TRACE_EVENT> RECORDING_TRACE::of_kind(MACHINE_TRACE_KIND kind) const {
    std::vector<MACHINE_TRACE_EVENT> found;
    for (const ENTRY& entry : entries)
        if (entry.event.kind == kind) found.push_back(entry.event);
    return found;
}

// Construction installs the services without a trace. Call install again to add one.
HEADLESS_MACHINE::HEADLESS_MACHINE() { install(nullptr); }

HEADLESS_MACHINE::~HEADLESS_MACHINE() { machine_services_uninstall(); }

void HEADLESS_MACHINE::install(MACHINE_TRACE* trace) {
    // Every pointer refers into this object, so the object must outlive any code that uses the
    // installed services.
    MACHINE_SERVICES services;
    services.host = &host;
    services.files = &files;
    services.settings = &settings;
    services.game_data_file = &game_data_file;
    services.controls = &controls;
    services.sound = &sound;
    services.rumble = &rumble;
    services.presentation = &presentation;
    services.frontend = &frontend;
    services.trace = trace;
    machine_services_install(services);
}
