// The one database connection of a run and the statements sent on it.
//
// dbConnect opens the connection and switches automatic commit off with
// "SET AUTOCOMMIT = 0", so that the statement run by dbUpdate stays open until
// dbCommit sends "COMMIT"; dbClose then ends the session cleanly. Every SQL
// text goes through dbQuery: one mysql_real_query call with the text's exact
// length, then mysql_store_result and mysql_errno.
//
// DatabaseSession owns the connection; the caller owns the session and passes
// it to every call. lastErrorNumber holds the number of the last error that the
// library reported and is reset to 0 by every statement run that ends cleanly.
// Port, socket and client flags are left to the library's defaults: host
// "localhost" or "" uses the unix socket named by the environment variable
// MYSQL_UNIX_PORT (read once per process) or the library's built-in socket,
// and without client flags the affected-rows count is the rows actually
// changed, not the rows found. Nothing here prints.
#ifndef VELDRANO_DB_TRANSACTION_H_
#define VELDRANO_DB_TRANSACTION_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "db/client_handles.h"

namespace veldrano {

// dbUpdate's statuses besides 0 (at least one row changed).
inline constexpr int kDbNoRowChanged = 1032;
inline constexpr int kDbStatementFailed = -1;

struct DatabaseSession {
  ConnectionHandle connection;
  uint32_t lastErrorNumber = 0;
};

// One statement run. dbQuery stores the statement's result in `result` and
// releases it again before returning, as nothing reads result rows.
struct QueryRecord {
  std::string_view text;  // not owned
  ResultHandle result;
};

// Connects to `database` on `host` as `login` and sends "SET AUTOCOMMIT = 0"
// (its outcome is only recorded in lastErrorNumber). Returns 0 when connected,
// otherwise the library's error number (also left in lastErrorNumber). A
// connection the session already holds is closed first.
int dbConnect(DatabaseSession* session, const std::string& login, const std::string& password,
              const std::string& host, const std::string& database);

// Runs record->text. Returns 0 when it ran cleanly, the library's error number
// when the library refused it, -1 when an error was reported after it was
// accepted (while its result was read).
// REQUIRES: session->connection is set (dbConnect was called).
int dbQuery(DatabaseSession* session, QueryRecord* record);

// Runs sqlText and judges it by the rows it changed: 0 when at least one row
// was changed, kDbNoRowChanged (1032) when none was, kDbStatementFailed (-1)
// when it failed; the library's error number is then in lastErrorNumber.
// REQUIRES: session->connection is set.
int dbUpdate(DatabaseSession* session, std::string_view sqlText);

// Sends "COMMIT". Returns 1 when it ran cleanly, 0 otherwise (the error number
// is in lastErrorNumber).
// REQUIRES: session->connection is set.
int dbCommit(DatabaseSession* session);

// Closes the connection, if any, telling the server that the client is done.
void dbClose(DatabaseSession* session);

// dbUpdate's judgement of mysql_affected_rows: the whole 64-bit count is
// tested; the all-ones value, the library's error marker, counts as failed.
int AffectedRowsStatus(uint64_t affectedRows);

}  // namespace veldrano

#endif  // VELDRANO_DB_TRANSACTION_H_
