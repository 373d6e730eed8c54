#include "db/session_report.h"

#include <mysql.h>

#include <functional>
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

// Runs `text` and hands each row of its first result to `onRow`; further results are read and
// dropped so that the connection stays usable.
DbResult QueryRows(DatabaseSession* session, std::string_view text,
                   const std::function<void(MYSQL_RES*, MYSQL_ROW)>& onRow) {
  MYSQL* connection = session->connection.get();
  if (mysql_real_query(connection, text.data(), text.size()) != 0) {
    return dbCaptureError(session);
  }
  const ResultHandle result(mysql_store_result(connection));
  if (result == nullptr) {
    return mysql_errno(connection) != 0 ? dbCaptureError(session) : DbResult::kOk;
  }
  while (const MYSQL_ROW row = mysql_fetch_row(result.get())) {
    onRow(result.get(), row);
  }
  while (mysql_next_result(connection) == 0) {
    const ResultHandle further(mysql_store_result(connection));
  }
  session->problem = {};
  return DbResult::kOk;
}

// A text the library owns, or "".
std::string Text(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

ConnectionFacts dbConnectionFacts(const DatabaseSession* session) {
  MYSQL* connection = session->connection.get();
  ConnectionFacts facts;
  facts.serverVersion = Text(mysql_get_server_info(connection));
  facts.via = Text(mysql_get_host_info(connection));
  // The library's own description; its public header has no name for the kind of transport.
  facts.overTcp = facts.via.ends_with("via TCP/IP");
  facts.tlsCipher = Text(mysql_get_ssl_cipher(connection));
  if (!facts.tlsCipher.empty()) {
    const char* version = nullptr;
    if (mariadb_get_infov(connection, MARIADB_CONNECTION_TLS_VERSION, &version) == 0) {
      facts.tlsVersion = Text(version);
    }
  }
  return facts;
}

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
  return QueryRows(
      session, "EXPLAIN " + std::string(statement), [plan](MYSQL_RES* result, MYSQL_ROW row) {
        plan->push_back(PlanRow{Column(result, row, "table"), Column(result, row, "type"),
                                Column(result, row, "rows")});
      });
}

DbResult dbQueryColumn(DatabaseSession* session, std::string_view text,
                       std::vector<std::string>* values) {
  values->clear();
  return QueryRows(session, text, [values](MYSQL_RES* result, MYSQL_ROW row) {
    values->push_back(row[0] != nullptr ? std::string(row[0], mysql_fetch_lengths(result)[0]) : "");
  });
}

}  // namespace veldrano
