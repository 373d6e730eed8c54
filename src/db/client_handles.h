// Owning handles for the client library's objects, and the library's process-wide state.
//
// The library's types are only declared here, never defined: code outside src/db holds a
// connection but cannot look inside it, and only src/db's .cc files include the library's header.
//
// ConnectionHandle owns one connection object made by mysql_init and closes it with mysql_close
// (which also ends a live session with the server). ResultHandle owns one result set from
// mysql_store_result and frees it with mysql_free_result. Both are std::unique_ptr, so they move
// and never copy.
//
// ClientLibrary brackets the library's process-wide state: it initialises the library (and with
// it the TLS library) and, when it goes out of scope, releases the memory the library keeps for
// the whole process (mysql_library_end). A run creates it right before its first connection, so a
// run that ends before connecting never starts the library.
// REQUIRES: at most one ClientLibrary per process at a time, created before the first connection
// and destroyed after the last connection is closed.
#ifndef VELDRANO_DB_CLIENT_HANDLES_H_
#define VELDRANO_DB_CLIENT_HANDLES_H_

#include <memory>

// The library's own names for its types (the same declarations as in its header).
typedef struct st_mysql MYSQL;
typedef struct st_mysql_res MYSQL_RES;

namespace veldrano {

struct ConnectionCloser {
  void operator()(MYSQL* connection) const;
};
using ConnectionHandle = std::unique_ptr<MYSQL, ConnectionCloser>;

struct ResultFreer {
  void operator()(MYSQL_RES* result) const;
};
using ResultHandle = std::unique_ptr<MYSQL_RES, ResultFreer>;

class ClientLibrary {
 public:
  // When the library cannot be initialised, the first connection attempt fails and reports the
  // library's error number.
  ClientLibrary();
  ~ClientLibrary();
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;
};

}  // namespace veldrano

#endif  // VELDRANO_DB_CLIENT_HANDLES_H_
