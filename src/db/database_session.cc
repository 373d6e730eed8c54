#include "db/database_session.h"

#include <errmsg.h>
#include <mysql.h>

#include "db/client_options.h"

namespace veldrano {
namespace {

struct TextRun {
  DbResult result = DbResult::kOk;
  int resultsBeforeError = 0;  // results the server sent cleanly before the error
  uint64_t affectedRows = 0;   // as the last result reported it
};

// Runs `text` and reads every result the server sends for it (a CALL sends one per result set
// and one for the call itself), so that the connection is ready for the next statement. An error
// in any result fails the text. When `firstValue` is set, it receives the first column of the
// first row of the first result set.
TextRun RunTextUnobserved(DatabaseSession* session, std::string_view text,
                          std::string* firstValue) {
  MYSQL* connection = session->connection.get();
  TextRun run;
  // An empty view may carry no pointer; the library still needs one.
  if (mysql_real_query(connection, text.empty() ? "" : text.data(), text.size()) != 0) {
    run.result = dbCaptureError(session);
    return run;
  }
  for (;;) {
    // Result rows are read whole and released; only a wanted first value is looked at.
    const ResultHandle result(mysql_store_result(connection));
    if (mysql_errno(connection) != 0) {
      run.result = dbCaptureError(session);
      return run;
    }
    if (result != nullptr && firstValue != nullptr && run.resultsBeforeError == 0) {
      const MYSQL_ROW row = mysql_fetch_row(result.get());
      if (row != nullptr && row[0] != nullptr) {
        firstValue->assign(row[0], mysql_fetch_lengths(result.get())[0]);
      }
    }
    run.affectedRows = mysql_affected_rows(connection);
    ++run.resultsBeforeError;
    const int next = mysql_next_result(connection);
    if (next > 0) {
      run.result = dbCaptureError(session);
      return run;
    }
    if (next < 0) {
      break;
    }
  }
  session->problem = {};
  return run;
}

TextRun RunText(DatabaseSession* session, std::string_view text, std::string* firstValue) {
  const TextRun run = RunTextUnobserved(session, text, firstValue);
  if (session->observer != nullptr) {
    session->observer->Answered(text, session->problem, run.affectedRows);
  }
  return run;
}

}  // namespace

DbResult dbCaptureError(DatabaseSession* session) {
  session->problem = {static_cast<int>(mysql_errno(session->connection.get())),
                      mysql_error(session->connection.get())};
  return DbResult::kFailed;
}

DbResult dbConnect(DatabaseSession* session, const std::string& login, const std::string& password,
                   const std::string& host, const std::string& database,
                   const ConnectionOptions& options) {
  session->refusal.clear();
  session->connection.reset(mysql_init(nullptr));
  if (!session->connection) {
    // mysql_init allocates the connection object; without one there is no handle to ask for an
    // error number.
    session->problem = {CR_OUT_OF_MEMORY, "out of memory"};
    return DbResult::kFailed;
  }
  MYSQL* connection = session->connection.get();
  PasswordPolicy policy;  // read by the password methods during mysql_real_connect
  if (const unsigned error = ApplyClientOptions(connection, options, host, &policy); error != 0) {
    session->problem = {static_cast<int>(error), mysql_error(connection)};
    dbClose(session);
    return DbResult::kFailed;
  }
  const char* socket = options.socket.empty() ? nullptr : options.socket.c_str();
  if (mysql_real_connect(connection, host.c_str(), login.c_str(), password.c_str(),
                         database.c_str(), options.port.value_or(0), socket, 0) == nullptr) {
    dbCaptureError(session);
    session->refusal = DescribeRefusedLogin(policy, static_cast<unsigned>(session->problem.code),
                                            session->problem.message);
    return DbResult::kFailed;
  }
  if (!TlsRequirementMet(connection, options)) {
    session->problem = {CR_SSL_CONNECTION_ERROR,
                        "TLS is required, but the server did not start it"};
    session->refusal = "the server did not start TLS, which ssl requires";
    dbClose(session);
    return DbResult::kFailed;
  }
  // Without automatic commit off, the statement would be committed on its own, and a failed
  // COMMIT could no longer mean that nothing is in the database: such a connection is no use.
  if (dbQuery(session, "SET AUTOCOMMIT = 0") != DbResult::kOk) {
    Problem problem = std::move(session->problem);
    dbClose(session);
    session->problem = std::move(problem);
    return DbResult::kFailed;
  }
  return DbResult::kOk;
}

DbResult dbQuery(DatabaseSession* session, std::string_view text) {
  return RunText(session, text, nullptr).result;
}

DbResult dbQueryValue(DatabaseSession* session, std::string_view text, std::string* value) {
  value->clear();
  return RunText(session, text, value).result;
}

DbResult dbUseConnectionCharacterSet(DatabaseSession* session) {
  if (mysql_set_character_set(session->connection.get(), kConnectionCharacterSet) != 0) {
    return dbCaptureError(session);
  }
  session->problem = {};
  return DbResult::kOk;
}

UpdateResult dbUpdate(DatabaseSession* session, std::string_view sqlText) {
  const TextRun run = RunText(session, sqlText, nullptr);
  session->affectedRows = run.result == DbResult::kOk ? run.affectedRows : 0;
  if (run.result != DbResult::kOk) {
    return run.resultsBeforeError > 0 ? UpdateResult::kFailedAfterResults : UpdateResult::kFailed;
  }
  return JudgeAffectedRows(run.affectedRows);
}

DbResult dbCommit(DatabaseSession* session) {
  return dbQuery(session, "COMMIT");
}

DbResult dbRollback(DatabaseSession* session) {
  return dbQuery(session, "ROLLBACK");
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
