# The game as a web page: index.html, vantar.js, vantar.wasm and vantar.data
# (the data folder and the font) in VANTAR_PAGE_DIR.
set(VANTAR_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page goes")
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
# The desktop build's names for the libraries, so that the shared
# fragments link the same way.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE SDL2_ttf::SDL2_ttf-static)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_MIXER INTERFACE SDL2_mixer::SDL2_mixer-static)

add_library(vantar_platform_sdl STATIC platform/window_system_sdl.cpp platform/timer_sdl.cpp
                                        platform/process_signals_none.cpp)
target_link_libraries(vantar_platform_sdl PUBLIC PkgConfig::SDL2)

foreach(fragment math picture_scale loaders renderer)
  include(render/${fragment}.cmake)
endforeach()
# The OpenGL ES 3.0 backend: the desktop one's code on WebGL 2
# (render/gl_api.h), its font the file in the data.
add_library(vantar_render_gl STATIC render/graphics_gl.cpp render/gl_shaders.cpp render/gl_font.cpp)
target_link_libraries(vantar_render_gl PUBLIC vantar_render_math vantar_picture_scale vantar_render_loaders PkgConfig::SDL2
                                              PkgConfig::SDL2_TTF)

# The sound library, linked in.
add_library(tonebox STATIC tonebox/tonebox.cpp tonebox/wave_check.cpp tonebox/tonebox_linked.cpp)
target_link_libraries(tonebox PRIVATE PkgConfig::SDL2_MIXER PkgConfig::SDL2)

find_file(VANTAR_FONT_FILE DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(GLOB game_data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.x ${CMAKE_SOURCE_DIR}/data/*.bmp
     ${CMAKE_SOURCE_DIR}/data/*.wav)
# One option per file: CMake would fold repeated --preload-file options.
set(preload "")
foreach(file ${game_data})
  get_filename_component(name ${file} NAME)
  list(APPEND preload "SHELL:--preload-file ${file}@/data/${name}")
endforeach()
list(APPEND preload "SHELL:--preload-file ${VANTAR_FONT_FILE}@/data/fonts/DejaVuSansMono.ttf")

add_executable(vantar app/main_browser.cpp app/tick_pacer.cpp)
target_link_libraries(vantar PRIVATE vantar_main_loop vantar_input vantar_game vantar_sound_effects
                                     vantar_app_state vantar_platform_sdl vantar_render vantar_render_gl tonebox)
# SDL's audio calls two library functions emscripten leaves out unless
# asked; CMake would mangle their dollar signs, so they go in a file.
file(WRITE ${CMAKE_BINARY_DIR}/audio_functions.rsp
     "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]")
target_link_options(vantar PRIVATE ${preload} @${CMAKE_BINARY_DIR}/audio_functions.rsp
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web)
set_property(TARGET vantar APPEND PROPERTY LINK_DEPENDS ${game_data} ${VANTAR_FONT_FILE})
set_target_properties(vantar PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VANTAR_PAGE_DIR})
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${VANTAR_PAGE_DIR}/index.html COPYONLY)
