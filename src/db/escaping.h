// Escaping values for SQL string literals, by the client library.
//
// dbEscapeString makes `value` safe to place between single quotes in a statement sent on this
// connection. It follows the connection's character set (so a multi-byte character is never split
// by an inserted backslash) and the server's SQL mode: normally quotes, backslashes, NUL and line
// breaks are escaped with a backslash; when the server runs with NO_BACKSLASH_ESCAPES, where a
// backslash is an ordinary character, only a single quote is doubled. Some library versions
// refuse to escape in that mode: dbEscapeString then says so, and the caller escapes by doubling.
// dbBackslashEscapes tells which of the two the server uses; the server reports its mode with
// every reply, so a "SET sql_mode" on the connection is reflected from the next call on.
//
// EscapeWithoutConnection is the library's escaping without a connection (mysql_escape_string):
// a backslash before quotes, backslashes, NUL, line breaks and Ctrl-Z, as for utf8mb4 and a
// server that reads backslashes as escapes. It needs the library started (client_handles.h).
//
// Quoting decisions (which quote, which context) are the caller's: this unit escapes text.
#ifndef VELDRANO_DB_ESCAPING_H_
#define VELDRANO_DB_ESCAPING_H_

#include <string>
#include <string_view>

#include "db/database_session.h"

namespace veldrano {

// Sets *escaped to `value` escaped for use inside '...' (the quotes are not added) and returns
// true; returns false, *escaped unset, when the library would not escape for this connection.
// REQUIRES: dbConnect on `session` succeeded.
bool dbEscapeString(DatabaseSession* session, std::string_view value, std::string* escaped);

// False when the server runs with NO_BACKSLASH_ESCAPES, true otherwise.
// REQUIRES: dbConnect on `session` succeeded.
bool dbBackslashEscapes(const DatabaseSession* session);

// `value` escaped without a connection, as described above.
// REQUIRES: a ClientLibrary lives.
std::string EscapeWithoutConnection(std::string_view value);

}  // namespace veldrano

#endif  // VELDRANO_DB_ESCAPING_H_
