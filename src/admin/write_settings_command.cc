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

// Reads `in` to its end into `data`.
void ReadAll(std::FILE* in, std::string* data) {
  constexpr size_t kChunk = 4096;
  size_t used = data->size();
  for (;;) {
    data->resize(used + kChunk);
    const size_t n = std::fread(data->data() + used, 1, kChunk, in);
    used += n;
    if (n < kChunk) {
      break;
    }
  }
  data->resize(used);
}

// Writes all of `data` to `fd`, makes it durable and sets mode 0600 (the
// umask may have taken bits away). Returns 0 or an errno value.
int WriteAndSync(int fd, const std::string& data) {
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
  return MakePrivateAndDurable(fd);
}

int Fail(const AdminStreams& streams, const std::string& path, std::string_view what, int error) {
  std::fprintf(streams.err, "veldrano-admin: %s: %.*s: %s\n", path.c_str(),
               static_cast<int>(what.size()), what.data(), std::strerror(error));
  return kAdminExitFailure;
}

// Writes `data` to the open file `fd` at `path` and closes it; on failure
// removes the file and reports.
int FinishFile(const AdminStreams& streams, int fd, const std::string& path,
               const std::string& data) {
  int error = WriteAndSync(fd, data);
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
  return FinishFile(streams, fd, path, data);
}

// Writes a temporary file beside `path` and renames it over `path`, so that
// readers see either the old file or the new one, never a half-written one.
int Replace(const AdminStreams& streams, const std::string& path, const std::string& data) {
  std::string temp = path + ".tmpXXXXXX";
  const int fd = CreateTemporaryFile(&temp);
  if (fd < 0) {
    return Fail(streams, temp, "cannot create", errno);
  }
  if (const int status = FinishFile(streams, fd, temp, data); status != kAdminExitOk) {
    return status;
  }
  if (const int error = ReplaceWith(path, temp); error != 0) {
    ::unlink(temp.c_str());
    return Fail(streams, path, "cannot replace", error);
  }
  return kAdminExitOk;
}

}  // namespace

int RunWriteSettingsCommand(const AdminArgs& args, const AdminStreams& streams) {
  bool force = false;
  bool optionsDone = false;
  std::string path;
  int files = 0;
  for (std::string_view arg : args) {
    if (!optionsDone && arg == "--force") {
      force = true;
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
  ReadAll(streams.in, &input);
  std::string fileText;
  std::string error;
  int records = 0;
  const int built = BuildSettingsFile(input, &fileText, &records, &error);
  SecureWipeString(&input);
  if (built == 0) {
    std::fprintf(streams.err, "veldrano-admin: write-settings: %s; %s not written\n", error.c_str(),
                 path.c_str());
    return kAdminExitFailure;
  }
  const int status = force ? Replace(streams, path, fileText) : CreateNew(streams, path, fileText);
  if (status == kAdminExitOk) {
    std::fprintf(streams.out, "wrote %d records to %s\n", records, path.c_str());
  }
  return status;
}

}  // namespace veldrano
