# libtonebox.so: C entry points only, everything else hidden, so the game's
# dlsym sees exactly the seven names.
add_library(tonebox SHARED ${CMAKE_CURRENT_LIST_DIR}/tonebox.cpp ${CMAKE_CURRENT_LIST_DIR}/wave_check.cpp)
set_target_properties(tonebox PROPERTIES
  OUTPUT_NAME tonebox
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(tonebox PRIVATE PkgConfig::SDL2_MIXER PkgConfig::SDL2)
target_link_options(tonebox PRIVATE -Wl,--no-undefined)
