# Runs make_assets into a scratch folder and compares every file with the
# one committed in data/: the committed assets are the generator's output.
#   cmake -DGENERATOR=<make_assets> -DDATA=<data folder> -DSCRATCH=<folder> -P compare_assets.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${GENERATOR} ${SCRATCH} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make_assets failed: ${result}")
endif()
foreach(name field.x racket.x disk.x field.bmp racket.bmp disk.bmp ground.bmp)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${name} ${DATA}/${name} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "data/${name} is not what make_assets writes; run the `assets` target and commit")
  endif()
endforeach()
