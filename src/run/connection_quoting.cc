#include "run/connection_quoting.h"

#include "db/escaping.h"

namespace veldrano {

std::string ConnectionQuoting::EscapeStringLiteral(std::string_view value, char quote) const {
  // Without backslash escapes the library only doubles single quotes; inside a
  // "..." literal it is the double quote that must be doubled instead.
  if (quote == '"' && !BackslashEscapes()) {
    return DoubleEveryQuote(value, '"');
  }
  std::string escaped;
  if (!dbEscapeString(session_, value, &escaped)) {
    // Some client libraries refuse to escape while NO_BACKSLASH_ESCAPES is on; in that mode
    // doubling single quotes is the whole escaping.
    return DoubleEveryQuote(value, '\'');
  }
  return escaped;
}

bool ConnectionQuoting::AnsiQuotes(bool* ansiQuotes) const {
  if (!ansiQuotes_) {
    std::string mode;
    if (dbQueryValue(session_, "SELECT @@SESSION.sql_mode", &mode) != DbResult::kOk) {
      return false;
    }
    // The mode is a comma-separated list of names; ANSI (a combination) includes ANSI_QUOTES.
    const std::string modes = "," + mode + ",";
    ansiQuotes_ = modes.find(",ANSI_QUOTES,") != std::string::npos ||
                  modes.find(",ANSI,") != std::string::npos;
  }
  *ansiQuotes = *ansiQuotes_;
  return true;
}

bool ConnectionQuoting::BackslashEscapes() const {
  return dbBackslashEscapes(session_);
}

}  // namespace veldrano
