// What an operator wants to know about a live connection, and the server's estimate of what a
// statement would touch; for veldrano-admin check. Nothing here changes data.
#ifndef VELDRANO_DB_SESSION_REPORT_H_
#define VELDRANO_DB_SESSION_REPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "db/database_session.h"

namespace veldrano {

struct SessionReport {
  std::string serverVersion;
  std::string account;     // CURRENT_USER(): the account the server authenticated
  std::string tlsVersion;  // empty when not encrypted
  std::string tlsCipher;
  std::string characterSet;  // the connection's, as the server has it
};

// What the client library knows of a live connection, without asking the server anything.
struct ConnectionFacts {
  std::string serverVersion;
  std::string via;         // e.g. "Localhost via UNIX socket", "127.0.0.1 via TCP/IP"
  bool overTcp = false;    // false for a unix socket (or a Windows pipe or shared memory)
  std::string tlsVersion;  // empty when not encrypted
  std::string tlsCipher;
};

// REQUIRES: dbConnect on `session` succeeded.
ConnectionFacts dbConnectionFacts(const DatabaseSession* session);

// Fills *report from the session (two small queries).
// REQUIRES: dbConnect on `session` succeeded.
DbResult dbDescribeSession(DatabaseSession* session, SessionReport* report);

// One row of the server's plan for a statement.
struct PlanRow {
  std::string table;
  std::string accessType;  // e.g. ALL (every row), range, ref, const
  std::string rows;        // the estimated rows, as the server gives them ("" when none)
};

// Asks the server to explain `statement` ("EXPLAIN " + statement) and sets *plan to its rows.
// Fails for statements the server cannot explain (a CALL, for instance).
// REQUIRES: dbConnect on `session` succeeded.
DbResult dbExplain(DatabaseSession* session, std::string_view statement,
                   std::vector<PlanRow>* plan);

// Runs `text` and sets *values to the first column of every row of its first result (NULL as "").
// REQUIRES: dbConnect on `session` succeeded.
DbResult dbQueryColumn(DatabaseSession* session, std::string_view text,
                       std::vector<std::string>* values);

}  // namespace veldrano

#endif  // VELDRANO_DB_SESSION_REPORT_H_
