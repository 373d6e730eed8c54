// Encrypted value texts: the form in which settings files store their values.
//
// A value text is hexadecimal, 16 characters to an 8-byte block, the first
// character of each pair giving the high 4 bits. Each block is Blowfish in
// electronic code book mode (no chaining), and each 32-bit half of a block is
// formed from its 4 bytes least significant byte first (the reverse of the
// published Blowfish convention); existing settings files rely on that order.
//
// The plain text of a value is its decrypted bytes up to the first zero byte,
// or all of them when none is zero.
#ifndef VELDRANO_SETTINGS_VALUE_CIPHER_H_
#define VELDRANO_SETTINGS_VALUE_CIPHER_H_

#include <string>
#include <string_view>

#include "settings/blowfish.h"

namespace veldrano {

// Replaces *bytes with text.size() / 2 bytes, one per pair of characters.
// No character is checked, which existing values rely on: a character of
// code 65..70 ('A'..'F') has the value code - 55, every other character
// (taken as an unsigned byte) code - 48, both modulo 256, and a byte is
// (16 * high + low) modulo 256. So "0a" gives 0x31, "a0" 0x10, "G0" 0x70.
void DecodeHex(std::string_view text, std::string* bytes);

// The cipher keyed once for any number of values: a run decrypts all its settings with one key
// schedule. The schedule is wiped to all-zero words when the object goes, so no key material
// stays behind. Not copyable (a copy would be one more schedule to wipe).
class ValueCipher {
 public:
  explicit ValueCipher(std::string_view keyText);
  ~ValueCipher();
  ValueCipher(const ValueCipher&) = delete;
  ValueCipher& operator=(const ValueCipher&) = delete;

  // Replaces *out with all decrypted bytes of `hexText`, 8 for each whole 16-character block. A
  // short trailing group of fewer than 16 characters is left out. The plain text is the prefix
  // of *out up to its first zero byte (the caller cuts it).
  void Decrypt(std::string_view hexText, std::string* out) const;

  // The inverse, for tools that write settings files: pads `plain` with zero bytes to whole
  // 8-byte blocks (none for the empty text) and returns the upper-case value text.
  std::string Encrypt(std::string_view plain) const;

 private:
  BlowfishContext context_;
};

// One value with a schedule of its own: `context` is keyed anew from the initial tables and wiped
// before returning, so calls do not depend on one another. For single values and tests; code that
// handles several values keys one ValueCipher.
void DecryptValue(std::string_view hexText, std::string* out, std::string_view keyText,
                  BlowfishContext* context);
std::string EncryptValue(std::string_view plain, std::string_view keyText,
                         BlowfishContext* context);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_VALUE_CIPHER_H_
