#include "admin/write_settings_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "admin/file_replace.h"
#include "admin/settings_file_builder.h"
#include "settings/secure_wipe.h"

namespace veldrano {
namespace {

constexpr unsigned kNewFileMode = 0600;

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
int WriteAndSync(int fd, const std::string& data, unsigned mode) {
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
  return SetModeAndSync(fd, mode);
}

int Fail(const AdminStreams& streams, const std::string& path, std::string_view what, int error) {
  std::fprintf(streams.err, "veldrano-admin: %s: %.*s: %s%s\n", path.c_str(),
               static_cast<int>(what.size()), what.data(), std::strerror(error),
               error == EFBIG ? " (beyond the file size limit; see ulimit -f)" : "");
  return kAdminExitFailure;
}

// Writes `data` to the open file `fd` at `path` with `mode` and closes it; on
// failure removes the file and reports.
int FinishFile(const AdminStreams& streams, int fd, const std::string& path,
               const std::string& data, unsigned mode) {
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
  const int fd = CreateNewFile(path);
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

// Writes a temporary file beside the target and renames it over the target,
// so that readers see either the old file or the new one, never a
// half-written one. The new file keeps the old one's owner, group and mode;
// when the owner or group cannot be kept (not root, a file of another user)
// nothing is replaced. `*written` receives the path of the file written.
int Replace(const AdminStreams& streams, const std::string& path, const std::string& data,
            std::string* written) {
  ReplaceTarget target;
  std::string refusal;
  if (const int error = FindReplaceTarget(path, &target, &refusal); error != 0) {
    if (error > 0) {
      return Fail(streams, path,
                  target.viaLink ? "cannot follow the symbolic link" : "cannot examine", error);
    }
    std::fprintf(streams.err, "veldrano-admin: %s; not replaced\n", refusal.c_str());
    return kAdminExitFailure;
  }
  std::string temp = target.path + ".tmpXXXXXX";
  const int fd = CreateTemporaryFile(&temp);
  if (fd < 0) {
    return Fail(streams, temp, "cannot create", errno);
  }
  unsigned mode = kNewFileMode;
  if (target.exists) {
    if (const int error = TakeOverOwner(fd, target); error != 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      return Fail(streams, target.path, "not replaced, cannot keep its owner and group", error);
    }
    mode = target.mode;
  }
  if (const int status = FinishFile(streams, fd, temp, data, mode); status != kAdminExitOk) {
    return status;
  }
  if (const int error = ReplaceWith(target.path, temp); error != 0) {
    ::unlink(temp.c_str());
    return Fail(streams, target.path, "cannot replace", error);
  }
  *written = target.path;
  return kAdminExitOk;
}

}  // namespace

int RunWriteSettingsCommand(const AdminArgs& args, const AdminStreams& streams) {
  // A file size limit must cost the write, not the program: killed halfway, it would leave an
  // empty settings file or a temporary file behind.
  FailWritesBeyondSizeLimit();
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

  // Someone typing the lines should know that the command waits for them, and how to end.
  if (::isatty(::fileno(streams.in)) != 0) {
    std::fprintf(streams.err,
                 "veldrano-admin: write-settings: reading KEY=VALUE lines for %s from the "
                 "terminal; end them with Ctrl-D on a line of its own (Windows: Ctrl-Z, Enter)\n",
                 path.c_str());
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
