#include "driver/run_log.h"

#include <algorithm>
#include <chrono>

#include "driver/run_log_sink.h"
#include "settings/secure_wipe.h"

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

// A byte that belongs to a word: an apostrophe between two of them is no quote.
bool IsWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         byte >= 0x80;
}

// The first quote at or after `from` that can open a quoted part: one not preceded by a word
// byte, so that the apostrophe of "Can't" opens nothing.
size_t FindOpeningQuote(std::string_view message, size_t from) {
  for (size_t at = message.find('\'', from); at != std::string_view::npos;
       at = message.find('\'', at + 1)) {
    if (at == 0 || !IsWordByte(message[at - 1])) {
      return at;
    }
  }
  return std::string_view::npos;
}

// The first quote at or after `from` that can close a quoted part: one not followed by a word
// byte, so that the apostrophe of "O'Brien" closes nothing.
size_t FindClosingQuote(std::string_view message, size_t from) {
  for (size_t at = message.find('\'', from); at != std::string_view::npos;
       at = message.find('\'', at + 1)) {
    if (at + 1 == message.size() || !IsWordByte(message[at + 1])) {
      return at;
    }
  }
  return std::string_view::npos;
}

// Shorter texts are masked only where the message quotes them (by MaskQuotedParts): masking
// every "1" or "ab" in a message would garble it without hiding anything.
constexpr size_t kShortestMasked = 3;

// `value` with `quote` doubled.
std::string Doubled(std::string_view value, char quote) {
  std::string doubled;
  for (char c : value) {
    doubled += c;
    if (c == quote) {
      doubled += c;
    }
  }
  return doubled;
}

// `value` escaped with backslashes, as the connection escapes a value for a literal.
std::string BackslashEscaped(std::string_view value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '\0':
        escaped += "\\0";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\x1A':
        escaped += "\\Z";
        break;
      case '\\':
      case '\'':
      case '"':
        escaped += '\\';
        escaped += c;
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Adds `secret` to *forms in every form a statement may have carried it: as it is, escaped with
// backslashes, and with each kind of quote doubled.
void AddSentForms(const std::string& secret, std::vector<std::string>* forms) {
  for (std::string form : {secret, BackslashEscaped(secret), Doubled(secret, '\''),
                           Doubled(secret, '"'), Doubled(secret, '`')}) {
    if (form.size() >= kShortestMasked && std::ranges::find(*forms, form) == forms->end()) {
      forms->push_back(std::move(form));
    }
  }
}

// How many bytes from the start of `text` show `form`: all of it, or a beginning of it (at least
// kShortestMasked bytes) that the server cut off where its message ends, where the quoted part
// ends or where it marks the cut with "...". 0 otherwise.
size_t MatchedLength(std::string_view text, std::string_view form) {
  size_t length = 0;
  const size_t most = std::min(form.size(), text.size());
  while (length < most && text[length] == form[length]) {
    ++length;
  }
  if (length == form.size()) {
    return length;
  }
  const std::string_view after = text.substr(length);
  const bool cut = after.empty() || after.front() == '\'' || after.starts_with("...");
  return length >= kShortestMasked && cut ? length : 0;
}

// Extends every hidden stretch to whole UTF-8 characters, so that no part of a character shows.
void WidenToWholeCharacters(std::string_view message, std::vector<bool>* hidden) {
  const auto continuation = [&](size_t i) {
    return (static_cast<unsigned char>(message[i]) & 0xC0) == 0x80;
  };
  for (size_t i = 1; i < message.size(); ++i) {
    if ((*hidden)[i - 1] && !(*hidden)[i] && continuation(i)) {
      (*hidden)[i] = true;
    }
  }
  for (size_t i = message.size() - (message.empty() ? 0 : 1); i > 0; --i) {
    if ((*hidden)[i] && !(*hidden)[i - 1] && continuation(i)) {
      (*hidden)[i - 1] = true;
    }
  }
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

std::string MaskQuotedParts(std::string_view message, std::span<const std::string> shown) {
  std::string masked;
  size_t i = 0;
  while (i < message.size()) {
    const size_t open = FindOpeningQuote(message, i);
    if (open == std::string_view::npos) {
      break;
    }
    masked.append(message.substr(i, open + 1 - i));
    // "near '...' at line N" quotes the rest of the statement, which may hold any quote.
    const bool near = message.substr(0, open).ends_with("near ");
    const size_t close = near ? message.rfind('\'') : FindClosingQuote(message, open + 1);
    if (close == std::string_view::npos || close <= open) {
      // An unclosed quote: mask the rest.
      masked += kMask;
      return masked;
    }
    const std::string_view content = message.substr(open + 1, close - open - 1);
    if (!near && std::ranges::find(shown, content) != shown.end()) {
      masked.append(content);
    } else {
      masked += kMask;
    }
    masked += '\'';
    i = close + 1;
  }
  if (i < message.size()) {
    masked.append(message.substr(i));
  }
  return masked;
}

MessageMasking::~MessageMasking() {
  for (std::string& secret : secrets) {
    SecureWipeString(&secret);
  }
}

std::string MaskRunMessage(std::string_view message, const MessageMasking& masking) {
  std::vector<std::string> forms;
  for (const std::string& secret : masking.secrets) {
    AddSentForms(secret, &forms);
  }
  std::vector<bool> hidden(message.size(), false);
  for (size_t i = 0; i < message.size(); ++i) {
    for (const std::string& form : forms) {
      const size_t length = MatchedLength(message.substr(i), form);
      for (size_t k = i; k < i + length; ++k) {
        hidden[k] = true;
      }
    }
  }
  for (std::string& form : forms) {
    SecureWipeString(&form);
  }
  WidenToWholeCharacters(message, &hidden);
  std::string masked;
  for (size_t i = 0; i < message.size(); ++i) {
    if (!hidden[i]) {
      masked += message[i];
    } else if (i == 0 || !hidden[i - 1]) {
      masked += kMask;
    }
  }
  return MaskQuotedParts(masked, masking.shown);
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
