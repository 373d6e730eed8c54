/*
 * The Windows side of file_replace.h, built on CRT descriptors and the wide Win32 file calls.
 * Paths come as ANSI code page text and are widened before every wide call, and Win32 errors are
 * mapped to errno values so callers handle both platforms alike. FindReplaceTarget follows no
 * links and checks no owners: it only refuses directories and devices. Ownership and mode are left
 * to ReplaceFileW, which keeps the old file's security descriptor, so TakeOverOwner does nothing
 * and SetModeAndSync only flushes.
 */
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <random>
#include <string_view>

#include "admin/file_replace.h"

namespace veldrano {
namespace {

// The errno value closest to a Windows error, for the caller's messages.
int ErrnoFor(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      // Any error not listed becomes EIO.
      return EIO;
  }
}

// `text` in the ANSI code page (as the command line gave it) as UTF-16, for the wide API.
std::wstring Wide(const std::string& text) {
  // The first call, with no buffer, returns the length needed; the second fills the string. Empty
  // text gives length 0 and an empty result.
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace

void FailWritesBeyondSizeLimit() {}

int CreateNewFile(const std::string& path) {
  int fd = -1;
  const errno_t error =
      _sopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return fd;
}

int CreateTemporaryFile(std::string* pathTemplate) {
  constexpr std::string_view kPlaceholder = "XXXXXX";
  if (!std::string_view(*pathTemplate).ends_with(kPlaceholder)) {
    errno = EINVAL;
    return -1;
  }
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
  const size_t start = pathTemplate->size() - kPlaceholder.size();
  // Only a name collision (EEXIST) is retried, up to 100 times with six fresh letters each; any
  // other error or success returns at once, and 100 collisions end with EEXIST.
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = start; i < pathTemplate->size(); ++i) {
      (*pathTemplate)[i] = kLetters[pick(entropy)];
    }
    const int fd = CreateNewFile(*pathTemplate);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

int FindReplaceTarget(const std::string& path, ReplaceTarget* target, std::string* refusal) {
  *target = ReplaceTarget{.path = path};
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // A missing file or a missing directory on the way both mean no target: 0 with exists false.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : ErrnoFor(error);
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    *refusal = path + " is not a regular file";
    return -1;
  }
  // owner, group and mode keep their defaults; nothing on Windows reads them.
  target->exists = true;
  return 0;
}

int TakeOverOwner(int /*fd*/, const ReplaceTarget& /*target*/) {
  return 0;  // ReplaceFileW keeps the old file's security descriptor
}

int SetModeAndSync(int fd, unsigned /*mode*/) {
  // The mode is ignored; _commit only makes the written content durable.
  return _commit(fd) == 0 ? 0 : errno;
}

int ReplaceWith(const std::string& path, const std::string& replacement) {
  const std::wstring target = Wide(path);
  const std::wstring source = Wide(replacement);
  if (ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return 0;
  }
  DWORD error = GetLastError();
  // ReplaceFileW fails this way when the path has no file yet; only then does a plain move follow.
  if (error == ERROR_FILE_NOT_FOUND) {
    // Nothing to replace: the new file takes the name.
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    error = GetLastError();
  }
  return ErrnoFor(error);
}

}  // namespace veldrano
