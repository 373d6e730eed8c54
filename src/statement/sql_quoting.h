// How values are made safe inside quoted parts of a statement; implemented over the database
// connection (run/connection_quoting.h), without one for previews (run/offline_quoting.h), and by
// tests with their own rules.
#ifndef VELDRANO_STATEMENT_SQL_QUOTING_H_
#define VELDRANO_STATEMENT_SQL_QUOTING_H_

#include <string>
#include <string_view>

namespace veldrano {

class SqlQuoting {
 public:
  virtual ~SqlQuoting() = default;

  // Returns `value` escaped so that, written between two `quote` characters (' or "), the
  // server reads it back as exactly `value`, in the connection's character set and SQL mode.
  // Under NO_BACKSLASH_ESCAPES that means doubling `quote` itself, whichever quote it is.
  virtual std::string EscapeStringLiteral(std::string_view value, char quote) const = 0;

  // False when the server reads a backslash in a string literal as an ordinary character
  // (SQL mode NO_BACKSLASH_ESCAPES); true otherwise.
  virtual bool BackslashEscapes() const = 0;

  // Sets *ansiQuotes to whether the server reads "..." as an identifier (SQL mode ANSI_QUOTES)
  // rather than a string literal. Returns false when that cannot be found out. Asked only when a
  // text holds both a placeholder and a double quote, so implementations may find out lazily.
  virtual bool AnsiQuotes(bool* ansiQuotes) const {
    *ansiQuotes = false;
    return true;
  }
};

// `value` with every `quote` character doubled: the escaping of a quote inside text enclosed by
// that quote wherever backslashes do not escape (identifiers, and literals under
// NO_BACKSLASH_ESCAPES).
std::string DoubleEveryQuote(std::string_view value, char quote);

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_SQL_QUOTING_H_
