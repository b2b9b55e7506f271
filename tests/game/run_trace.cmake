# Runs vantar-sim on each trace/<name>.in (with seed 1) and each
# trace/<name>.journal (with the seed of its first line) and compares its
# output with trace/<name>.expected, byte for byte.
file(GLOB inputs ${DIR}/*.in ${DIR}/*.journal)
# An empty or renamed folder would otherwise pass having compared nothing.
if(NOT inputs)
  message(FATAL_ERROR "no trace inputs (*.in, *.journal) in ${DIR}")
endif()
foreach(input ${inputs})
  get_filename_component(name ${input} NAME_WE)
  get_filename_component(kind ${input} EXT)
  set(seed)
  if(kind STREQUAL ".in")
    set(seed --seed 1)
  endif()
  execute_process(COMMAND ${SIM} ${seed} --input ${input}
                  OUTPUT_VARIABLE actual RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: vantar-sim exited with ${status}")
  endif()
  file(READ ${DIR}/${name}.expected expected)
  if(NOT actual STREQUAL expected)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.actual "${actual}")
    message(FATAL_ERROR "${name}: output differs from ${name}.expected (see ${name}.actual)")
  endif()
endforeach()
