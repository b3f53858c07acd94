# The bitmap-font parser's fuzz target, in the sanitizer build, with its own driver that mutates
# font text (a short deterministic run is one of the tests). With clang++ installed,
# `fnt_parser_libfuzzer` builds it for libFuzzer (on request).
if(QUORVEX_SANITIZE)
  add_executable(fnt_parser_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fnt_parser_fuzz.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fnt_fuzz_main.cpp)
  target_link_libraries(fnt_parser_fuzz PRIVATE q2d_labels quorvex_warnings)
  target_include_directories(fnt_parser_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
  if(QUORVEX_TESTS)
    add_test(NAME FntParserFuzz.SeedsAndMutationsRunClean COMMAND fnt_parser_fuzz -runs=20000 -seed=7)
    set_tests_properties(FntParserFuzz.SeedsAndMutationsRunClean PROPERTIES TIMEOUT 300)
  endif()

  find_program(QUORVEX_CLANGXX NAMES clang++ clang++-14)
  if(QUORVEX_CLANGXX)
    set(fnt_libfuzzer ${CMAKE_CURRENT_BINARY_DIR}/fuzz/fnt_parser_libfuzzer)
    set(fnt_fuzz_sources ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fnt_parser_fuzz.cpp
                         ${CMAKE_SOURCE_DIR}/engine/nodes/labels/CCBMFontParser.cpp
                         ${CMAKE_SOURCE_DIR}/engine/nodes/labels/ccFontFileNames.cpp
                         ${CMAKE_SOURCE_DIR}/engine/nodes/labels/ccLabelText.cpp
                         ${CMAKE_SOURCE_DIR}/engine/platform/CCCommon.cpp
                         ${CMAKE_SOURCE_DIR}/engine/platform/CCPlatformPaths.cpp
                         ${CMAKE_SOURCE_DIR}/engine/base/CCGeometry.cpp)
    add_custom_command(
      OUTPUT ${fnt_libfuzzer}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fuzz
      COMMAND ${QUORVEX_CLANGXX} -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
              -I${CMAKE_SOURCE_DIR} ${fnt_fuzz_sources} -o ${fnt_libfuzzer}
      DEPENDS ${fnt_fuzz_sources}
      COMMENT "Building the bitmap-font parser's fuzz target for libFuzzer with clang++"
      VERBATIM)
    add_custom_target(fnt_parser_libfuzzer DEPENDS ${fnt_libfuzzer})
  endif()
endif()
