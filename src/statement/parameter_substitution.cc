#include "statement/parameter_substitution.h"

#include <cstddef>
#include <string_view>

#include "statement/sql_context.h"

namespace veldrano {
namespace {

constexpr std::size_t kPlaceholderLength = 7;

// Whether a "*/" or "/*" in `text` has a byte among the `length` bytes written at `begin`: one in
// the value, or one that the value (or its absence) forms with the bytes on either side.
bool MarksAComment(std::string_view text, std::size_t begin, std::size_t length) {
  const std::size_t from = begin > 0 ? begin - 1 : 0;
  const std::string_view around = text.substr(from, begin + length + 1 - from);
  return around.find("*/") != std::string_view::npos || around.find("/*") != std::string_view::npos;
}

}  // namespace

std::string PlaceholderFor(std::size_t position) {
  return {'$',
          'p',
          'a',
          'r',
          'm',
          static_cast<char>('0' + position / 10),
          static_cast<char>('0' + position % 10)};
}

std::vector<bool> ReachableValues(std::string_view statementText,
                                  std::span<const std::string> parameters) {
  std::vector<bool> reachable(parameters.size(), false);
  for (std::size_t k = 1; k <= parameters.size() && k <= kLastPlaceholderPosition; ++k) {
    const std::string placeholder = PlaceholderFor(k);
    reachable[k - 1] = statementText.find(placeholder) != std::string_view::npos;
    for (std::size_t i = 0; i < parameters.size() && !reachable[k - 1]; ++i) {
      reachable[k - 1] = parameters[i].find(placeholder) != std::string::npos;
    }
  }
  return reachable;
}

SubstitutionResult SubstituteParameters(std::span<const std::string> parameters,
                                        const SqlQuoting& quoting, std::string* statementText) {
  const std::size_t last =
      parameters.size() < kLastPlaceholderPosition ? parameters.size() : kLastPlaceholderPosition;
  const bool backslashEscapes = quoting.BackslashEscapes();
  // Where "..." names an identifier (ANSI_QUOTES), a backslash in it escapes nothing, which
  // changes where every later literal starts; so the mode is asked whenever a placeholder may
  // stand behind or inside a double quote.
  bool ansiQuotes = false;
  if (statementText->find('"') != std::string::npos &&
      statementText->find("$parm") != std::string::npos && !quoting.AnsiQuotes(&ansiQuotes)) {
    return SubstitutionResult::kSqlModeUnknown;
  }
  // Where the context scan may resume: a replacement changes the text only from the placeholder
  // on (or its escaping backslash), so the scan need not start over for a later placeholder.
  SqlScanPoint scanPoint;
  for (std::size_t k = 1; k <= last; ++k) {
    const std::string placeholder = PlaceholderFor(k);
    std::string& text = *statementText;
    const std::size_t found = text.find(placeholder);
    if (found == std::string::npos) {
      continue;
    }
    const std::string& value = parameters[k - 1];
    if (found < scanPoint.offset) {
      scanPoint = SqlScanPoint{};
    }
    const SqlPosition where = SqlContextAt(text, found, backslashEscapes, &scanPoint, ansiQuotes);
    std::size_t begin = found;
    std::string written;
    switch (where.context) {
      case SqlContext::kDoubleQuoted:
        if (ansiQuotes) {
          // Under ANSI_QUOTES "..." names an identifier, where only the quote itself escapes.
          written = DoubleEveryQuote(value, '"');
          break;
        }
        [[fallthrough]];
      case SqlContext::kSingleQuoted:
        written = quoting.EscapeStringLiteral(
            value, where.context == SqlContext::kSingleQuoted ? '\'' : '"');
        if (where.escaped) {
          --begin;  // drop the backslash before '$'
        }
        break;
      case SqlContext::kBacktickQuoted:
        written = DoubleEveryQuote(value, '`');
        break;
      case SqlContext::kCode:
      case SqlContext::kComment:
        written = value;
        break;
    }
    std::string replaced;
    replaced.reserve(text.size() - (found + kPlaceholderLength - begin) + written.size());
    replaced.append(text, 0, begin);
    replaced.append(written);
    replaced.append(text, found + kPlaceholderLength);
    if (where.inVersionedComment && MarksAComment(replaced, begin, written.size())) {
      return SubstitutionResult::kValueInVersionedComment;
    }
    text.swap(replaced);
  }
  return SubstitutionResult::kDone;
}

}  // namespace veldrano
