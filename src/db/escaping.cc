#include "db/escaping.h"

#include <mysql.h>

namespace veldrano {

bool dbEscapeString(DatabaseSession* session, std::string_view value, std::string* escaped) {
  // Every byte may grow to two, plus the terminating zero the library writes.
  std::string out(2 * value.size() + 1, '\0');
  const char* from = value.empty() ? "" : value.data();
  const unsigned long length =
      mysql_real_escape_string(session->connection.get(), out.data(), from, value.size());
  if (length == static_cast<unsigned long>(-1)) {
    return false;
  }
  out.resize(length);
  *escaped = std::move(out);
  return true;
}

bool dbBackslashEscapes(const DatabaseSession* session) {
  return (session->connection->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0;
}

std::string EscapeWithoutConnection(std::string_view value) {
  std::string escaped(2 * value.size() + 1, '\0');
  const unsigned long length = mysql_escape_string(
      escaped.data(), value.empty() ? "" : value.data(), static_cast<unsigned long>(value.size()));
  escaped.resize(length);
  return escaped;
}

}  // namespace veldrano
