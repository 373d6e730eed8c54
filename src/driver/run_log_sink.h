// Where run-log lines go: the platform's side of the run log (run_log.h), in
// run_log_sink_posix.cc and run_log_sink_windows.cc.
#ifndef VELDRANO_DRIVER_RUN_LOG_SINK_H_
#define VELDRANO_DRIVER_RUN_LOG_SINK_H_

#include <string>

namespace veldrano {

// Appends `line` (which ends in a line feed) to the file at `path` in one write, creating the
// file when it is missing; concurrent appends never interleave within a line. POSIX: the file is
// created with mode 0600 and opened with O_APPEND. Windows: the file gets the permissions it
// inherits from its directory, and each append holds an exclusive lock on the file while it
// writes at the end, since appends of several processes are not atomic there by themselves.
// Returns "" or why it could not.
std::string AppendLogLine(const std::string& path, const std::string& line);

// Sends `line` (without a line end) to the system log. Returns "" or why it could not; on
// Windows, which has no such log, always the reason.
std::string SendToSystemLog(const std::string& line);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RUN_LOG_SINK_H_
