# Run at install time (install(SCRIPT)): writes the desktop entry for the
# prefix being installed to, with its paths escaped as desktop entries want
# them, in a folder of that prefix's own under the build, and installs it.
# Two installs at once (a package being made while another prefix is
# installed) so never hand each other their entries. Set before it runs:
# VANTAR_ENTRY_TEMPLATE, VANTAR_ENTRY_WORK, VANTAR_BIN_DIR, VANTAR_DATA_DIR,
# VANTAR_APPS_DIR.

# A string value: a backslash is written as two.
function(desktop_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# One Exec argument, quoted so that spaces stay in it: inside the quotes
# ", `, $ and \ take a backslash, % is doubled, and then the string rule
# doubles every backslash again.
function(desktop_exec_argument out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "`" "\\`" value "${value}")
  string(REPLACE "$" "\\$" value "${value}")
  string(REPLACE "%" "%%" value "${value}")
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

desktop_exec_argument(VANTAR_EXEC "${CMAKE_INSTALL_PREFIX}/${VANTAR_BIN_DIR}/vantar")
desktop_string(VANTAR_PATH "${CMAKE_INSTALL_PREFIX}/${VANTAR_DATA_DIR}")
string(MD5 prefix_key "${CMAKE_INSTALL_PREFIX}")
set(entry "${VANTAR_ENTRY_WORK}/desktop-${prefix_key}/vantar.desktop")
configure_file("${VANTAR_ENTRY_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VANTAR_APPS_DIR}" TYPE FILE FILES "${entry}")
