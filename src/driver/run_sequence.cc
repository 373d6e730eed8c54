#include "driver/run_sequence.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include "db/client_handles.h"
#include "db/database_session.h"
#include "driver/command_line.h"
#include "driver/debug_trace.h"
#include "driver/outcome_marker.h"
#include "driver/run_log.h"
#include "driver/transaction_run.h"
#include "run/exit_codes.h"
#include "run/run_plan.h"

namespace veldrano {
namespace {

// Connects, reads the statement, prepares it and ends the transaction, printing the console lines
// of each step as the plan says (and on `errors` why the tool itself refused a login). Returns the
// exit code and leaves what the run log needs in *record.
int ExecutePlan(RunPlan* plan, std::FILE* console, std::FILE* errors, RunRecord* record) {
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

  if (plan->emptyLogin.failed()) {
    WipePassword(plan);
    std::fprintf(console, "dbConnect_Status: %d\n", plan->emptyLogin.code);
    record->errorNumber = static_cast<uint32_t>(plan->emptyLogin.code);
    record->errorMessage = plan->emptyLogin.message;
    return kExitConnectFailed;
  }
  // The client library (and the TLS library with it) starts only for a run that connects, and
  // ends after the last connection is closed.
  std::optional<ClientLibrary> clientLibrary;
  clientLibrary.emplace();
  DatabaseSession session;
  const DbResult connected = dbConnect(&session, settings.login, settings.password, settings.host,
                                       kDatabaseName, configuration.connection);
  const auto connectedAt = std::chrono::steady_clock::now();
  // With outcome markers the password stays for a second connection that may settle the COMMIT.
  if (configuration.outcomeTable.empty())
    WipePassword(plan);
  if (connected != DbResult::kOk) {
    WipePassword(plan);
    std::fprintf(console, "dbConnect_Status: %d\n", session.problem.code);
    if (!session.refusal.empty()) {
      std::fflush(console);
      std::fprintf(errors, "veldrano: %s\n", session.refusal.c_str());
    }
    record->errorNumber = static_cast<uint32_t>(session.problem.code);
    record->errorMessage = MaskRunMessage(session.problem.message, masking);
    return kExitConnectFailed;
  }

  if (debug)
    PrintStatementReadTrace(console);
  if (plan->statementProblem.failed()) {
    WipePassword(plan);
    record->errorMessage = plan->statementProblem.message;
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
                      .marker = configuration.outcomeTable.empty() ? nullptr : &marker,
                      .errors = errors},
                     console, &outcome);
  WipePassword(plan);
  record->errorNumber = outcome.errorNumber;
  record->errorMessage =
      refusal.failed() ? refusal.message : MaskRunMessage(outcome.errorMessage, masking);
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
  record.exitCode = ExecutePlan(&plan, console, errors, &record);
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
