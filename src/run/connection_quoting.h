// Escaping of parameter values that land in quoted parts of the statement, done by the run's own
// database connection: it knows the connection's character set and whether the server reads
// backslashes as escapes. The statement layer decides where a value stands; this unit answers
// its questions (sql_quoting.h) through the connection.
#ifndef VELDRANO_RUN_CONNECTION_QUOTING_H_
#define VELDRANO_RUN_CONNECTION_QUOTING_H_

#include <optional>
#include <string>
#include <string_view>

#include "db/database_session.h"
#include "statement/sql_quoting.h"

namespace veldrano {

class ConnectionQuoting final : public SqlQuoting {
 public:
  // REQUIRES: dbConnect on `session` succeeded; `session` outlives this object.
  explicit ConnectionQuoting(DatabaseSession* session) : session_(session) {}

  std::string EscapeStringLiteral(std::string_view value, char quote) const override;
  bool BackslashEscapes() const override;
  // Asks the session's sql_mode once, on first use.
  bool AnsiQuotes(bool* ansiQuotes) const override;

 private:
  DatabaseSession* session_;
  mutable std::optional<bool> ansiQuotes_;
};

}  // namespace veldrano

#endif  // VELDRANO_RUN_CONNECTION_QUOTING_H_
