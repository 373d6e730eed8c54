/*
 * Collects the findings of veldrano-admin check in the order they come and decides how the check
 * ends. Say records every finding, and in text mode prints it at once; Warn and Statement also
 * keep the warning text or the statement, and Fail keeps the reason and exit code of only the
 * first failure. Finish comes last: it writes the strict and result lines, or the single JSON
 * object built from everything recorded.
 */
#include "admin/check_findings.h"

#include "admin/admin_command.h"
#include "admin/json_text.h"
#include "run/exit_codes.h"

namespace veldrano {

void CheckFindings::Say(const std::string& subject, const std::string& text) {
  findings_.push_back({subject, text});
  if (!options_.json) {
    std::fprintf(out_, "%s: %s\n", subject.c_str(), text.c_str());
  }
}

void CheckFindings::Warn(const std::string& text) {
  warnings_.push_back(text);
  Say("warning", text);
}

void CheckFindings::Fail(const std::string& subject, const std::string& text, int exitCode) {
  Say(subject, text);
  // Later failures still print as findings, but the result line keeps the first reason and code,
  // so a failed connection followed by a missing statement file predicts the connection's code.
  if (reason_.empty()) {
    reason_ = subject + ": " + text;
    exitCode_ = exitCode;
  }
}

void CheckFindings::Statement(const std::string& text) {
  statement_ = text;
  Say("statement", text);
}

int CheckFindings::Finish() {
  // predicted is the exit code a run would have; the exitCode below is check's own, and the two
  // differ: with --strict, two warnings and no failure, predicted is kExitCommitted while check
  // returns kAdminExitFailure.
  const int predicted = failed() ? exitCode_ : kExitCommitted;
  const std::string reason =
      failed() ? reason_ : "the statement is committed, unless it fails when it runs";
  const bool strictFailure = options_.strict && !warnings_.empty();
  const int exitCode = failed() || strictFailure ? kAdminExitFailure : kAdminExitOk;
  if (!options_.json) {
    if (strictFailure) {
      Say("strict", std::to_string(warnings_.size()) + " warning(s): the check fails");
    }
    Say("result",
        "a run would end with exit code " + std::to_string(predicted) + " (" + reason + ")");
    return exitCode;
  }
  // In JSON the strict and result lines are not findings; the "strict", "predictedExitCode",
  // "reason" and "exitCode" fields carry them instead.
  std::string json = "{\"findings\": [";
  for (size_t i = 0; i < findings_.size(); ++i) {
    json += (i == 0 ? "" : ", ") + std::string("{\"subject\": ") +
            JsonString(findings_[i].subject) + ", \"text\": " + JsonString(findings_[i].text) + "}";
  }
  json += "], \"warnings\": [";
  for (size_t i = 0; i < warnings_.size(); ++i) {
    json += (i == 0 ? "" : ", ") + JsonString(warnings_[i]);
  }
  json += "], \"statement\": " + (statement_ ? JsonString(*statement_) : std::string("null")) +
          ", \"predictedExitCode\": " + std::to_string(predicted) +
          ", \"reason\": " + JsonString(reason) +
          ", \"strict\": " + (options_.strict ? "true" : "false") +
          ", \"exitCode\": " + std::to_string(exitCode) + "}\n";
  std::fputs(json.c_str(), out_);
  return exitCode;
}

}  // namespace veldrano
