// Escaping of quoted values without a database connection, for showing a statement before any
// run: the client library's escaping without a connection (db/escaping.h), which puts a
// backslash before quotes, backslashes, NUL, line breaks and Ctrl-Z.
//
// That equals what a run's own connection does as long as the server reads backslashes as
// escapes (no NO_BACKSLASH_ESCAPES) and the connection's character set never holds a quote or
// backslash byte inside a multi-byte character (utf8mb4, the client's default, and every
// single-byte set). The object counts the values that escaping changed, so a caller can say when
// the assumption mattered.
//
// REQUIRES: the client library is started (a ClientLibrary lives) while values are escaped.
#ifndef VELDRANO_RUN_OFFLINE_QUOTING_H_
#define VELDRANO_RUN_OFFLINE_QUOTING_H_

#include <string>
#include <string_view>

#include "statement/sql_quoting.h"

namespace veldrano {

class OfflineQuoting final : public SqlQuoting {
 public:
  std::string EscapeStringLiteral(std::string_view value, char quote) const override;
  bool BackslashEscapes() const override { return true; }

  // How many values EscapeStringLiteral has changed by escaping so far.
  int changedValues() const { return changedValues_; }

 private:
  mutable int changedValues_ = 0;
};

}  // namespace veldrano

#endif  // VELDRANO_RUN_OFFLINE_QUOTING_H_
