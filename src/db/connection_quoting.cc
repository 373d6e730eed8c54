#include "db/connection_quoting.h"

#include "db/escaping.h"

namespace veldrano {

std::string ConnectionQuoting::EscapeStringLiteral(std::string_view value, char quote) const {
  // Without backslash escapes the library only doubles single quotes; inside a
  // "..." literal it is the double quote that must be doubled instead.
  if (quote == '"' && !BackslashEscapes()) {
    return DoubleEveryQuote(value, '"');
  }
  return dbEscapeString(session_, value);
}

bool ConnectionQuoting::BackslashEscapes() const {
  return dbBackslashEscapes(session_);
}

}  // namespace veldrano
