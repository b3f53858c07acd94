# The libraries each benchmark links.
if(TARGET bench_engine_base)
  target_link_libraries(bench_engine_base PRIVATE q2d_base)
endif()
