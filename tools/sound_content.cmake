# The table's sounds: effects synthesised from parameters, callouts spoken by espeak-ng and music
# from note data, written by soundgen from content/sound/ into the data root's sound/sfx and
# sound/music, where the game finds them by name ("sound/sfx/<name>.wav").

set(sound_content_dir ${CMAKE_SOURCE_DIR}/content/sound)
set(sound_sfx_dir ${QUORVEX_DATA_DIR}/sound/sfx)
set(sound_music_dir ${QUORVEX_DATA_DIR}/sound/music)

# Speech is part of the content: without the synthesiser the build cannot make it.
find_program(QUORVEX_ESPEAK_NG espeak-ng)
if(NOT QUORVEX_ESPEAK_NG)
  message(FATAL_ERROR "The speech synthesiser espeak-ng is missing: run scripts/setup (package espeak-ng)")
endif()

add_library(soundgen_core STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/soundgen/dsp.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/soundgen/sequencer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/soundgen/speech.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/soundgen/synth.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/soundgen/wav_file.cpp)
target_include_directories(soundgen_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(soundgen_core PRIVATE quorvex_warnings)
target_compile_options(soundgen_core PRIVATE -O2)

add_executable(soundgen ${CMAKE_CURRENT_SOURCE_DIR}/soundgen/main.cpp)
target_link_libraries(soundgen PRIVATE soundgen_core Threads::Threads quorvex_warnings)

# Every output is listed, so a missing one fails the build and each list rebuilds only its own.
function(sound_outputs list_file dir out_var)
  file(STRINGS ${list_file} lines REGEX "^[0-9]+[ \t]+[a-z0-9_]+")
  set(outputs)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[0-9]+[ \t]+([a-z0-9_]+)" matched "${line}")
    list(APPEND outputs ${dir}/${CMAKE_MATCH_1}.wav)
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()

sound_outputs(${sound_content_dir}/effects.txt ${sound_sfx_dir} sound_effect_outputs)
sound_outputs(${sound_content_dir}/speech.txt ${sound_sfx_dir} sound_speech_outputs)
file(STRINGS ${sound_content_dir}/music.txt music_lines REGEX "^track[ \t]")
set(sound_music_outputs)
foreach(line IN LISTS music_lines)
  string(REGEX MATCH "^track[ \t]+[0-9]+[ \t]+([a-z0-9_]+)" matched "${line}")
  list(APPEND sound_music_outputs ${sound_music_dir}/${CMAKE_MATCH_1}.wav)
endforeach()

add_custom_command(
  OUTPUT ${sound_effect_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${sound_sfx_dir}
  COMMAND soundgen effects --in ${sound_content_dir}/effects.txt --out ${sound_sfx_dir} --jobs 2
  DEPENDS soundgen ${sound_content_dir}/effects.txt
  COMMENT "Synthesising the sound effects"
  VERBATIM)
add_custom_command(
  OUTPUT ${sound_speech_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${sound_sfx_dir}
  COMMAND soundgen speech --in ${sound_content_dir}/speech.txt --out ${sound_sfx_dir} --jobs 2
  DEPENDS soundgen ${sound_content_dir}/speech.txt
  COMMENT "Speaking the callouts"
  VERBATIM)
add_custom_command(
  OUTPUT ${sound_music_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${sound_music_dir}
  COMMAND soundgen music --in ${sound_content_dir}/music.txt --out ${sound_music_dir} --jobs 2
  DEPENDS soundgen ${sound_content_dir}/music.txt
  COMMENT "Sequencing the music"
  VERBATIM)
add_custom_target(sound_data ALL DEPENDS ${sound_effect_outputs} ${sound_speech_outputs} ${sound_music_outputs})

# The listening page, on request: every effect in id order after its spoken id and name, for
# people to check them (build/<preset>/sound-listen.wav).
set(sound_listen_page ${CMAKE_BINARY_DIR}/sound-listen.wav)
add_custom_target(sound_listen
  COMMAND soundgen listen --effects ${sound_content_dir}/effects.txt --speech ${sound_content_dir}/speech.txt
          --sfx ${sound_sfx_dir} --out ${sound_listen_page} --jobs 2
  DEPENDS sound_data soundgen
  COMMENT "Writing the listening page ${sound_listen_page}"
  VERBATIM)
