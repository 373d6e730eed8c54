#include "db/client_handles.h"

#if VELDRANO_OPENSSL_NO_ATEXIT
#include <openssl/crypto.h>
#endif

namespace veldrano {
namespace {

// The client library's TLS starts OpenSSL, which then frees all it holds from an exit handler:
// about as much work as a whole run's own, for a process that is ending anyway. Asking before
// anything else starts OpenSSL leaves that memory to the end of the process instead.
bool InitialiseClientLibrary() {
#if VELDRANO_OPENSSL_NO_ATEXIT
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
#endif
  return mysql_library_init(0, nullptr, nullptr) == 0;
}

}  // namespace

ClientLibrary::ClientLibrary() : ok_(InitialiseClientLibrary()) {}

ClientLibrary::~ClientLibrary() {
  mysql_library_end();
}

}  // namespace veldrano
