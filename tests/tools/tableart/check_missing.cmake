# The check must fail when a pack lacks a file the renderer needs: copy the tiny "low" set, take
# away its first low-dynamic-range sheet, and expect tableart_check to say so.
file(REMOVE_RECURSE ${WORK})
file(COPY ${TINY}/gfx ${TINY}/extra_data DESTINATION ${WORK})
file(GLOB sheets ${WORK}/extra_data/vorlaskin/low/*/ldr/sprites/ldr_sheet_0.pvr)
if(NOT sheets)
  message(FATAL_ERROR "the tiny set has no ldr_sheet_0.pvr")
endif()
file(REMOVE ${sheets})
execute_process(COMMAND ${CHECK} --root ${WORK} --view low --quiet RESULT_VARIABLE result OUTPUT_VARIABLE output)
file(REMOVE_RECURSE ${WORK})
if(NOT result EQUAL 1 OR NOT output MATCHES "MISSING")
  message(FATAL_ERROR "the check passed a pack without its first sheet (status ${result}):\n${output}")
endif()
