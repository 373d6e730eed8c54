#include "driver/run_sequence.h"

#include <chrono>
#include <ctime>
#include <string>

#include "db/client_handles.h"
#include "db/database_session.h"
#include "driver/command_line.h"
#include "driver/debug_trace.h"
#include "driver/outcome_marker.h"
#include "driver/run_log.h"
#include "driver/run_reason.h"
#include "driver/run_trace.h"
#include "driver/transaction_run.h"
#include "run/exit_codes.h"
#include "run/run_plan.h"

namespace veldrano {
namespace {

// Connects, reads the statement, prepares it and ends the transaction, printing the console lines
// of each step as the plan says. Returns the exit code, leaves what the run log needs in *record
// and, for a run that does not end 58, the reason line's text in *reason.
int ExecutePlan(RunPlan* plan, std::FILE* console, std::FILE* errors, RunTrace* trace,
                RunRecord* record, std::string* reason) {
  const bool debug = plan->commandLine.DebugMode;
  const ConnectionSettings& settings = plan->settings;
  const ClientConfiguration& configuration = plan->configuration;
  if (debug)
    PrintSettingsTrace(console, settings);
  // What the run log's message must not show: the values as given and as sent, the password.
  MessageMasking masking{.secrets = plan->commandLine.parameters,
                         .shown = {settings.login, settings.host}};
  masking.secrets.push_back(settings.password);
  masking.secrets.insert(masking.secrets.end(), plan->texts.values.begin(),
                         plan->texts.values.end());
  // Standard error shows neither the account nor the host (only /D and the trace do); the run
  // log, the operator's, may.
  MessageMasking errorsMasking{.secrets = masking.secrets,
                               .shown = {configuration.connection.socket}};
  masking.shown.push_back(configuration.connection.socket);

  if (plan->emptyLogin.failed()) {
    WipePassword(plan);
    std::fprintf(console, "dbConnect_Status: %d\n", plan->emptyLogin.code);
    record->errorNumber = static_cast<uint32_t>(plan->emptyLogin.code);
    record->errorMessage = *reason = EmptyLoginReason(*plan);
    return kExitConnectFailed;
  }
  // The client library (and the TLS library with it) starts only for a run that connects, and
  // ends after the last connection is closed.
  const ClientLibrary clientLibrary;
  DatabaseSession session;
  if (trace->on()) {
    session.observer = trace;
  }
  trace->Connecting(*plan);
  const DbResult connected = dbConnect(&session, settings.login, settings.password, settings.host,
                                       kDatabaseName, configuration.connection);
  const auto connectedAt = std::chrono::steady_clock::now();
  // With outcome markers the password stays for a second connection that may settle the COMMIT.
  if (configuration.outcomeTable.empty())
    WipePassword(plan);
  if (connected != DbResult::kOk) {
    WipePassword(plan);
    std::fprintf(console, "dbConnect_Status: %d\n", session.problem.code);
    record->errorNumber = static_cast<uint32_t>(session.problem.code);
    record->errorMessage = ConnectionReason(session.refusal, session.problem.code,
                                            MaskRunMessage(session.problem.message, masking));
    *reason = ConnectionReason(session.refusal, session.problem.code,
                               MaskRunMessage(session.problem.message, errorsMasking));
    return kExitConnectFailed;
  }
  trace->Connected(session, plan->configuration.connection.sslVerifyServerCert);

  if (debug)
    PrintStatementReadTrace(console);
  if (plan->statementProblem.failed()) {
    WipePassword(plan);
    record->errorMessage = *reason = NoStatementReason(plan->statementProblem);
    dbClose(&session);
    return kExitNoStatement;
  }
  if (debug)
    PrintStatementFoundTrace(console);

  // A statement whose text cannot be vouched for is not run; it fails like a refused statement.
  std::string statementText;
  Problem refusal = plan->texts.refusal;
  if (!refusal.failed()) {
    refusal = PrepareOnConnection(&session, plan->texts, &statementText);
  }
  // A placeholder without a value is sent as it stands; the operator hears of it.
  for (const std::string& placeholder :
       UnfilledPlaceholders(plan->texts.statement, plan->commandLine.parameters.size())) {
    record->warnings.push_back(UnfilledPlaceholderWarning(placeholder));
    std::fflush(console);
    std::fprintf(errors, "veldrano: warning: %s\n", record->warnings.back().c_str());
  }
  OutcomeMarker marker;
  if (!configuration.outcomeTable.empty())
    marker = MakeOutcomeMarker(configuration.outcomeTable, configuration.outcomeDeadlineSeconds,
                               configuration.outcomeRetentionDays, configuration.outcomePurge,
                               session, connectedAt,
                               {settings.host, settings.login, settings.password, kDatabaseName,
                                configuration.connection});
  TransactionOutcome outcome;
  const int exitCode =
      RunTransaction(&session,
                     {.statementText = statementText,
                      .refusal = static_cast<uint32_t>(refusal.code),
                      .retries = configuration.retries,
                      .debugMode = debug,
                      .marker = configuration.outcomeTable.empty() ? nullptr : &marker},
                     console, &outcome);
  WipePassword(plan);
  record->errorNumber = outcome.errorNumber;
  if (refusal.failed()) {
    record->errorMessage = *reason = RefusedTextReason(refusal);
  } else if (exitCode != kExitCommitted) {
    record->errorMessage = TransactionReason(exitCode, outcome, configuration.retries,
                                             MaskRunMessage(outcome.errorMessage, masking));
    *reason = TransactionReason(exitCode, outcome, configuration.retries,
                                MaskRunMessage(outcome.errorMessage, errorsMasking));
  } else {
    // A COMMIT whose lost answer was settled as committed: the log says how it was settled.
    record->errorMessage = MaskRunMessage(outcome.errorMessage, masking);
  }
  record->rowsChanged = outcome.rowsChanged;
  record->attempts = outcome.attempts;
  dbClose(&session);
  return exitCode;
}

}  // namespace

int RunSequence(int argc, const char* const* argv, const RunEnvironment& environment,
                std::FILE* console, std::FILE* errors) {
  const auto started = std::chrono::steady_clock::now();
  PlanRequest request;
  if (const int status = ParseCommandLine(argc, argv, &request.commandLine, console); status != 0) {
    std::fflush(console);
    std::fprintf(errors, "veldrano: %s\n", WrongArgumentCountReason(argc - 1).c_str());
    return status;
  }

  RunPlan plan;
  BuildRunPlan(request, environment, &plan);
  for (const std::string& warning : plan.configuration.warnings) {
    std::fprintf(errors, "%s\n", warning.c_str());
  }

  RunRecord record;
  record.section = plan.commandLine.sectionName;
  record.settingsPath = plan.commandLine.settingsPath;
  RunTrace trace(environment.trace ? errors : nullptr, console);
  trace.Planned(plan);
  std::string reason;
  record.exitCode = ExecutePlan(&plan, console, errors, &trace, &record, &reason);
  if (record.exitCode != kExitCommitted) {
    std::fflush(console);
    std::fprintf(errors, "veldrano: %s\n", reason.c_str());
  }
  const std::string& log = plan.configuration.log;
  if (!log.empty()) {
    record.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    if (const std::string problem = WriteRunLog(log, record, std::time(nullptr));
        !problem.empty()) {
      std::fflush(console);
      std::fprintf(errors, "veldrano: cannot write the run log %s: %s\n", log.c_str(),
                   problem.c_str());
    }
  }
  return record.exitCode;
}

}  // namespace veldrano
