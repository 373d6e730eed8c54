#include "db/outcome_probe.h"

#include <errmsg.h>
#include <mysql.h>

namespace veldrano {

uint64_t dbConnectionId(const DatabaseSession& session) {
  return session.connection ? mysql_thread_id(session.connection.get()) : 0;
}

DbResult dbQueryPairs(DatabaseSession* session, std::string_view text,
                      std::vector<std::pair<std::string, std::string>>* rows) {
  rows->clear();
  MYSQL* connection = session->connection.get();
  const auto fail = [session] { return dbCaptureError(session); };
  if (mysql_real_query(connection, text.empty() ? "" : text.data(), text.size()) != 0)
    return fail();
  const ResultHandle result(mysql_store_result(connection));
  if (result == nullptr || mysql_num_fields(result.get()) < 2) {
    if (mysql_errno(connection) != 0)
      return fail();
    session->problem = {CR_UNKNOWN_ERROR, "the answer has no two columns"};
    return DbResult::kFailed;
  }
  while (const MYSQL_ROW row = mysql_fetch_row(result.get())) {
    const unsigned long* lengths = mysql_fetch_lengths(result.get());
    rows->emplace_back(row[0] != nullptr ? std::string(row[0], lengths[0]) : std::string(),
                       row[1] != nullptr ? std::string(row[1], lengths[1]) : std::string());
  }
  if (mysql_errno(connection) != 0)
    return fail();
  session->problem = {};
  return DbResult::kOk;
}

}  // namespace veldrano
