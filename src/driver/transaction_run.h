// Runs the prepared statement and ends its transaction, and says how the run ended.
//
// The statement runs, then COMMIT is sent when it succeeded and ROLLBACK when it failed or was
// refused: a failed statement may have finished part of its work before the error (a procedure's
// statements, the earlier statements of a compound block, a CALL behind EXECUTE IMMEDIATE), and
// that part must not be committed. The ROLLBACK's own outcome does not matter: when its answer is
// lost, the server rolls back the transaction of the connection that went away.
// When the statement or the COMMIT fails with 1213 (deadlock or certification conflict: the
// server has rolled the whole transaction back), the statement and COMMIT are run again on the
// same connection after a pause (retry_pause.h), up to `retries` more times.
//
// Console lines, for the last attempt only: "\n SQL-Fehler : %d\n" in debug mode, then
// "dbUpdate_Status: %d\n" for a failed statement, or "dbCommit_Status: %d\n" for a failed COMMIT.
// In debug mode each repeated attempt adds "\n Wiederholung %d nach Fehler %d\n" first.
//
// Exit codes: kExitCommitted (58); kExitStatementFailed (4): nothing of the statement is in the
// database; kExitCommitUnknown (5): the statement succeeded and the COMMIT was sent but its answer
// was lost (2013), so the change may or may not be in the database.
//
// With an outcome marker (outcome_marker.h), each attempt sends the marker's INSERT before the
// statement. A marker that cannot be written fails the run like its statement (the reason is in
// outcome->markerProblem), followed by ROLLBACK. A COMMIT whose answer was lost (2013 or 2006) is
// then settled (commit_settlement.h): committed ends the run as a success (58, nothing printed);
// not committed prints the COMMIT's line and ends with 4; unsettled ends as without a marker.
#ifndef VELDRANO_DRIVER_TRANSACTION_RUN_H_
#define VELDRANO_DRIVER_TRANSACTION_RUN_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "db/database_session.h"
#include "driver/outcome_marker.h"

namespace veldrano {

struct TransactionRun {
  std::string_view statementText;
  // Non-zero: the statement is not run and fails with this number (see statement_preparation.h).
  uint32_t refusal = 0;
  int retries = 0;
  bool debugMode = false;
  const OutcomeMarker* marker = nullptr;  // null: no outcome marker
};

// How the run ended, for the run log.
struct TransactionOutcome {
  uint32_t errorNumber = 0;  // of the failed statement, or else of the failed COMMIT
  std::string errorMessage;
  bool commitFailed = false;  // the statement succeeded and its COMMIT failed
  // The outcome marker could not be written, so the statement was not sent: why, as one line
  // without a prefix ("cannot write the outcome marker into TABLE: MESSAGE"). Empty otherwise.
  std::string markerProblem = {};
  uint64_t rowsChanged = 0;
  int attempts = 0;
};

// Returns the run's exit code and fills *outcome.
// REQUIRES: dbConnect on `session` succeeded.
int RunTransaction(DatabaseSession* session, const TransactionRun& run, std::FILE* console,
                   TransactionOutcome* outcome);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_TRANSACTION_RUN_H_
