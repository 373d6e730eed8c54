#include <windows.h>

#include <string>
#include <system_error>

#include "driver/run_log_sink.h"

namespace veldrano {
namespace {

std::string ErrorText(DWORD error) {
  return std::system_category().message(static_cast<int>(error));
}

// The appending runs take turns through an exclusive lock on one byte far beyond any real log's
// end: locks on Windows also block reading and writing the locked range, and a lock on the log's
// bytes themselves would keep anyone from reading the log meanwhile.
constexpr DWORD kTurnOffsetHigh = 0x40000000;

OVERLAPPED TurnByte() {
  OVERLAPPED turn{};
  turn.OffsetHigh = kTurnOffsetHigh;
  return turn;
}

// Takes this run's turn, waiting at most kLogLockWaitMs for it. Returns "" or why it could not.
std::string TakeTurn(HANDLE file) {
  constexpr DWORD kPauseMs = 10;
  for (int waited = 0;; waited += kPauseMs) {
    OVERLAPPED turn = TurnByte();
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &turn)) {
      return "";
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      return ErrorText(error);
    }
    if (waited >= kLogLockWaitMs) {
      return "another process held the log's lock for " + std::to_string(kLogLockWaitMs) + " ms";
    }
    Sleep(kPauseMs);
  }
}

// Writes all of `line` at the end of the open file `file` during this run's turn. Returns "" or
// why it could not.
std::string AppendLocked(HANDLE file, const std::string& line) {
  if (std::string problem = TakeTurn(file); !problem.empty()) {
    return problem;
  }
  std::string problem;
  DWORD written = 0;
  if (!SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END) ||
      !WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
    problem = ErrorText(GetLastError());
  } else if (written != line.size()) {
    problem = "the line was written only in part";
  }
  OVERLAPPED unlock = TurnByte();
  UnlockFileEx(file, 0, 1, 0, &unlock);
  return problem;
}

// Why the open `file` is no log to write to, or "": a reparse point (a symbolic link or a
// junction, opened itself rather than followed), a directory, or no disk file (a named pipe, a
// console) is refused.
std::string NotARegularFile(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    return "it is not a regular file";
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) {
    return ErrorText(GetLastError());
  }
  if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return "it is a symbolic link or another reparse point; the run log is written only to a "
           "regular file";
  }
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return "it is not a regular file";
  }
  return "";
}

}  // namespace

std::string AppendLogLine(const std::string& path, const std::string& line) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of what it leads to, so that the
  // check below can refuse it; a new file is created as a plain file.
  const HANDLE file = CreateFileA(
      path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return ErrorText(GetLastError());
  }
  std::string problem = NotARegularFile(file);
  if (problem.empty()) {
    problem = AppendLocked(file, line);
  }
  if (!CloseHandle(file) && problem.empty()) {
    problem = ErrorText(GetLastError());
  }
  return problem;
}

std::string SendToSystemLog(const std::string&) {
  return "there is no system log on Windows; name a file instead (log = C:\\path\\veldrano.log)";
}

}  // namespace veldrano
