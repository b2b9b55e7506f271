# vantar-screenshot: one picture of each phase through the OpenGL backend.
add_executable(vantar-screenshot ${CMAKE_CURRENT_LIST_DIR}/screenshot.cpp)
target_link_libraries(vantar-screenshot PRIVATE vantar_render vantar_render_gl vantar_app_state vantar_platform_sdl)
