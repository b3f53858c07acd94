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

# One test program per area: every .cpp of the test folder, run by ctest case by case.
function(quorvex_area_tests name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock quorvex_warnings)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(QUORVEX_SANITIZE)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/sanitizer_options.cpp)
    target_compile_definitions(${name} PRIVATE
                               QUORVEX_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/support/leaks.supp")
  endif()
  # Names without the parameter's bytes, so they are stable and fit a terminal; a timeout, so a
  # hang fails in minutes instead of using up the whole run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QUORVEX_TEST_TMP=${CMAKE_BINARY_DIR}/test_tmp" TIMEOUT 300)
endfunction()
