#include "db/transaction.h"

#include <errmsg.h>

namespace veldrano {

namespace {

int CaptureError(DatabaseSession* session) {
  session->lastErrorNumber = mysql_errno(session->connection.get());
  return static_cast<int>(session->lastErrorNumber);
}

}  // namespace

int dbConnect(DatabaseSession* session, const std::string& login, const std::string& password,
              const std::string& host, const std::string& database) {
  session->connection.reset(mysql_init(nullptr));
  if (!session->connection) {
    // mysql_init allocates the connection object; without one there is no
    // handle to ask for an error number.
    session->lastErrorNumber = CR_OUT_OF_MEMORY;
    return CR_OUT_OF_MEMORY;
  }
  if (mysql_real_connect(session->connection.get(), host.c_str(), login.c_str(), password.c_str(),
                         database.c_str(), 0, nullptr, 0) == nullptr) {
    return CaptureError(session);
  }
  QueryRecord record{"SET AUTOCOMMIT = 0", {}};
  dbQuery(session, &record);
  return 0;
}

int dbQuery(DatabaseSession* session, QueryRecord* record) {
  MYSQL* connection = session->connection.get();
  // An empty view may carry no pointer; the library still needs one.
  const char* text = record->text.empty() ? "" : record->text.data();
  if (mysql_real_query(connection, text, record->text.size()) != 0) {
    int error = CaptureError(session);
    // A refusal without an error number must still not read as success.
    return error != 0 ? error : -1;
  }
  record->result.reset(mysql_store_result(connection));
  session->lastErrorNumber = mysql_errno(connection);
  record->result.reset();
  return session->lastErrorNumber != 0 ? -1 : 0;
}

int dbUpdate(DatabaseSession* session, std::string_view sqlText) {
  QueryRecord record{sqlText, {}};
  if (dbQuery(session, &record) != 0) {
    return kDbStatementFailed;
  }
  return AffectedRowsStatus(mysql_affected_rows(session->connection.get()));
}

int dbCommit(DatabaseSession* session) {
  QueryRecord record{"COMMIT", {}};
  return dbQuery(session, &record) == 0 ? 1 : 0;
}

void dbClose(DatabaseSession* session) {
  session->connection.reset();
}

int AffectedRowsStatus(uint64_t affectedRows) {
  if (affectedRows == 0) {
    return kDbNoRowChanged;
  }
  if (affectedRows == UINT64_MAX) {
    return kDbStatementFailed;
  }
  return 0;
}

}  // namespace veldrano
