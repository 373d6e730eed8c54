// The one reason a failed run gives: one sentence that veldrano writes to standard error as
// "veldrano: <reason>" and puts into its run log line, so that an operator learns why a run did
// not end 58 without turning on the debug trace (whose lines on standard output callers parse).
//
// Each reason names what was wanted and why it was not had:
//   - the settings file with the system's reason, or why it is no use (not a settings file, no
//     LOGIN record, an empty LOGIN value);
//   - the server's own message for a failed connection, or the tool's own refusal of a login
//     (db/password_methods.h);
//   - the statement file with the working directory, the section and the keys looked for
//     (statement/statement_reader.h);
//   - the server's message for a refused statement or COMMIT, with the retries when they ran out,
//     and "outcome unknown" when the COMMIT's answer was lost.
// Server messages are passed in already masked (they quote the statement's values). Nothing here
// prints.
#ifndef VELDRANO_DRIVER_RUN_REASON_H_
#define VELDRANO_DRIVER_RUN_REASON_H_

#include <string>
#include <string_view>
#include <vector>

#include "driver/transaction_run.h"
#include "run/run_plan.h"

namespace veldrano {

// The command line had `argumentCount` arguments after the program's name, fewer than three.
std::string WrongArgumentCountReason(int argumentCount);

// The run ended before connecting because LOGIN is empty.
// REQUIRES: plan.emptyLogin.failed().
std::string EmptyLoginReason(const RunPlan& plan);

// The connection failed: `refusal` (the tool's own, may be empty) or the library's `errorNumber`
// with `maskedMessage`. Neither the host nor the account is named: outside the debug and the
// opt-in trace, nothing the run writes shows them (the masked message neither).
std::string ConnectionReason(const std::string& refusal, int errorNumber,
                             const std::string& maskedMessage);

// The section yielded no statement: `problem` names the file, the directory and the key.
std::string NoStatementReason(const Problem& problem);

// The statement was not sent: `refusal` (statement_preparation.h).
std::string RefusedTextReason(const Problem& refusal);

// The statement or its COMMIT failed, or the COMMIT's answer was lost, as `outcome` says.
// `retries` is the number of repeats the run was allowed.
// REQUIRES: exitCode is kExitStatementFailed or kExitCommitUnknown.
std::string TransactionReason(int exitCode, const TransactionOutcome& outcome, int retries,
                              const std::string& maskedMessage);

// The placeholders of `statement` (as read, before substitution) that no value fills, given
// `valueCount` values: "$parm03", ... in ascending order.
std::vector<std::string> UnfilledPlaceholders(std::string_view statement, size_t valueCount);

// The warning for one unfilled placeholder, without a prefix.
std::string UnfilledPlaceholderWarning(const std::string& placeholder);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RUN_REASON_H_
