# Runs a generator into a scratch file and fails unless the result equals the
# committed file.
#   cmake -DGENERATOR=<exe> -DOUTPUT=<scratch file> -DCOMMITTED=<file> -P compare_generated.cmake
execute_process(COMMAND ${GENERATOR} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED}
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} differs from freshly generated ${OUTPUT}")
endif()
