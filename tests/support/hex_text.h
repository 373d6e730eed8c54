// Bytes written as the server's HEX() writes them, so that tests can compare stored bytes
// exactly, whatever character set a column or connection uses.
#ifndef VELDRANO_TESTS_SUPPORT_HEX_TEXT_H_
#define VELDRANO_TESTS_SUPPORT_HEX_TEXT_H_

#include <string>
#include <string_view>

namespace veldrano::test_support {

// Two upper-case hex digits per byte of `bytes`.
inline std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_HEX_TEXT_H_
