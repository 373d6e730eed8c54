#include "driver/transaction_run.h"

#include "driver/commit_settlement.h"
#include "driver/retry_pause.h"
#include "run/exit_codes.h"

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
    // A marker that cannot be written fails the attempt before its statement.
    const bool markerFailed = run.refusal == 0 && run.marker != nullptr &&
                              InsertOutcomeMarker(session, *run.marker) != DbResult::kOk;
    const UpdateResult update = run.refusal == 0 && !markerFailed
                                    ? dbUpdate(session, run.statementText)
                                    : UpdateResult::kFailed;
    const uint32_t updateError = run.refusal != 0 ? run.refusal : static_cast<uint32_t>(session->problem.code);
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
    if (Failed(update)) {
      std::fprintf(console, "dbUpdate_Status: %d\n", static_cast<int>(updateError));
      if (markerFailed && run.errors != nullptr) {
        std::fflush(console);
        std::fprintf(run.errors, "veldrano: cannot write the outcome marker into %s: %s\n",
                     run.marker->table.c_str(), session->problem.message.c_str());
      }
      // Whatever part of the statement finished before the error (a procedure's statements, the
      // earlier statements of a compound block, a CALL behind EXECUTE IMMEDIATE) is still in the
      // open transaction and must not be committed. A lost answer to the ROLLBACK changes
      // nothing: the server rolls back the transaction of a connection that went away.
      dbRollback(session);
      return kExitStatementFailed;
    }

    if (dbCommit(session) == DbResult::kOk) {
      if (run.marker != nullptr)
        PurgeOldOutcomeMarkers(session, *run.marker);
      return kExitCommitted;
    }
    const uint32_t commitError = static_cast<uint32_t>(session->problem.code);
    const CommitOutcome settled = run.marker != nullptr && CommitAnswerLost(commitError)
                                      ? SettleLostCommit(*run.marker)
                                      : CommitOutcome::kUnknown;
    if (settled == CommitOutcome::kCommitted) {
      outcome->errorNumber = commitError;
      outcome->errorMessage = session->problem.message + " (settled: committed)";
      return kExitCommitted;
    }
    outcome->errorNumber = commitError;
    outcome->errorMessage = session->problem.message;
    outcome->rowsChanged = 0;
    if (commitError == kErrorDeadlock && mayRetry) {
      if (run.debugMode)
        std::fprintf(console, "\n Wiederholung %d nach Fehler %d\n", attempt + 1,
                     static_cast<int>(commitError));
      PauseBeforeRetry(attempt + 1);
      continue;
    }
    std::fprintf(console, "dbCommit_Status: %d\n", static_cast<int>(commitError));
    if (settled == CommitOutcome::kNotCommitted) {
      outcome->errorMessage += " (settled: not committed)";
      return kExitStatementFailed;
    }
    // A COMMIT that was sent and got no answer may have been carried out.
    return commitError == kErrorServerLost ? kExitCommitUnknown : kExitStatementFailed;
  }
}

}  // namespace veldrano
