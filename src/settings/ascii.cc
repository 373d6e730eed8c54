/*
 * Compares byte by byte, folding only A-Z; texts of different lengths never match.
 */
#include "settings/ascii.h"

#include <algorithm>

namespace veldrano {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace veldrano
