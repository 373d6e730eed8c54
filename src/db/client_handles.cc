#include "db/client_handles.h"

#include <mysql.h>

#if VELDRANO_OPENSSL_NO_ATEXIT
#include <openssl/crypto.h>
#endif

namespace veldrano {

void ConnectionCloser::operator()(MYSQL* connection) const {
  mysql_close(connection);
}

void ResultFreer::operator()(MYSQL_RES* result) const {
  mysql_free_result(result);
}

ClientLibrary::ClientLibrary() {
  // The client library's TLS starts OpenSSL, which then frees all it holds from an exit handler:
  // about as much work as a whole run's own, for a process that is ending anyway. Asking before
  // anything else starts OpenSSL leaves that memory to the end of the process instead.
#if VELDRANO_OPENSSL_NO_ATEXIT
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
#endif
  // A failure shows at the first connection, which then reports the library's error.
  mysql_library_init(0, nullptr, nullptr);
}

ClientLibrary::~ClientLibrary() {
  mysql_library_end();
}

}  // namespace veldrano
