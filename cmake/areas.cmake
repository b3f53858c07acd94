# One static library per area: every .cpp of the area's folder (not its sub-folders).
function(quorvex_area_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT sources)
    # Headers only: an empty unit keeps it a normal library.
    set(sources ${CMAKE_BINARY_DIR}/quorvex_empty_unit.cpp)
    file(CONFIGURE OUTPUT ${sources} CONTENT "// headers only\n")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE quorvex_warnings)
endfunction()

# Test code is compiled with less optimisation than the game and without debug information: the
# gtest macros' expansions cost more to optimise (and describe) than to run, a failing check names
# its own file and line, and what a test exercises is in the game's libraries, compiled as the game
# is.
function(quorvex_test_options target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g0>")
endfunction()

# One test program per area: every .cpp of the test folder, run by ctest suite by suite: a process
# for each case costs more than most cases do (a second where the GL driver is loaded).
include(${CMAKE_CURRENT_LIST_DIR}/gtest_suites.cmake)
function(quorvex_area_tests name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # In a batch each test file is an included file, and GCC warns of a TEST_F whose fixture sits in
  # an unnamed namespace as it would of a header's class seen by several units: here one sees it.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock quorvex_warnings)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  quorvex_test_options(${name})
  if(QUORVEX_SANITIZE)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/sanitizer_options.cpp)
    target_compile_definitions(${name} PRIVATE
                               QUORVEX_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/support/leaks.supp")
  endif()
  set(properties ENVIRONMENT "QUORVEX_TEST_TMP=${CMAKE_BINARY_DIR}/test_tmp")
  if(name IN_LIST QUORVEX_SHOWN_WINDOW_TESTS)
    list(APPEND properties RESOURCE_LOCK shown_windows)
  endif()
  quorvex_suite_tests(${name} MAX_CASES 8 PROPERTIES ${properties})
endfunction()
