// Puts a run's ConnectionOptions onto a connection object before it connects.
//
// Transport: a host other than "" or "localhost" is always reached over TCP, whatever the
// protocol says; the local host is reached over TCP when the protocol says so, otherwise over the
// unix socket (`socket`, or the library's default, which follows MYSQL_UNIX_PORT). Without unix
// sockets (Windows) every connection uses TCP.
//
// TLS: `ssl` false turns it off; any ssl-* file, `ssl` true or ssl-verify-server-cert asks for
// it on any transport; with none of these, TLS is asked for over TCP only, where the library uses
// it whenever the server offers it and goes on without it otherwise (on the unix socket it would
// cost a handshake and protect nothing). Verification of the server certificate makes TLS
// required. `ssl` true without verification: the password methods send no password without TLS,
// and the finished connection is checked (TlsRequirementMet) before anything else is sent on it.
//
// Character set: always utf8mb4 (kConnectionCharacterSet).
//
// Authentication: the password itself leaves the process only over the unix socket, over TLS
// with a verified server certificate, or encrypted to the server public key the operator pinned.
// The challenge-response methods (mysql_native_password, client_ed25519) are allowed everywhere;
// caching_sha2_password and sha256_password are the tool's own (db/password_methods.h), which
// answer caching_sha2_password's fast path everywhere and judge the channel before sending the
// password. Where the library's own methods of those names would answer instead (a build without
// libcrypto), they are allowed only on the socket or with verification, like the clear-text
// methods (mysql_clear_password, dialog). A refused method ends the login with
// CR_PLUGIN_NOT_ALLOWED (5010).
#ifndef VELDRANO_DB_CLIENT_OPTIONS_H_
#define VELDRANO_DB_CLIENT_OPTIONS_H_

#include <string_view>

#include "db/client_handles.h"
#include "db/connection_options.h"
#include "db/password_methods.h"

namespace veldrano {

inline constexpr char kConnectionCharacterSet[] = "utf8mb4";

// True when a connection to `host` with `options` goes over TCP.
bool UsesTcp(const ConnectionOptions& options, std::string_view host);

// Sets the library options for `options` on `connection` (made by mysql_init, not connected),
// fills *policy from them and attaches it to the connection; *policy must outlive the connection
// attempt. Returns 0, or the library's error number when it refused an option.
unsigned ApplyClientOptions(MYSQL* connection, const ConnectionOptions& options,
                            std::string_view host, PasswordPolicy* policy);

// False when `options` require TLS and the connected `connection` does not use it.
bool TlsRequirementMet(MYSQL* connection, const ConnectionOptions& options);

}  // namespace veldrano

#endif  // VELDRANO_DB_CLIENT_OPTIONS_H_
