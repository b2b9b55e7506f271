# The platform this build is for, and its source list: every piece of the
# game that is written once per platform (a twin) names the file it takes
# here, in cmake/platform_<name>.cmake, and the libraries it takes them
# from. The folders' own CMakeLists.txt read these lists and never ask
# which platform they are on.
#   linux    the desktop game on X11 and Wayland (platform_linux.cmake)
#   browser  the web page and vantar-sim under node, with emscripten
#            (platform_browser.cmake)
#   windows  the desktop game on 64-bit Windows, built with MinGW-w64
#            (platform_windows.cmake)
#
# Each list sets:
#   VANTAR_DYNLIB_SOURCES, _LIBRARIES      run-time loading (platform/dynamic_library.h)
#   VANTAR_TIMER_SOURCES                   the game's clock (platform/timer.h)
#   VANTAR_FILE_NAMES_SOURCES              command-line file names (app/file_names.h) and
#                                          the lock on the files written (app/file_lock.h)
#   VANTAR_WINDOW_SYSTEM_SOURCES, _LIBRARIES  the SDL window layer's platform part
#                                          (window_system_sdl_platform.h), the
#                                          prompt's warm-up (prompt_warm_up.h), what
#                                          signals do (process_signals.h) and a lost
#                                          display (display_loss.h)
#   VANTAR_GAME_SOURCES, _LIBRARIES        the game's entry point and what it links
#   VANTAR_RELAY_SOURCES, _LIBRARIES       the link to the online relay (net/relay.h)
#   VANTAR_SECURE_RANDOM_SOURCES, _LIBRARIES  the system's secure random numbers
#                                          (net/secure_random.h)
#   VANTAR_GL_SOURCES, _LIBRARIES          the OpenGL backend's font lookup
#                                          (render/gl/font_family.h), GL loading and
#                                          the window images shared with the
#                                          display (render/gl/window_surface_own.h)
#   VANTAR_TONEBOX_KIND, VANTAR_TONEBOX_SOURCES  SHARED (loaded at run time) or
#                                          STATIC (linked in, with its table)
#   VANTAR_TONEBOX_BUFFER_FRAMES           the sound library's mixing buffer, in frames
#   VANTAR_TOOLS                           the fragments of tools/ this platform builds
#   VANTAR_PACKAGE                         how the platform ships the game (run last)
# Sources are named from the top of the checkout.
if(EMSCRIPTEN)
  set(VANTAR_PLATFORM browser)
elseif(WIN32)
  set(VANTAR_PLATFORM windows)
else()
  set(VANTAR_PLATFORM linux)
endif()
set(platform_list ${CMAKE_SOURCE_DIR}/cmake/platform_${VANTAR_PLATFORM}.cmake)
if(NOT EXISTS ${platform_list})
  message(FATAL_ERROR "No source list for the ${VANTAR_PLATFORM} platform: write ${platform_list}")
endif()
include(${platform_list})

foreach(part DYNLIB TIMER FILE_NAMES WINDOW_SYSTEM GAME RELAY SECURE_RANDOM GL TONEBOX)
  list(TRANSFORM VANTAR_${part}_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
endforeach()
