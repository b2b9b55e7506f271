# Lays out the portable folder STAGE, zips it into ZIP and makes the
# installer SETUP from it (windows/installer.nsi). Run by windows/package.cmake.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/data/fonts ${STAGE}/licences)
file(COPY ${PROGRAMS} ${DLLS} DESTINATION ${STAGE})
# Our programs without their symbols (the prefix's DLLs are installed
# stripped already).
foreach(program ${PROGRAMS})
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} ${STAGE}/${name} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(COPY ${DATA} DESTINATION ${STAGE}/data)
file(COPY ${FONT} DESTINATION ${STAGE}/data/fonts)
foreach(licence ${LICENCES})
  string(REPLACE "=" ";" licence ${licence})
  list(GET licence 0 name)
  list(GET licence 1 file)
  configure_file(${file} ${STAGE}/licences/${name}.txt COPYONLY)
endforeach()
configure_file(${SOURCE}/debian/copyright ${STAGE}/licences/VANTAR.txt COPYONLY)
# Notepad and friends: the readme with CR LF lines.
file(READ ${SOURCE}/windows/README.txt readme)
string(REPLACE "@VERSION@" "${VERSION}" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${STAGE}/README.txt "${readme}")

# The installer's two lists of the folder's files: what it installs and,
# deepest first, what its uninstaller removes, and nothing more.
file(GLOB_RECURSE files RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
set(install "!macro InstallFiles\n")
set(remove "!macro RemoveFiles\n")
set(folders "")
foreach(file ${files})
  get_filename_component(folder ${file} DIRECTORY)
  string(REPLACE "/" "\\" windows_file "${file}")
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND install "  SetOutPath \"$INSTDIR\\${windows_folder}\"\n  File \"${STAGE}/${file}\"\n")
  string(APPEND remove "  Delete \"$INSTDIR\\${windows_file}\"\n")
  if(folder)
    list(APPEND folders ${folder})
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND remove "  RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
file(WRITE ${STAGE}.nsh "${install}!macroend\n${remove}!macroend\n")

get_filename_component(stage_parent ${STAGE} DIRECTORY)
get_filename_component(stage_name ${STAGE} NAME)
file(REMOVE ${ZIP} ${SETUP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${stage_name}
                WORKING_DIRECTORY ${stage_parent} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DSTAGE=${STAGE} -DICON=${ICON} -DOUTFILE=${SETUP}
                        ${SOURCE}/windows/installer.nsi
                COMMAND_ERROR_IS_FATAL ANY)
