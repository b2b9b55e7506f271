# The browser, with emscripten: the game as a web page on WebGL 2, and
# vantar-sim under node. The libraries come from the static WebAssembly
# prefix scripts/web_prefix.sh builds (passed as CMAKE_PREFIX_PATH); run-time
# loading answers from the tables of the linked-in libraries, the sound
# library among them. The tests run from the desktop build (tests/web).
set(CMAKE_EXECUTABLE_SUFFIX .js)
set(VANTAR_BUILD_TESTS OFF)
set(VANTAR_BUILD_BENCH OFF)

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(Threads REQUIRED)
# The desktop build's names for the libraries, so that every folder links
# the same way.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE SDL2_ttf::SDL2_ttf-static)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_MIXER INTERFACE SDL2_mixer::SDL2_mixer-static)

set(VANTAR_DYNLIB_SOURCES platform/dynamic_library_linked.cpp)
set(VANTAR_DYNLIB_LIBRARIES)
set(VANTAR_TIMER_SOURCES platform/timer_posix.cpp)
set(VANTAR_FILE_NAMES_SOURCES app/file_names_posix.cpp app/file_lock_posix.cpp)
set(VANTAR_WINDOW_SYSTEM_SOURCES platform/window_system_sdl_browser.cpp platform/prompt_warm_up_none.cpp
                                 platform/process_signals_none.cpp platform/display_loss_none.cpp)
set(VANTAR_WINDOW_SYSTEM_LIBRARIES)
set(VANTAR_GAME_SOURCES app/main_browser.cpp app/tick_pacer.cpp)
set(VANTAR_GAME_LIBRARIES tonebox)
# The relay's link: nats.ws in the page, over the relay's WebSocket
# listener (the module is the page's fifth file, web/page.cmake).
set(VANTAR_RELAY_SOURCES net/relay_browser.cpp net/relay_queue.cpp)
set(VANTAR_RELAY_LIBRARIES)
set(VANTAR_SECURE_RANDOM_SOURCES net/secure_random_browser.cpp)
set(VANTAR_SECURE_RANDOM_LIBRARIES)
set(VANTAR_GL_SOURCES render/gl/font_family_none.cpp render/gl/window_surface_none.cpp)
set(VANTAR_GL_LIBRARIES)
set(VANTAR_TONEBOX_KIND STATIC)
set(VANTAR_TONEBOX_SOURCES tonebox/tonebox_linked.cpp)
# A page mixes on its own thread between animation frames, which may be
# 50 ms apart: a buffer of 5.8 ms would run dry between two.
set(VANTAR_TONEBOX_BUFFER_FRAMES 2048)
set(VANTAR_TOOLS)
set(VANTAR_PACKAGE ${CMAKE_SOURCE_DIR}/web/page.cmake)
