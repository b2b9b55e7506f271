# The sound generator: make_sounds writes data/kako.wav and data/kago.wav.
# The committed files are its output; `cmake --build . --target sounds`
# rewrites them in the source tree.
add_library(vantar_sound_synth STATIC ${CMAKE_CURRENT_LIST_DIR}/wave_file.cpp ${CMAKE_CURRENT_LIST_DIR}/sound_synth.cpp)
add_executable(make_sounds ${CMAKE_CURRENT_LIST_DIR}/make_sounds.cpp)
target_link_libraries(make_sounds PRIVATE vantar_sound_synth)
add_custom_target(sounds
  COMMAND make_sounds ${CMAKE_SOURCE_DIR}/data
  COMMENT "Synthesising data/kako.wav and data/kago.wav")
