#include "admin/write_settings_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "admin/settings_file_builder.h"
#include "settings/secure_wipe.h"

namespace veldrano {
namespace {

constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR;

// Reads `in` to its end into `data`. Returns 0, or the errno value of a read
// error (what was read before it stays in `data`).
int ReadAll(std::FILE* in, std::string* data) {
  constexpr size_t kChunk = 4096;
  size_t used = data->size();
  for (;;) {
    data->resize(used + kChunk);
    errno = 0;
    const size_t n = std::fread(data->data() + used, 1, kChunk, in);
    used += n;
    if (n < kChunk) {
      data->resize(used);
      if (std::ferror(in)) {
        return errno != 0 ? errno : EIO;
      }
      return 0;
    }
  }
}

// Writes all of `data` to `fd`, sets `mode` (the umask may have taken bits
// away) and makes the file durable. Returns 0 or an errno value.
int WriteAndSync(int fd, const std::string& data, mode_t mode) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    return errno;
  }
  return 0;
}

int Fail(const AdminStreams& streams, const std::string& path, std::string_view what, int error) {
  std::fprintf(streams.err, "veldrano-admin: %s: %.*s: %s\n", path.c_str(),
               static_cast<int>(what.size()), what.data(), std::strerror(error));
  return kAdminExitFailure;
}

// Writes `data` to the open file `fd` at `path` with `mode` and closes it; on
// failure removes the file and reports.
int FinishFile(const AdminStreams& streams, int fd, const std::string& path,
               const std::string& data, mode_t mode) {
  int error = WriteAndSync(fd, data, mode);
  if (::close(fd) != 0 && error == 0) {
    error = errno;
  }
  if (error != 0) {
    ::unlink(path.c_str());
    return Fail(streams, path, "cannot write", error);
  }
  return kAdminExitOk;
}

int CreateNew(const AdminStreams& streams, const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
  if (fd < 0) {
    if (errno == EEXIST) {
      std::fprintf(streams.err, "veldrano-admin: %s exists; use --force to replace it\n",
                   path.c_str());
      return kAdminExitFailure;
    }
    return Fail(streams, path, "cannot create", errno);
  }
  return FinishFile(streams, fd, path, data, kNewFileMode);
}

// The file that a replacement of `path` goes to: `path` itself, or the file
// a symbolic link at `path` leads to, so that the link stays a link.
struct ReplaceTarget {
  std::string path;
  bool exists = false;
  struct stat status {};  // of the existing file
};

// Finds the file that `path` names. Returns kAdminExitOk, or reports and
// returns kAdminExitFailure.
int FindReplaceTarget(const AdminStreams& streams, const std::string& path, ReplaceTarget* target) {
  target->path = path;
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) {
    return errno == ENOENT ? kAdminExitOk : Fail(streams, path, "cannot examine", errno);
  }
  if (S_ISLNK(entry.st_mode)) {
    // stat lets the kernel follow the link under its own rules (where the
    // system protects them, a link that another user planted in a shared
    // sticky directory is not followed; a dangling one fails); canonical
    // then names the file it reached.
    struct stat reached {};
    if (::stat(path.c_str(), &reached) != 0) {
      return Fail(streams, path, "cannot follow the symbolic link", errno);
    }
    std::error_code error;
    target->path = std::filesystem::canonical(path, error).string();
    if (error) {
      return Fail(streams, path, "cannot follow the symbolic link", error.value());
    }
    if (::stat(target->path.c_str(), &entry) != 0) {
      return Fail(streams, target->path, "cannot examine", errno);
    }
    if (entry.st_dev != reached.st_dev || entry.st_ino != reached.st_ino) {
      std::fprintf(streams.err,
                   "veldrano-admin: %s: the symbolic link changed while it was followed; not "
                   "replaced\n",
                   path.c_str());
      return kAdminExitFailure;
    }
  }
  if (!S_ISREG(entry.st_mode)) {
    std::fprintf(streams.err, "veldrano-admin: %s is not a regular file; not replaced\n",
                 target->path.c_str());
    return kAdminExitFailure;
  }
  target->exists = true;
  target->status = entry;
  return kAdminExitOk;
}

// Writes a temporary file beside the target and renames it over the target,
// so that readers see either the old file or the new one, never a
// half-written one. The new file keeps the old one's owner, group and mode;
// when the owner or group cannot be kept (not root, a file of another user)
// nothing is replaced. `*written` receives the path of the file written.
int Replace(const AdminStreams& streams, const std::string& path, const std::string& data,
            std::string* written) {
  ReplaceTarget target;
  if (const int status = FindReplaceTarget(streams, path, &target); status != kAdminExitOk) {
    return status;
  }
  std::string temp = target.path + ".tmpXXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    return Fail(streams, temp, "cannot create", errno);
  }
  mode_t mode = kNewFileMode;
  if (target.exists) {
    // The owner first: a change of owner clears the set-id bits of the mode.
    if (::fchown(fd, target.status.st_uid, target.status.st_gid) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return Fail(streams, target.path, "not replaced, cannot keep its owner and group", error);
    }
    mode = target.status.st_mode & 07777;
  }
  if (const int status = FinishFile(streams, fd, temp, data, mode); status != kAdminExitOk) {
    return status;
  }
  if (::rename(temp.c_str(), target.path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Fail(streams, target.path, "cannot replace", error);
  }
  *written = target.path;
  return kAdminExitOk;
}

}  // namespace

int RunWriteSettingsCommand(const AdminArgs& args, const AdminStreams& streams) {
  bool force = false;
  OtherKeys otherKeys = OtherKeys::kRefuse;
  bool optionsDone = false;
  std::string path;
  int files = 0;
  for (std::string_view arg : args) {
    if (!optionsDone && arg == "--force") {
      force = true;
    } else if (!optionsDone && arg == "--allow-other-keys") {
      otherKeys = OtherKeys::kAllow;
    } else if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && arg.size() > 1 && arg.front() == '-') {
      return AdminUsageError(streams, "write-settings: unknown option " + std::string(arg));
    } else {
      path = arg;
      ++files;
    }
  }
  if (files != 1) {
    return AdminUsageError(streams, "write-settings takes exactly one FILE");
  }

  std::string input;
  if (const int error = ReadAll(streams.in, &input); error != 0) {
    SecureWipeString(&input);
    std::fprintf(streams.err,
                 "veldrano-admin: write-settings: cannot read standard input: %s; %s not written\n",
                 std::strerror(error), path.c_str());
    return kAdminExitFailure;
  }
  std::string fileText;
  std::string error;
  int records = 0;
  const int built = BuildSettingsFile(input, otherKeys, &fileText, &records, &error);
  SecureWipeString(&input);
  if (built == 0) {
    std::fprintf(streams.err, "veldrano-admin: write-settings: %s; %s not written\n", error.c_str(),
                 path.c_str());
    return kAdminExitFailure;
  }
  std::string written = path;
  const int status =
      force ? Replace(streams, path, fileText, &written) : CreateNew(streams, path, fileText);
  if (status == kAdminExitOk) {
    std::fprintf(streams.out, "wrote %d records to %s", records, written.c_str());
    if (written != path) {
      std::fprintf(streams.out, " (linked from %s)", path.c_str());
    }
    std::fputc('\n', streams.out);
  }
  return status;
}

}  // namespace veldrano
