/*
 * Writes the opt-in step trace, one prefixed line per step, to `out`, flushing `console` first.
 * Every public method returns at once when the trace is off. Planned must come first, because it
 * copies the secrets and shown names that Masked later uses for the texts and answers reported
 * through Answered. The destructor wipes those copied secrets.
 */
#include "driver/run_trace.h"

#include "db/session_report.h"
#include "driver/run_log.h"
#include "settings/secure_wipe.h"

namespace veldrano {
namespace {

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// Joins the items with ", " and gives "none" for an empty list.
std::string Joined(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) {
    joined += (joined.empty() ? "" : ", ") + item;
  }
  return joined.empty() ? "none" : joined;
}

std::string WhereTaken(const TakenRecord& taken) {
  if (taken.pair == 0) {
    return "no record";
  }
  std::string by;
  for (const auto& [matched, name] :
       {std::pair{taken.bySection, "section"}, {taken.byKey, "key"}, {taken.byNumber, "number"}}) {
    if (matched) {
      by += (by.empty() ? "" : "+") + std::string(name);
    }
  }
  return "record " + std::to_string(taken.pair) + " (lines " + std::to_string(2 * taken.pair - 1) +
         "-" + std::to_string(2 * taken.pair) + ", by " + by + ")";
}

}  // namespace

// secrets_ holds copies of the password and the values, so they are wiped here rather than left in
// freed memory.
RunTrace::~RunTrace() {
  for (std::string& secret : secrets_) {
    SecureWipeString(&secret);
  }
}

// Flushing standard output first keeps buffered console lines ahead of this trace line on a shared
// terminal.
void RunTrace::Line(const std::string& text) {
  std::fflush(console_);
  std::fprintf(out_, "veldrano trace: %s\n", text.c_str());
}

// Before Planned has run, both lists are empty and nothing is masked.
std::string RunTrace::Masked(std::string_view text) const {
  return MaskRunMessage(text, MessageMasking{.secrets = secrets_, .shown = shown_});
}

void RunTrace::Planned(const RunPlan& plan) {
  if (!on()) {
    return;
  }
  // Secrets are copied only when the trace is on, so a trace that is off holds none.
  secrets_ = plan.commandLine.parameters;
  secrets_.push_back(plan.settings.password);
  secrets_.insert(secrets_.end(), plan.texts.values.begin(), plan.texts.values.end());
  shown_ = {plan.settings.login, plan.settings.host};

  Line("settings file " + PathWhereTaken(plan.commandLine.settingsPath) +
       (plan.settingsProblem.failed() ? ": " + plan.settingsProblem.message : ""));
  // The entries line up with kConnectionSettingKeys. The null third entry makes the password print
  // as "(masked)" instead of its value.
  const std::string* values[] = {&plan.settings.host, &plan.settings.login, nullptr,
                                 &plan.settings.dbSystem};
  for (size_t i = 0; i < plan.lookups.size(); ++i) {
    const std::string value = values[i] != nullptr ? Quoted(*values[i]) : "(masked)";
    Line("setting " + std::string(kConnectionSettingKeys[i]) + " " + value + " from " +
         WhereTaken(plan.lookups[i].taken));
  }
  Line("option files read: " + Joined(plan.optionFilesRead));
  for (const std::string& option : plan.configuration.effective) {
    Line("option " + option);
  }
  if (plan.statementProblem.failed()) {
    Line("statement: none (" + plan.statementProblem.message + ")");
  } else {
    Line("statement file " + PathWhereTaken(plan.statement->fileName) + ", section " +
         Quoted(plan.commandLine.sectionName) + ": " +
         std::to_string(plan.statement->report.lines) + " line(s), " +
         std::to_string(plan.commandLine.parameters.size()) + " value(s)");
  }
}

void RunTrace::Connecting(const RunPlan& plan) {
  if (!on()) {
    return;
  }
  const ConnectionOptions& options = plan.configuration.connection;
  std::string how;
  // The port is optional and is shown only when it was set.
  if (options.port) {
    how += ", port " + std::to_string(*options.port);
  }
  if (!options.socket.empty()) {
    how += ", socket " + options.socket;
  }
  // Certificate verification is shown in place of the plain ssl setting. When ssl was never set,
  // nothing is added.
  if (options.sslVerifyServerCert) {
    how += ", ssl-verify-server-cert";
  } else if (options.ssl.has_value()) {
    how += *options.ssl ? ", ssl" : ", ssl off";
  }
  // An empty host is named "the local server".
  Line("connecting to " +
       (plan.settings.host.empty() ? std::string("the local server") : plan.settings.host) +
       " as " + plan.settings.login + ", database " + kDatabaseName + how);
}

void RunTrace::Connected(const DatabaseSession& session, bool verifiedCertificate) {
  if (!on()) {
    return;
  }
  const ConnectionFacts facts = dbConnectionFacts(&session);
  // An empty cipher means the connection is not encrypted. Whether the certificate was verified
  // comes from the caller, not from the session.
  const std::string tls =
      facts.tlsCipher.empty()
          ? "not encrypted"
          : "TLS " + facts.tlsVersion + " " + facts.tlsCipher +
                (verifiedCertificate ? ", certificate verified" : ", certificate not verified");
  Line("connected: server " + facts.serverVersion + ", " + facts.via + ", " + tls);
}

// Called as the session's TextObserver for each SQL text sent. Both the text and the server's
// message pass through Masked, since either may quote the values.
void RunTrace::Answered(std::string_view text, const Problem& problem, uint64_t affectedRows) {
  if (!on()) {
    return;
  }
  Line("sent: " + Masked(text));
  Line(problem.failed()
           ? "answer: error " + std::to_string(problem.code) + ": " + Masked(problem.message)
           : "answer: ok, " + std::to_string(affectedRows) + " row(s) affected");
}

}  // namespace veldrano
