// A plain second reading of SQL string literals, for tests and fuzz targets of parameter
// substitution: ReferenceQuoting escapes values by the two rules a server reads literals with,
// and ReadSqlLiteral reads a literal written that way back to its value. Independent of the code
// under test, so that a check compares two separate readings of the same rules.
//
// Pure functions of their arguments; they never throw.
#ifndef VELDRANO_TESTS_SUPPORT_SQL_LITERALS_H_
#define VELDRANO_TESTS_SUPPORT_SQL_LITERALS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "statement/sql_quoting.h"

namespace veldrano::test_support {

// With backslash escapes: a backslash before every \, ' and ". Without them
// (NO_BACKSLASH_ESCAPES): the quote that encloses the literal doubled, nothing else changed.
class ReferenceQuoting final : public SqlQuoting {
 public:
  explicit ReferenceQuoting(bool backslashEscapes) : backslashEscapes_(backslashEscapes) {}

  std::string EscapeStringLiteral(std::string_view value, char quote) const override;
  bool BackslashEscapes() const override { return backslashEscapes_; }

 private:
  bool backslashEscapes_;
};

// Reads the literal or identifier that opens at text[*pos] with ', " or ` and returns its value:
// a doubled closing mark stands for one, and with `backslashEscapes` a backslash inside '...' or
// "..." takes the byte after it as it is. Advances *pos past the closing mark. Returns nullopt
// when text[*pos] opens nothing or the text ends before the closing mark.
std::optional<std::string> ReadSqlLiteral(std::string_view text, std::size_t* pos,
                                          bool backslashEscapes);

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_SQL_LITERALS_H_
