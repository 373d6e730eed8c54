// Owning handles for the MySQL C client library.
//
// ConnectionHandle owns one connection object made by mysql_init and closes
// it with mysql_close (which also ends a live session with the server).
// ResultHandle owns one result set from mysql_store_result and frees it with
// mysql_free_result. Both are std::unique_ptr, so they move and never copy.
//
// ClientLibrary brackets the library's process-wide state: it initialises the
// library and, when it goes out of scope, releases the memory the library keeps
// for the whole process (mysql_library_end). Without it that memory stays
// allocated until exit, which a memory checker lists as still reachable.
// REQUIRES: at most one ClientLibrary per process, created before the first
// connection and destroyed after the last connection is closed.
#ifndef VELDRANO_DB_CLIENT_HANDLES_H_
#define VELDRANO_DB_CLIENT_HANDLES_H_

#include <mysql.h>

#include <memory>

namespace veldrano {

struct ConnectionCloser {
  void operator()(MYSQL* connection) const { mysql_close(connection); }
};
using ConnectionHandle = std::unique_ptr<MYSQL, ConnectionCloser>;

struct ResultFreer {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using ResultHandle = std::unique_ptr<MYSQL_RES, ResultFreer>;

class ClientLibrary {
 public:
  ClientLibrary();
  ~ClientLibrary();
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;

  // False when the library could not be initialised; the first connection
  // attempt then fails and reports the library's error number.
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace veldrano

#endif  // VELDRANO_DB_CLIENT_HANDLES_H_
