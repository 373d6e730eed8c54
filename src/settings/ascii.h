// Case folding of ASCII letters only: the rule by which option-file group names, word values,
// statement-file section and key names, SQL keywords and settings-file keys are compared.
// Bytes other than A-Z (0x80 and up included) are never changed, whatever the locale.
#ifndef VELDRANO_SETTINGS_ASCII_H_
#define VELDRANO_SETTINGS_ASCII_H_

#include <string_view>

namespace veldrano {

// `c` with A-Z as a-z; every other byte unchanged.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `a` and `b` differ at most in the case of ASCII letters.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_ASCII_H_
