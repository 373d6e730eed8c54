#include "driver/run_log.h"

#include <chrono>

#include "driver/run_log_sink.h"

namespace veldrano {
namespace {

constexpr char kMask[] = "\xE2\x80\xA6";  // "…"

// `text` between double quotes, one line whatever it holds.
std::string Quoted(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += "\\x";
      quoted += kDigits[byte >> 4];
      quoted += kDigits[byte & 0x0F];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// `number` with at least `width` digits.
std::string Padded(long long number, size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) {
    digits.insert(0, width - digits.size(), '0');
  }
  return digits;
}

// The time as "YYYY-MM-DDTHH:MM:SSZ", computed without the C library's calendar functions, whose
// thread-safe forms differ between platforms.
std::string UtcTime(std::time_t now) {
  using namespace std::chrono;
  const sys_seconds time{seconds{now}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  return Padded(static_cast<int>(date.year()), 4) + "-" +
         Padded(static_cast<unsigned>(date.month()), 2) + "-" +
         Padded(static_cast<unsigned>(date.day()), 2) + "T" + Padded(clock.hours().count(), 2) +
         ":" + Padded(clock.minutes().count(), 2) + ":" + Padded(clock.seconds().count(), 2) + "Z";
}

// " warnings=\"W1; W2\"" when there are any; nothing otherwise, so that the lines of most runs
// keep their shape.
std::string WarningsField(const std::vector<std::string>& warnings) {
  std::string joined;
  for (const std::string& warning : warnings) {
    joined += (joined.empty() ? "" : "; ") + warning;
  }
  return warnings.empty() ? "" : " warnings=" + Quoted(joined);
}

}  // namespace

std::string MaskQuotedParts(std::string_view message) {
  std::string masked;
  size_t i = 0;
  while (i < message.size()) {
    const size_t open = message.find('\'', i);
    if (open == std::string_view::npos) {
      break;
    }
    masked.append(message.substr(i, open + 1 - i));
    // "near '...' at line N" quotes the rest of the statement, which may hold any quote.
    const bool near = message.substr(0, open).ends_with("near ");
    const size_t close = near ? message.rfind('\'') : message.find('\'', open + 1);
    if (close == std::string_view::npos || close <= open) {
      // An unclosed quote: mask the rest.
      masked += kMask;
      return masked;
    }
    masked += kMask;
    masked += '\'';
    i = close + 1;
  }
  if (i < message.size()) {
    masked.append(message.substr(i));
  }
  return masked;
}

std::string FormatRunRecord(const RunRecord& record) {
  return "section=" + Quoted(record.section) + " settings=" + Quoted(record.settingsPath) +
         " exit=" + std::to_string(record.exitCode) +
         " error=" + std::to_string(record.errorNumber) +
         " message=" + Quoted(record.errorMessage) + " rows=" + std::to_string(record.rowsChanged) +
         " attempts=" + std::to_string(record.attempts) +
         " duration_ms=" + std::to_string(record.durationMs) + WarningsField(record.warnings);
}

std::string WriteRunLog(const std::string& destination, const RunRecord& record, std::time_t now) {
  if (destination == "syslog") {
    return SendToSystemLog(FormatRunRecord(record));
  }
  return AppendLogLine(destination, UtcTime(now) + " " + FormatRunRecord(record) + "\n");
}

}  // namespace veldrano
