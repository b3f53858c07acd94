# Run by ctest (through the include file quorvex_suite_tests writes): lists the cases of
# QUORVEX_SUITES_PROGRAM and writes QUORVEX_SUITES_OUT, one test per suite (or per part of a suite
# of more than QUORVEX_SUITES_MAX_CASES cases).
execute_process(COMMAND ${QUORVEX_SUITES_PROGRAM} --gtest_list_tests
                WORKING_DIRECTORY ${QUORVEX_SUITES_DIR}
                OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the cases of ${QUORVEX_SUITES_PROGRAM} failed (${result}):\n${listing}\n${listing_errors}")
endif()

# Skipped only when every case of the process skipped and none failed: gtest's summary then ends
# with the list of the skipped ones.
set(all_skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")

set(properties "")
foreach(item IN LISTS QUORVEX_SUITES_PROPERTIES)
  string(APPEND properties " [==[${item}]==]")
endforeach()

# Suite names repeat across programs: each test is named after its program's area too.
get_filename_component(program ${QUORVEX_SUITES_PROGRAM} NAME)
string(REGEX REPLACE "^test_" "" program "${program}")

set(content "")
set(suites "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A parameter's or a type's description follows the name after "  #".
  string(REGEX REPLACE "  #.*" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite ${CMAKE_MATCH_1})
    list(APPEND suites ${suite})
    set(cases_${suite} "")
  elseif(line MATCHES "^  ([^ ]+)$" AND DEFINED suite)
    list(APPEND cases_${suite} ${CMAKE_MATCH_1})
  endif()
endforeach()

foreach(suite IN LISTS suites)
  list(LENGTH cases_${suite} count)
  if(count EQUAL 0)
    continue()
  endif()
  set(parts 1)
  if(QUORVEX_SUITES_MAX_CASES GREATER 0 AND count GREATER QUORVEX_SUITES_MAX_CASES)
    math(EXPR parts "(${count} + ${QUORVEX_SUITES_MAX_CASES} - 1) / ${QUORVEX_SUITES_MAX_CASES}")
  endif()
  foreach(part RANGE 1 ${parts})
    # Near-equal parts, in the program's order.
    math(EXPR first "(${part} - 1) * ${count} / ${parts}")
    math(EXPR end "${part} * ${count} / ${parts}")
    math(EXPR last "${end} - 1")
    if(parts EQUAL 1)
      set(name ${program}.${suite})
      set(filter "${suite}.*")
    else()
      set(name ${program}.${suite}.part${part})
      set(filter "")
      foreach(index RANGE ${first} ${last})
        list(GET cases_${suite} ${index} case)
        string(APPEND filter "${suite}.${case}:")
      endforeach()
      string(REGEX REPLACE ":$" "" filter "${filter}")
    endif()
    math(EXPR cases "${end} - ${first}")
    # A hang still fails within minutes: five for the first case, two for every further one.
    math(EXPR timeout "300 + 120 * (${cases} - 1)")
    string(APPEND content
      "add_test([==[${name}]==] [==[${QUORVEX_SUITES_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${QUORVEX_SUITES_DIR}]==] "
      "SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==]${properties} TIMEOUT ${timeout})\n")
  endforeach()
endforeach()
file(WRITE ${QUORVEX_SUITES_OUT} "${content}")
