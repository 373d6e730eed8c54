#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "admin/file_replace.h"

namespace veldrano {

int CreateNewFile(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

int CreateTemporaryFile(std::string* pathTemplate) {
  return ::mkstemp(pathTemplate->data());
}

int FindReplaceTarget(const std::string& path, ReplaceTarget* target, std::string* refusal) {
  *target = ReplaceTarget{.path = path};
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (S_ISLNK(entry.st_mode)) {
    target->viaLink = true;
    // stat lets the kernel follow the link under its own rules (where the system protects them, a
    // link that another user planted in a shared sticky directory is not followed; a dangling one
    // fails); canonical then names the file it reached.
    struct stat reached {};
    if (::stat(path.c_str(), &reached) != 0) {
      return errno;
    }
    std::error_code error;
    target->path = std::filesystem::canonical(path, error).string();
    if (error) {
      return error.value();
    }
    if (::stat(target->path.c_str(), &entry) != 0) {
      return errno;
    }
    if (entry.st_dev != reached.st_dev || entry.st_ino != reached.st_ino) {
      *refusal = path + ": the symbolic link changed while it was followed";
      return -1;
    }
  }
  if (!S_ISREG(entry.st_mode)) {
    *refusal = target->path + " is not a regular file";
    return -1;
  }
  target->exists = true;
  target->owner = entry.st_uid;
  target->group = entry.st_gid;
  target->mode = entry.st_mode & 07777;
  return 0;
}

int TakeOverOwner(int fd, const ReplaceTarget& target) {
  return ::fchown(fd, target.owner, target.group) == 0 ? 0 : errno;
}

int SetModeAndSync(int fd, unsigned mode) {
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0 || ::fsync(fd) != 0) {
    return errno;
  }
  return 0;
}

int ReplaceWith(const std::string& path, const std::string& replacement) {
  return std::rename(replacement.c_str(), path.c_str()) == 0 ? 0 : errno;
}

}  // namespace veldrano
