// The opt-in run log: one line per run, for operators who want to know afterwards how each run
// ended. Configured with `[veldrano] log = syslog` or `log = /absolute/path` in the option files.
//
// A line holds the time (file log only; syslog stamps its own), the section, the settings file's
// path, the exit code, the error number and its message (a server's or library's message with
// every quoted part replaced by '…', since server messages quote the values of the statement),
// the rows changed, the attempts and the duration:
//
//   2026-12-13T03:40:00Z section="GETTERM" settings="./FILES/KD.INI" exit=4 error=1062
//       message="Duplicate entry '…' for key '…'" rows=0 attempts=1 duration_ms=12
//
// (one line; wrapped here). For a run that did not end 58 the message is the reason the run
// wrote to standard error (driver/run_reason.h). A run that warned (a placeholder without a value)
// adds warnings="..." at the end, the warnings joined by "; ". Never the password, never a
// parameter value. Texts are written between double quotes with a backslash before '"' and '\' and
// control bytes as \xHH, so that a line is always one line.
//
// A file log the tool creates gets mode 0600. Each line is appended with one write on a file
// opened with O_APPEND, so that concurrent runs never interleave within a line. A log that
// cannot be written never changes the run's outcome: WriteRunLog then returns the reason, which
// the caller prints as one line on standard error.
#ifndef VELDRANO_DRIVER_RUN_LOG_H_
#define VELDRANO_DRIVER_RUN_LOG_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano {

struct RunRecord {
  std::string section;
  std::string settingsPath;
  int exitCode = 0;
  uint32_t errorNumber = 0;
  std::string errorMessage;  // a server's or library's message passed through MaskQuotedParts
  uint64_t rowsChanged = 0;
  int attempts = 0;
  int64_t durationMs = 0;
  std::vector<std::string> warnings;  // about the run that did not stop it, e.g. a placeholder
};

// `message` with the text of every quoted part replaced by "…". A syntax error's "near '…'" part
// runs to the last quote, since the statement it quotes may hold quotes of its own.
std::string MaskQuotedParts(std::string_view message);

// The record's line without the time and without a line end.
std::string FormatRunRecord(const RunRecord& record);

// Writes the record to `destination` ("syslog" or a path). Returns "" or why it could not.
std::string WriteRunLog(const std::string& destination, const RunRecord& record, std::time_t now);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RUN_LOG_H_
