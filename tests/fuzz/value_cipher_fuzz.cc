// Fuzz target: the value cipher. The input is taken as a value text to decrypt, compared with a
// plain textbook reading of the cipher and of the value layer written here; as a plain text that
// must come back unchanged after encrypting and decrypting; and as a key whose schedule must match
// the textbook one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "settings/blowfish.h"
#include "settings/blowfish_tables.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"

namespace {

// Blowfish as published, one round at a time, over the same initial tables.
struct Reference {
  uint32_t P[18];
  uint32_t S[4][256];

  uint32_t F(uint32_t x) const {
    return ((S[0][x >> 24] + S[1][x >> 16 & 0xff]) ^ S[2][x >> 8 & 0xff]) + S[3][x & 0xff];
  }
  void Encrypt(uint32_t* l, uint32_t* r) const {
    for (int i = 0; i < 16; ++i) {
      *l ^= P[i];
      *r ^= F(*l);
      std::swap(*l, *r);
    }
    std::swap(*l, *r);
    *r ^= P[16];
    *l ^= P[17];
  }
  void Decrypt(uint32_t* l, uint32_t* r) const {
    for (int i = 17; i > 1; --i) {
      *l ^= P[i];
      *r ^= F(*l);
      std::swap(*l, *r);
    }
    std::swap(*l, *r);
    *r ^= P[1];
    *l ^= P[0];
  }
  explicit Reference(std::string_view key) {
    for (int i = 0; i < 18; ++i)
      P[i] = veldrano::kBlowfishInitialP[i];
    for (int i = 0; i < 1024; ++i)
      S[i / 256][i % 256] = veldrano::kBlowfishInitialS[i];
    std::size_t k = 0;
    for (uint32_t& word : P) {
      uint32_t bits = 0;
      for (int b = 0; b < 4; ++b) {
        bits = bits << 8 | (key.empty() ? 0u : static_cast<unsigned char>(key[k]));
        k = key.empty() ? 0 : (k + 1) % key.size();
      }
      word ^= bits;
    }
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
      Encrypt(&l, &r);
      P[i] = l;
      P[i + 1] = r;
    }
    for (auto& box : S) {
      for (int i = 0; i < 256; i += 2) {
        Encrypt(&l, &r);
        box[i] = l;
        box[i + 1] = r;
      }
    }
  }
};

unsigned char HexDigit(unsigned char c) {
  return static_cast<unsigned char>(c >= 'A' && c <= 'F' ? c - 55 : c - 48);
}

// The value layer: hex pairs to bytes, 8-byte blocks, each half least significant byte first.
std::string ReferenceDecrypt(std::string_view text, const Reference& cipher) {
  std::string out;
  for (std::size_t at = 0; at + 16 <= text.size(); at += 16) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
      bytes[i] = static_cast<unsigned char>(16 * HexDigit(text[at + 2 * i]) +
                                            HexDigit(text[at + 2 * i + 1]));
    uint32_t half[2] = {0, 0};
    for (int h = 0; h < 2; ++h)
      for (int i = 3; i >= 0; --i)
        half[h] = half[h] << 8 | bytes[4 * h + i];
    cipher.Decrypt(&half[0], &half[1]);
    for (int h = 0; h < 2; ++h)
      for (int i = 0; i < 4; ++i)
        out += static_cast<char>(half[h] >> (8 * i) & 0xff);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  veldrano::BlowfishContext context;

  std::string decrypted = "left over";
  veldrano::DecryptValue(text, &decrypted, veldrano::kSettingsValueKey, &context);
  // 8 bytes for each whole block of 16 characters; a short tail is left out.
  FUZZ_CHECK(decrypted.size() == size / 16 * 8);
  static const Reference settingsCipher(veldrano::kSettingsValueKey);
  FUZZ_CHECK(decrypted == ReferenceDecrypt(text, settingsCipher));

  // The input as a key (only the first 72 bytes count) and its first 8 bytes as a block.
  const std::string_view key = text.substr(0, 80);
  const Reference reference(key);
  veldrano::ScheduleKey(&context, key);
  FUZZ_CHECK(std::equal(context.P.begin(), context.P.end(), reference.P));
  FUZZ_CHECK(std::equal(context.S.begin(), context.S.end(), &reference.S[0][0]));
  uint32_t left = size > 0 ? data[0] * 0x01010101u : 0, right = static_cast<uint32_t>(size);
  uint32_t expectedLeft = left, expectedRight = right;
  veldrano::EncryptBlock(&context, &left, &right);
  reference.Encrypt(&expectedLeft, &expectedRight);
  FUZZ_CHECK(left == expectedLeft && right == expectedRight);
  veldrano::DecryptBlock(&context, &left, &right);
  reference.Decrypt(&expectedLeft, &expectedRight);
  FUZZ_CHECK(left == expectedLeft && right == expectedRight);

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
