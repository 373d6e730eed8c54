#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "driver/run_log_sink.h"

namespace veldrano {
namespace {

// Closes a file descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; returns 0 or an errno value.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Why `path` could not be opened with `error`, in words an operator can act on.
std::string OpenProblem(const std::string& path, int error) {
  struct stat entry {};
  if (error == ELOOP && ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
    return "it is a symbolic link; the run log is written only to a regular file";
  }
  if (error == ENXIO || error == EISDIR) {
    return "it is not a regular file";
  }
  return std::strerror(error);
}

// The facility user (1) and the severity info (6), as the system log numbers them.
constexpr int kUserInfoPriority = 1 * 8 + 6;

}  // namespace

std::string AppendLogLine(const std::string& path, const std::string& line) {
  // O_NOFOLLOW: a link at the path is refused, not written through. O_NONBLOCK: opening a FIFO
  // or a device never waits; the type check below then refuses it.
  Descriptor file(::open(
      path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
  if (file.get() < 0) {
    return OpenProblem(path, errno);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return std::strerror(errno);
  }
  if (!S_ISREG(status.st_mode)) {
    return "it is not a regular file";
  }
  // One write of the whole line: with O_APPEND the kernel places it at the end in one piece.
  const ssize_t written = ::write(file.get(), line.data(), line.size());
  const int writeError = errno;
  const int closeError = file.Close();
  if (written < 0) {
    return std::strerror(writeError);
  }
  if (static_cast<size_t>(written) != line.size()) {
    return "the line was written only in part";
  }
  return closeError == 0 ? "" : std::strerror(closeError);
}

std::string SendToSystemLog(const std::string& line) {
  return SendToSystemLogAt("/dev/log", line);
}

std::string SendToSystemLogAt(const std::string& socketPath, const std::string& line) {
  // One datagram to the system log's socket, sent without waiting: a system log that is not
  // taking messages costs the line, not the run's time.
  Descriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) {
    return std::strerror(errno);
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) {
    return socketPath + ": the name is too long for a socket";
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  // The traditional form: <priority>timestamp tag[pid]: message, the time in local time.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char stamp[32] = "";
  if (::localtime_r(&now, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
  }
  const std::string message = "<" + std::to_string(kUserInfoPriority) + ">" + stamp + " veldrano[" +
                              std::to_string(::getpid()) + "]: " + line;
  if (::sendto(socket.get(), message.data(), message.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      return "the system log is not taking messages";
    }
    return socketPath + ": " + std::strerror(error);
  }
  return "";
}

}  // namespace veldrano
