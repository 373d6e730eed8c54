# Packs the relink kit (cmake/RelinkKit.cmake): cmake -DINPUTS=FILE -P pack.cmake, where FILE is
# the list of inputs that the build generates (relink-kit-inputs.cmake in the build tree).
include(${INPUTS})

set(kit ${kit_output_dir}/${kit_name})
file(REMOVE_RECURSE ${kit})
file(MAKE_DIRECTORY ${kit}/lib ${kit}/client-library/lib ${kit}/client-library/scripts)

foreach(executable veldrano veldrano-admin)
  file(MAKE_DIRECTORY ${kit}/objects/${executable})
  foreach(object IN LISTS kit_objects_${executable})
    file(COPY ${object} DESTINATION ${kit}/objects/${executable})
  endforeach()
endforeach()
file(COPY ${kit_archives} DESTINATION ${kit}/lib)
file(COPY ${kit_client_library} DESTINATION ${kit}/client-library/lib)
file(COPY ${kit_scripts} DESTINATION ${kit}/client-library/scripts)
if(NOT EXISTS ${kit_client_source}/COPYING.LIB)
  message(FATAL_ERROR "The client library's source is not in ${kit_client_source}")
endif()
file(COPY ${kit_client_source}/ DESTINATION ${kit}/client-library/source
     PATTERN .extracted EXCLUDE)
file(COPY ${kit_templates}/relink ${kit_templates}/README DESTINATION ${kit})

execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar czf ${kit}.tar.gz ${kit_name}
  WORKING_DIRECTORY ${kit_output_dir}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Packing ${kit}.tar.gz failed")
endif()
file(REMOVE_RECURSE ${kit})
message(STATUS "Relink kit: ${kit}.tar.gz")
