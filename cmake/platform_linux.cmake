# The desktop game on Linux, X11 and Wayland: SDL2, SDL2_mixer and SDL2_ttf
# from pkg-config, OpenGL 3.3 core through libepoxy, the fonts through
# fontconfig, the full-screen window images shared with the X server through
# libX11 and libXext (MIT-SHM), the relay of online play through libnats;
# the sound library is libtonebox.so beside the game, loaded at run time.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(XSHM REQUIRED IMPORTED_TARGET x11 xext)
pkg_check_modules(NATS REQUIRED IMPORTED_TARGET libnats)
find_package(Threads REQUIRED)

set(VANTAR_DYNLIB_SOURCES platform/dynamic_library_posix.cpp)
set(VANTAR_DYNLIB_LIBRARIES ${CMAKE_DL_LIBS})
set(VANTAR_TIMER_SOURCES platform/timer_posix.cpp)
set(VANTAR_FILE_NAMES_SOURCES app/file_names_posix.cpp app/file_lock_posix.cpp)
set(VANTAR_WINDOW_SYSTEM_SOURCES platform/window_system_sdl_posix.cpp platform/prompt_warm_up_x11.cpp
                                 platform/process_signals_posix.cpp platform/display_loss_posix.cpp)
set(VANTAR_WINDOW_SYSTEM_LIBRARIES Threads::Threads ${CMAKE_DL_LIBS})
set(VANTAR_GAME_SOURCES app/main.cpp app/first_frames_warm_up.cpp app/desktop_start_none.cpp)
set(VANTAR_GAME_LIBRARIES)
# The relay's link: the NATS C client, Debian's libnats (its CMake package
# names a static library Debian does not ship; pkg-config's works).
set(VANTAR_RELAY_SOURCES net/relay_nats.cpp net/relay_queue.cpp)
set(VANTAR_RELAY_LIBRARIES PkgConfig::NATS Threads::Threads)
set(VANTAR_SECURE_RANDOM_SOURCES net/secure_random_linux.cpp)
set(VANTAR_SECURE_RANDOM_LIBRARIES)
set(VANTAR_GL_SOURCES render/gl/font_family_fontconfig.cpp render/gl/window_surface_x11.cpp)
set(VANTAR_GL_LIBRARIES PkgConfig::EPOXY PkgConfig::FONTCONFIG PkgConfig::XSHM)
set(VANTAR_TONEBOX_KIND SHARED)
set(VANTAR_TONEBOX_SOURCES)
set(VANTAR_TONEBOX_BUFFER_FRAMES 256)
set(VANTAR_TOOLS sounds screenshot icon assets)
set(VANTAR_PACKAGE ${CMAKE_SOURCE_DIR}/cmake/install.cmake)
