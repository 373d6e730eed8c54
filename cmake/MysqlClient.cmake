# Finds the MySQL C client library and defines the imported target MysqlClient::MysqlClient.
#
# Natively through pkg-config: the MariaDB Connector/C (libmariadb) first, Oracle's
# libmysqlclient otherwise. A cross build has no pkg-config for its target; it names the
# installation prefix of a client library built for the target with
# -DVELDRANO_MYSQLCLIENT_ROOT=DIR (headers in DIR/include/mariadb, the library in DIR/lib/mariadb),
# or finds it in the toolchain's root. On Windows the library is a DLL (libmariadb.dll), which
# VELDRANO_MYSQLCLIENT_DLL names for packaging.
set(VELDRANO_MYSQLCLIENT_ROOT "" CACHE PATH
    "Installation prefix of the client library for a cross build (no pkg-config)")

if(NOT VELDRANO_MYSQLCLIENT_ROOT AND NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MYSQLCLIENT IMPORTED_TARGET GLOBAL libmariadb)
  if(NOT MYSQLCLIENT_FOUND)
    pkg_check_modules(MYSQLCLIENT REQUIRED IMPORTED_TARGET GLOBAL mysqlclient)
  endif()
  add_library(MysqlClient::MysqlClient ALIAS PkgConfig::MYSQLCLIENT)
  return()
endif()

if(VELDRANO_MYSQLCLIENT_ROOT)
  set(search_options PATHS ${VELDRANO_MYSQLCLIENT_ROOT} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
else()
  set(search_options)
endif()
find_path(VELDRANO_MYSQLCLIENT_INCLUDE_DIR mysql.h PATH_SUFFIXES include/mariadb include/mysql
          ${search_options})
find_library(VELDRANO_MYSQLCLIENT_LIBRARY NAMES libmariadb mariadb mysqlclient
             PATH_SUFFIXES lib/mariadb lib/mysql lib ${search_options})
if(NOT VELDRANO_MYSQLCLIENT_INCLUDE_DIR OR NOT VELDRANO_MYSQLCLIENT_LIBRARY)
  message(FATAL_ERROR "The client library was not found (mysql.h: "
                      "${VELDRANO_MYSQLCLIENT_INCLUDE_DIR}, library: ${VELDRANO_MYSQLCLIENT_LIBRARY});"
                      " set VELDRANO_MYSQLCLIENT_ROOT to its installation prefix")
endif()

if(WIN32)
  find_file(VELDRANO_MYSQLCLIENT_DLL libmariadb.dll PATH_SUFFIXES lib/mariadb bin lib
            ${search_options})
  if(NOT VELDRANO_MYSQLCLIENT_DLL)
    message(FATAL_ERROR "libmariadb.dll was not found beside the client library; set "
                        "VELDRANO_MYSQLCLIENT_ROOT to its installation prefix")
  endif()
  add_library(MysqlClient::MysqlClient SHARED IMPORTED GLOBAL)
  set_target_properties(MysqlClient::MysqlClient PROPERTIES
    IMPORTED_LOCATION ${VELDRANO_MYSQLCLIENT_DLL}
    IMPORTED_IMPLIB ${VELDRANO_MYSQLCLIENT_LIBRARY})
else()
  add_library(MysqlClient::MysqlClient UNKNOWN IMPORTED GLOBAL)
  set_target_properties(MysqlClient::MysqlClient PROPERTIES
    IMPORTED_LOCATION ${VELDRANO_MYSQLCLIENT_LIBRARY})
endif()
set_target_properties(MysqlClient::MysqlClient PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${VELDRANO_MYSQLCLIENT_INCLUDE_DIR})
