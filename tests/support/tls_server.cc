#include "tls_server.h"

#include <cstdlib>
#include <fstream>

namespace veldrano::test_support {

std::optional<TlsServer> TlsServerAt(const std::string& dir) {
  std::ifstream portFile(dir + "/port");
  unsigned int port = 0;
  if (!(portFile >> port) || port == 0 || port > 65535) {
    return std::nullopt;
  }
  const std::string tls = dir + "/tls/";
  return TlsServer{dir,
                   port,
                   dir + "/mysqld.sock",
                   tls + "ca.pem",
                   tls + "ca-key.pem",
                   tls + "server-cert.pem",
                   tls + "server-key.pem",
                   tls + "wrong-ca.pem"};
}

std::optional<TlsServer> FindTlsServer() {
  const char* dir = std::getenv("VELDRANO_TLS_SERVER_DIR");
  if (dir == nullptr || *dir == '\0') {
    return std::nullopt;
  }
  return TlsServerAt(dir);
}

}  // namespace veldrano::test_support
