# The main loop, over whichever window system, clock and graphics layer a
# program links: the game the SDL ones, the tests the scripted ones.
add_library(vantar_main_loop STATIC ${CMAKE_CURRENT_LIST_DIR}/main_loop.cpp ${CMAKE_CURRENT_LIST_DIR}/networked_match.cpp)
target_include_directories(vantar_main_loop PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vantar_main_loop PUBLIC vantar_tick vantar_input vantar_game vantar_sound_effects
                                              vantar_app_state vantar_journal vantar_net vantar_relay vantar_render)

# The game, from the platform's entry point. On the desktop it finds
# libtonebox.so beside itself, never in the working directory, and reads
# ./data/ from the working directory.
add_executable(vantar ${VANTAR_GAME_SOURCES})
target_link_libraries(vantar PRIVATE vantar_main_loop vantar_input vantar_game vantar_sound_effects
                                     vantar_app_state vantar_platform_sdl)
# Defined later in the build, under render/; names resolve at generate time.
target_link_libraries(vantar PRIVATE vantar_render vantar_render_gl ${VANTAR_GAME_LIBRARIES})
set_target_properties(vantar PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
target_compile_definitions(vantar PRIVATE VANTAR_VERSION="${PROJECT_VERSION}")
add_dependencies(vantar tonebox)
