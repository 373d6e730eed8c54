// Escaping values for SQL string literals on the session's connection.
//
// dbEscapeString makes `value` safe to place between single quotes in a
// statement sent on this connection. It follows the connection's character
// set (so a multi-byte character is never split by an inserted backslash) and
// the server's SQL mode: normally quotes, backslashes, NUL and line breaks are
// escaped with a backslash; when the server runs with NO_BACKSLASH_ESCAPES,
// where a backslash is an ordinary character, only a single quote is doubled.
// dbBackslashEscapes tells which of the two the server uses; the server
// reports its mode with every reply, so a "SET sql_mode" on the connection is
// reflected from the next call on.
#ifndef VELDRANO_DB_ESCAPING_H_
#define VELDRANO_DB_ESCAPING_H_

#include <string>
#include <string_view>

#include "db/database_session.h"

namespace veldrano {

// Returns `value` escaped for use inside '...'; the quotes are not added.
// REQUIRES: dbConnect on `session` returned 0.
std::string dbEscapeString(DatabaseSession* session, std::string_view value);

// False when the server runs with NO_BACKSLASH_ESCAPES, true otherwise.
// REQUIRES: dbConnect on `session` returned 0.
bool dbBackslashEscapes(const DatabaseSession* session);

}  // namespace veldrano

#endif  // VELDRANO_DB_ESCAPING_H_
