// The tool's own client side of the two authentication methods that can send the password itself,
// caching_sha2_password and sha256_password, so that the password leaves the process only to a
// server that has proven who it is:
//   - over the unix socket, or over TLS whose server certificate was verified: the password as
//     it is, inside that channel;
//   - otherwise only encrypted (RSA, OAEP) to the public key the operator pinned in
//     server-public-key-path, never to a key the server sends;
//   - otherwise not at all: the login fails with CR_PLUGIN_NOT_ALLOWED (5010), or with
//     CR_SSL_CONNECTION_ERROR (2026) when TLS was required and the server did not start it.
// caching_sha2_password's fast path (a SHA-256 scramble of the password with the server's nonce)
// proves the password without sending it and is answered on every channel.
//
// The client library keeps one table of methods per process and loads a method from its plugin
// directory only when no method of that name is in the table: RegisterPasswordMethods puts these
// two in the table first. Each connection carries its PasswordPolicy (AttachPasswordPolicy),
// which the methods read when the server asks for the password and where they leave the reason
// for a refusal. A connection without a policy is treated as one with nothing verified.
#ifndef VELDRANO_DB_PASSWORD_METHODS_H_
#define VELDRANO_DB_PASSWORD_METHODS_H_

#include <string>

#include "db/client_handles.h"

namespace veldrano {

struct PasswordPolicy {
  bool tlsRequired = false;  // `ssl` on: no password without TLS
  // ssl-verify-server-cert: with it the library refuses a certificate that does not verify
  // before anything of the login is sent, so TLS on such a connection is verified TLS.
  bool certificateVerified = false;
  std::string serverPublicKeyPath;  // server-public-key-path; empty: none pinned
  // Set by a method that refused to send the password: why, for one line on standard error.
  std::string refusal;
};

// Puts the tool's two methods into the library's table unless methods of those names are there
// already. True when the table's methods of both names are the tool's; false when the library's
// own (or no method) would answer, or when this build has no cryptography for them. Safe to call
// before every connection.
bool RegisterPasswordMethods();

// Lets the tool's methods find `policy` on `connection`. `policy` must outlive the connection
// attempt. Returns 0, or the library's error number.
unsigned AttachPasswordPolicy(MYSQL* connection, PasswordPolicy* policy);

// The one line (without "veldrano: ") that says why a failed login was the tool's refusal, or ""
// when the server or the network ended it. `error` and `message` are the library's.
std::string DescribeRefusedLogin(const PasswordPolicy& policy, unsigned error,
                                 const std::string& message);

}  // namespace veldrano

#endif  // VELDRANO_DB_PASSWORD_METHODS_H_
