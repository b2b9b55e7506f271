# The OpenGL 3.3 core backend: defines Direct3DCreate8 and draws through
# SDL2's GL context, with libepoxy for the entry points, SDL2_ttf and
# fontconfig for the fonts.
add_library(vantar_render_gl STATIC
  ${CMAKE_CURRENT_LIST_DIR}/graphics_gl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_reference_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_state_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_shaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_programs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_vertex_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_render_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_present.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_draw_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_readback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_font.cpp)
target_include_directories(vantar_render_gl PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vantar_render_gl PUBLIC
  vantar_render_math vantar_picture_scale PkgConfig::SDL2 PkgConfig::SDL2_TTF PkgConfig::EPOXY PkgConfig::FONTCONFIG)
# The mip chains come from the image decoders.
if(TARGET vantar_render_loaders)
  target_link_libraries(vantar_render_gl PUBLIC vantar_render_loaders)
endif()
