# The BMP and X file decoders and the utility loaders built on them; shared
# by every backend.
add_library(vantar_render_loaders STATIC
  ${CMAKE_CURRENT_LIST_DIR}/file_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics_loaders.cpp)
target_include_directories(vantar_render_loaders PUBLIC ${CMAKE_SOURCE_DIR})
