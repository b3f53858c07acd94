// Linked into every test program of the sanitizer build: LeakSanitizer reads the project's list of
// what system libraries (D-Bus, the Mesa GL driver) keep for the life of the process. Set here, not
// in the environment, so it holds however a test is started.
#include "tests/support/sanitizer_options.h"

extern "C" const char* __lsan_default_options() {
    return "suppressions=" QUORVEX_LSAN_SUPPRESSIONS ":print_suppressions=0:" QUORVEX_LSAN_COMMON_OPTIONS;
}
