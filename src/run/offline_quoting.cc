#include "run/offline_quoting.h"

#include "db/escaping.h"

namespace veldrano {

std::string OfflineQuoting::EscapeStringLiteral(std::string_view value, char /*quote*/) const {
  // With backslash escapes both kinds of quote are escaped alike, so the quote that encloses the
  // literal needs no rule of its own.
  std::string escaped = EscapeWithoutConnection(value);
  if (escaped != value) {
    ++changedValues_;
  }
  return escaped;
}

}  // namespace veldrano
