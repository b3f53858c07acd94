#pragma once
// The leak checker's settings shared by the test programs of the sanitizer build and the programs
// they start.
//
// intercept_tls_get_addr=0: this toolchain's leak checker (GCC 12's) guesses the bounds of a dynamic
// TLS block from a header glibc has not written since 2.19. A block that malloc happens to place 16
// bytes past a page boundary (the Mesa driver's, loaded with the GL library) is then taken to start
// at a wild address, and the checker faults scanning it at exit ("Tracer caught signal 11"), in
// some runs and not others. Not intercepting leaves the dynamic TLS of loaded libraries out of the
// roots: that can only add reports, never hide one, and what those libraries keep is in leaks.supp.
#define QUORVEX_LSAN_COMMON_OPTIONS "intercept_tls_get_addr=0"
