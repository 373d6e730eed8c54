# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staging directory before it is packed, for what
# only the Debian package holds:
# - every ELF file is stripped as Debian's own packages are: symbols and debugging information,
#   and the compiler's .comment and .note sections, which a program never reads;
# - lintian's overrides for the package (lintian-overrides beside this file) are added.
# Expects CPACK_TEMPORARY_INSTALL_DIRECTORY (set by CPack), CPACK_PACKAGING_INSTALL_PREFIX and
# CPACK_VELDRANO_STRIP (the strip program, from the build's configuration).
if(NOT CPACK_VELDRANO_STRIP)
  message(FATAL_ERROR "no strip program was found when the build was configured")
endif()
set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${staging}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(
      COMMAND "${CPACK_VELDRANO_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot strip ${file}")
    endif()
  endif()
endforeach()

set(prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT prefix)
  set(prefix /usr)
endif()
set(overrides "${staging}${prefix}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides" "${overrides}/veldrano")
