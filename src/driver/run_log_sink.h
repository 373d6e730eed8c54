// Where run-log lines go: the platform's side of the run log (run_log.h).
#ifndef VELDRANO_DRIVER_RUN_LOG_SINK_H_
#define VELDRANO_DRIVER_RUN_LOG_SINK_H_

#include <string>

namespace veldrano {

// Appends `line` (which ends in a line feed) to the file at `path` in one write, creating the
// file with mode 0600 when it is missing; concurrent appends never interleave within a line.
// Returns "" or why it could not.
std::string AppendLogLine(const std::string& path, const std::string& line);

// Sends `line` (without a line end) to the system log. Returns "" or why it could not.
std::string SendToSystemLog(const std::string& line);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RUN_LOG_SINK_H_
