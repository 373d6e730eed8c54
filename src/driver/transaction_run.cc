#include "driver/transaction_run.h"

#include "driver/retry_pause.h"
#include "run/exit_codes.h"
#include "statement/sql_context.h"

namespace veldrano {
namespace {

// The number the debug trace shows for how the statement ended ("SQL-Fehler"); callers'
// operators know these numbers.
int SqlErrorNumber(UpdateResult result) {
  switch (result) {
    case UpdateResult::kRowsChanged:
      return 0;
    case UpdateResult::kNoRowChanged:
      return 1032;
    case UpdateResult::kFailed:
    case UpdateResult::kFailedAfterResults:
      break;
  }
  return -1;
}

bool Failed(UpdateResult result) {
  return result == UpdateResult::kFailed || result == UpdateResult::kFailedAfterResults;
}

}  // namespace

int RunTransaction(DatabaseSession* session, const TransactionRun& run, std::FILE* console,
                   TransactionOutcome* outcome) {
  for (int attempt = 0;; ++attempt) {
    const bool mayRetry = attempt < run.retries;
    const UpdateResult update =
        run.refusal == 0 ? dbUpdate(session, run.statementText) : UpdateResult::kFailed;
    const uint32_t updateError =
        run.refusal != 0 ? run.refusal : static_cast<uint32_t>(session->problem.code);
    *outcome = TransactionOutcome{.errorNumber = updateError,
                                  .errorMessage = session->problem.message,
                                  .rowsChanged = Failed(update) ? 0 : session->affectedRows,
                                  .attempts = attempt + 1};
    if (Failed(update) && updateError == kErrorDeadlock && mayRetry) {
      if (run.debugMode)
        std::fprintf(console, "\n Wiederholung %d nach Fehler %d\n", attempt + 1,
                     static_cast<int>(updateError));
      PauseBeforeRetry(attempt + 1);
      continue;
    }

    if (run.debugMode)
      std::fprintf(console, "\n SQL-Fehler : %d\n", SqlErrorNumber(update));
    // A failed statement is reported whatever the mode: the caller must learn that its change is
    // not in the database.
    if (Failed(update))
      std::fprintf(console, "dbUpdate_Status: %d\n", static_cast<int>(updateError));
    if (update == UpdateResult::kFailedAfterResults ||
        (Failed(update) && run.refusal == 0 && StartsWithKeyword(run.statementText, "CALL"))) {
      // The procedure's statements that finished before the error keep their changes in the
      // open transaction; they must not be committed.
      dbRollback(session);
      outcome->rolledBack = true;
      return kExitStatementFailed;
    }

    if (dbCommit(session) == DbResult::kOk) {
      return Failed(update) ? kExitStatementFailed : kExitCommitted;
    }
    const uint32_t commitError = static_cast<uint32_t>(session->problem.code);
    if (!Failed(update)) {
      outcome->errorNumber = commitError;
      outcome->errorMessage = session->problem.message;
      outcome->rowsChanged = 0;
      outcome->commitFailed = true;
    }
    if (!Failed(update) && commitError == kErrorDeadlock && mayRetry) {
      if (run.debugMode)
        std::fprintf(console, "\n Wiederholung %d nach Fehler %d\n", attempt + 1,
                     static_cast<int>(commitError));
      PauseBeforeRetry(attempt + 1);
      continue;
    }
    std::fprintf(console, "dbCommit_Status: %d\n", static_cast<int>(commitError));
    // A COMMIT that was sent and got no answer may have been carried out.
    if (!Failed(update) && commitError == kErrorServerLost) {
      return kExitCommitUnknown;
    }
    return kExitStatementFailed;
  }
}

}  // namespace veldrano
