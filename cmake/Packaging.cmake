# Installs the manual pages and the README, and configures CPack to build a
# Debian package of the whole installation (on Windows: PackagingWindows.cmake, a zip).
#
# Include it from the root CMakeLists.txt after the subdirectories: the
# executables install themselves from their own folders (src/driver,
# src/admin), and this file adds only what belongs to no target. Man pages and
# the README go into the install component "doc", so that
# `cmake --install <build> --component doc` installs them on their own.
include(GNUInstallDirs)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/PackagingWindows.cmake)
  return()
endif()

set(VELDRANO_MAN_PAGES veldrano.1 veldrano-admin.1)

# Debian ships manual pages gzip-compressed (-9, and -n so that the archive
# holds no name or time stamp and the package builds reproducibly). Without
# gzip the pages are installed as they are; man reads both.
find_program(VELDRANO_GZIP gzip)
set(veldrano_man_files)
if(VELDRANO_GZIP)
  foreach(page IN LISTS VELDRANO_MAN_PAGES)
    set(source ${PROJECT_SOURCE_DIR}/man/${page})
    set(copy ${PROJECT_BINARY_DIR}/man/${page})
    add_custom_command(
      OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      COMMAND ${VELDRANO_GZIP} -9 -n -f ${copy}
      DEPENDS ${source}
      COMMENT "Compressing manual page ${page}"
      VERBATIM)
    list(APPEND veldrano_man_files ${copy}.gz)
  endforeach()
  add_custom_target(veldrano_man_pages ALL DEPENDS ${veldrano_man_files})
else()
  list(TRANSFORM VELDRANO_MAN_PAGES PREPEND ${PROJECT_SOURCE_DIR}/man/
       OUTPUT_VARIABLE veldrano_man_files)
endif()
install(FILES ${veldrano_man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT doc)

if(EXISTS ${PROJECT_SOURCE_DIR}/README.md)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT doc)
else()
  message(WARNING "README.md is missing; the package will have no README")
endif()

# The Debian package: `cpack -G DEB` in the build directory, after a build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veldrano)
set(CPACK_PACKAGE_VENDOR "KALDERION-Projekt")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KALDERION-Projekt <veldrano@kalderion.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "run one SQL data-changing statement on a MariaDB/MySQL server and commit it")
set(CPACK_PACKAGE_DESCRIPTION
    "veldrano carries out one SQL statement, read from a section of a statement file,\n"
    "with the command line's parameters put into its placeholders, on a MariaDB or\n"
    "MySQL server, and commits it. It reads the connection values from an encrypted\n"
    "settings file and reports the outcome through its exit status.\n"
    "veldrano-admin writes and checks the settings files and previews statements.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME veldrano)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KALDERION-Projekt <veldrano@kalderion.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps computes the dependencies from the executables, the client
# library's package (libmariadb3, or libmysqlclient) among them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
