#include "db/client_options.h"

#include <errmsg.h>
#include <mysql.h>

#include <string>

#include "db/unix_socket.h"

namespace veldrano {
namespace {

// Methods that prove knowledge of the password without sending it; the two that may send it (the
// tool's own, or the library's); and the clear-text ones.
constexpr char kChallengeAuthMethods[] = "mysql_native_password,client_ed25519";
constexpr char kSha2AuthMethods[] = ",caching_sha2_password,sha256_password";
constexpr char kClearTextAuthMethods[] = ",mysql_clear_password,dialog";

bool AnyTlsFile(const ConnectionOptions& options) {
  return !options.sslCa.empty() || !options.sslCapath.empty() || !options.sslCert.empty() ||
         !options.sslKey.empty() || !options.sslCipher.empty() || !options.sslCrl.empty() ||
         !options.sslCrlpath.empty() || !options.tlsVersion.empty();
}

bool WantsTls(const ConnectionOptions& options, bool tcp) {
  if (options.sslVerifyServerCert) {
    return true;
  }
  if (options.ssl.has_value()) {
    return *options.ssl;
  }
  return AnyTlsFile(options) || tcp;
}

// 0 when the library took an option (`result` 0), otherwise its error number; a refusal that
// left no number counts as an unknown error, so that it never reads as success.
unsigned Checked(MYSQL* connection, int result) {
  if (result == 0) {
    return 0;
  }
  const unsigned error = mysql_errno(connection);
  return error != 0 ? error : CR_UNKNOWN_ERROR;
}

unsigned SetText(MYSQL* connection, mysql_option option, const std::string& value) {
  return value.empty() ? 0 : Checked(connection, mysql_optionsv(connection, option, value.c_str()));
}

unsigned SetNumber(MYSQL* connection, mysql_option option, unsigned value) {
  return Checked(connection, mysql_optionsv(connection, option, &value));
}

unsigned SetFlag(MYSQL* connection, mysql_option option) {
  my_bool yes = 1;
  return Checked(connection, mysql_optionsv(connection, option, &yes));
}

}  // namespace

bool UsesTcp(const ConnectionOptions& options, std::string_view host) {
  // A shared option group's protocol line must not send a run whose settings name another host
  // to the local server: it applies only where the host is the local one.
  if (!UnixSocketAvailable() || (!host.empty() && host != "localhost")) {
    return true;
  }
  return options.protocol == ConnectProtocol::kTcp;
}

unsigned ApplyClientOptions(MYSQL* connection, const ConnectionOptions& options,
                            std::string_view host, PasswordPolicy* policy) {
  const bool tcp = UsesTcp(options, host);
  unsigned error = 0;
  auto apply = [&error](unsigned result) {
    if (error == 0) {
      error = result;
    }
  };

  if (options.protocol != ConnectProtocol::kDefault) {
    apply(SetNumber(connection, MYSQL_OPT_PROTOCOL,
                    tcp ? MYSQL_PROTOCOL_TCP : MYSQL_PROTOCOL_SOCKET));
  }
  apply(SetNumber(connection, MYSQL_OPT_CONNECT_TIMEOUT, options.connectTimeoutSeconds));
  if (options.readTimeoutSeconds) {
    apply(SetNumber(connection, MYSQL_OPT_READ_TIMEOUT, *options.readTimeoutSeconds));
  }
  if (options.writeTimeoutSeconds) {
    apply(SetNumber(connection, MYSQL_OPT_WRITE_TIMEOUT, *options.writeTimeoutSeconds));
  }
  apply(SetText(connection, MYSQL_PLUGIN_DIR, options.pluginDir));
  // The run's texts are converted to UTF-8, whatever a client option file names for programs.
  apply(SetText(connection, MYSQL_SET_CHARSET_NAME, kConnectionCharacterSet));

  if (WantsTls(options, tcp)) {
    // With this library, "enforce" asks for TLS when the server offers it; verification of the
    // server's certificate is what makes it required. The library also takes it for a proven
    // channel, even where the server offered no TLS; only its own SHA-2 methods act on that, and
    // those are replaced by the tool's or allowed only on proven channels (below).
    apply(SetFlag(connection, MYSQL_OPT_SSL_ENFORCE));
    apply(SetText(connection, MYSQL_OPT_SSL_CA, options.sslCa));
    apply(SetText(connection, MYSQL_OPT_SSL_CAPATH, options.sslCapath));
    apply(SetText(connection, MYSQL_OPT_SSL_CERT, options.sslCert));
    apply(SetText(connection, MYSQL_OPT_SSL_KEY, options.sslKey));
    apply(SetText(connection, MYSQL_OPT_SSL_CIPHER, options.sslCipher));
    apply(SetText(connection, MYSQL_OPT_SSL_CRL, options.sslCrl));
    apply(SetText(connection, MYSQL_OPT_SSL_CRLPATH, options.sslCrlpath));
    apply(SetText(connection, MARIADB_OPT_TLS_VERSION, options.tlsVersion));
    if (options.sslVerifyServerCert) {
      apply(SetFlag(connection, MYSQL_OPT_SSL_VERIFY_SERVER_CERT));
    }
  }

  policy->tlsRequired = options.sslVerifyServerCert || options.ssl.value_or(false);
  policy->certificateVerified = options.sslVerifyServerCert;
  policy->serverPublicKeyPath = options.serverPublicKeyPath;
  apply(AttachPasswordPolicy(connection, policy));

  // Known before connecting: the unix socket, or TLS that is required and verified.
  const bool provenChannel = !tcp || options.sslVerifyServerCert;
  std::string methods = kChallengeAuthMethods;
  // The tool's SHA-2 methods judge the channel themselves; the library's would send the password
  // over unverified TLS or to a key the server sends, so they are allowed only where the
  // channel is proven.
  if (RegisterPasswordMethods() || provenChannel) {
    methods += kSha2AuthMethods;
  }
  if (provenChannel) {
    methods += kClearTextAuthMethods;
  }
  apply(SetText(connection, MARIADB_OPT_RESTRICTED_AUTH, methods));
  return error;
}

bool TlsRequirementMet(MYSQL* connection, const ConnectionOptions& options) {
  const bool required = options.sslVerifyServerCert || options.ssl.value_or(false);
  return !required || mysql_get_ssl_cipher(connection) != nullptr;
}

}  // namespace veldrano
