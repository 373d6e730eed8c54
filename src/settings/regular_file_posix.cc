#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "settings/regular_file.h"
#include "settings/secure_wipe.h"

namespace veldrano {
namespace {

std::string ErrorText(int error) {
  return std::generic_category().message(error);
}

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

RegularFileStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string* bytes,
                                  std::string* reason, FileIdentity* identity) {
  bytes->clear();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    const int error = errno;
    *reason = ErrorText(error);
    return error == ENOENT || error == ENOTDIR ? RegularFileStatus::kMissing
                                               : RegularFileStatus::kFailed;
  }
  struct stat status;
  if (::fstat(file.get(), &status) != 0) {
    *reason = ErrorText(errno);
    return RegularFileStatus::kFailed;
  }
  if (!S_ISREG(status.st_mode)) {
    *reason = "not a regular file";
    return RegularFileStatus::kFailed;
  }
  if (identity != nullptr) {
    identity->volume = static_cast<std::uint64_t>(status.st_dev);
    identity->file = static_cast<std::uint64_t>(status.st_ino);
  }
  // Room for the size the file has now and one byte more, so that a file of that size is read
  // whole by the first read and its end found by the second; a file that grows meanwhile gets
  // further chunks. (A resize zero-fills what it adds: a fixed chunk far larger than an option
  // file cost more than the rest of the reading.)
  constexpr std::size_t kChunk = 16 * 1024;
  const std::size_t expected = static_cast<std::size_t>(status.st_size);
  std::size_t room = (expected < maxBytes ? expected : maxBytes) + 1;
  while (true) {
    const std::size_t used = bytes->size();
    if (used > maxBytes) {
      SecureWipeString(bytes);
      *reason = "larger than " + std::to_string(maxBytes) + " bytes";
      return RegularFileStatus::kFailed;
    }
    if (room == 0)
      room = kChunk;
    bytes->resize(used + room);
    const ssize_t n = ::read(file.get(), bytes->data() + used, room);
    if (n < 0 && errno == EINTR) {
      bytes->resize(used);
      continue;
    }
    if (n < 0) {
      *reason = ErrorText(errno);
      SecureWipeString(bytes);
      return RegularFileStatus::kFailed;
    }
    bytes->resize(used + static_cast<std::size_t>(n));
    if (n == 0)
      return RegularFileStatus::kLoaded;
    room -= static_cast<std::size_t>(n);
  }
}

}  // namespace veldrano
