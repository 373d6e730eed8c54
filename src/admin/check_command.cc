/*
 * Goes through every step of a run except running the statement, printing each finding as a
 * "subject: text" line. RunCheckCommand first builds a RunPlan from the arguments, then reports
 * the settings and option files. It connects only when LOGIN is not empty and wipes the password.
 * It then reports the statement file, prepares the statement on the connection and asks the server
 * to explain it. Findings keeps only the first failure, so reporting in the run's order makes the
 * printed exit code the one a real run would end with.
 */
#include "admin/check_command.h"

#include <optional>
#include <string>
#include <vector>

#include "admin/run_arguments.h"
#include "admin/settings_report.h"
#include "db/client_handles.h"
#include "db/database_session.h"
#include "db/session_report.h"
#include "run/exit_codes.h"
#include "run/run_plan.h"
#include "statement/sql_context.h"

namespace veldrano {
namespace {

// Prints one finding a line, and keeps the exit code a run would end with and why: the first
// problem that ends the run, in the run's own order, wins.
class Findings {
 public:
  explicit Findings(std::FILE* out) : out_(out) {}

  void Say(const std::string& subject, const std::string& text) {
    std::fprintf(out_, "%s: %s\n", subject.c_str(), text.c_str());
  }
  // A finding that ends a run with `exitCode`.
  void Fail(const std::string& subject, const std::string& text, int exitCode) {
    Say(subject, text);
    // Only the first failure sets the reason and code; later ones are printed but do not change
    // the result. For example, an empty LOGIN followed by a missing section reports the connect
    // code, not the no-statement code.
    if (reason_.empty()) {
      reason_ = subject + ": " + text;
      exitCode_ = exitCode;
    }
  }
  bool failed() const { return !reason_.empty(); }

  // "result: a run would end with exit code N (REASON)".
  void SayResult() {
    const std::string reason =
        failed() ? reason_ : "the statement is committed, unless it fails when it runs";
    Say("result",
        "a run would end with exit code " + std::to_string(exitCode_) + " (" + reason + ")");
  }

 private:
  std::FILE* out_;
  std::string reason_;
  // This value stands when nothing fails, so SayResult then reports the exit code of a committed
  // run.
  int exitCode_ = kExitCommitted;
};

void ReportSettings(const RunPlan& plan, Findings* findings) {
  findings->Say("settings file", plan.commandLine.settingsPath);
  if (plan.settingsProblem.failed()) {
    // An unreadable file gives empty values, so the run ends as for an empty LOGIN.
    findings->Fail("settings file", "cannot read it: " + plan.settingsProblem.message,
                   kExitConnectFailed);
  }
  const ConnectionSettings& settings = plan.settings;
  const std::string* values[] = {&settings.host, &settings.login, &settings.password,
                                 &settings.dbSystem};
  // values, plan.lookups and kConnectionSettingKeys are indexed in parallel: host, login,
  // password, then database system.
  for (size_t i = 0; i < plan.lookups.size(); ++i) {
    // The password is picked out by address, not by key, and is shown only as "(empty)" or eight
    // asterisks.
    const std::string shown = values[i] == &settings.password
                                  ? (settings.password.empty() ? "(empty)" : "********")
                                  : ShownText(*values[i]);
    const TakenRecord& taken = plan.lookups[i].taken;
    std::string where = "no record taken";
    if (taken.pair != 0) {
      where = "from record " + std::to_string(taken.pair) + " (lines " +
              std::to_string(2 * taken.pair - 1) + "-" + std::to_string(2 * taken.pair) + "; " +
              TakenReason(taken) + ")";
    }
    findings->Say("settings", std::string(kConnectionSettingKeys[i]) + " " + shown + " " + where);
  }
  if (plan.emptyLogin.failed()) {
    findings->Fail("settings",
                   "LOGIN is empty: veldrano refuses to connect (dbConnect_Status: " +
                       std::to_string(plan.emptyLogin.code) + ")",
                   kExitConnectFailed);
  }
}

void ReportConfiguration(const RunPlan& plan, Findings* findings) {
  std::string files;
  for (const std::string& file : plan.optionFilesRead) {
    files += (files.empty() ? "" : ", ") + file;
  }
  findings->Say("option files", files.empty() ? "none" : files);
  for (const std::string& line : plan.configuration.effective) {
    findings->Say("option", line);
  }
  for (const std::string& warning : plan.configuration.warnings) {
    findings->Say("warning", warning);
  }
}

void ReportSession(DatabaseSession* session, Findings* findings) {
  SessionReport report;
  // A session that cannot be described is only reported with Say, not Fail, so it leaves the
  // result's exit code alone.
  if (dbDescribeSession(session, &report) != DbResult::kOk) {
    findings->Say("connection", "connected, but the server did not describe the session: " +
                                    std::to_string(session->problem.code) + " " +
                                    session->problem.message);
    return;
  }
  const std::string tls = report.tlsCipher.empty()
                              ? "not encrypted"
                              : "TLS " + report.tlsVersion + " " + report.tlsCipher;
  findings->Say("connection", "server " + report.serverVersion + ", account " + report.account +
                                  ", " + tls + ", character set " + report.characterSet);
}

void ReportPlan(DatabaseSession* session, const std::string& statement, Findings* findings) {
  std::vector<PlanRow> rows;
  if (dbExplain(session, statement, &rows) != DbResult::kOk) {
    const std::string reason =
        std::to_string(session->problem.code) + " " + session->problem.message;
    // The server explains no CALL; any other statement it cannot explain, it would not run
    // either (a missing table, a missing privilege, a syntax error).
    if (StartsWithKeyword(statement, "CALL")) {
      findings->Say("explain", "not explained: " + reason);
    } else {
      findings->Fail("explain", "the server refuses the statement: " + reason,
                     kExitStatementFailed);
    }
    return;
  }
  for (const PlanRow& row : rows) {
    // Empty plan fields print as "-", so every line keeps the same shape.
    findings->Say("explain", "table " + (row.table.empty() ? "-" : row.table) + ", access " +
                                 (row.accessType.empty() ? "-" : row.accessType) +
                                 ", estimated rows " + (row.rows.empty() ? "-" : row.rows));
  }
}

void ReportRefusal(const Problem& refusal, Findings* findings) {
  findings->Fail(
      "statement",
      "refused: dbUpdate_Status: " + std::to_string(refusal.code) + " (" + refusal.message + ")",
      kExitStatementFailed);
}

}  // namespace

int RunCheckCommand(const AdminArgs& args, const AdminStreams& streams) {
  RunPlan plan;
  if (const int status = PlanFromArguments(
          args, streams, "check", "check takes SECTION SETTINGS-FILE [PARAMETER...]", &plan);
      status != 0) {
    return status;
  }

  Findings findings(streams.out);
  ReportSettings(plan, &findings);
  ReportConfiguration(plan, &findings);

  // Optional, so the client library is started only when a connection is tried. Because it is
  // declared before the session, it is destroyed after it.
  std::optional<ClientLibrary> clientLibrary;
  DatabaseSession session;
  bool connected = false;
  // With an empty LOGIN nothing is tried, as in a run; ReportSettings has already recorded that
  // failure.
  if (!plan.emptyLogin.failed()) {
    clientLibrary.emplace();
    connected = dbConnect(&session, plan.settings.login, plan.settings.password, plan.settings.host,
                          kDatabaseName, plan.configuration.connection) == DbResult::kOk;
    if (connected) {
      ReportSession(&session, &findings);
    } else {
      findings.Fail("connection",
                    "failed: dbConnect_Status: " + std::to_string(session.problem.code) + " (" +
                        session.problem.message + ")",
                    kExitConnectFailed);
    }
  }
  // Done as soon as the connect attempt is over, before any statement step.
  WipePassword(&plan);

  const SectionStatement& read = *plan.statement;
  if (plan.statementProblem.failed()) {
    findings.Fail("statement file", plan.statementProblem.message, kExitNoStatement);
  } else {
    findings.Say("statement file", read.fileName + ", section '" + plan.commandLine.sectionName +
                                       "': " + std::to_string(read.report.lines) + " line(s)");
    for (const std::string& warning : plan.statementWarnings) {
      findings.Say("warning", warning);
    }
    // Without a connection the statement is neither prepared nor explained, but the statement file
    // findings above are still printed.
    if (connected) {
      std::string statement;
      Problem refusal = plan.texts.refusal;
      // A refusal found while planning takes precedence. Only without one is the statement
      // prepared on the connection, which fills `statement`.
      if (!refusal.failed()) {
        refusal = PrepareOnConnection(&session, plan.texts, &statement);
      }
      if (refusal.failed()) {
        ReportRefusal(refusal, &findings);
      } else {
        findings.Say("statement", statement);
        ReportPlan(&session, statement, &findings);
      }
    }
  }
  // No COMMIT: closing the connection ends its transaction, in which nothing was changed.
  dbClose(&session);
  findings.SayResult();
  // The admin exit code is only 1 or 0; the run's own exit code appears only in the result line.
  return findings.failed() ? kAdminExitFailure : kAdminExitOk;
}

}  // namespace veldrano
