#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/run_log_sink.h"

namespace veldrano {

std::string AppendLogLine(const std::string& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::strerror(errno);
  }
  // One write of the whole line: with O_APPEND the kernel places it at the end in one piece.
  const ssize_t written = ::write(fd, line.data(), line.size());
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  if (written < 0) {
    return std::strerror(writeError);
  }
  if (static_cast<size_t>(written) != line.size()) {
    return "the line was written only in part";
  }
  return closed ? "" : std::strerror(errno);
}

std::string SendToSystemLog(const std::string& line) {
  openlog("veldrano", LOG_PID, LOG_USER);
  syslog(LOG_INFO, "%s", line.c_str());
  closelog();
  return "";
}

}  // namespace veldrano
