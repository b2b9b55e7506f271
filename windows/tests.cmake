# The unit and pixel tests, cross-built and run under wine: one ctest test
# per test program (wine's start-up costs a second or more, so not one per
# case), each in a wine prefix of its own copied from one template a run
# (windows/wine_run.sh, windows/wine_template.sh).
find_package(GTest CONFIG REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/windows/wine_run.sh)
set(wine_template ${CMAKE_BINARY_DIR}/wine-template)
add_test(NAME windows_wine_template COMMAND ${CMAKE_SOURCE_DIR}/windows/wine_template.sh ${wine_template})
set_tests_properties(windows_wine_template PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)

set(tests ${CMAKE_SOURCE_DIR}/tests)
set(data_dir VANTAR_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
# The tests set variables for SDL the POSIX way.
add_library(vantar_test_environment INTERFACE)
target_compile_options(vantar_test_environment INTERFACE -include ${CMAKE_SOURCE_DIR}/windows/posix_for_tests.h)

# windows_test(NAME [DISPLAY] [SKIP CASES] SOURCES... LIBRARIES...): a test
# program and its ctest test. DISPLAY runs it on a private Xvfb, on wine's
# own window system and OpenGL (Mesa's software renderer below it); SKIP
# leaves out the cases (a gtest filter) that need what Windows lacks.
function(windows_test name)
  cmake_parse_arguments(test "DISPLAY" "SKIP" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY vantar_windows_test_sources ${test_SOURCES})
  add_executable(${name} ${test_SOURCES})
  target_link_libraries(${name} PRIVATE ${test_LIBRARIES} vantar_test_environment GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${data_dir})
  set(filter)
  if(test_SKIP)
    set(filter --gtest_filter=-${test_SKIP})
  endif()
  add_test(NAME windows_${name} COMMAND ${name} --gtest_brief=1 ${filter})
  set(environment "VANTAR_WINE_TEMPLATE=${wine_template}" ${test_ENVIRONMENT})
  if(test_DISPLAY)
    list(APPEND environment VANTAR_WINE_DISPLAY=1)
  endif()
  set_tests_properties(windows_${name} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${environment}" TIMEOUT 600)
endfunction()

windows_test(game_tests SOURCES ${tests}/game/sound_recorder.cpp ${tests}/game/disk_test.cpp
  ${tests}/game/racket_test.cpp ${tests}/game/opponent_test.cpp ${tests}/game/random_test.cpp
  ${tests}/game/portable_math_test.cpp ${tests}/game/match_flow_test.cpp ${tests}/game/soak_test.cpp
  LIBRARIES vantar_sim_core)
# Two cases name POSIX files: a pipe as /dev/fd/N, and /dev/full.
windows_test(app_tests
  SKIP GameJournalTest.AReplayWithoutEndIsRefusedAfterADayOfTicks:GameJournalTest.AJournalThatCannotBeWrittenIsToldOnceAndFailsTheRun
  SOURCES ${tests}/app/shell_fakes.cpp ${tests}/app/main_loop_test.cpp
  ${tests}/app/game_journal_test.cpp ${tests}/app/journal_reader_test.cpp ${tests}/app/tick_test.cpp LIBRARIES vantar_main_loop vantar_platform_scripted)
windows_test(tick_pacer_tests SOURCES ${tests}/app/tick_pacer_test.cpp ${CMAKE_SOURCE_DIR}/app/tick_pacer.cpp)
# The multimedia timer's sleep before the frame's spin.
windows_test(timer_tests SOURCES ${tests}/platform/timer_test.cpp LIBRARIES vantar_platform_sdl)
windows_test(loaders_test SOURCES ${tests}/loaders/bmp_test.cpp ${tests}/loaders/x_file_test.cpp
  ${tests}/loaders/graphics_loaders_test.cpp LIBRARIES vantar_render_loaders vantar_render_recording)
windows_test(shipped_assets_test SOURCES ${tests}/loaders/shipped_assets_test.cpp LIBRARIES vantar_render_loaders)
windows_test(render_math_test SOURCES ${tests}/render/graphics_math_test.cpp LIBRARIES vantar_render_math)
windows_test(surface_scale_test SOURCES ${tests}/render/surface_scale_test.cpp LIBRARIES vantar_surface_scale)
windows_test(render_tests SOURCES ${tests}/render/graphics_resources_test.cpp ${tests}/render/scene_test.cpp
  ${tests}/render/overlay_test.cpp LIBRARIES vantar_render vantar_render_recording vantar_platform_scripted)

# The sound library on SDL's disk audio driver, and the game's binding with
# the real DLL beside the test.
add_library(tonebox_disk_capture STATIC ${tests}/tonebox/disk_capture.cpp)
target_link_libraries(tonebox_disk_capture PUBLIC vantar_sound_synth vantar_test_environment)
windows_test(tonebox_tests SOURCES ${tests}/tonebox/tonebox_test.cpp ${tests}/tonebox/sounds_test.cpp
  ${tests}/tonebox/wave_check_test.cpp ${CMAKE_SOURCE_DIR}/tonebox/wave_check.cpp
  LIBRARIES tonebox tonebox_disk_capture PkgConfig::SDL2)
windows_test(tonebox_binding_full_test SOURCES ${tests}/tonebox/binding_full_test.cpp
  LIBRARIES vantar_sound_effects tonebox_disk_capture PkgConfig::SDL2)
add_dependencies(tonebox_binding_full_test tonebox)

# The OpenGL backend's pixel tests on SDL's windows driver: its offscreen
# driver has no OpenGL on Windows.
windows_test(graphics_gl_test DISPLAY SOURCES ${tests}/graphics_gl/gl_fixture.cpp
  ${tests}/graphics_gl/gl_device_test.cpp ${tests}/graphics_gl/gl_frame_path_test.cpp
  ${tests}/graphics_gl/gl_scene_test.cpp ${tests}/graphics_gl/gl_text_test.cpp
  LIBRARIES vantar_render_gl vantar_render_math vantar_platform_sdl ENVIRONMENT SDL_VIDEODRIVER=windows)

# A tonebox.dll with only some of the seven names, alone beside its test.
set(partial_dir ${CMAKE_BINARY_DIR}/tonebox_partial)
add_library(tonebox_partial SHARED ${tests}/tonebox/partial_tonebox.cpp)
set_target_properties(tonebox_partial PROPERTIES OUTPUT_NAME tonebox PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${partial_dir})
windows_test(tonebox_binding_partial_test SOURCES ${tests}/tonebox/binding_partial_test.cpp
  LIBRARIES vantar_sound_effects)
set_target_properties(tonebox_binding_partial_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${partial_dir})
add_dependencies(tonebox_binding_partial_test tonebox_partial)

# No tonebox.dll beside the test, one in the working directory (the build's
# root, where the test runs): the game loads from its own folder only, so
# a DLL planted where it is started is never taken.
windows_test(tonebox_binding_missing_test SOURCES ${tests}/tonebox/binding_missing_test.cpp
  LIBRARIES vantar_sound_effects)
set_target_properties(tonebox_binding_missing_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tonebox_missing)
add_dependencies(tonebox_binding_missing_test tonebox)
set_tests_properties(windows_tonebox_binding_missing_test PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

# The sound library's export table: the seven names alone.
add_test(NAME windows_tonebox_exports
  COMMAND bash ${CMAKE_SOURCE_DIR}/windows/tonebox_exports.sh $<TARGET_FILE:tonebox> ${CMAKE_OBJDUMP})

# The programs' resources: the game's icon, version and manifest, the
# simulator's manifest.
add_test(NAME windows_resources
  COMMAND bash ${CMAKE_SOURCE_DIR}/windows/resources_check.sh ${CMAKE_OBJDUMP}
          $<TARGET_FILE:vantar> 3 14 16 24 -- $<TARGET_FILE:vantar-sim> 24)

# The relay's link built for Windows (nats.c, Windows' sockets) under
# wine, against a Linux nats-server of the test's own: a probe and an echo,
# each a wine process, every message back whole and in order.
find_program(VANTAR_NATS_SERVER nats-server PATHS /usr/sbin /usr/local/sbin NO_CMAKE_FIND_ROOT_PATH)
find_program(VANTAR_PYTHON python3 NO_CMAKE_FIND_ROOT_PATH)
if(VANTAR_NATS_SERVER AND VANTAR_PYTHON)
  add_executable(relay_peer ${tests}/net/relay_peer.cpp)
  target_link_libraries(relay_peer PRIVATE vantar_relay)
  add_test(NAME windows_relay_link
    COMMAND ${VANTAR_PYTHON} ${tests}/e2e/net_e2e.py link-wine $<TARGET_FILE:relay_peer>
            ${CMAKE_SOURCE_DIR}/windows/wine_run.sh)
  set_tests_properties(windows_relay_link PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300
    ENVIRONMENT "VANTAR_WINE_TEMPLATE=${wine_template};NATS_SERVER=${VANTAR_NATS_SERVER}")
endif()

# Every test file of the folders above runs here too, but for the tests of
# what Windows does not have: a new test file that is in neither list
# stops the configuration, rather than being left out unseen.
set(not_on_windows
  ${tests}/loaders/assimp_cross_check_test.cpp   # assimp is not in the Windows prefix
  ${tests}/graphics_gl/gl_window_images_test.cpp # window images shared with an X server
  ${tests}/platform/prompt_warm_up_test.cpp      # the Linux twin of the warm-up
  ${tests}/platform/window_system_sdl_test.cpp   # the Linux twin's display and compose-table checks
  ${tests}/platform/process_signals_test.cpp)    # POSIX signals
file(GLOB test_files ${tests}/app/*_test.cpp ${tests}/game/*_test.cpp ${tests}/graphics_gl/*_test.cpp
     ${tests}/loaders/*_test.cpp ${tests}/platform/*_test.cpp ${tests}/render/*_test.cpp ${tests}/tonebox/*_test.cpp)
get_property(listed GLOBAL PROPERTY vantar_windows_test_sources)
foreach(file ${test_files})
  if(NOT file IN_LIST listed AND NOT file IN_LIST not_on_windows)
    message(FATAL_ERROR "${file} is neither among the Windows tests (windows/tests.cmake) nor left out there")
  endif()
endforeach()
