#include "statement/sql_quoting.h"

namespace veldrano {

std::string DoubleEveryQuote(std::string_view value, char quote) {
  std::string doubled;
  doubled.reserve(value.size());
  for (char c : value) {
    doubled += c;
    if (c == quote) {
      doubled += quote;
    }
  }
  return doubled;
}

}  // namespace veldrano
