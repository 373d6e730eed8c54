#include "db/database_session.h"

#include <errmsg.h>

#include "db/client_options.h"

namespace veldrano {
namespace {

DbResult CaptureError(DatabaseSession* session) {
  session->lastErrorNumber = mysql_errno(session->connection.get());
  return DbResult::kFailed;
}

}  // namespace

DbResult dbConnect(DatabaseSession* session, const std::string& login, const std::string& password,
                   const std::string& host, const std::string& database,
                   const ConnectionOptions& options) {
  session->connection.reset(mysql_init(nullptr));
  if (!session->connection) {
    // mysql_init allocates the connection object; without one there is no handle to ask for an
    // error number.
    session->lastErrorNumber = CR_OUT_OF_MEMORY;
    return DbResult::kFailed;
  }
  MYSQL* connection = session->connection.get();
  if (const unsigned error = ApplyClientOptions(connection, options, host); error != 0) {
    session->lastErrorNumber = error;
    dbClose(session);
    return DbResult::kFailed;
  }
  const char* socket = options.socket.empty() ? nullptr : options.socket.c_str();
  if (mysql_real_connect(connection, host.c_str(), login.c_str(), password.c_str(),
                         database.c_str(), options.port.value_or(0), socket, 0) == nullptr) {
    return CaptureError(session);
  }
  if (!TlsRequirementMet(connection, options)) {
    session->lastErrorNumber = CR_SSL_CONNECTION_ERROR;
    dbClose(session);
    return DbResult::kFailed;
  }
  dbQuery(session, "SET AUTOCOMMIT = 0");
  return DbResult::kOk;
}

DbResult dbQuery(DatabaseSession* session, std::string_view text) {
  MYSQL* connection = session->connection.get();
  // An empty view may carry no pointer; the library still needs one.
  if (mysql_real_query(connection, text.empty() ? "" : text.data(), text.size()) != 0) {
    return CaptureError(session);
  }
  // Any result rows are read whole and released unexamined.
  const ResultHandle result(mysql_store_result(connection));
  session->lastErrorNumber = mysql_errno(connection);
  return session->lastErrorNumber == 0 ? DbResult::kOk : DbResult::kFailed;
}

DbResult dbQueryValue(DatabaseSession* session, std::string_view text, std::string* value) {
  value->clear();
  MYSQL* connection = session->connection.get();
  if (mysql_real_query(connection, text.data(), text.size()) != 0) {
    return CaptureError(session);
  }
  const ResultHandle result(mysql_store_result(connection));
  session->lastErrorNumber = mysql_errno(connection);
  if (session->lastErrorNumber != 0) {
    return DbResult::kFailed;
  }
  if (result != nullptr) {
    MYSQL_ROW row = mysql_fetch_row(result.get());
    if (row != nullptr && row[0] != nullptr) {
      value->assign(row[0], mysql_fetch_lengths(result.get())[0]);
    }
  }
  return DbResult::kOk;
}

DbResult dbUseConnectionCharacterSet(DatabaseSession* session) {
  if (mysql_set_character_set(session->connection.get(), kConnectionCharacterSet) != 0) {
    return CaptureError(session);
  }
  session->lastErrorNumber = 0;
  return DbResult::kOk;
}

UpdateResult dbUpdate(DatabaseSession* session, std::string_view sqlText) {
  if (dbQuery(session, sqlText) != DbResult::kOk) {
    return UpdateResult::kFailed;
  }
  return JudgeAffectedRows(mysql_affected_rows(session->connection.get()));
}

DbResult dbCommit(DatabaseSession* session) {
  return dbQuery(session, "COMMIT");
}

void dbClose(DatabaseSession* session) {
  session->connection.reset();
}

UpdateResult JudgeAffectedRows(uint64_t affectedRows) {
  if (affectedRows == 0) {
    return UpdateResult::kNoRowChanged;
  }
  if (affectedRows == UINT64_MAX) {
    return UpdateResult::kFailed;
  }
  return UpdateResult::kRowsChanged;
}

}  // namespace veldrano
