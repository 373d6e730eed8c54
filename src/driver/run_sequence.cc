#include "driver/run_sequence.h"

#include <string>
#include <string_view>

#include "db/database_session.h"
#include "driver/client_configuration.h"
#include "driver/command_line.h"
#include "driver/exit_codes.h"
#include "driver/statement_preparation.h"
#include "driver/transaction_run.h"
#include "settings/connection_settings.h"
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

}  // namespace

int RunSequence(int argc, const char* const* argv, const RunEnvironment& environment,
                std::FILE* console, std::FILE* errors) {
  CommandLine commandLine;
  if (const int status = ParseCommandLine(argc, argv, &commandLine, console); status != 0) {
    return status;
  }

  ConnectionSettings settings;
  FillConnectionSettings(commandLine.settingsPath, &settings);
  if (commandLine.DebugMode)
    PrintSettingsTrace(console, settings);

  ClientConfiguration configuration;
  LoadRunConfiguration(environment, &configuration);
  for (const std::string& warning : configuration.warnings) {
    std::fprintf(errors, "%s\n", warning.c_str());
  }

  // Without a login the client library would log in as the operating-system user, which may be
  // the database's administrator: refuse as the server refuses an unknown account.
  if (settings.login.empty()) {
    std::fprintf(console, "dbConnect_Status: %d\n", kAccessDeniedError);
    return kExitConnectFailed;
  }
  DatabaseSession session;
  if (dbConnect(&session, settings.login, settings.password, settings.host, kDatabaseName,
                configuration.connection) != DbResult::kOk) {
    std::fprintf(console, "dbConnect_Status: %d\n", static_cast<int>(session.lastErrorNumber));
    return kExitConnectFailed;
  }

  std::string statementText;
  if (GetIniValues(commandLine.sectionName, settings.dbSystem, commandLine.DebugMode, console,
                   &statementText) != 0) {
    return kExitNoStatement;
  }
  // A statement whose text cannot be vouched for is not run; it fails like a refused statement.
  const uint32_t refusal = PrepareStatement(&session, configuration.textEncoding,
                                            &commandLine.parameters, &statementText);
  const int exitCode = RunTransaction(&session,
                                      {.statementText = statementText,
                                       .refusal = refusal,
                                       .retries = configuration.retries,
                                       .debugMode = commandLine.DebugMode},
                                      console);
  dbClose(&session);
  return exitCode;
}

}  // namespace veldrano
