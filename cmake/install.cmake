# Installing: the game and its sound library in a private folder, found
# through RUNPATH $ORIGIN; the data beside a launcher that starts the game
# in its data folder; vantar-sim, which plays a recorded journal without a
# window, beside the launcher; desktop entry, AppStream metainfo, man pages
# (the icons: tools/icon.cmake).
#
# Two layouts. "plain", for a prefix of the user's or /usr/local:
#   bin/{vantar,vantar-sim}, lib/vantar/{vantar,libtonebox.so}, share/vantar/data/
# "games", as Debian lays out games under /usr (the default for prefix /usr):
#   games/{vantar,vantar-sim}, lib/games/vantar/{vantar,libtonebox.so}, share/games/vantar/data/
# Both put the desktop entry, icons, metainfo and man pages in the usual
# places under share/.
include(GNUInstallDirs)

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(layout games)
else()
  set(layout plain)
endif()
set(VANTAR_INSTALL_LAYOUT ${layout} CACHE STRING "plain (bin, lib/vantar, share/vantar) or games (games, lib/games/vantar, share/games/vantar)")
set_property(CACHE VANTAR_INSTALL_LAYOUT PROPERTY STRINGS plain games)
if(VANTAR_INSTALL_LAYOUT STREQUAL "games")
  set(VANTAR_BIN_DIR games)
  set(VANTAR_LIB_DIR lib/games/vantar)
  set(VANTAR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/vantar)
elseif(VANTAR_INSTALL_LAYOUT STREQUAL "plain")
  set(VANTAR_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(VANTAR_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/vantar)
  set(VANTAR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vantar)
else()
  message(FATAL_ERROR "VANTAR_INSTALL_LAYOUT is plain or games, not ${VANTAR_INSTALL_LAYOUT}")
endif()

# Where the project is published: the metainfo's home page and the base of
# its screenshots' addresses (the README's pictures, docs/*.png).
set(VANTAR_WEB_URL "https://example.org/vantar" CACHE STRING "where the project is published (metainfo home page and screenshots)")

if(TARGET vantar)
  install(TARGETS vantar RUNTIME DESTINATION ${VANTAR_LIB_DIR})
endif()
if(TARGET tonebox)
  install(TARGETS tonebox LIBRARY DESTINATION ${VANTAR_LIB_DIR})
endif()
# It reads no data and takes its file where it is run: no launcher.
if(TARGET vantar-sim)
  install(TARGETS vantar-sim RUNTIME DESTINATION ${VANTAR_BIN_DIR})
endif()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${VANTAR_DATA_DIR}/data
        FILES_MATCHING PATTERN "*.x" PATTERN "*.bmp" PATTERN "*.wav")

# The launcher finds the game and its data from where it is, relative to
# its own folder.
file(RELATIVE_PATH VANTAR_DATA_FROM_BIN /prefix/${VANTAR_BIN_DIR} /prefix/${VANTAR_DATA_DIR})
file(RELATIVE_PATH VANTAR_LIB_FROM_BIN /prefix/${VANTAR_BIN_DIR} /prefix/${VANTAR_LIB_DIR})
configure_file(${CMAKE_SOURCE_DIR}/dist/vantar.sh.in ${CMAKE_BINARY_DIR}/dist/vantar @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/dist/vantar DESTINATION ${VANTAR_BIN_DIR})

# The desktop entry names absolute paths, so it is written at install time,
# for the prefix being installed to.
install(CODE "
  set(VANTAR_ENTRY_TEMPLATE \"${CMAKE_SOURCE_DIR}/dist/vantar.desktop.in\")
  set(VANTAR_ENTRY_WORK \"${CMAKE_BINARY_DIR}/dist\")
  set(VANTAR_BIN_DIR \"${VANTAR_BIN_DIR}\")
  set(VANTAR_DATA_DIR \"${VANTAR_DATA_DIR}\")
  set(VANTAR_APPS_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_desktop_entry.cmake)

configure_file(${CMAKE_SOURCE_DIR}/dist/vantar.metainfo.xml.in ${CMAKE_BINARY_DIR}/dist/vantar.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/vantar.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(page vantar vantar-sim)
  configure_file(${CMAKE_SOURCE_DIR}/dist/${page}.6.in ${CMAKE_BINARY_DIR}/dist/${page}.6 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/dist/${page}.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
