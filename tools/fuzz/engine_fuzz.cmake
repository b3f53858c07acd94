# Fuzz targets of the engine's file readers (TMX maps, particle property lists), in the sanitizer
# build, run by the standalone driver over the seeds in seeds/ (a short deterministic run of each
# is one of the tests). The driver's own seed maker is the display banks', linked but unused here.
if(QUORVEX_SANITIZE)
  foreach(target tmx particle_plist)
    add_executable(${target}_fuzz ${CMAKE_CURRENT_LIST_DIR}/${target}_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/fuzz_main.cpp)
    target_link_libraries(${target}_fuzz PRIVATE dmd_content quorvex_warnings)
    target_include_directories(${target}_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
  endforeach()
  target_link_libraries(tmx_fuzz PRIVATE q2d_tilemaps)
  target_link_libraries(particle_plist_fuzz PRIVATE q2d_particles)
  if(QUORVEX_TESTS)
    add_test(NAME TmxFuzz.SeedsAndMutationsRunClean
             COMMAND tmx_fuzz -runs=2000 -seed=7 ${CMAKE_CURRENT_LIST_DIR}/seeds/tmx)
    add_test(NAME ParticlePlistFuzz.SeedsAndMutationsRunClean
             COMMAND particle_plist_fuzz -runs=2000 -seed=7 ${CMAKE_CURRENT_LIST_DIR}/seeds/particle_plist)
    set_tests_properties(TmxFuzz.SeedsAndMutationsRunClean ParticlePlistFuzz.SeedsAndMutationsRunClean
                         PROPERTIES TIMEOUT 300)
  endif()
endif()
