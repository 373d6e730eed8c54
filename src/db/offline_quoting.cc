#include "db/offline_quoting.h"

#include <mysql.h>

namespace veldrano {

std::string OfflineQuoting::EscapeStringLiteral(std::string_view value, char /*quote*/) const {
  // With backslash escapes both kinds of quote are escaped alike, so the
  // quote that encloses the literal needs no rule of its own.
  std::string escaped(2 * value.size() + 1, '\0');
  const unsigned long length = mysql_escape_string(
      escaped.data(), value.empty() ? "" : value.data(), static_cast<unsigned long>(value.size()));
  escaped.resize(length);
  if (escaped != value) {
    ++changedValues_;
  }
  return escaped;
}

}  // namespace veldrano
