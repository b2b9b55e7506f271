# The OpenGL backend, 3.3 core on the desktop and OpenGL ES 3.0 on WebGL 2
# in the browser (gl_api.h): defines Direct3DCreate8 and draws through
# SDL2's GL context, with SDL2_ttf for the fonts. The platform's list adds
# how the fonts are found and how GL is loaded (libepoxy and fontconfig on
# Linux). The one list of the backend's files, for every platform.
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
  ${CMAKE_CURRENT_LIST_DIR}/window_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_draw_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_readback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gl_font.cpp
  ${VANTAR_GL_SOURCES})
target_include_directories(vantar_render_gl PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vantar_render_gl PUBLIC
  vantar_render_math vantar_surface_scale PkgConfig::SDL2 PkgConfig::SDL2_TTF ${VANTAR_GL_LIBRARIES})
# The mip chains come from the image decoders.
target_link_libraries(vantar_render_gl PUBLIC vantar_render_loaders)
