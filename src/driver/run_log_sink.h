// Where run-log lines go: the platform's side of the run log (run_log.h), in
// run_log_sink_posix.cc and run_log_sink_windows.cc.
#ifndef VELDRANO_DRIVER_RUN_LOG_SINK_H_
#define VELDRANO_DRIVER_RUN_LOG_SINK_H_

#include <string>

namespace veldrano {

// Appends `line` (which ends in a line feed) to the file at `path` in one write, creating the
// file when it is missing; concurrent appends never interleave within a line. Only a regular
// file is written: a symbolic link (Windows: any reparse point) at the path is not followed, and
// a FIFO, device or directory is refused, without waiting for a reader. POSIX: the file is
// created with mode 0600 and opened with O_APPEND; no lock is taken, so the append waits for
// nothing but the file system's own write. Windows: the file gets the permissions it inherits
// from its directory, and each append holds an exclusive lock on the file while it writes at the
// end, since appends of several processes are not atomic there by themselves; the wait for that
// lock is bounded by kLogLockWaitMs, after which the line is not written.
// Returns "" or why it could not.
std::string AppendLogLine(const std::string& path, const std::string& line);

inline constexpr int kLogLockWaitMs = 2000;

// Sends `line` (without a line end) to the system log, as one datagram to its socket /dev/log,
// without waiting: a system log that is not taking messages costs the line, not the run's time.
// Returns "" or why it could not; on Windows, which has no such log, always the reason.
std::string SendToSystemLog(const std::string& line);

#ifndef _WIN32
// SendToSystemLog to the datagram socket at `socketPath`.
std::string SendToSystemLogAt(const std::string& socketPath, const std::string& line);
#endif

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RUN_LOG_SINK_H_
