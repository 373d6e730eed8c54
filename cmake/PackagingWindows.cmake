# The Windows zip (veldrano-VERSION-win64.zip, `cpack` in the build directory after a build):
# veldrano.exe and veldrano-admin.exe, the client library's libmariadb.dll beside them, the licence
# texts and a short README for Windows operators, all in one folder veldrano-VERSION-win64.
#
# The client library stays a DLL: it is under the LGPL, and a DLL beside the executables is what
# its users may replace with a build of their own. VELDRANO_MYSQLCLIENT_LICENSE names its licence
# text (COPYING.LIB of its source); scripts/build-windows sets it.
set(VELDRANO_MYSQLCLIENT_LICENSE "" CACHE FILEPATH "The client library's licence text (COPYING.LIB)")

install(FILES ${VELDRANO_MYSQLCLIENT_DLL} DESTINATION .)

if(VELDRANO_MYSQLCLIENT_LICENSE)
  install(FILES ${VELDRANO_MYSQLCLIENT_LICENSE} DESTINATION . RENAME libmariadb-COPYING.LIB.txt)
else()
  message(WARNING "VELDRANO_MYSQLCLIENT_LICENSE is not set: the zip will lack the client "
                  "library's licence text")
endif()

# The project's own licence text, where the source tree has one.
file(GLOB project_licences ${PROJECT_SOURCE_DIR}/LICENSE* ${PROJECT_SOURCE_DIR}/COPYING*)
foreach(licence IN LISTS project_licences)
  get_filename_component(name ${licence} NAME_WE)
  install(FILES ${licence} DESTINATION . RENAME ${name}.txt)
endforeach()

# Windows editors expect CR LF line ends.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
               ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME veldrano)
set(CPACK_PACKAGE_VENDOR "KALDERION-Projekt")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME veldrano-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)

include(CPack)
