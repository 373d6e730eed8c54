#include "settings/value_cipher.h"

#include <cstdint>

#include "settings/secure_wipe.h"

namespace veldrano {
namespace {

constexpr size_t kBlockChars = 16;
constexpr size_t kBlockBytes = 8;

uint8_t HexDigitValue(char c) {
  const uint8_t code = static_cast<unsigned char>(c);
  return code >= 'A' && code <= 'F' ? static_cast<uint8_t>(code - 55)
                                    : static_cast<uint8_t>(code - 48);
}

uint8_t DecodeHexPair(char high, char low) {
  return static_cast<uint8_t>(16 * HexDigitValue(high) + HexDigitValue(low));
}

// Each half of a block is its 4 bytes least significant first.
uint32_t LoadHalf(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void StoreHalf(uint32_t half, char* bytes) {
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>((half >> (8 * i)) & 0xFF);
  }
}

void WipeContext(BlowfishContext* context) {
  SecureWipe(context->P.data(), sizeof(context->P));
  SecureWipe(context->S.data(), sizeof(context->S));
}

// Decrypts with a keyed `context`, as ValueCipher::Decrypt says.
void DecryptWith(const BlowfishContext& context, std::string_view hexText, std::string* out) {
  const size_t blocks = hexText.size() / kBlockChars;
  out->resize(blocks * kBlockBytes);
  uint8_t block[kBlockBytes];
  for (size_t k = 0; k < blocks; ++k) {
    const std::string_view group = hexText.substr(k * kBlockChars, kBlockChars);
    for (size_t i = 0; i < kBlockBytes; ++i) {
      block[i] = DecodeHexPair(group[2 * i], group[2 * i + 1]);
    }
    uint32_t left = LoadHalf(block);
    uint32_t right = LoadHalf(block + 4);
    DecryptBlock(&context, &left, &right);
    StoreHalf(left, out->data() + k * kBlockBytes);
    StoreHalf(right, out->data() + k * kBlockBytes + 4);
  }
  SecureWipe(block, sizeof(block));
}

std::string EncryptWith(const BlowfishContext& context, std::string_view plain) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const size_t blocks = (plain.size() + kBlockBytes - 1) / kBlockBytes;
  std::string hex;
  hex.reserve(blocks * kBlockChars);
  uint8_t block[kBlockBytes];
  char cipher[kBlockBytes];
  for (size_t k = 0; k < blocks; ++k) {
    for (size_t i = 0; i < kBlockBytes; ++i) {
      const size_t at = k * kBlockBytes + i;
      block[i] = at < plain.size() ? static_cast<unsigned char>(plain[at]) : 0;
    }
    uint32_t left = LoadHalf(block);
    uint32_t right = LoadHalf(block + 4);
    EncryptBlock(&context, &left, &right);
    StoreHalf(left, cipher);
    StoreHalf(right, cipher + 4);
    for (char c : cipher) {
      const auto byte = static_cast<unsigned char>(c);
      hex.push_back(kDigits[byte >> 4]);
      hex.push_back(kDigits[byte & 0x0F]);
    }
  }
  SecureWipe(block, sizeof(block));
  return hex;
}

}  // namespace

void DecodeHex(std::string_view text, std::string* bytes) {
  bytes->resize(text.size() / 2);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    (*bytes)[i / 2] = static_cast<char>(DecodeHexPair(text[i], text[i + 1]));
  }
}

ValueCipher::ValueCipher(std::string_view keyText) {
  ScheduleKey(&context_, keyText);
}

ValueCipher::~ValueCipher() {
  WipeContext(&context_);
}

void ValueCipher::Decrypt(std::string_view hexText, std::string* out) const {
  DecryptWith(context_, hexText, out);
}

std::string ValueCipher::Encrypt(std::string_view plain) const {
  return EncryptWith(context_, plain);
}

void DecryptValue(std::string_view hexText, std::string* out, std::string_view keyText,
                  BlowfishContext* context) {
  ScheduleKey(context, keyText);
  DecryptWith(*context, hexText, out);
  WipeContext(context);
}

std::string EncryptValue(std::string_view plain, std::string_view keyText,
                         BlowfishContext* context) {
  ScheduleKey(context, keyText);
  std::string hex = EncryptWith(*context, plain);
  WipeContext(context);
  return hex;
}

}  // namespace veldrano
