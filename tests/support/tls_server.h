// Where the throwaway server of the `tls_server` test fixture lives: the server that
// `test-server start DIR --tls` starts, reachable over its unix socket and over TCP on
// 127.0.0.1, offering TLS with certificates of its own CA (see tests/support/test-server).
//
// The fixture passes DIR in the environment variable VELDRANO_TLS_SERVER_DIR. The server holds
// the same database, tables and accounts as the db_server fixture's, and besides them
// 'veldrano'@'127.0.0.1' and the REQUIRE SSL account kTlsUser (@'127.0.0.1' and @'localhost'),
// all with password kTestPassword. For administrator SQL and the general query log, use
// TestClient on `socket` with the helpers of test_server.h; the log's Connect lines end in
// "using Socket", "using TCP/IP" or "using SSL/TLS".
//
// Reports failure through its result and never throws.
#ifndef VELDRANO_TESTS_SUPPORT_TLS_SERVER_H_
#define VELDRANO_TESTS_SUPPORT_TLS_SERVER_H_

#include <optional>
#include <string>

namespace veldrano::test_support {

inline constexpr char kTcpHost[] = "127.0.0.1";  // the address the server listens on
inline constexpr char kTlsUser[] = "veldrano_tls";

struct TlsServer {
  std::string dir;
  unsigned int port = 0;  // TCP port on kTcpHost
  std::string socket;     // unix socket
  std::string caCert;     // the CA that signed the server's certificate
  std::string caKey;
  std::string serverCert;  // subjectAltName localhost, 127.0.0.1 (as IP and as name)
  std::string serverKey;
  std::string wrongCaCert;  // an unrelated CA: verification against it fails
};

// The server that `test-server start DIR --tls` made in `dir`, or nullopt when DIR/port does
// not hold a port number.
std::optional<TlsServer> TlsServerAt(const std::string& dir);

// The tls_server fixture's server (VELDRANO_TLS_SERVER_DIR), or nullopt without the fixture.
std::optional<TlsServer> FindTlsServer();

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_TLS_SERVER_H_
