# libtonebox.so exports the seven entry points and nothing else of ours.
# Run with -DLIBRARY=<path to libtonebox.so> -DNM=<nm>.
execute_process(COMMAND ${NM} -D --defined-only --format=just-symbols ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX REPLACE "\n$" "" symbols "${symbols}")
string(REPLACE "\n" ";" symbols "${symbols}")
# The linker's own markers are not ours.
list(REMOVE_ITEM symbols __bss_start _edata _end _init _fini)
list(SORT symbols)
set(expected DSend DSinit DSload DSloadL DSloopOPE DSplay DSver)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "exported: ${symbols}\nexpected: ${expected}")
endif()
