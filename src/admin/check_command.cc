#include "admin/check_command.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "admin/run_arguments.h"
#include "admin/settings_report.h"
#include "db/client_handles.h"
#include "db/database_session.h"
#include "db/session_report.h"
#include "driver/run_environment.h"
#include "driver/statement_preparation.h"
#include "settings/connection_settings.h"
#include "settings/secure_wipe.h"
#include "statement/profile_file.h"
#include "statement/sql_context.h"
#include "statement/statement_reader.h"
#include "statement/statement_warnings.h"
#include "statement/text_encoding.h"

namespace veldrano {
namespace {

constexpr char kDatabaseName[] = "DEVAZOVI";

// Prints one finding and remembers the first reason a run would fail.
class Findings {
 public:
  explicit Findings(std::FILE* out) : out_(out) {}

  void Say(const std::string& subject, const std::string& text) {
    std::fprintf(out_, "%s: %s\n", subject.c_str(), text.c_str());
  }
  void Fail(const std::string& subject, const std::string& text) {
    Say(subject, text);
    if (failure_.empty()) {
      failure_ = subject + ": " + text;
    }
  }
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }

 private:
  std::FILE* out_;
  std::string failure_;
};

// Returns the settings; the password stays in them for the connection, wiped by the caller.
ConnectionSettings ReportSettings(const std::string& path, Findings* findings) {
  ConnectionSettings settings;
  std::array<SettingLookup, 4> lookups;
  findings->Say("settings file", path);
  if (const int error = FillConnectionSettings(path, &settings, &lookups); error != 0) {
    findings->Fail("settings file", std::string("cannot read it: ") + std::strerror(error));
  }
  const std::string* values[] = {&settings.host, &settings.login, &settings.password,
                                 &settings.dbSystem};
  for (size_t i = 0; i < lookups.size(); ++i) {
    const std::string shown = values[i] == &settings.password
                                  ? (settings.password.empty() ? "(empty)" : "********")
                                  : ShownText(*values[i]);
    const TakenRecord& taken = lookups[i].taken;
    std::string where = "no record taken";
    if (taken.pair != 0) {
      where = "from record " + std::to_string(taken.pair) + " (lines " +
              std::to_string(2 * taken.pair - 1) + "-" + std::to_string(2 * taken.pair) + "; " +
              TakenReason(taken) + ")";
    }
    findings->Say("settings", std::string(kConnectionSettingKeys[i]) + " " + shown + " " + where);
  }
  if (settings.login.empty()) {
    findings->Fail("settings",
                   "LOGIN is empty: veldrano refuses to connect (dbConnect_Status: 1045)");
  }
  return settings;
}

void ReportConfiguration(const ClientConfiguration& configuration,
                         const std::vector<std::string>& filesRead, Findings* findings) {
  std::string files;
  for (const std::string& file : filesRead) {
    files += (files.empty() ? "" : ", ") + file;
  }
  findings->Say("option files", files.empty() ? "none" : files);
  for (const std::string& line : configuration.effective) {
    findings->Say("option", line);
  }
  for (const std::string& warning : configuration.warnings) {
    findings->Say("warning", warning);
  }
}

void ReportSession(DatabaseSession* session, Findings* findings) {
  SessionReport report;
  if (dbDescribeSession(session, &report) != DbResult::kOk) {
    findings->Say("connection", "connected, but the server did not describe the session: " +
                                    std::to_string(session->lastErrorNumber) + " " +
                                    session->lastErrorMessage);
    return;
  }
  const std::string tls = report.tlsCipher.empty()
                              ? "not encrypted"
                              : "TLS " + report.tlsVersion + " " + report.tlsCipher;
  findings->Say("connection", "server " + report.serverVersion + ", account " + report.account +
                                  ", " + tls + ", character set " + report.characterSet);
}

void ReportPlan(DatabaseSession* session, const std::string& statement, Findings* findings) {
  std::vector<PlanRow> plan;
  if (dbExplain(session, statement, &plan) != DbResult::kOk) {
    const std::string reason =
        std::to_string(session->lastErrorNumber) + " " + session->lastErrorMessage;
    // The server explains no CALL; any other statement it cannot explain, it would not run
    // either (a missing table, a missing privilege, a syntax error).
    if (StartsWithKeyword(statement, "CALL")) {
      findings->Say("explain", "not explained: " + reason);
    } else {
      findings->Fail("explain", "the server refuses the statement: " + reason);
    }
    return;
  }
  for (const PlanRow& row : plan) {
    findings->Say("explain", "table " + (row.table.empty() ? "-" : row.table) + ", access " +
                                 (row.accessType.empty() ? "-" : row.accessType) +
                                 ", estimated rows " + (row.rows.empty() ? "-" : row.rows));
  }
}

}  // namespace

int RunCheckCommand(const AdminArgs& givenArgs, const AdminStreams& streams) {
  AdminArgs args = givenArgs;
  RunEnvironment environment = ReadRunEnvironment();
  if (const std::string problem = TakeOptionFileOptions(&args, &environment); !problem.empty())
    return AdminUsageError(streams, "check: " + problem);
  if (args.size() < 2) {
    return AdminUsageError(streams, "check takes SECTION SETTINGS-FILE [PARAMETER...]");
  }
  const std::string section(args[0]);
  const std::string settingsPath(args[1]);
  std::vector<std::string> parameters = RunParameters(args);

  Findings findings(streams.out);
  ConnectionSettings settings = ReportSettings(settingsPath, &findings);
  ClientConfiguration configuration;
  std::vector<std::string> filesRead;
  LoadRunConfiguration(environment, &configuration, &filesRead);
  ReportConfiguration(configuration, filesRead, &findings);

  const ClientLibrary clientLibrary;
  DatabaseSession session;
  bool connected = false;
  if (!settings.login.empty()) {
    connected = dbConnect(&session, settings.login, settings.password, settings.host, kDatabaseName,
                          configuration.connection) == DbResult::kOk;
    if (connected) {
      ReportSession(&session, &findings);
    } else {
      findings.Fail("connection",
                    "failed: dbConnect_Status: " + std::to_string(session.lastErrorNumber) + " (" +
                        session.lastErrorMessage + ")");
    }
  }
  SecureWipeString(&settings.password);

  const SectionStatement read(settings.dbSystem, section);
  if (!read.found()) {
    findings.Fail("statement file", read.Problem() + " (veldrano would end with exit code 3)");
  } else {
    findings.Say("statement file", read.fileName + ", section '" + section +
                                       "': " + std::to_string(read.report.lines) + " line(s)");
    // The warnings judge copies: the statement is prepared from the originals below.
    std::string converted = read.text;
    std::vector<std::string> convertedParameters = parameters;
    const RunTextsJudgement judgement = ConvertRunTextsToUtf8(
        configuration.textEncoding,
        read.report.unicodeMarked ? TextEncoding::kUtf8 : configuration.textEncoding, &converted,
        convertedParameters);
    for (const std::string& warning :
         StatementWarnings(read.file, section, read.text, parameters, judgement)) {
      findings.Say("warning", warning);
    }
    if (connected) {
      std::string statement = read.text;
      const uint32_t refusal = PrepareStatement(&session, configuration.textEncoding,
                                                read.report.unicodeMarked, &parameters, &statement);
      if (refusal != 0) {
        findings.Fail("statement", "refused: dbUpdate_Status: " + std::to_string(refusal) + " (" +
                                       RefusalMessage(refusal) + ")");
      } else {
        findings.Say("statement", statement);
        ReportPlan(&session, statement, &findings);
      }
    }
  }
  // No COMMIT: closing the connection ends its transaction, in which nothing was changed.
  dbClose(&session);
  findings.Say("result", findings.failed() ? "a run would fail: " + findings.failure()
                                           : "a run would go through");
  return findings.failed() ? kAdminExitFailure : kAdminExitOk;
}

}  // namespace veldrano
