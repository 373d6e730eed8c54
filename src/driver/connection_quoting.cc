#include "driver/connection_quoting.h"

#include "db/escaping.h"

namespace veldrano {

std::string ConnectionQuoting::EscapeStringLiteral(std::string_view value, char quote) const {
  // Without backslash escapes the library only doubles single quotes; inside a
  // "..." literal it is the double quote that must be doubled instead.
  if (quote == '"' && !BackslashEscapes()) {
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value) {
      escaped += c;
      if (c == '"')
        escaped += '"';
    }
    return escaped;
  }
  return dbEscapeString(session_, value);
}

bool ConnectionQuoting::BackslashEscapes() const {
  return dbBackslashEscapes(session_);
}

}  // namespace veldrano
