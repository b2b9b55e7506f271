# Installing: the game and its sound library in a private folder, found
# through RUNPATH $ORIGIN; the data beside a launcher that starts the game
# in its data folder; desktop entry, icon, AppStream metainfo, man page.
include(GNUInstallDirs)

set(VANTAR_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/vantar)
set(VANTAR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vantar)

if(TARGET vantar)
  install(TARGETS vantar RUNTIME DESTINATION ${VANTAR_LIB_DIR})
endif()
if(TARGET tonebox)
  install(TARGETS tonebox LIBRARY DESTINATION ${VANTAR_LIB_DIR})
endif()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${VANTAR_DATA_DIR}/data
        FILES_MATCHING PATTERN "*.x" PATTERN "*.bmp" PATTERN "*.wav" PATTERN "icons" EXCLUDE)

configure_file(${CMAKE_SOURCE_DIR}/dist/vantar.sh.in ${CMAKE_BINARY_DIR}/dist/vantar @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/dist/vantar DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry names absolute paths, so it is written at install time,
# for the prefix being installed to.
install(CODE "
  set(VANTAR_ENTRY_TEMPLATE \"${CMAKE_SOURCE_DIR}/dist/vantar.desktop.in\")
  set(VANTAR_ENTRY_WORK \"${CMAKE_BINARY_DIR}/dist\")
  set(VANTAR_DATA_DIR \"${VANTAR_DATA_DIR}\")
  set(VANTAR_APPS_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_desktop_entry.cmake)
install(FILES ${CMAKE_SOURCE_DIR}/dist/vantar.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/vantar.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(EXISTS ${CMAKE_SOURCE_DIR}/data/icons/vantar.svg)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/vantar.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
foreach(size 48 128 256)
  if(EXISTS ${CMAKE_SOURCE_DIR}/data/icons/vantar-${size}.png)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/vantar-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vantar.png)
  endif()
endforeach()

# A Debian package of the same layout: cpack -G DEB.
set(CPACK_PACKAGE_NAME vantar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VANTAR developers <vantar@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 3D table game against the computer")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# SDL shows its message boxes on Wayland through zenity; without it the
# screen-mode prompt is not asked there and the game opens a window.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity")
include(CPack)
