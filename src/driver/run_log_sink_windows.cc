#include <windows.h>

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

// Writes all of `line` at the end of the open file `file` during this run's turn. Returns "" or
// why it could not.
std::string AppendLocked(HANDLE file, const std::string& line) {
  OVERLAPPED turn = TurnByte();
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn)) {
    return ErrorText(GetLastError());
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

}  // namespace

std::string AppendLogLine(const std::string& path, const std::string& line) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return ErrorText(GetLastError());
  }
  std::string problem = AppendLocked(file, line);
  if (!CloseHandle(file) && problem.empty()) {
    problem = ErrorText(GetLastError());
  }
  return problem;
}

std::string SendToSystemLog(const std::string&) {
  return "there is no system log on Windows; name a file instead (log = C:\\path\\veldrano.log)";
}

}  // namespace veldrano
