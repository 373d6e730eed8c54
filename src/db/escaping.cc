#include "db/escaping.h"

#include "statement/sql_quoting.h"

namespace veldrano {

std::string dbEscapeString(DatabaseSession* session, std::string_view value) {
  // Every byte may grow to two, plus the terminating zero the library writes.
  std::string escaped(2 * value.size() + 1, '\0');
  const char* from = value.empty() ? "" : value.data();
  unsigned long length =
      mysql_real_escape_string(session->connection.get(), escaped.data(), from, value.size());
  if (length == static_cast<unsigned long>(-1)) {
    // Some client libraries refuse to escape while NO_BACKSLASH_ESCAPES is on;
    // in that mode doubling single quotes is the whole escaping.
    return DoubleEveryQuote(value, '\'');
  }
  escaped.resize(length);
  return escaped;
}

bool dbBackslashEscapes(const DatabaseSession* session) {
  return (session->connection->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0;
}

}  // namespace veldrano
