# The libraries each benchmark links.
if(TARGET bench_engine_base)
  target_link_libraries(bench_engine_base PRIVATE q2d_base)
endif()
if(TARGET bench_physics)
  # The whole machine, run on a test layout that tablec compiles into the build tree.
  target_link_libraries(bench_physics PRIVATE game_machine game_rules)
  target_compile_definitions(bench_physics PRIVATE QUORVEX_TABLE_LAYOUT_ROOT="${QUORVEX_TABLE_LAYOUT_ROOT}")
  add_dependencies(bench_physics table_test_layouts)
endif()
if(TARGET bench_sound_mixer)
  target_link_libraries(bench_sound_mixer PRIVATE game_sound)
endif()
