#include "db/client_handles.h"

#include <mysql.h>

namespace veldrano {

void ConnectionCloser::operator()(MYSQL* connection) const {
  mysql_close(connection);
}

void ResultFreer::operator()(MYSQL_RES* result) const {
  mysql_free_result(result);
}

ClientLibrary::ClientLibrary() {
  // A failure shows at the first connection, which then reports the library's error.
  mysql_library_init(0, nullptr, nullptr);
}

ClientLibrary::~ClientLibrary() {
  mysql_library_end();
}

}  // namespace veldrano
