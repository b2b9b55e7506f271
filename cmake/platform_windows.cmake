# 64-bit Windows, cross-built with MinGW-w64 (cmake/mingw-w64-x86_64.cmake):
# vantar.exe, vantar-sim.exe and tonebox.dll, the zip and the installer
# (windows/package.cmake), and the tests under wine (windows/tests.cmake).
# The libraries come from the prefix scripts/windows_prefix.sh builds
# (passed as CMAKE_PREFIX_PATH): SDL2, SDL2_mixer, SDL2_ttf and libepoxy as
# DLLs beside the game, the NATS C client linked in.
# The tests are the Windows build's own list: one ctest test per program
# run under wine, not one per case as the desktop's test folders register.
set(VANTAR_BUILD_TESTS OFF)
set(VANTAR_BUILD_BENCH OFF)
option(VANTAR_WINDOWS_TESTS "Build the tests that run under wine" ON)

# SDL's header would rename main to SDL_main for its SDL2main wrapper; the
# game has its own entry point, which the C run-time calls.
add_compile_definitions(SDL_MAIN_HANDLED)
# The C++ and threads run-time go into each program and DLL (no
# libstdc++-6.dll or libwinpthread-1.dll to ship); the prefix's DLLs stay
# DLLs, linked by their import libraries' full paths.
add_link_options(-static)

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(Threads REQUIRED)
find_path(VANTAR_EPOXY_INCLUDE epoxy/gl.h REQUIRED)
find_library(VANTAR_EPOXY_LIBRARY NAMES epoxy.dll epoxy REQUIRED)
# The desktop build's names for the libraries, so that every folder links
# the same way.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE SDL2_ttf::SDL2_ttf)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_MIXER INTERFACE SDL2_mixer::SDL2_mixer)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY INTERFACE ${VANTAR_EPOXY_INCLUDE})
target_link_libraries(PkgConfig::EPOXY INTERFACE ${VANTAR_EPOXY_LIBRARY})

set(VANTAR_DYNLIB_SOURCES platform/dynamic_library_windows.cpp)
set(VANTAR_DYNLIB_LIBRARIES)
set(VANTAR_TIMER_SOURCES platform/timer_windows.cpp)
set(VANTAR_FILE_NAMES_SOURCES app/file_names_windows.cpp app/file_lock_windows.cpp)
# No POSIX signals and no display that can go away: a Windows program is
# asked to end through its window (SDL's close event), and the desktop
# stays.
set(VANTAR_WINDOW_SYSTEM_SOURCES platform/window_system_sdl_windows.cpp platform/prompt_warm_up_none.cpp
                                 platform/process_signals_none.cpp platform/display_loss_none.cpp)
set(VANTAR_WINDOW_SYSTEM_LIBRARIES winmm)
# The standard streams as a Linux user finds them (console_windows.cpp): a
# source of the program itself, since a static library's object that
# nothing calls would be left out. The first frames' warm-up is the game's
# own code; the empty warm-up never starts it.
set(VANTAR_GAME_SOURCES app/main.cpp app/first_frames_warm_up.cpp app/desktop_start_windows.cpp
                         platform/console_windows.cpp)
set(VANTAR_GAME_LIBRARIES)
# The relay's link: the NATS C client, nats.c built static without TLS into
# the prefix; the Windows sockets it calls are missing from its exported
# target.
find_package(cnats CONFIG REQUIRED)
set(VANTAR_RELAY_SOURCES net/relay_nats.cpp net/relay_queue.cpp)
set(VANTAR_RELAY_LIBRARIES cnats::nats_static ws2_32)
set(VANTAR_SECURE_RANDOM_SOURCES net/secure_random_windows.cpp)
set(VANTAR_SECURE_RANDOM_LIBRARIES bcrypt)
set(VANTAR_GL_SOURCES render/gl/font_family_none.cpp render/gl/window_surface_none.cpp)
set(VANTAR_GL_LIBRARIES PkgConfig::EPOXY)
set(VANTAR_TONEBOX_KIND SHARED)
# The seven names by the .def file: nothing of the C++ run-time leaks out.
set(VANTAR_TONEBOX_SOURCES tonebox/tonebox.def)
# Windows' audio engine mixes in periods of 10 ms: a buffer of 23 ms
# holds two of them.
set(VANTAR_TONEBOX_BUFFER_FRAMES 1024)
# The sound synthesiser, which the sound library's tests compare against.
set(VANTAR_TOOLS sounds)
set(VANTAR_PACKAGE ${CMAKE_SOURCE_DIR}/windows/package.cmake)
