# The recording backend for tests: defines Direct3DCreate8, draws nothing,
# needs no display.
add_library(vantar_render_recording STATIC ${CMAKE_CURRENT_LIST_DIR}/graphics_recording.cpp)
target_include_directories(vantar_render_recording PUBLIC ${CMAKE_SOURCE_DIR})
