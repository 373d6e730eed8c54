// How the run's connection reaches the server: everything about the connection that is not
// the host, account and password (those come from the settings file).
//
// A plain value filled from the client option files and the environment by the caller and
// applied by dbConnect. An empty text or an absent value leaves the client library's default,
// except where a default of the tool's own is given below.
#ifndef VELDRANO_DB_CONNECTION_OPTIONS_H_
#define VELDRANO_DB_CONNECTION_OPTIONS_H_

#include <optional>
#include <string>

namespace veldrano {

enum class ConnectProtocol { kDefault, kTcp, kSocket };

struct ConnectionOptions {
  std::optional<unsigned> port;  // TCP port; absent: the library's default
  std::string socket;            // unix socket path; empty: the library's default
  ConnectProtocol protocol = ConnectProtocol::kDefault;

  // TLS. `ssl` absent: use TLS over TCP whenever the server offers it; false: never; true:
  // require it. Any ssl-* file or ssl-verify-server-cert implies TLS.
  std::optional<bool> ssl;
  std::string sslCa;
  std::string sslCapath;
  std::string sslCert;
  std::string sslKey;
  std::string sslCipher;
  std::string sslCrl;
  std::string sslCrlpath;
  std::string tlsVersion;
  bool sslVerifyServerCert = false;
  // A PEM file with the server's RSA public key: the password may go, encrypted to this key, to a
  // server that asks for it over a connection that is not otherwise proven.
  std::string serverPublicKeyPath;

  unsigned connectTimeoutSeconds = 10;
  std::optional<unsigned> readTimeoutSeconds;   // absent: no limit
  std::optional<unsigned> writeTimeoutSeconds;  // absent: no limit

  std::string pluginDir;
};

}  // namespace veldrano

#endif  // VELDRANO_DB_CONNECTION_OPTIONS_H_
