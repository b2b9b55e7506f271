# make_assets writes the game's meshes and textures. The files in data/ are
# its output, committed; `cmake --build <dir> --target assets` makes them anew.
add_executable(make_assets ${CMAKE_CURRENT_LIST_DIR}/make_assets.cpp)
add_custom_target(assets
  COMMAND make_assets ${CMAKE_SOURCE_DIR}/data
  COMMENT "Writing the meshes and textures into data/")
