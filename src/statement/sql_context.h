// What lexical context a byte of an SQL text is in, as the server's lexer reads the text.
//
// The text is scanned from its start:
//   - '...' and "..." are string literals. Inside, a doubled quote stays inside, and a backslash
//     escapes the next byte unless the server treats backslashes as ordinary characters
//     (NO_BACKSLASH_ESCAPES). Under ANSI_QUOTES "..." is a quoted identifier instead, where no
//     backslash escapes (its context is still kDoubleQuoted).
//   - `...` is a quoted identifier; a doubled backtick stays inside; no backslash escapes.
//   - '#', and "--" followed by a blank or control byte, start a comment that ends at the end of
//     the line (LF).
//   - /* ... */ is a comment. The executable forms /*! ... */ and /*M! ... */ are read as SQL
//     (the server runs their contents), with their closing */ ignored. When a version number
//     follows the '!' (/*!50700 ... */, /*M!100500 ... */), the server runs the contents only if
//     it is at least that version and otherwise skips them as a comment up to the first */; such
//     a comment is still read as SQL here, and its bytes are marked inVersionedComment, so that
//     callers can refuse what would read differently in the two cases.
// An unterminated literal, identifier or comment lasts to the end of the text.
// The scan costs time linear in the distance it covers and owns nothing.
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
  // The byte stands in an executable comment with a version number, which the server may skip.
  bool inVersionedComment = false;
};

// The context of the byte at `pos` of `text`; the opening and closing marks of a literal,
// identifier or comment count as part of it.
// REQUIRES: pos < text.size().
SqlPosition SqlContextAt(std::string_view text, std::size_t pos, bool backslashEscapes,
                         bool ansiQuotes = false);

// A point at which a scan stands: before the byte at `offset`, in the recorded state. The
// default value is the start of a text. A scan step reads at most kSqlScanLookahead bytes from
// where it starts, so a point stays valid for a text whose first offset + kSqlScanLookahead bytes
// are those of the text it was taken from.
inline constexpr std::size_t kSqlScanLookahead = 5;
struct SqlScanPoint {
  std::size_t offset = 0;
  unsigned char state = 0;
  char quote = '\0';
  bool inExecutableComment = false;
  bool inVersionedComment = false;
};

// As above, but the scan starts from *point instead of the start of the text, and *point is left
// at a point at least kSqlScanLookahead + 1 bytes before `pos` (or the start of the text). So a
// caller that asks about ascending positions while changing the text only from `pos - 1` onwards
// scans the text once in all, and gets the answers of a scan from the start.
// REQUIRES: pos < text.size(); pos >= point->offset; *point is valid for `text` (see above) and
// was taken with the same backslashEscapes and ansiQuotes.
SqlPosition SqlContextAt(std::string_view text, std::size_t pos, bool backslashEscapes,
                         SqlScanPoint* point, bool ansiQuotes = false);

// True when the first word of `text` that the server reads as SQL is `keyword` (ASCII letters,
// compared without regard to case): blanks, comments and the opening of an executable comment
// (/*!NNNNN, /*M!NNNNN) before it are passed over.
bool StartsWithKeyword(std::string_view text, std::string_view keyword);

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_SQL_CONTEXT_H_
