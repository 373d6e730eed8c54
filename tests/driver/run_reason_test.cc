// The reasons a run gives that the whole runs in tests/integration cannot bring about at will:
// retries that ran out, and which placeholders a run warns about.
#include "driver/run_reason.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/exit_codes.h"

namespace veldrano {
namespace {

TransactionOutcome Outcome(uint32_t errorNumber, int attempts, bool commitFailed = false) {
  TransactionOutcome outcome;
  outcome.errorNumber = errorNumber;
  outcome.attempts = attempts;
  outcome.commitFailed = commitFailed;
  return outcome;
}

TEST(TransactionReason, NamesTheStepTheRetriesAndAnUnknownOutcome) {
  constexpr char kDeadlock[] = "Deadlock found when trying to get lock";
  struct Case {
    const char* what;
    int exitCode;
    TransactionOutcome outcome;
    int retries;
    std::string reason;
  };
  const Case cases[] = {
      {"retries ran out", kExitStatementFailed, Outcome(kErrorDeadlock, 4), 3,
       std::string("the statement failed: ") + kDeadlock + "; gave up after 3 retries"},
      {"one retry", kExitStatementFailed, Outcome(kErrorDeadlock, 2), 1,
       std::string("the statement failed: ") + kDeadlock + "; gave up after 1 retry"},
      {"no retries allowed", kExitStatementFailed, Outcome(kErrorDeadlock, 1), 0,
       std::string("the statement failed: ") + kDeadlock},
      {"COMMIT's retries ran out", kExitStatementFailed, Outcome(kErrorDeadlock, 3, true), 2,
       std::string("COMMIT failed: ") + kDeadlock + "; gave up after 2 retries"},
      {"another error is never retried", kExitStatementFailed, Outcome(1205, 1), 3,
       std::string("the statement failed: ") + kDeadlock},
      {"outcome unknown", kExitCommitUnknown, Outcome(kErrorServerLost, 1, true), 3,
       std::string("COMMIT was sent but its answer was lost (") + kDeadlock +
           "): outcome unknown; check the database before running the statement again"},
      {"no message", kExitStatementFailed, Outcome(4711, 1), 0, "the statement failed: error 4711"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = c.outcome.errorNumber == 4711 ? "" : kDeadlock;
    EXPECT_EQ(TransactionReason(c.exitCode, c.outcome, c.retries, message), c.reason);
  }
}

TEST(UnfilledPlaceholders, OnlyThoseBeyondTheValuesGiven) {
  const std::string statement =
      " UPDATE t SET a = '$parm01', b = $parm03 WHERE c = $parm02 $parm1 ";
  EXPECT_EQ(UnfilledPlaceholders(statement, 0),
            (std::vector<std::string>{"$parm01", "$parm02", "$parm03"}));
  EXPECT_EQ(UnfilledPlaceholders(statement, 2), (std::vector<std::string>{"$parm03"}));
  EXPECT_EQ(UnfilledPlaceholders(statement, 3), (std::vector<std::string>{}));
  EXPECT_EQ(UnfilledPlaceholders(" $parm99 $parm100 ", 5),
            (std::vector<std::string>{"$parm10", "$parm99"}));
}

}  // namespace
}  // namespace veldrano
