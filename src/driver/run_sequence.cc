#include "driver/run_sequence.h"

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

#include "db/database_session.h"
#include "driver/client_configuration.h"
#include "driver/command_line.h"
#include "driver/exit_codes.h"
#include "driver/outcome_marker.h"
#include "driver/run_log.h"
#include "driver/statement_preparation.h"
#include "driver/transaction_run.h"
#include "settings/connection_settings.h"
#include "settings/secure_wipe.h"
#include "statement/statement_reader.h"

namespace veldrano {
namespace {

// The database is fixed; it is no setting.
constexpr char kDatabaseName[] = "DEVAZOVI";

// The server's number for a refused login (ER_ACCESS_DENIED_ERROR).
constexpr int kAccessDeniedError = 1045;

void PrintQuoted(std::FILE* console, const char* label, std::string_view value) {
  std::fputs(label, console);
  std::fwrite(value.data(), 1, value.size(), console);
  std::fputs("'\n", console);
}

// The connection values as the run will use them. "DbName" shows the host:
// the label is historical and operators know it so.
void PrintSettingsTrace(std::FILE* console, const ConnectionSettings& settings) {
  std::fputs("\n DB-Informationen:\n", console);
  PrintQuoted(console, "  DbSys    = '", settings.dbSystem);
  PrintQuoted(console, "  DbName   = '", settings.host);
  PrintQuoted(console, "  Benutzer = '", settings.login);
  PrintQuoted(console, "  Passwort = '", settings.password);
}

// The run after its command line: settings, configuration, connection, statement, COMMIT.
// Returns the exit code and leaves what the run log needs in *record.
int RunStatement(CommandLine* commandLine, const ClientConfiguration& configuration,
                 std::FILE* console, std::FILE* errors, RunRecord* record) {
  ConnectionSettings settings;
  FillConnectionSettings(commandLine->settingsPath, &settings);
  if (commandLine->DebugMode)
    PrintSettingsTrace(console, settings);
  // What the run log's message must not show: the values as given and (added below) as sent.
  MessageMasking masking{.secrets = commandLine->parameters,
                         .shown = {settings.login, settings.host}};
  masking.secrets.push_back(settings.password);

  // Without a login the client library would log in as the operating-system user, which may be
  // the database's administrator: refuse as the server refuses an unknown account.
  if (settings.login.empty()) {
    std::fprintf(console, "dbConnect_Status: %d\n", kAccessDeniedError);
    record->errorNumber = kAccessDeniedError;
    record->errorMessage = "LOGIN is empty: refused without connecting";
    return kExitConnectFailed;
  }
  DatabaseSession session;
  const DbResult connected = dbConnect(&session, settings.login, settings.password, settings.host,
                                       kDatabaseName, configuration.connection);
  const auto connectedAt = std::chrono::steady_clock::now();
  // With outcome markers the password stays for a second connection that may settle the COMMIT.
  if (configuration.outcomeTable.empty())
    SecureWipeString(&settings.password);
  if (connected != DbResult::kOk) {
    SecureWipeString(&settings.password);
    std::fprintf(console, "dbConnect_Status: %d\n", static_cast<int>(session.lastErrorNumber));
    if (!session.refusal.empty()) {
      std::fflush(console);
      std::fprintf(errors, "veldrano: %s\n", session.refusal.c_str());
    }
    record->errorNumber = session.lastErrorNumber;
    record->errorMessage = MaskRunMessage(session.lastErrorMessage, masking);
    return kExitConnectFailed;
  }

  std::string statementText;
  StatementReport statementReport;
  if (GetIniValues(commandLine->sectionName, settings.dbSystem, commandLine->DebugMode, console,
                   &statementText, &statementReport) != 0) {
    record->errorMessage = DescribeStatementProblem(
        statementReport, StatementFileName(settings.dbSystem), commandLine->sectionName);
    SecureWipeString(&settings.password);
    return kExitNoStatement;
  }
  // A statement whose text cannot be vouched for is not run; it fails like a refused statement.
  const uint32_t refusal =
      PrepareStatement(&session, configuration.textEncoding, statementReport.unicodeMarked,
                       &commandLine->parameters, &statementText);
  masking.secrets.insert(masking.secrets.end(), commandLine->parameters.begin(),
                         commandLine->parameters.end());
  OutcomeMarker marker;
  if (!configuration.outcomeTable.empty())
    marker = MakeOutcomeMarker(configuration.outcomeTable, configuration.outcomeDeadlineSeconds,
                               configuration.outcomeRetentionDays, session, connectedAt,
                               {settings.host, settings.login, settings.password, kDatabaseName,
                                configuration.connection});
  TransactionOutcome outcome;
  const int exitCode =
      RunTransaction(&session,
                     {.statementText = statementText,
                      .refusal = refusal,
                      .retries = configuration.retries,
                      .debugMode = commandLine->DebugMode,
                      .marker = configuration.outcomeTable.empty() ? nullptr : &marker,
                      .errors = errors},
                     console, &outcome);
  SecureWipeString(&settings.password);
  record->errorNumber = outcome.errorNumber;
  record->errorMessage =
      refusal != 0 ? RefusalMessage(refusal) : MaskRunMessage(outcome.errorMessage, masking);
  record->rowsChanged = outcome.rowsChanged;
  record->attempts = outcome.attempts;
  dbClose(&session);
  return exitCode;
}

}  // namespace

int RunSequence(int argc, const char* const* argv, const RunEnvironment& environment,
                std::FILE* console, std::FILE* errors) {
  const auto started = std::chrono::steady_clock::now();
  CommandLine commandLine;
  if (const int status = ParseCommandLine(argc, argv, &commandLine, console); status != 0) {
    return status;
  }

  ClientConfiguration configuration;
  LoadRunConfiguration(environment, &configuration);
  for (const std::string& warning : configuration.warnings) {
    std::fprintf(errors, "%s\n", warning.c_str());
  }

  RunRecord record;
  record.section = commandLine.sectionName;
  record.settingsPath = commandLine.settingsPath;
  record.exitCode = RunStatement(&commandLine, configuration, console, errors, &record);
  if (!configuration.log.empty()) {
    record.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    if (const std::string problem = WriteRunLog(configuration.log, record, std::time(nullptr));
        !problem.empty()) {
      std::fflush(console);
      std::fprintf(errors, "veldrano: cannot write the run log %s: %s\n", configuration.log.c_str(),
                   problem.c_str());
    }
  }
  return record.exitCode;
}

}  // namespace veldrano
