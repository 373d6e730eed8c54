# The relink kit of the static build (VELDRANO_STATIC_CLIENT=ON): `cmake --build DIR --target
# relink-kit` packs DIR/veldrano-VERSION-relink-kit.tar.gz. The client library is under the LGPL
# (version 2.1): whoever passes on an executable with the library linked in must let its users
# link it again with a changed library, so they pass on the executables' object files and the
# library's source with them. The kit holds:
#   objects/veldrano/, objects/veldrano-admin/   each executable's own object files
#   lib/                       the project's static libraries the executables link
#   client-library/lib/        libmariadbclient.a as built, client-library/source/ its source
#                              as built (the libmariadb/ folder of Debian's source package, with
#                              its licence COPYING.LIB), client-library/scripts/ the scripts
#                              that built it (scripts/build-static-client, scripts/client-source)
#   relink                     links both executables again, against client-library/lib or a
#                              directory given that holds another libmariadbclient.a
#   README
# OpenSSL (Apache License 2.0), zlib and the C++ runtime (GCC runtime library exception) ask for
# no such kit; their notices are in the package's copyright file.
#
# Include after the executables and their libraries are defined.

# Appends to the global property VELDRANO_RELINK_ARCHIVES the project's static libraries that
# `target` links, directly or through others, each once.
function(veldrano_collect_archives target)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(NOT libraries)
    return()
  endif()
  foreach(library IN LISTS libraries)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
    if(NOT TARGET ${library})
      continue()
    endif()
    get_target_property(imported ${library} IMPORTED)
    get_target_property(type ${library} TYPE)
    if(imported OR NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    get_property(found GLOBAL PROPERTY VELDRANO_RELINK_ARCHIVES)
    if(NOT library IN_LIST found)
      set_property(GLOBAL APPEND PROPERTY VELDRANO_RELINK_ARCHIVES ${library})
      veldrano_collect_archives(${library})
    endif()
  endforeach()
endfunction()

set(veldrano_relink_executables veldrano veldrano-admin)
foreach(executable IN LISTS veldrano_relink_executables)
  veldrano_collect_archives(${executable})
endforeach()
get_property(veldrano_relink_archives GLOBAL PROPERTY VELDRANO_RELINK_ARCHIVES)
set(veldrano_relink_archive_files)
foreach(archive IN LISTS veldrano_relink_archives)
  list(APPEND veldrano_relink_archive_files "$<TARGET_FILE:${archive}>")
endforeach()

set(veldrano_relink_inputs ${PROJECT_BINARY_DIR}/relink-kit-inputs.cmake)
file(GENERATE OUTPUT ${veldrano_relink_inputs} CONTENT
"set(kit_name veldrano-${PROJECT_VERSION}-relink-kit)
set(kit_output_dir [[${PROJECT_BINARY_DIR}]])
set(kit_archives [[${veldrano_relink_archive_files}]])
set(kit_objects_veldrano [[$<TARGET_OBJECTS:veldrano>]])
set(kit_objects_veldrano-admin [[$<TARGET_OBJECTS:veldrano-admin>]])
set(kit_client_library [[${VELDRANO_MYSQLCLIENT_LIBRARY}]])
set(kit_client_source [[${VELDRANO_STATIC_CLIENT_SOURCE}]])
set(kit_scripts [[${PROJECT_SOURCE_DIR}/scripts/build-static-client;${PROJECT_SOURCE_DIR}/scripts/client-source]])
set(kit_templates [[${PROJECT_SOURCE_DIR}/packaging/relink-kit]])
")
add_custom_target(relink-kit
  COMMAND ${CMAKE_COMMAND} -DINPUTS=${veldrano_relink_inputs}
          -P ${PROJECT_SOURCE_DIR}/packaging/relink-kit/pack.cmake
  DEPENDS ${veldrano_relink_executables}
  COMMENT "Packing the relink kit of the static executables"
  VERBATIM)
