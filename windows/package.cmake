# The Windows programs as Windows users expect them, the portable folder,
# its zip and the installer, and the tests under wine (run last, by
# cmake/platform_windows.cmake).
#
# The game is a console program, so that a console it is typed in waits
# for it and gets its exit status (cmd does not wait for a windowed one),
# and lets go at once of a console of its own, made for it when it is
# started from the desktop (console_windows.cpp); its icon, version and
# manifest are in its resources. vantar-sim prints its lines with LF alone,
# as on Linux, as the game does; the sound library is tonebox.dll, without
# "lib".
target_sources(vantar-sim PRIVATE ${CMAKE_SOURCE_DIR}/platform/console_windows.cpp)
set_target_properties(tonebox PROPERTIES PREFIX "")
include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake)

# The prefix's DLLs beside the programs and tests of the build, where
# Windows looks for them, and the game's data with its font, which the game
# and the tests read from ./data/ of the working directory.
set(VANTAR_PREFIX_DLLS "")
foreach(prefix ${CMAKE_PREFIX_PATH})
  file(GLOB dlls ${prefix}/bin/*.dll)
  list(APPEND VANTAR_PREFIX_DLLS ${dlls})
endforeach()
file(COPY ${VANTAR_PREFIX_DLLS} DESTINATION ${CMAKE_BINARY_DIR})
find_file(VANTAR_FONT_FILE DejaVuSansMono.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(GLOB game_data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.x ${CMAKE_SOURCE_DIR}/data/*.bmp
     ${CMAKE_SOURCE_DIR}/data/*.wav)
file(COPY ${game_data} DESTINATION ${CMAKE_BINARY_DIR}/data)
file(COPY ${VANTAR_FONT_FILE} DESTINATION ${CMAKE_BINARY_DIR}/data/fonts)

# The portable folder, its zip and the installer, in VANTAR_PACKAGE_DIR:
#   vantar-VERSION-windows-x64.zip        unpacked anywhere, it runs there
#   vantar-VERSION-windows-x64-setup.exe  NSIS, per user or for all users
# The folder holds the two programs, the sound library, the DLLs of the
# prefix (SDL2, SDL2_mixer, SDL2_ttf with freetype inside, libepoxy; the
# compiler's run-time and the NATS C client are linked in), the data with the font, a readme and the
# licences of everything shipped.
set(VANTAR_PACKAGE_DIR ${CMAKE_BINARY_DIR}/.. CACHE PATH "Where the zip and the installer go")
get_filename_component(package_dir ${VANTAR_PACKAGE_DIR} ABSOLUTE)
set(package_name vantar-${PROJECT_VERSION}-windows-x64)
set(stage ${CMAKE_BINARY_DIR}/${package_name})
set(zip ${package_dir}/${package_name}.zip)
set(setup ${package_dir}/${package_name}-setup.exe)

find_program(VANTAR_MAKENSIS makensis REQUIRED NO_CMAKE_FIND_ROOT_PATH)
# The licences as Debian states them for the very sources the DLLs, the
# compiler's run-time and the font were built from.
set(licences "")
foreach(entry SDL2:libsdl2-2.0-0 SDL2_mixer:libsdl2-mixer-2.0-0 SDL2_ttf:libsdl2-ttf-2.0-0 freetype:libfreetype6
              libepoxy:libepoxy0 DejaVu-fonts:fonts-dejavu-core MinGW-w64-runtime:mingw-w64-common
              GCC-runtime:gcc-mingw-w64-base)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 name)
  list(GET entry 1 package)
  set(copyright /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${copyright})
    message(FATAL_ERROR "no ${copyright}: install ${package}")
  endif()
  list(APPEND licences ${name}=${copyright})
endforeach()
# The NATS C client, linked into the game, from the source package the
# prefix was built from.
find_file(VANTAR_NATS_C_COPYRIGHT share/doc/nats.c/copyright PATHS ${CMAKE_PREFIX_PATH}
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
list(APPEND licences nats.c=${VANTAR_NATS_C_COPYRIGHT})

add_custom_command(OUTPUT ${zip} ${setup}
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DZIP=${zip} -DSETUP=${setup} -DMAKENSIS=${VANTAR_MAKENSIS}
          -DVERSION=${PROJECT_VERSION} -DSOURCE=${CMAKE_SOURCE_DIR} -DICON=${VANTAR_ICON} -DSTRIP=${CMAKE_STRIP}
          "-DPROGRAMS=$<TARGET_FILE:vantar>;$<TARGET_FILE:vantar-sim>;$<TARGET_FILE:tonebox>"
          "-DDLLS=${VANTAR_PREFIX_DLLS}" "-DDATA=${game_data}" -DFONT=${VANTAR_FONT_FILE} "-DLICENCES=${licences}"
          -P ${CMAKE_SOURCE_DIR}/windows/make_package.cmake
  DEPENDS vantar vantar-sim tonebox ${VANTAR_ICON} ${game_data} ${VANTAR_PREFIX_DLLS}
          ${CMAKE_SOURCE_DIR}/windows/make_package.cmake ${CMAKE_SOURCE_DIR}/windows/installer.nsi
          ${CMAKE_SOURCE_DIR}/windows/README.txt
  VERBATIM)
add_custom_target(windows_package ALL DEPENDS ${zip} ${setup})

if(VANTAR_WINDOWS_TESTS)
  enable_testing()
  include(${CMAKE_CURRENT_LIST_DIR}/tests.cmake)
endif()
