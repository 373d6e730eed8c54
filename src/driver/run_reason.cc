/*
 * Builds the single sentence a failed run reports, from the plan, the connection's refusal or
 * error, or the transaction's outcome, and finds the placeholders that no value fills. Callers
 * pass server messages already masked, and nothing here prints. WhyNoLogin explains an empty LOGIN
 * from the plan's lookups. WithRetries adds a give-up clause only for deadlocks. MessageOr falls
 * back to the bare error number when the message is empty.
 */
#include "driver/run_reason.h"

#include "run/exit_codes.h"
#include "statement/parameter_substitution.h"

namespace veldrano {
namespace {

// Position of LOGIN in plan.lookups, which follow the order of kConnectionSettingKeys; the trace
// also shows the login at index 1.
constexpr size_t kLoginIndex = 1;  // of kConnectionSettingKeys

// Why a settings file that could be read gave no LOGIN.
std::string WhyNoLogin(const RunPlan& plan) {
  // True when at least one lookup matched a record by its own key, which is the test for whether
  // the file is a settings file at all.
  bool anyByKey = false;
  for (const SettingLookup& lookup : plan.lookups) {
    anyByKey = anyByKey || lookup.taken.byKey;
  }
  if (!anyByKey) {
    // Without one record of the four keys the file is something else (or empty); whatever the
    // loose matching rule took from it is no setting.
    return "is not a settings file (no NET8, LOGIN, PASS or DB_SYSTEM record)";
  }
  const TakenRecord& login = plan.lookups[kLoginIndex].taken;
  if (login.pair == 0) {
    return "has no LOGIN record";
  }
  const std::string record = "record " + std::to_string(login.pair) + ", lines " +
                             std::to_string(2 * login.pair - 1) + "-" +
                             std::to_string(2 * login.pair);
  // The loose matching rule may hand LOGIN a record of another key (by its section or number).
  return login.byKey ? "has an empty LOGIN value (" + record + ")"
                     : "gives LOGIN the empty value of another key's record (" + record + ")";
}

std::string WithRetries(std::string reason, const TransactionOutcome& outcome, int retries) {
  // Only a deadlock that used up its allowed retries gets the clause: with retries 2 and attempts
  // 3 it adds "gave up after 2 retries". Other errors, and a success on a retry, get nothing.
  if (outcome.errorNumber == kErrorDeadlock && retries > 0 && outcome.attempts > retries) {
    reason += "; gave up after " + std::to_string(retries) + (retries == 1 ? " retry" : " retries");
  }
  return reason;
}

// An empty message becomes "error <number>", so errorNumber 7 gives "error 7".
std::string MessageOr(const std::string& message, uint32_t errorNumber) {
  return message.empty() ? "error " + std::to_string(errorNumber) : message;
}

}  // namespace

std::string WrongArgumentCountReason(int argumentCount) {
  return std::to_string(argumentCount) + (argumentCount == 1 ? " argument" : " arguments") +
         " given: a section, the settings file and at least one parameter or /D are needed";
}

std::string EmptyLoginReason(const RunPlan& plan) {
  if (plan.settingsProblem.failed()) {
    // The file could not be read: the plan names it with the system's reason.
    return plan.emptyLogin.message;
  }
  // Reads as "the settings file <path> has no LOGIN record; LOGIN is empty: refused without
  // connecting".
  return "the settings file " + PathWhereTaken(plan.commandLine.settingsPath) + " " +
         WhyNoLogin(plan) + "; LOGIN is empty: refused without connecting";
}

std::string ConnectionReason(const std::string& refusal, int errorNumber,
                             const std::string& maskedMessage) {
  // The tool's own refusal replaces the library's number and message entirely.
  if (!refusal.empty()) {
    return refusal;
  }
  return "cannot connect: " + MessageOr(maskedMessage, static_cast<uint32_t>(errorNumber));
}

std::string NoStatementReason(const Problem& problem) {
  return "no statement: " + problem.message;
}

std::string RefusedTextReason(const Problem& refusal) {
  return "statement refused: " + refusal.message;
}

std::string TransactionReason(int exitCode, const TransactionOutcome& outcome, int retries,
                              const std::string& maskedMessage) {
  const std::string message = MessageOr(maskedMessage, outcome.errorNumber);
  // A lost COMMIT answer is tested first, so it is reported as "outcome unknown" even when a
  // marker problem or a COMMIT failure is also set.
  if (exitCode == kExitCommitUnknown) {
    return "COMMIT was sent but its answer was lost (" + message +
           "): outcome unknown; check the database before running the statement again";
  }
  // A marker problem stands alone as the reason, without the server message or the retries clause.
  if (!outcome.markerProblem.empty()) {
    return outcome.markerProblem;
  }
  if (outcome.commitFailed) {
    return WithRetries("COMMIT failed: " + message, outcome, retries);
  }
  return WithRetries("the statement failed: " + message, outcome, retries);
}

std::vector<std::string> UnfilledPlaceholders(std::string_view statement, size_t valueCount) {
  std::vector<std::string> unfilled;
  // Only positions above the values given can be unfilled: with 2 values, positions 3 through
  // kLastPlaceholderPosition are searched for in the text as read.
  for (size_t position = valueCount + 1; position <= kLastPlaceholderPosition; ++position) {
    std::string placeholder = PlaceholderFor(position);
    if (statement.find(placeholder) != std::string_view::npos) {
      unfilled.push_back(std::move(placeholder));
    }
  }
  return unfilled;
}

std::string UnfilledPlaceholderWarning(const std::string& placeholder) {
  return "placeholder " + placeholder + " has no value: it reaches the server as it stands";
}

}  // namespace veldrano
