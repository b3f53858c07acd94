// The sanitizer build's leak check, told about allocations that the system's libraries keep for
// the life of the process: D-Bus (opened by SDL's video) and the software GL driver.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q2D_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define Q2D_TEST_ASAN 1
#endif

#ifdef Q2D_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:swrast_dri.so\n";
}

void q2d_test_leak_check_pause() {
#ifdef Q2D_TEST_ASAN
    __lsan_disable();
#endif
}

void q2d_test_leak_check_resume() {
#ifdef Q2D_TEST_ASAN
    __lsan_enable();
#endif
}
