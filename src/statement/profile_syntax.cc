#include "statement/profile_syntax.h"

#include <cstddef>

namespace veldrano {

bool IsProfileBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view TrimTrailingProfileBlanks(std::string_view text) {
  while (!text.empty() && IsProfileBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view TrimProfileBlanks(std::string_view text) {
  while (!text.empty() && IsProfileBlank(text.front())) {
    text.remove_prefix(1);
  }
  return TrimTrailingProfileBlanks(text);
}

std::string_view CutAtNul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string_view StripQuotePair(std::string_view value) {
  // Existing statement files rely on this: an SQL line that starts and ends with the same quote
  // loses both, and nothing else is unquoted ('it''s' stays it''s).
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

namespace {

// Splits off the next line of `*rest`; a line ends at LF, CR LF or a lone CR.
std::string_view TakeLine(std::string_view* rest) {
  std::size_t end = 0;
  while (end < rest->size() && (*rest)[end] != '\n' && (*rest)[end] != '\r') {
    ++end;
  }
  const std::string_view line = rest->substr(0, end);
  std::size_t next = end;
  if (next < rest->size()) {
    next += ((*rest)[next] == '\r' && next + 1 < rest->size() && (*rest)[next + 1] == '\n') ? 2 : 1;
  }
  rest->remove_prefix(next);
  return line;
}

// Trimming comes first, then the cut at the first NUL.
std::string_view CleanName(std::string_view text) {
  return CutAtNul(TrimProfileBlanks(text));
}

}  // namespace

bool ProfileLineReader::Next(ProfileLine* line) {
  while (!rest_.empty()) {
    const std::string_view raw = TakeLine(&rest_);
    const std::string_view text = TrimProfileBlanks(raw);
    if (text.empty() || text.front() == ';') {
      continue;
    }
    if (text.front() == '[') {
      const std::size_t close = text.rfind(']');
      if (close != std::string_view::npos) {
        line->kind = ProfileLineKind::kSection;
        line->name = CleanName(text.substr(1, close - 1));
        line->value = {};
        line->quotesRemoved = false;
        return true;
      }
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      line->kind = ProfileLineKind::kKeyWithoutValue;
      line->name = CleanName(text);
      line->value = {};
      line->quotesRemoved = false;
    } else {
      line->kind = ProfileLineKind::kKey;
      line->name = CleanName(text.substr(0, equals));
      const std::string_view value = CleanName(text.substr(equals + 1));
      line->value = StripQuotePair(value);
      line->quotesRemoved = line->value.size() != value.size();
    }
    return true;
  }
  return false;
}

}  // namespace veldrano
