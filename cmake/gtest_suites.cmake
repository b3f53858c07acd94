# Test programs run one process per test suite instead of one per case, where every process pays a
# fixed start (a GL driver loaded, a context made) that often costs more than the case. ctest lists
# them as AREA.SUITE (AREA: the program's name without "test_"), or AREA.SUITE.partN where a long
# suite is split so that no one process holds too many cases. The cases are found when ctest starts,
# from the program itself, as gtest_discover_tests finds them; a failing case is named in its
# process's output.
set(QUORVEX_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/gtest_suites_list.cmake)

function(quorvex_suite_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAX_CASES" "PROPERTIES")
  if(NOT arg_MAX_CASES)
    set(arg_MAX_CASES 0)
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  set(list_file ${base}_tests.cmake)
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(EXISTS \"$<TARGET_FILE:${target}>\")
  if(NOT EXISTS \"${list_file}\" OR
     NOT \"${list_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR
     NOT \"${list_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    set(QUORVEX_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])
    set(QUORVEX_SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(QUORVEX_SUITES_OUT [==[${list_file}]==])
    set(QUORVEX_SUITES_MAX_CASES ${arg_MAX_CASES})
    set(QUORVEX_SUITES_PROPERTIES [==[${arg_PROPERTIES}]==])
    include([==[${QUORVEX_GTEST_SUITES_SCRIPT}]==])
  endif()
  include(\"${list_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
