# The game's resources: its icon, drawn by tools/make_icon.cpp as the Linux
# icons are (built for this machine, since it runs during the build), its
# version information and its manifest (windows/vantar.manifest: UTF-8 file
# names, which wine honours too).
find_program(VANTAR_HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(VANTAR_CONVERT convert REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${icon_dir}/make_icon
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND ${VANTAR_HOST_CXX} -std=c++20 -O2 -o ${icon_dir}/make_icon ${CMAKE_SOURCE_DIR}/tools/make_icon.cpp -lpng
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_icon.cpp VERBATIM)
set(icon_pngs "")
foreach(size 16 24 32 48 64 256)
  add_custom_command(OUTPUT ${icon_dir}/vantar-${size}.png
    COMMAND ${icon_dir}/make_icon ${icon_dir}/vantar-${size}.png ${size}
    DEPENDS ${icon_dir}/make_icon VERBATIM)
  list(APPEND icon_pngs ${icon_dir}/vantar-${size}.png)
endforeach()
set(VANTAR_ICON ${icon_dir}/vantar.ico)
add_custom_command(OUTPUT ${VANTAR_ICON}
  COMMAND ${VANTAR_CONVERT} ${icon_pngs} ${VANTAR_ICON}
  DEPENDS ${icon_pngs} VERBATIM)
add_custom_target(vantar_icon DEPENDS ${VANTAR_ICON})

# FILEVERSION takes four numbers: 0.8 is 0,8,0,0.
set(version_numbers "")
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    list(APPEND version_numbers 0)
  else()
    list(APPEND version_numbers ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN version_numbers "," VANTAR_VERSION_COMMAS)
configure_file(${CMAKE_SOURCE_DIR}/windows/vantar.rc.in ${CMAKE_BINARY_DIR}/vantar.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/vantar.rc PROPERTIES
  OBJECT_DEPENDS "${VANTAR_ICON};${CMAKE_SOURCE_DIR}/windows/vantar.manifest")
enable_language(RC)
target_sources(vantar PRIVATE ${CMAKE_BINARY_DIR}/vantar.rc)
# vantar-sim takes file names too: the manifest alone.
file(WRITE ${CMAKE_BINARY_DIR}/vantar-sim.rc "1 24 \"${CMAKE_SOURCE_DIR}/windows/vantar.manifest\"\n")
target_sources(vantar-sim PRIVATE ${CMAKE_BINARY_DIR}/vantar-sim.rc)
add_dependencies(vantar vantar_icon)
