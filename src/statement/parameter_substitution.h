// Puts the command-line parameters into the placeholders of the statement text.
//
// Parameter k (1 to 99) replaces the first occurrence of the placeholder "$parm" + k as two
// digits ("$parm01" ... "$parm99", seven bytes, matched byte for byte, case-sensitive, with
// nothing required around it). Positions are handled in ascending order, each search running
// over the text as the earlier replacements left it, so a value holding a later placeholder can
// receive that later value. Further occurrences of a placeholder stay as they are; a placeholder
// without a parameter stays; a parameter without a placeholder, and every parameter from
// position 100 on, has no effect.
//
// How the value is written depends on where the occurrence lies in the current text
// (sql_context.h):
//   - inside a "..." that the server reads as an identifier (SQL mode ANSI_QUOTES, asked of
//     `quoting` only when the text holds both a placeholder and a double quote): each double
//     quote doubled;
//   - inside a '...' or "..." string literal: escaped through `quoting`, so the value stays one
//     literal whatever quotes or backslashes it holds. If the placeholder's '$' is itself escaped
//     by a backslash (\$ reads as $), that redundant backslash is replaced along with it, so it
//     cannot join the escaped value;
//   - inside a `...` identifier: each backtick doubled;
//   - anywhere else, comments included: verbatim, so numbers, lists and SQL fragments that
//     callers pass on purpose keep working.
//
// A placeholder inside an executable comment with a version number (/*!50700 ... */,
// /*M!100500 ... */) is read as SQL, as the server reads it when it runs the comment; but a
// server below that version skips the comment up to the first */ (a /* inside opening a nested
// comment), whatever quotes stand in it. A value holding "*/" or "/*", or forming one with the
// bytes beside its placeholder, would then end the comment early, or make it run on, and turn
// text meant as a literal into SQL. Such a value in such a comment is refused.
#ifndef VELDRANO_STATEMENT_PARAMETER_SUBSTITUTION_H_
#define VELDRANO_STATEMENT_PARAMETER_SUBSTITUTION_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "statement/sql_quoting.h"

namespace veldrano {

// The last position a placeholder can name.
inline constexpr std::size_t kLastPlaceholderPosition = 99;

// The placeholder of parameter `position`: "$parm" and the position as two digits.
// REQUIRES: 1 <= position <= kLastPlaceholderPosition.
std::string PlaceholderFor(std::size_t position);

// Which values a placeholder can take: value k (position k, 1 to 99) when its placeholder stands
// in the statement or in any value, since a value put in earlier may carry a later placeholder.
// Element k - 1 of the result is value k's answer; values from position 100 on are never
// reachable. A value that is not reachable has no effect on the statement, so the run neither
// judges nor converts it, and operator warnings call it unused; both use this one rule.
std::vector<bool> ReachableValues(std::string_view statementText,
                                  std::span<const std::string> parameters);

enum class SubstitutionResult {
  kDone,
  // `quoting` could not tell how the server reads a "..." that holds a placeholder.
  kSqlModeUnknown,
  // A value would hold or form "*/" or "/*" in a versioned comment (see above).
  kValueInVersionedComment,
};

// `parameters` holds the values in command-line order: parameter k is parameters[k - 1].
// Unless the result is kDone, the text is partly substituted and not to be run.
// REQUIRES: statementText != nullptr.
SubstitutionResult SubstituteParameters(std::span<const std::string> parameters,
                                        const SqlQuoting& quoting, std::string* statementText);

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_PARAMETER_SUBSTITUTION_H_
