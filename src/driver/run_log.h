// The opt-in run log: one line per run, for operators who want to know afterwards how each run
// ended. Configured with `[veldrano] log = syslog` or `log = /absolute/path` in the option files.
//
// A line holds the time (file log only; syslog stamps its own), the section, the settings file's
// path, the exit code, the error number and its message (a server's or library's message passed
// through MaskRunMessage, since server messages quote the values of the statement), the rows
// changed, the attempts and the duration:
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
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano {

struct RunRecord {
  std::string section;
  std::string settingsPath;
  int exitCode = 0;
  uint32_t errorNumber = 0;
  std::string errorMessage;  // a server's or library's message passed through MaskRunMessage
  uint64_t rowsChanged = 0;
  int attempts = 0;
  int64_t durationMs = 0;
  std::vector<std::string> warnings;  // about the run that did not stop it, e.g. a placeholder
};

// What a run's message must not show, and what it may.
struct MessageMasking {
  // The password and every parameter value, as given and as converted for the statement.
  std::vector<std::string> secrets;
  // Texts that may stay where the message quotes them whole: the login and the host.
  std::vector<std::string> shown;

  // Wipes the secrets' bytes.
  ~MessageMasking();
};

// `message` with the text of every quoted part replaced by "…", unless it is one of `shown`. A
// quote opens a part only after a byte that is no letter, digit or '_', and closes it only before
// one, so that the apostrophes of "Can't" and "O'Brien" are text. A syntax error's "near '…'"
// part runs to the last quote, since the statement it quotes may hold quotes of its own.
std::string MaskQuotedParts(std::string_view message, std::span<const std::string> shown = {});

// `message` without any of `masking.secrets`: every place that shows one of them in a form the
// statement may have carried it (as it is, escaped with backslashes, or with a quote doubled),
// whole or cut off where the server's message cut it, is replaced by "…", as is every part of a
// character it covers. Secrets shorter than 3 bytes are left to the quoted-part masking, which
// then runs over the result (MaskQuotedParts with `masking.shown`).
std::string MaskRunMessage(std::string_view message, const MessageMasking& masking);

// The record's line without the time and without a line end.
std::string FormatRunRecord(const RunRecord& record);

// Writes the record to `destination` ("syslog" or a path). Returns "" or why it could not.
std::string WriteRunLog(const std::string& destination, const RunRecord& record, std::time_t now);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RUN_LOG_H_
