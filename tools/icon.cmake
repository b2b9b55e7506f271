# The desktop icon, drawn at build time by make_icon: the scalable picture
# and a PNG at each size desktops and software centres look for.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
add_executable(make_icon ${CMAKE_CURRENT_LIST_DIR}/make_icon.cpp)
target_link_libraries(make_icon PRIVATE PkgConfig::LIBPNG)

include(GNUInstallDirs)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
add_custom_command(OUTPUT ${icon_dir}/vantar.svg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND make_icon ${icon_dir}/vantar.svg
  DEPENDS make_icon VERBATIM)
set(icons ${icon_dir}/vantar.svg)
install(FILES ${icon_dir}/vantar.svg DESTINATION ${hicolor}/scalable/apps)
foreach(size 48 64 128 256)
  add_custom_command(OUTPUT ${icon_dir}/vantar-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND make_icon ${icon_dir}/vantar-${size}.png ${size}
    DEPENDS make_icon VERBATIM)
  list(APPEND icons ${icon_dir}/vantar-${size}.png)
  install(FILES ${icon_dir}/vantar-${size}.png DESTINATION ${hicolor}/${size}x${size}/apps RENAME vantar.png)
endforeach()
add_custom_target(icons ALL DEPENDS ${icons})
