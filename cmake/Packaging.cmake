# Installs the manual pages, the README, the copyright file and the Debian
# changelog, and configures CPack to build a Debian package of the whole
# installation that lintian accepts without errors or warnings (on Windows:
# PackagingWindows.cmake, a zip).
#
# Include it from the root CMakeLists.txt after the subdirectories: the
# executables install themselves from their own folders (src/driver,
# src/admin), and this file adds only what belongs to no target. Man pages and
# the documents go into the install component "doc", so that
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

# The package's version: the project's with the Debian revision 1. (A version
# without a revision marks a native package, which is to carry changelog.gz
# instead of changelog.Debian.gz.)
set(VELDRANO_DEB_REVISION 1)
set(VELDRANO_DEB_VERSION ${PROJECT_VERSION}-${VELDRANO_DEB_REVISION})
set(VELDRANO_MAINTAINER "KALDERION-Projekt <veldrano@kalderion.invalid>")

# The copyright file, machine-readable, and the Debian changelog, whose top
# entry carries the package's version; gzip -9n as for the manual pages.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/changelog.Debian.in
               ${PROJECT_BINARY_DIR}/deb/changelog.Debian @ONLY)
if(VELDRANO_GZIP)
  set(changelog ${PROJECT_BINARY_DIR}/deb/changelog.Debian)
  add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND ${VELDRANO_GZIP} -9 -n -k -f ${changelog}
    DEPENDS ${changelog}
    COMMENT "Compressing the Debian changelog"
    VERBATIM)
  add_custom_target(veldrano_deb_changelog ALL DEPENDS ${changelog}.gz)
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
else()
  message(WARNING "gzip is missing; the package will have no changelog")
endif()

if(EXISTS ${PROJECT_SOURCE_DIR}/README.md)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT doc)
else()
  message(WARNING "README.md is missing; the package will have no README")
endif()

# The Debian package carries the executables linked against the system's shared client library,
# which Debian's security updates reach; a static build (VELDRANO_STATIC_CLIENT) makes none.
if(VELDRANO_STATIC_CLIENT)
  message(STATUS "Static client library: no Debian package from this build (see relink-kit)")
  return()
endif()

# The Debian package: `cpack -G DEB` in the build directory, after a build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veldrano)
set(CPACK_PACKAGE_VENDOR "KALDERION-Projekt")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELDRANO_MAINTAINER}")
# The synopsis stays under 80 characters and every line of the extended
# description under 80 with its leading blank.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "run one SQL data-changing statement on a MariaDB/MySQL server and commit it")
set(CPACK_PACKAGE_DESCRIPTION
    "veldrano carries out one SQL statement, read from a section of a statement\n"
    "file, with the command line's parameters put into its placeholders, on a\n"
    "MariaDB or MySQL server, and commits it. It reads the connection values from\n"
    "an encrypted settings file and reports the outcome through its exit status.\n"
    "veldrano-admin writes and checks the settings files and previews statements.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# packaging/deb/finish_staging.cmake strips the executables (dropping the
# sections that CPack's own stripping keeps) and adds the lintian overrides.
set(CPACK_STRIP_FILES OFF)
set(CPACK_VELDRANO_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb/finish_staging.cmake)

set(CPACK_DEBIAN_PACKAGE_NAME veldrano)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELDRANO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELDRANO_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps computes the dependencies from the executables, the client
# library's package (libmariadb3, or libmysqlclient) among them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
