#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "admin/file_replace.h"

namespace veldrano {
namespace {

// Whether `uid` is the caller or root: the only users whose links and directories are trusted.
bool Trusted(uid_t uid) {
  return uid == 0 || uid == ::geteuid();
}

// Why the directory `directory` may not hold a file that a link leads to or through, or "": it
// must belong to the caller or root and be writable by nobody else (no group or other write
// bit), so that no other user can put a link or file of their own in its place.
std::string UntrustedDirectory(const std::string& directory, int* error) {
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) {
    *error = errno;
    return "";
  }
  if (!Trusted(status.st_uid)) {
    return directory + ", which belongs to user " + std::to_string(status.st_uid);
  }
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return directory + ", which other users can write";
  }
  return "";
}

std::string DirectoryOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

}  // namespace

void FailWritesBeyondSizeLimit() {
  ::signal(SIGXFSZ, SIG_IGN);
}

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
    // Only a link that no other user could have made or changed is followed.
    if (!Trusted(entry.st_uid)) {
      *refusal = path + ": the symbolic link belongs to user " + std::to_string(entry.st_uid) +
                 ", neither the caller nor root";
      return -1;
    }
    int statError = 0;
    if (const std::string where = UntrustedDirectory(DirectoryOf(path), &statError);
        !where.empty()) {
      *refusal = path + ": the symbolic link is in " + where;
      return -1;
    }
    if (statError != 0) {
      return statError;
    }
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
    // The new file is made beside the target and renamed over it, so the target's directory must
    // be as safe as the link's.
    if (const std::string where = UntrustedDirectory(DirectoryOf(target->path), &statError);
        !where.empty()) {
      *refusal = path + ": the symbolic link leads to " + target->path + " in " + where;
      return -1;
    }
    if (statError != 0) {
      return statError;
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
