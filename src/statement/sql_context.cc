#include "statement/sql_context.h"

#include "settings/ascii.h"

namespace veldrano {
namespace {

// The server accepts "--" as a comment only before a blank or control byte.
bool StartsDashComment(std::string_view text, std::size_t i) {
  if (i + 2 >= text.size() || text[i] != '-' || text[i + 1] != '-') {
    return false;
  }
  const auto next = static_cast<unsigned char>(text[i + 2]);
  return next <= 0x20 || next == 0x7F;
}

bool StartsWith(std::string_view text, std::size_t i, std::string_view prefix) {
  return text.substr(i, prefix.size()) == prefix;
}

bool IsWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= '0' && c <= '9') || (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z') || c == '_' ||
         c == '$' || byte >= 0x80;
}

}  // namespace

bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte <= 0x20) {
      ++i;
    } else if (text[i] == '#' || StartsDashComment(text, i)) {
      const std::size_t end = text.find('\n', i);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (StartsWith(text, i, "/*!") || StartsWith(text, i, "/*M!")) {
      i += text[i + 2] == '!' ? 3 : 4;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
      }
    } else if (StartsWith(text, i, "/*")) {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 2;
    } else {
      break;
    }
  }
  if (text.size() - i < keyword.size()) {
    return false;
  }
  for (std::size_t k = 0; k < keyword.size(); ++k) {
    if (AsciiLower(text[i + k]) != AsciiLower(keyword[k])) {
      return false;
    }
  }
  return i + keyword.size() == text.size() || !IsWordByte(text[i + keyword.size()]);
}

SqlPosition SqlContextAt(std::string_view text, std::size_t pos, bool backslashEscapes,
                         bool ansiQuotes) {
  SqlScanPoint start;
  return SqlContextAt(text, pos, backslashEscapes, &start, ansiQuotes);
}

SqlPosition SqlContextAt(std::string_view text, std::size_t pos, bool backslashEscapes,
                         SqlScanPoint* point, bool ansiQuotes) {
  enum class State : unsigned char { kCode, kQuoted, kBacktick, kLineComment, kBlockComment };
  State state = static_cast<State>(point->state);
  char quote = point->quote;
  bool inExecutableComment = point->inExecutableComment;
  bool inVersionedComment = point->inVersionedComment;
  std::size_t i = point->offset;
  // Each step consumes bytes [i, next); when pos lies among them, the state the step belongs to
  // answers the question.
  auto answer = [&](State at) -> SqlPosition {
    switch (at) {
      case State::kQuoted:
        return {quote == '\'' ? SqlContext::kSingleQuoted : SqlContext::kDoubleQuoted, false,
                inVersionedComment};
      case State::kBacktick:
        return {SqlContext::kBacktickQuoted, false, inVersionedComment};
      case State::kLineComment:
      case State::kBlockComment:
        return {SqlContext::kComment, false, inVersionedComment};
      case State::kCode:
        break;
    }
    return {SqlContext::kCode, false, inVersionedComment};
  };
  while (i <= pos) {
    // The last step start whose look-ahead ends before pos - 1 is where a later scan may resume.
    if (i + kSqlScanLookahead + 1 <= pos) {
      *point = {i, static_cast<unsigned char>(state), quote, inExecutableComment,
                inVersionedComment};
    }
    const char c = text[i];
    std::size_t next = i + 1;
    State owner = state;  // the construct the consumed bytes belong to
    switch (state) {
      case State::kCode:
        if (c == '\'' || c == '"') {
          state = owner = State::kQuoted;
          quote = c;
        } else if (c == '`') {
          state = owner = State::kBacktick;
        } else if (c == '#' || StartsDashComment(text, i)) {
          state = owner = State::kLineComment;
        } else if (StartsWith(text, i, "/*!") || StartsWith(text, i, "/*M!")) {
          next = i + (text[i + 2] == '!' ? 3 : 4);
          inExecutableComment = true;
          inVersionedComment = next < text.size() && text[next] >= '0' && text[next] <= '9';
        } else if (StartsWith(text, i, "/*")) {
          state = owner = State::kBlockComment;
          next = i + 2;
        } else if (inExecutableComment && StartsWith(text, i, "*/")) {
          inExecutableComment = false;
          inVersionedComment = false;
          next = i + 2;
        }
        break;
      case State::kQuoted:
        if (c == '\\' && backslashEscapes && !(ansiQuotes && quote == '"') && i + 1 < text.size()) {
          if (pos == i + 1) {
            return {answer(State::kQuoted).context, true, inVersionedComment};
          }
          next = i + 2;
        } else if (c == quote) {
          if (i + 1 < text.size() && text[i + 1] == quote) {
            next = i + 2;
          } else {
            state = State::kCode;
          }
        }
        break;
      case State::kBacktick:
        if (c == '`') {
          if (i + 1 < text.size() && text[i + 1] == '`') {
            next = i + 2;
          } else {
            state = State::kCode;
          }
        }
        break;
      case State::kLineComment:
        if (c == '\n') {
          state = State::kCode;
        }
        break;
      case State::kBlockComment:
        if (StartsWith(text, i, "*/")) {
          state = State::kCode;
          next = i + 2;
        }
        break;
    }
    if (pos < next) {
      return answer(owner);
    }
    i = next;
  }
  return answer(state);
}

}  // namespace veldrano
