# Finds the MySQL C client library and defines the imported target MysqlClient::MysqlClient.
#
# Natively through pkg-config: the MariaDB Connector/C (libmariadb) first, Oracle's
# libmysqlclient otherwise. A cross build has no pkg-config for its target; it names the
# installation prefix of a client library built for the target with
# -DVELDRANO_MYSQLCLIENT_ROOT=DIR (headers in DIR/include/mariadb, the library in DIR/lib/mariadb),
# or finds it in the toolchain's root. On Windows the library is a DLL (libmariadb.dll), which
# VELDRANO_MYSQLCLIENT_DLL names for packaging.
#
# With -DVELDRANO_STATIC_CLIENT=ON (Linux) the client library, OpenSSL and zlib are linked
# statically; the C library stays dynamic. The client library is built from Debian's source
# package by scripts/build-static-client into the build tree (static-client/) at configure time,
# with every authentication method the tool may use built in, unless VELDRANO_MYSQLCLIENT_ROOT
# names a prefix that script filled before. OpenSSL and zlib are the system's static libraries
# (libssl-dev, zlib1g-dev); OpenSSL keeps the system's configuration and CA directory.
set(VELDRANO_MYSQLCLIENT_ROOT "" CACHE PATH
    "Installation prefix of the client library for a cross build (no pkg-config)")
option(VELDRANO_STATIC_CLIENT
       "Link the client library, OpenSSL and zlib statically (built by scripts/build-static-client)"
       OFF)

if(VELDRANO_STATIC_CLIENT)
  if(WIN32 OR CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "VELDRANO_STATIC_CLIENT is for native Linux builds")
  endif()
  if(NOT VELDRANO_MYSQLCLIENT_ROOT)
    set(static_client_dir ${PROJECT_BINARY_DIR}/static-client)
    message(STATUS "Building the static client library in ${static_client_dir}")
    execute_process(
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-static-client ${static_client_dir}
      RESULT_VARIABLE static_client_result)
    if(NOT static_client_result EQUAL 0)
      message(FATAL_ERROR "scripts/build-static-client failed (${static_client_result})")
    endif()
    set(static_client_root ${static_client_dir}/libmariadb)
  else()
    set(static_client_root ${VELDRANO_MYSQLCLIENT_ROOT})
  endif()
  # The library's source beside its installation, for the relink kit (cmake/RelinkKit.cmake).
  get_filename_component(VELDRANO_STATIC_CLIENT_SOURCE ${static_client_root}/../libmariadb-src
                         ABSOLUTE)
  find_path(VELDRANO_MYSQLCLIENT_INCLUDE_DIR mysql.h PATHS ${static_client_root}/include/mariadb
            NO_DEFAULT_PATH)
  find_file(VELDRANO_MYSQLCLIENT_LIBRARY libmariadbclient.a PATHS ${static_client_root}/lib/mariadb
            NO_DEFAULT_PATH)
  if(NOT VELDRANO_MYSQLCLIENT_INCLUDE_DIR OR NOT VELDRANO_MYSQLCLIENT_LIBRARY)
    message(FATAL_ERROR "No static client library in ${static_client_root} (run "
                        "scripts/build-static-client DIR and name DIR/libmariadb)")
  endif()
  set(OPENSSL_USE_STATIC_LIBS TRUE)
  find_package(OpenSSL 1.1 REQUIRED)
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)
  set(THREADS_PREFER_PTHREAD_FLAG ON)
  find_package(Threads REQUIRED)
  add_library(MysqlClient::MysqlClient STATIC IMPORTED GLOBAL)
  set_target_properties(MysqlClient::MysqlClient PROPERTIES
    IMPORTED_LOCATION ${VELDRANO_MYSQLCLIENT_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${VELDRANO_MYSQLCLIENT_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES
      "OpenSSL::SSL;OpenSSL::Crypto;ZLIB::ZLIB;Threads::Threads;${CMAKE_DL_LIBS};m")
  return()
endif()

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
