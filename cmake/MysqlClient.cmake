# Finds the MySQL C client library through pkg-config: the MariaDB Connector/C
# (libmariadb) first, Oracle's libmysqlclient otherwise. Defines the imported
# target MysqlClient::MysqlClient.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MYSQLCLIENT IMPORTED_TARGET GLOBAL libmariadb)
if(NOT MYSQLCLIENT_FOUND)
  pkg_check_modules(MYSQLCLIENT REQUIRED IMPORTED_TARGET GLOBAL mysqlclient)
endif()
add_library(MysqlClient::MysqlClient ALIAS PkgConfig::MYSQLCLIENT)
