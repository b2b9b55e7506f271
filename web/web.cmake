# The browser build (configured with emcmake): vantar-sim for node, and the
# game as a web page. The libraries come from the static WebAssembly prefix
# scripts/web_prefix.sh builds (pass it as CMAKE_PREFIX_PATH); the game
# itself is the same game/, app/, render/ and sound/ code as on the desktop.
include_directories(${CMAKE_SOURCE_DIR})
set(CMAKE_EXECUTABLE_SUFFIX .js)

# Run-time loading answers from the tables of the linked-in libraries.
add_library(vantar_dynlib STATIC platform/dynamic_library_linked.cpp)
add_library(vantar_platform_scripted STATIC platform/window_system_scripted.cpp platform/timer_scripted.cpp)
# The match, the sound effects, the controls, the journal and the main
# loop's pieces as on the desktop (app/ leaves out the desktop game, whose
# SDL layer is not defined yet).
add_subdirectory(game)
add_subdirectory(sound)
add_subdirectory(app)

# vantar-sim under node: plain files and standard streams through node's
# own file system, compiled before main runs, exit status kept.
add_library(vantar_sim_core STATIC tools/sim_runner.cpp)
target_link_libraries(vantar_sim_core PUBLIC vantar_tick vantar_input vantar_game vantar_journal
                                             vantar_platform_scripted)
add_executable(vantar-sim tools/vantar_sim.cpp)
target_link_libraries(vantar-sim PRIVATE vantar_sim_core)
target_link_options(vantar-sim PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH=1)

include(web/game.cmake)
