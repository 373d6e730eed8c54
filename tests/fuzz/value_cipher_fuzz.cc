// Fuzz target: the value cipher. The input is taken as a value text to decrypt and as a plain
// text that must come back unchanged after encrypting and decrypting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  veldrano::BlowfishContext context;

  std::string decrypted = "left over";
  FUZZ_CHECK(veldrano::DecryptValue(text, &decrypted, veldrano::kSettingsValueKey, &context) == 1);
  // 8 bytes for each whole block of 16 characters; a short tail is left out.
  FUZZ_CHECK(decrypted.size() == size / 16 * 8);

  std::string bytes;
  veldrano::DecodeHex(text, &bytes);
  FUZZ_CHECK(bytes.size() == size / 2);

  const std::string encrypted = veldrano::EncryptValue(text, veldrano::kSettingsValueKey, &context);
  FUZZ_CHECK(encrypted.size() == (size + 7) / 8 * 16);
  std::string plain;
  veldrano::DecryptValue(encrypted, &plain, veldrano::kSettingsValueKey, &context);
  FUZZ_CHECK(plain.size() == (size + 7) / 8 * 8);
  FUZZ_CHECK(plain.compare(0, size, text) == 0);
  FUZZ_CHECK(plain.find_first_not_of('\0', size) == std::string::npos);
  return 0;
}
