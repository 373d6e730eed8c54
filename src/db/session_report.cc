#include "db/session_report.h"

#include <mysql.h>

#include <string>

namespace veldrano {
namespace {

// The column named `name` of the current row, or "".
std::string Column(MYSQL_RES* result, MYSQL_ROW row, std::string_view name) {
  const unsigned count = mysql_num_fields(result);
  const MYSQL_FIELD* fields = mysql_fetch_fields(result);
  const unsigned long* lengths = mysql_fetch_lengths(result);
  for (unsigned i = 0; i < count; ++i) {
    if (name == fields[i].name && row[i] != nullptr) {
      return std::string(row[i], lengths[i]);
    }
  }
  return "";
}

}  // namespace

DbResult dbDescribeSession(DatabaseSession* session, SessionReport* report) {
  MYSQL* connection = session->connection.get();
  report->serverVersion = mysql_get_server_info(connection);
  const char* cipher = mysql_get_ssl_cipher(connection);
  report->tlsCipher = cipher != nullptr ? cipher : "";
  if (dbQueryValue(session, "SELECT CURRENT_USER()", &report->account) != DbResult::kOk ||
      dbQueryValue(session, "SELECT @@character_set_connection", &report->characterSet) !=
          DbResult::kOk) {
    return DbResult::kFailed;
  }
  report->tlsVersion.clear();
  if (cipher != nullptr &&
      dbQueryValue(session,
                   "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE "
                   "VARIABLE_NAME = 'Ssl_version'",
                   &report->tlsVersion) != DbResult::kOk) {
    return DbResult::kFailed;
  }
  return DbResult::kOk;
}

DbResult dbExplain(DatabaseSession* session, std::string_view statement,
                   std::vector<PlanRow>* plan) {
  plan->clear();
  MYSQL* connection = session->connection.get();
  const std::string text = "EXPLAIN " + std::string(statement);
  if (mysql_real_query(connection, text.data(), text.size()) != 0) {
    return dbCaptureError(session);
  }
  const ResultHandle result(mysql_store_result(connection));
  if (result == nullptr) {
    return mysql_errno(connection) != 0 ? dbCaptureError(session) : DbResult::kOk;
  }
  while (const MYSQL_ROW row = mysql_fetch_row(result.get())) {
    plan->push_back(PlanRow{Column(result.get(), row, "table"), Column(result.get(), row, "type"),
                            Column(result.get(), row, "rows")});
  }
  // EXPLAIN sends one result; read any further ones so the connection stays usable.
  while (mysql_next_result(connection) == 0) {
    const ResultHandle further(mysql_store_result(connection));
  }
  session->problem = {};
  return DbResult::kOk;
}

}  // namespace veldrano
