// What lexical context a byte of an SQL text is in, as the server's lexer reads the text.
//
// The text is scanned from its start:
//   - '...' and "..." are string literals. Inside, a doubled quote stays inside, and a backslash
//     escapes the next byte unless the server treats backslashes as ordinary characters
//     (NO_BACKSLASH_ESCAPES).
//   - `...` is a quoted identifier; a doubled backtick stays inside; no backslash escapes.
//   - '#', and "--" followed by a blank or control byte, start a comment that ends at the end of
//     the line (LF).
//   - /* ... */ is a comment. The executable forms /*! ... */ and /*M! ... */ are read as SQL
//     (the server runs their contents), with their closing */ ignored.
// An unterminated literal, identifier or comment lasts to the end of the text.
// The scan costs time linear in the position asked about and owns nothing.
#ifndef VELDRANO_STATEMENT_SQL_CONTEXT_H_
#define VELDRANO_STATEMENT_SQL_CONTEXT_H_

#include <cstddef>
#include <string_view>

namespace veldrano {

enum class SqlContext {
  kCode,
  kSingleQuoted,    // inside '...'
  kDoubleQuoted,    // inside "..."
  kBacktickQuoted,  // inside `...`
  kComment,
};

struct SqlPosition {
  SqlContext context = SqlContext::kCode;
  // Inside a string literal, the byte is escaped by the backslash right before it.
  bool escaped = false;
};

// The context of the byte at `pos` of `text`; the opening and closing marks of a literal,
// identifier or comment count as part of it.
// REQUIRES: pos < text.size().
SqlPosition SqlContextAt(std::string_view text, std::size_t pos, bool backslashEscapes);

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_SQL_CONTEXT_H_
