# Device and resources, scene and overlay. No window system and no backend
# here: each program links the ones it runs on (the game the OpenGL backend
# and SDL, the tests the recording backend and the scripted platform).
add_library(vantar_render STATIC
  ${CMAKE_CURRENT_LIST_DIR}/graphics_resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlay.cpp)
target_include_directories(vantar_render PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vantar_render PUBLIC vantar_render_math vantar_game vantar_render_loaders)
