# Runs vantar-sim on each trace/<name>.in and compares its output with
# trace/<name>.expected, line for line.
file(GLOB inputs ${DIR}/*.in)
foreach(input ${inputs})
  get_filename_component(name ${input} NAME_WE)
  execute_process(COMMAND ${SIM} --seed 1 --input ${input}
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
