# The 64-bit Windows build (configured with cmake/mingw-w64-x86_64.cmake):
# vantar.exe, vantar-sim.exe and tonebox.dll, and the unit and pixel tests,
# run under wine through CMAKE_CROSSCOMPILING_EMULATOR. The libraries come
# from the prefix scripts/windows_prefix.sh builds (pass it as
# CMAKE_PREFIX_PATH); the game is the same game/, app/, render/ and sound/
# code as on Linux, over the Windows twins of the platform layers.
include_directories(${CMAKE_SOURCE_DIR})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# SDL's header would rename main to SDL_main for its SDL2main wrapper; the
# game has its own entry point, and the C run-time's main calls it.
add_compile_definitions(SDL_MAIN_HANDLED)
# The C++ and threads run-time go into each program and DLL (no
# libstdc++-6.dll or libwinpthread-1.dll to ship); SDL's DLLs stay DLLs,
# linked by their import libraries' full paths.
add_link_options(-static)

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
find_path(VANTAR_EPOXY_INCLUDE epoxy/gl.h REQUIRED)
find_library(VANTAR_EPOXY_LIBRARY NAMES epoxy.dll epoxy REQUIRED)
# The desktop build's names for the libraries, so that the shared
# fragments link the same way.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE SDL2_ttf::SDL2_ttf)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_MIXER INTERFACE SDL2_mixer::SDL2_mixer)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY INTERFACE ${VANTAR_EPOXY_INCLUDE})
target_link_libraries(PkgConfig::EPOXY INTERFACE ${VANTAR_EPOXY_LIBRARY})
# The font comes with the game (data/fonts/), so there is no fontconfig.
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED)

# The prefix's DLLs, also beside the programs and tests of the build, which
# Windows looks for them next to.
set(VANTAR_PREFIX_DLLS "")
foreach(prefix ${CMAKE_PREFIX_PATH})
  file(GLOB dlls ${prefix}/bin/*.dll)
  list(APPEND VANTAR_PREFIX_DLLS ${dlls})
endforeach()
file(COPY ${VANTAR_PREFIX_DLLS} DESTINATION ${CMAKE_BINARY_DIR})
# And the game's data with its font, read from ./data/ of the working
# directory, where the game and the tests run in the build.
find_file(VANTAR_FONT_FILE DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(GLOB game_data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.x ${CMAKE_SOURCE_DIR}/data/*.bmp
     ${CMAKE_SOURCE_DIR}/data/*.wav)
file(COPY ${game_data} DESTINATION ${CMAKE_BINARY_DIR}/data)
file(COPY ${VANTAR_FONT_FILE} DESTINATION ${CMAKE_BINARY_DIR}/data/fonts)

# The Windows twins of the platform layers.
add_library(vantar_dynlib STATIC platform/dynamic_library_windows.cpp)
add_library(vantar_platform_scripted STATIC platform/window_system_scripted.cpp platform/timer_scripted.cpp)
add_library(vantar_platform_sdl STATIC platform/window_system_sdl.cpp platform/timer_windows.cpp
                                       platform/prompt_warm_up_windows.cpp)
target_link_libraries(vantar_platform_sdl PUBLIC PkgConfig::SDL2 winmm)
# The standard streams as on Linux (platform/console_windows.cpp): a source
# of each program itself, since a static library's object that nothing
# calls would be left out.
set(VANTAR_CONSOLE ${CMAKE_SOURCE_DIR}/platform/console_windows.cpp)

add_subdirectory(game)
add_subdirectory(sound)
add_subdirectory(app)
foreach(fragment math picture_scale loaders gl recording renderer)
  include(render/${fragment}.cmake)
endforeach()
include(tonebox/tonebox.cmake)
# The seven names by the .def file, and the file name without "lib".
target_sources(tonebox PRIVATE tonebox/tonebox.def)
set_target_properties(tonebox PROPERTIES PREFIX "")
include(tools/sounds.cmake)

add_library(vantar_sim_core STATIC tools/sim_runner.cpp)
target_link_libraries(vantar_sim_core PUBLIC vantar_input vantar_game vantar_journal vantar_platform_scripted)
add_executable(vantar-sim tools/vantar_sim.cpp ${VANTAR_CONSOLE})
target_link_libraries(vantar-sim PRIVATE vantar_sim_core)

# The game (app/main_loop.cmake): a windowed program, no console of its
# own, with its icon and version in its resources.
target_sources(vantar PRIVATE ${VANTAR_CONSOLE} ${CMAKE_BINARY_DIR}/vantar.rc)
target_link_options(vantar PRIVATE -mwindows)
include(windows/resources.cmake)

include(windows/package.cmake)
if(VANTAR_BUILD_TESTS)
  enable_testing()
  include(windows/tests.cmake)
endif()
