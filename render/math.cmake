# The matrix utilities, shared by every backend and the renderer.
add_library(vantar_render_math STATIC ${CMAKE_CURRENT_LIST_DIR}/graphics_math.cpp)
target_include_directories(vantar_render_math PUBLIC ${CMAKE_SOURCE_DIR})
