// The one database connection of a run and the statements sent on it.
//
// dbConnect opens the connection and switches automatic commit off with "SET AUTOCOMMIT = 0", so
// that the statement run by dbUpdate stays open until dbCommit sends "COMMIT"; dbClose then ends
// the session cleanly. Every SQL text goes through one mysql_real_query call with the text's exact
// length, then all its results are read and released.
//
// Every operation reports through a named result; when it failed, DatabaseSession::problem holds
// the library's or server's error number and its own text, and every statement run that ends
// cleanly clears it. Which numbers a run prints is the caller's choice. Nothing here prints.
// The session is opaque: it holds the library's connection without its header (client_handles.h).
//
// Without a port or socket in the options, host "localhost" or "" uses the unix socket named by
// the environment variable MYSQL_UNIX_PORT (read once per process) or the library's built-in
// socket. No client flag is set, so the affected-rows count is the rows actually changed, not the
// rows found.
#ifndef VELDRANO_DB_DATABASE_SESSION_H_
#define VELDRANO_DB_DATABASE_SESSION_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "db/client_handles.h"
#include "db/connection_options.h"
#include "settings/problem.h"

namespace veldrano {

// Told of every SQL text a session runs and how it ended (for a trace): `problem` is empty when
// it ran cleanly, `affectedRows` what its last result reported.
class TextObserver {
 public:
  virtual void Answered(std::string_view text, const Problem& problem, uint64_t affectedRows) = 0;

 protected:
  ~TextObserver() = default;
};

// The session owns the connection; the caller owns the session and passes it to every call.
struct DatabaseSession {
  ConnectionHandle connection;
  Problem problem;  // of the last failed operation: the error number and its text
  // Set by a failed dbConnect when the tool itself refused the login (the password would have
  // gone to a server that had not proven who it is, or TLS was required and missing): why, as
  // one line for standard error without a prefix. Empty otherwise.
  std::string refusal;
  uint64_t affectedRows = 0;         // what the last statement of dbUpdate changed
  TextObserver* observer = nullptr;  // not owned; told of every text run, when set
};

enum class DbResult { kOk, kFailed };

// Error numbers the caller acts on.
inline constexpr int kErrorDeadlock = 1213;    // the server rolled the transaction back
inline constexpr int kErrorServerLost = 2013;  // sent, but the answer never came

// How a statement run by dbUpdate ended, judged by the rows it changed.
enum class UpdateResult {
  kRowsChanged,
  kNoRowChanged,
  kFailed,
  // Failed after the server had already sent results of it cleanly, as only a CALL can: the
  // statements of the procedure that finished before the error keep their changes in the open
  // transaction.
  kFailedAfterResults,
};

// Connects to `database` on `host` as `login`, the way `options` say (db/client_options.h), and
// sends "SET AUTOCOMMIT = 0"; when the server does not take it, the connection is closed again
// and the connect fails with that error. A connection the session already holds is closed first.
// A connection that does not meet the options' TLS requirement is closed again and fails with
// CR_SSL_CONNECTION_ERROR (2026). A login the tool refused fails with 5010 or 2026 and sets
// session->refusal.
DbResult dbConnect(DatabaseSession* session, const std::string& login, const std::string& password,
                   const std::string& host, const std::string& database,
                   const ConnectionOptions& options = {});

// Runs `text` and reads every result it returns (all result sets of a CALL). Fails when the
// library refuses the text or reports an error in any of its results.
// REQUIRES: session->connection is set (dbConnect was called).
DbResult dbQuery(DatabaseSession* session, std::string_view text);

// Runs sqlText and judges it by the rows it changed: for a CALL, the count the server reports
// with the call's end (MariaDB: the rows all the procedure's statements changed).
// REQUIRES: session->connection is set.
UpdateResult dbUpdate(DatabaseSession* session, std::string_view sqlText);

// Runs `text` and sets *value to the first column of its first row ("" for NULL or no row).
// REQUIRES: session->connection is set.
DbResult dbQueryValue(DatabaseSession* session, std::string_view text, std::string* value);

// Makes the server parse what follows as utf8mb4 (one "SET NAMES"), whatever character set its
// configuration gave the connection, so that values escaped for utf8mb4 stay inside their
// literals. Fails when the server refuses.
// REQUIRES: session->connection is set.
DbResult dbUseConnectionCharacterSet(DatabaseSession* session);

// Sends "COMMIT".
// REQUIRES: session->connection is set.
DbResult dbCommit(DatabaseSession* session);

// Sends "ROLLBACK".
// REQUIRES: session->connection is set.
DbResult dbRollback(DatabaseSession* session);

// Closes the connection, if any, telling the server that the client is done.
void dbClose(DatabaseSession* session);

// For src/db's own units: takes the connection's last error into session->problem and returns
// kFailed.
// REQUIRES: session->connection is set.
DbResult dbCaptureError(DatabaseSession* session);

// dbUpdate's judgement of mysql_affected_rows: the whole 64-bit count is tested; the all-ones
// value, the library's error marker, counts as failed.
UpdateResult JudgeAffectedRows(uint64_t affectedRows);

}  // namespace veldrano

#endif  // VELDRANO_DB_DATABASE_SESSION_H_
