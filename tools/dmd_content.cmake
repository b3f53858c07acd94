# The dot-matrix display's content: fonts and images (dmdfont) and animation banks (dmdanim),
# written from content/dmd/ into the build tree's data root at build time.

# The root under which the machine's data files ("dat/...") are generated.
set(QUORVEX_DATA_DIR "${CMAKE_BINARY_DIR}/data" CACHE INTERNAL "Root of the generated machine data files")

find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)

add_executable(dmdfont ${CMAKE_CURRENT_SOURCE_DIR}/dmdfont/main.cpp)
target_link_libraries(dmdfont PRIVATE Freetype::Freetype quorvex_warnings)
target_include_directories(dmdfont PRIVATE ${CMAKE_SOURCE_DIR})

add_library(dmd_content STATIC ${CMAKE_CURRENT_SOURCE_DIR}/dmdanim/dms_encoder.cpp)
target_include_directories(dmd_content PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(dmd_content PRIVATE quorvex_warnings)

add_executable(dmdanim ${CMAKE_CURRENT_SOURCE_DIR}/dmdanim/main.cpp)
target_link_libraries(dmdanim PRIVATE dmd_content game_rules quorvex_warnings)

add_executable(dmdvideo ${CMAKE_CURRENT_SOURCE_DIR}/dmdvideo/main.cpp)
target_link_libraries(dmdvideo PRIVATE quorvex_warnings)
target_include_directories(dmdvideo PRIVATE ${CMAKE_SOURCE_DIR})

# The viewer plays the generated banks through the machine's decoder and writes PNG pictures.
add_executable(dmdview ${CMAKE_CURRENT_SOURCE_DIR}/dmdview/main.cpp)
target_link_libraries(dmdview PRIVATE game_rules game_machine PNG::PNG quorvex_warnings)

set(dmd_content_dir ${CMAKE_SOURCE_DIR}/content/dmd)
set(dmd_fonts_dir ${QUORVEX_DATA_DIR}/dat/gen/matrix/fonts)
set(dmd_anims_dir ${QUORVEX_DATA_DIR}/dat/gen/matrix/anims)
set(dmd_video_dir ${QUORVEX_DATA_DIR}/dat/gen/matrix/video)

# The fonts' sources are packaged fonts; say which package is missing rather than fail later.
file(STRINGS ${dmd_content_dir}/fonts.txt dmd_font_lines REGEX "^[^#].*")
set(dmd_font_outputs)
set(dmd_font_sources)
foreach(line IN LISTS dmd_font_lines)
  string(REGEX MATCH "^([^ \t]+)[ \t]+[0-9]+[ \t]+[0-9]+[ \t]+[0-9]+[ \t]+([^ \t]+)" matched "${line}")
  if(matched)
    list(APPEND dmd_font_outputs ${dmd_fonts_dir}/${CMAKE_MATCH_1})
    list(APPEND dmd_font_sources ${CMAKE_MATCH_2})
    if(NOT EXISTS ${CMAKE_MATCH_2})
      message(FATAL_ERROR "Display font source ${CMAKE_MATCH_2} is missing: run scripts/setup "
                          "(packages xfonts-base and fonts-dejavu-core)")
    endif()
  endif()
endforeach()

add_custom_command(
  OUTPUT ${dmd_font_outputs} ${dmd_fonts_dir}/maps.bit
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dmd_fonts_dir}
  COMMAND dmdfont --manifest ${dmd_content_dir}/fonts.txt --maps ${dmd_content_dir}/maps.txt --out ${dmd_fonts_dir}
  DEPENDS dmdfont ${dmd_content_dir}/fonts.txt ${dmd_content_dir}/maps.txt ${dmd_font_sources}
  COMMENT "Rasterising the display fonts and images"
  VERBATIM)

set(dmd_anim_outputs)
foreach(bank RANGE 0 16)
  list(APPEND dmd_anim_outputs ${dmd_anims_dir}/anims${bank}.dms)
endforeach()
add_custom_command(
  OUTPUT ${dmd_anim_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dmd_anims_dir}
  COMMAND dmdanim --manifest ${dmd_content_dir}/anims.txt --fonts ${dmd_fonts_dir} --out ${dmd_anims_dir}
  DEPENDS dmdanim ${dmd_content_dir}/anims.txt ${dmd_font_outputs} ${dmd_fonts_dir}/maps.bit
  COMMENT "Drawing the display animation banks"
  VERBATIM)

add_custom_command(
  OUTPUT ${dmd_video_dir}/tunnel.bin ${dmd_video_dir}/sprites.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dmd_video_dir}
  COMMAND dmdvideo --manifest ${dmd_content_dir}/video.txt --out ${dmd_video_dir}
  DEPENDS dmdvideo ${dmd_content_dir}/video.txt
  COMMENT "Drawing the video mode's tunnel and sprites"
  VERBATIM)

add_custom_target(dmd_data ALL DEPENDS ${dmd_font_outputs} ${dmd_fonts_dir}/maps.bit ${dmd_anim_outputs}
                                       ${dmd_video_dir}/tunnel.bin ${dmd_video_dir}/sprites.bin)

# Contact sheets of every animation and of the video pictures, on request, for people to look at:
# build/<preset>/dmd-view/.
set(dmd_view_dir ${CMAKE_BINARY_DIR}/dmd-view)
add_custom_target(dmd_view
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dmd_view_dir}
  COMMAND dmdview --data ${QUORVEX_DATA_DIR} --sheet ${dmd_view_dir}
  COMMAND dmdview --data ${QUORVEX_DATA_DIR} --video ${dmd_view_dir}
  DEPENDS dmd_data dmdview
  COMMENT "Writing contact sheets of the display content to ${dmd_view_dir}"
  VERBATIM)

# The runner finds the generated data by default and can write display pages as PNG.
if(TARGET machine_sim)
  target_compile_definitions(machine_sim PRIVATE QUORVEX_DATA_DIR="${QUORVEX_DATA_DIR}")
  target_link_libraries(machine_sim PRIVATE PNG::PNG)
  add_dependencies(machine_sim dmd_data)
  # A hundred simulated seconds of the attract pages after power-up, to watch (animated PNG) or
  # skim (a strip of one page a second).
  add_custom_target(dmd_attract
    COMMAND machine_sim --seconds 100 --dmd-record ${CMAKE_BINARY_DIR}/dmd-attract.png
            --dmd-strip ${CMAKE_BINARY_DIR}/dmd-attract-strip.png --dmd-every 1s
    DEPENDS machine_sim dmd_data
    COMMENT "Recording the attract pages into ${CMAKE_BINARY_DIR}/dmd-attract.png"
    VERBATIM)
endif()

# The bank decoder's fuzz target, in the sanitizer build. With gcc it runs under a standalone
# driver that mutates its inputs (a short deterministic run is one of the tests); with clang++
# installed, `dmd_anim_libfuzzer` builds it for libFuzzer (on request: it compiles the machine
# again with clang).
if(QUORVEX_SANITIZE)
  add_executable(dmd_anim_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/dmd_anim_fuzz.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/fuzz_main.cpp)
  target_link_libraries(dmd_anim_fuzz PRIVATE game_rules game_machine dmd_content quorvex_warnings)
  if(QUORVEX_TESTS)
    add_test(NAME DmdAnimFuzz.SeedsAndMutationsRunClean COMMAND dmd_anim_fuzz -runs=3000 -seed=7)
    set_tests_properties(DmdAnimFuzz.SeedsAndMutationsRunClean PROPERTIES TIMEOUT 300)
  endif()

  find_program(QUORVEX_CLANGXX NAMES clang++ clang++-14)
  if(QUORVEX_CLANGXX)
    file(GLOB dmd_fuzz_machine_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/machine/*.cpp
         ${CMAKE_SOURCE_DIR}/game/rules/*.cpp)
    set(dmd_libfuzzer ${CMAKE_CURRENT_BINARY_DIR}/fuzz/dmd_anim_libfuzzer)
    add_custom_command(
      OUTPUT ${dmd_libfuzzer}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fuzz
      COMMAND ${QUORVEX_CLANGXX} -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
              -I${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/dmd_anim_fuzz.cpp ${dmd_fuzz_machine_sources}
              -o ${dmd_libfuzzer}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/dmd_anim_fuzz.cpp ${dmd_fuzz_machine_sources}
      COMMENT "Building the bank decoder's fuzz target for libFuzzer with clang++"
      VERBATIM)
    add_custom_target(dmd_anim_libfuzzer DEPENDS ${dmd_libfuzzer})
  endif()
endif()
