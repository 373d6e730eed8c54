#include "sql_literals.h"

namespace veldrano::test_support {

std::string ReferenceQuoting::EscapeStringLiteral(std::string_view value, char quote) const {
  std::string escaped;
  for (const char c : value) {
    if (backslashEscapes_ && (c == '\\' || c == '\'' || c == '"'))
      escaped += '\\';
    else if (!backslashEscapes_ && c == quote)
      escaped += quote;
    escaped += c;
  }
  return escaped;
}

std::optional<std::string> ReadSqlLiteral(std::string_view text, std::size_t* pos,
                                          bool backslashEscapes) {
  if (*pos >= text.size())
    return std::nullopt;
  const char quote = text[*pos];
  if (quote != '\'' && quote != '"' && quote != '`')
    return std::nullopt;
  std::string value;
  for (std::size_t i = *pos + 1; i < text.size(); ++i) {
    if (backslashEscapes && quote != '`' && text[i] == '\\' && i + 1 < text.size()) {
      value += text[++i];
    } else if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        value += quote;
        ++i;
      } else {
        *pos = i + 1;
        return value;
      }
    } else {
      value += text[i];
    }
  }
  return std::nullopt;
}

}  // namespace veldrano::test_support
