// Fuzz target of the display animation decoder: the input is an animation bank, loaded as bank 0
// through the machine's resource cache and played, animation by animation, through the display's
// frame step. Damaged data must end an animation with a log line, never read or write outside
// the buffers (the sanitizers watch) or leave a dot outside 0..15 (checked here).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"

namespace {

constexpr size_t MAX_BANK = 256 * 1024;
constexpr int32_t ANIMATIONS_PLAYED = 8;
constexpr int32_t PAGES_PER_ANIMATION = 40;

// Bank 0 is the input; every other file is missing.
class FUZZ_FILES final : public MACHINE_FILES {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;
    int64_t get_file_size(const char* name) override {
        return std::strcmp(name, "dat/gen/matrix/anims/anims0.dms") == 0 ? static_cast<int64_t>(size) : -1;
    }
    int64_t load_file_into(const char* name, void* buffer, int64_t capacity) override {
        if (get_file_size(name) < 0) return -1;
        const size_t count = capacity < static_cast<int64_t>(size) ? static_cast<size_t>(capacity) : size;
        if (count) std::memcpy(buffer, data, count);
        return static_cast<int64_t>(count);
    }
    bool get_writable_path(const char*, char*, size_t) override { return false; }
    bool write_text_file(const char*, const char*) override { return false; }
};

class QUIET_LOG final : public MACHINE_HOST {
public:
    void log_line(const char*) override {}
    bool local_time(MACHINE_CALENDAR_TIME&) override { return false; }
    void exit_process(int) override { std::abort(); }  // nothing here may be fatal
};

FUZZ_FILES files;
QUIET_LOG host;

void check_page(const uint8_t* page) {
    for (int32_t i = 0; i < DMD_PAGE_SIZE; ++i)
        if (page[i] > 15) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_BANK) return 0;
    MACHINE_SERVICES services;
    services.host = &host;
    services.files = &files;
    machine_services_install(services);
    files.data = data;
    files.size = size;

    machine_power_up_reset();
    resource_cache_init();
    dmd_anim_banks_create();
    dmd_anim_init();
    for (int32_t index = 0; index < ANIMATIONS_PLAYED; ++index) {
        // Every way of starting: plain, held, mirrored, and mirrored and held.
        const int32_t flags = index & (DMD_ANIM_MIRROR | DMD_ANIM_HOLD);
        dmd_anim_start(index, flags);
        for (int32_t step = 0; step < PAGES_PER_ANIMATION * 5; ++step) {
            dmd_frame_step();
            (void)dmd_anim_current();
        }
        check_page(dmd_work_frame);
        check_page(dmd_front_page());
    }
    dmd_anim_stop();
    for (int32_t step = 0; step < 5; ++step) dmd_frame_step();
    dmd_anim_banks_destroy();
    resource_free_all();
    machine_services_uninstall();
    return 0;
}
