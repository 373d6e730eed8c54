#include <windows.h>

#include <cstdint>
#include <system_error>

#include "settings/regular_file.h"
#include "settings/secure_wipe.h"

namespace veldrano {
namespace {

std::string ErrorText(DWORD error) {
  return std::system_category().message(static_cast<int>(error));
}

// Closes a file handle when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE)
      CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH;
}

}  // namespace

RegularFileStatus ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string* bytes,
                                  std::string* reason, FileIdentity* identity) {
  bytes->clear();
  // A directory cannot be opened as a file (the attempt reads as "access denied"); ask first so
  // that the reason says what it is.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    *reason = ErrorText(error);
    return IsMissing(error) ? RegularFileStatus::kMissing : RegularFileStatus::kFailed;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *reason = "not a regular file";
    return RegularFileStatus::kFailed;
  }
  // Others may go on reading, writing or renaming the file meanwhile, as on POSIX.
  const FileHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    *reason = ErrorText(error);
    return IsMissing(error) ? RegularFileStatus::kMissing : RegularFileStatus::kFailed;
  }
  // Devices (NUL, CON, COM1) and pipes are no files to read settings from.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    *reason = "not a regular file";
    return RegularFileStatus::kFailed;
  }
  if (identity != nullptr) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file.get(), &information)) {
      *reason = ErrorText(GetLastError());
      return RegularFileStatus::kFailed;
    }
    identity->volume = information.dwVolumeSerialNumber;
    identity->file = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  }
  constexpr DWORD kChunk = 16 * 1024;
  // Room for the whole file and the last, empty read: a large file is held once.
  LARGE_INTEGER size;
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0 &&
      static_cast<std::uintmax_t>(size.QuadPart) <= maxBytes)
    bytes->reserve(static_cast<std::size_t>(size.QuadPart) + kChunk);
  while (true) {
    const std::size_t used = bytes->size();
    if (used > maxBytes) {
      SecureWipeString(bytes);
      *reason = "larger than " + std::to_string(maxBytes) + " bytes";
      return RegularFileStatus::kFailed;
    }
    bytes->resize(used + kChunk);
    DWORD n = 0;
    if (!ReadFile(file.get(), bytes->data() + used, kChunk, &n, nullptr)) {
      *reason = ErrorText(GetLastError());
      SecureWipeString(bytes);
      return RegularFileStatus::kFailed;
    }
    bytes->resize(used + n);
    if (n == 0)
      return RegularFileStatus::kLoaded;
  }
}

}  // namespace veldrano
