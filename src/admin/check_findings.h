// What veldrano-admin check says, and how it ends.
//
// Findings come one at a time, each a subject and a text ("settings: LOGIN ..."). In the text
// form each is a line at once; the last line is the result, "result: a run would end with exit
// code N (REASON)", where the first finding that ends a run, in the run's own order, gives N and
// the reason. Warnings are findings with the subject "warning": something that runs, but may not
// as meant. With --strict any warning makes the check fail; a line "strict: ..." before the
// result says so.
//
// With --json nothing is printed until the end, then one JSON object (and a line end):
//   {"findings": [{"subject": S, "text": T}, ...],   every finding in order, warnings included
//    "warnings": [T, ...],                            the warnings' texts
//    "statement": TEXT or null,                       the statement as a run would send it
//    "predictedExitCode": N, "reason": REASON,        as the text form's result line
//    "strict": BOOL, "exitCode": CHECK'S EXIT CODE}
#ifndef VELDRANO_ADMIN_CHECK_FINDINGS_H_
#define VELDRANO_ADMIN_CHECK_FINDINGS_H_

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "admin/run_arguments.h"

namespace veldrano {

class CheckFindings {
 public:
  CheckFindings(std::FILE* out, CheckOptions options) : out_(out), options_(options) {}

  void Say(const std::string& subject, const std::string& text);
  void Warn(const std::string& text);
  // A finding that ends a run with `exitCode`.
  void Fail(const std::string& subject, const std::string& text, int exitCode);
  // The statement as a run would send it.
  void Statement(const std::string& text);

  bool failed() const { return !reason_.empty(); }

  // Writes the result (or the JSON object) and returns check's exit code: kAdminExitFailure when
  // a run would fail, or, with --strict, when anything was warned about; else kAdminExitOk.
  int Finish();

 private:
  struct Finding {
    std::string subject;
    std::string text;
  };

  std::FILE* out_;
  CheckOptions options_;
  std::vector<Finding> findings_;
  std::vector<std::string> warnings_;
  std::optional<std::string> statement_;
  std::string reason_;
  int exitCode_ = 0;  // read only when failed()
};

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_CHECK_FINDINGS_H_
