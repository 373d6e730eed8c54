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
// required; `ssl` true without verification is checked after connecting (TlsRequirementMet).
//
// Character set: always utf8mb4 (kConnectionCharacterSet).
//
// Authentication: the library may answer only the methods that never send the password itself;
// the clear-text methods (mysql_clear_password, dialog) are allowed only when the server's
// certificate is verified, so a password reaches no server that has not proven who it is.
#ifndef VELDRANO_DB_CLIENT_OPTIONS_H_
#define VELDRANO_DB_CLIENT_OPTIONS_H_

#include <mysql.h>

#include <string_view>

#include "db/connection_options.h"

namespace veldrano {

inline constexpr char kConnectionCharacterSet[] = "utf8mb4";

// True when a connection to `host` with `options` goes over TCP.
bool UsesTcp(const ConnectionOptions& options, std::string_view host);

// Sets the library options for `options` on `connection` (made by mysql_init, not connected).
// Returns 0, or the library's error number when it refused an option.
unsigned ApplyClientOptions(MYSQL* connection, const ConnectionOptions& options,
                            std::string_view host);

// False when `options` require TLS and the connected `connection` does not use it.
bool TlsRequirementMet(MYSQL* connection, const ConnectionOptions& options);

}  // namespace veldrano

#endif  // VELDRANO_DB_CLIENT_OPTIONS_H_
