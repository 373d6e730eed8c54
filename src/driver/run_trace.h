// The run's steps on standard error, for an operator finding out what a run did: turned on by
// VELDRANO_TRACE=1 in the environment (RunEnvironment::trace). Standard output, where the debug
// trace (/D) stays as callers know it, is untouched.
//
// One line a step, each starting "veldrano trace: ": the settings records taken, the option files
// read, the server and TLS of the connection, every SQL text sent and its answer. The password is
// never shown; the parameter values and the password are masked in every text and message as the
// run log masks them (run_log.h).
#ifndef VELDRANO_DRIVER_RUN_TRACE_H_
#define VELDRANO_DRIVER_RUN_TRACE_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "db/database_session.h"
#include "run/run_plan.h"

namespace veldrano {

class RunTrace final : public TextObserver {
 public:
  // `out` null: the trace is off and every call does nothing. `console` (standard output) is
  // flushed before each line, so that both keep their order on a shared terminal.
  RunTrace(std::FILE* out, std::FILE* console) : out_(out), console_(console) {}
  RunTrace(const RunTrace&) = delete;
  RunTrace& operator=(const RunTrace&) = delete;
  ~RunTrace();

  bool on() const { return out_ != nullptr; }

  // The settings records taken, the option files read and the statement found; takes the values
  // to mask (the password and the parameters, as given and as converted) from `plan`.
  void Planned(const RunPlan& plan);
  // Where the run connects, and how.
  void Connecting(const RunPlan& plan);
  // The server and TLS of the connection `session` holds.
  void Connected(const DatabaseSession& session, bool verifiedCertificate);

  void Answered(std::string_view text, const Problem& problem, uint64_t affectedRows) override;

 private:
  void Line(const std::string& text);
  std::string Masked(std::string_view text) const;

  std::FILE* out_;
  std::FILE* console_;
  std::vector<std::string> secrets_;
  std::vector<std::string> shown_;
};

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RUN_TRACE_H_
