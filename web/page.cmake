# How the browser build ships: vantar-sim for node, and the game as a web
# page, index.html, vantar.js, vantar.wasm, vantar.data (the data folder
# and the font) and nats.js (the relay's client) in VANTAR_PAGE_DIR. The
# targets are the desktop build's own; only their linking differs here.

# vantar-sim under node: plain files and standard streams through node's
# own file system, compiled before main runs, exit status kept.
target_link_options(vantar-sim PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)

set(VANTAR_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page goes")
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

# SDL's audio calls two library functions emscripten leaves out unless
# asked; CMake would mangle their dollar signs, so they go in a file.
file(WRITE ${CMAKE_BINARY_DIR}/audio_functions.rsp
     "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]")
# The page starts a networked match itself (app/main_browser.cpp's
# vantarPageStartNet, called through ccall) once it holds its connection to
# the relay.
target_link_options(vantar PRIVATE ${preload} @${CMAKE_BINARY_DIR}/audio_functions.rsp
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=ccall)
set_property(TARGET vantar APPEND PROPERTY LINK_DEPENDS ${game_data} ${VANTAR_FONT_FILE})
set_target_properties(vantar PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VANTAR_PAGE_DIR})
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${VANTAR_PAGE_DIR}/index.html COPYONLY)

# The NATS client of online play, nats.ws's one self-contained module
# (scripts/web.sh fetches the package with npm), as the page's fifth file,
# nats.js, its licence at its head: the page loads it from beside itself,
# never from elsewhere.
set(VANTAR_NATS_WS "" CACHE PATH "The nats.ws package folder (scripts/web.sh fetches it)")
if(NOT EXISTS "${VANTAR_NATS_WS}/esm/nats.js")
  message(FATAL_ERROR "No nats.ws package in '${VANTAR_NATS_WS}': build the page with scripts/web.sh")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${VANTAR_NATS_WS}/esm/nats.js ${VANTAR_NATS_WS}/LICENSE ${VANTAR_NATS_WS}/package.json)
file(READ ${VANTAR_NATS_WS}/package.json nats_ws_package)
string(JSON nats_ws_version GET "${nats_ws_package}" version)
file(READ ${VANTAR_NATS_WS}/LICENSE nats_ws_licence)
file(READ ${VANTAR_NATS_WS}/esm/nats.js nats_ws_module)
file(WRITE ${VANTAR_PAGE_DIR}/nats.js
     "/*! nats.ws ${nats_ws_version}, https://github.com/nats-io/nats.ws\n\n${nats_ws_licence}*/\n${nats_ws_module}")
