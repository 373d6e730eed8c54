#include "settings/value_cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "settings/blowfish.h"

namespace veldrano {
namespace {

using namespace std::string_literals;

constexpr std::string_view kKey = "VANDREK";

TEST(DecodeHex, PairsWithoutCharacterCheck) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"0A", "\x0A"},
      {"FF", "\xFF"},
      {"7f", "\xA6"},  // 'f' is 102 - 48 = 54: 16 * 7 + 54
      {"0a", "\x31"},
      {"a0", "\x10"},
      {"G0", "\x70"},
      {";0", "\xB0"},        // ';' is 59 - 48 = 11
      {"\x80\x80", "\x50"},  // high codes take the c - 48 rule too
      {"ABC", "\xAB"},       // an odd last character is left out
      {"A", ""},
      {"", ""},
      {"0123456789ABCDEF", "\x01\x23\x45\x67\x89\xAB\xCD\xEF"},
  };
  for (const Case& c : cases) {
    std::string bytes = "old";
    DecodeHex(c.text, &bytes);
    EXPECT_EQ(bytes, c.bytes) << "text " << c.text;
  }
}

// Values whose cipher blocks come from published vectors, with each 4-byte
// half written least significant byte first.
TEST(DecryptValue, HalvesAreLeastSignificantByteFirst) {
  struct Case {
    std::string key;
    std::string hex;
    std::string plain;
  };
  const Case cases[] = {
      // key 00..00: 0000000000000000 -> 4EF99745 6198DD78
      {std::string(8, '\0'), "4597F94E78DD9861", std::string(8, '\0')},
      // key FEDCBA9876543210: 01234567 89ABCDEF -> 0ACEAB0F C6A0A28D
      {"\xFE\xDC\xBA\x98\x76\x54\x32\x10", "0FABCE0A8DA2A0C6", "\x67\x45\x23\x01\xEF\xCD\xAB\x89"},
  };
  BlowfishContext context;
  for (const Case& c : cases) {
    std::string out;
    DecryptValue(c.hex, &out, c.key, &context);
    EXPECT_EQ(out, c.plain);
    EXPECT_EQ(EncryptValue(c.plain, c.key, &context), c.hex);
  }
}

TEST(DecryptValue, DiffersFromPlainBlockRoutineWithoutReversal) {
  BlowfishContext context;
  const std::string hex = EncryptValue("password", kKey, &context);
  std::string bytes;
  DecodeHex(hex, &bytes);
  auto word = [&](int at, bool reversed) {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) {
      w = (w << 8) | static_cast<unsigned char>(bytes[at + (reversed ? 3 - i : i)]);
    }
    return w;
  };
  auto decryptMsbFirst = [&](bool reverseHalves) {
    ScheduleKey(&context, kKey);
    uint32_t left = word(0, reverseHalves);
    uint32_t right = word(4, reverseHalves);
    DecryptBlock(&context, &left, &right);
    std::string out;
    for (uint32_t half : {left, right}) {
      for (int i = 0; i < 4; ++i) {
        const int shift = reverseHalves ? 8 * i : 24 - 8 * i;
        out.push_back(static_cast<char>((half >> shift) & 0xFF));
      }
    }
    return out;
  };
  EXPECT_NE(decryptMsbFirst(false), "password");
  EXPECT_EQ(decryptMsbFirst(true), "password");
  std::string out;
  DecryptValue(hex, &out, kKey, &context);
  EXPECT_EQ(out, "password");
}

TEST(DecryptValue, RoundTripsWholeBlocks) {
  struct Case {
    std::string plain;
    std::string decrypted;  // all bytes of the whole blocks
  };
  const Case cases[] = {
      {"", ""},
      {"a", "a\0\0\0\0\0\0\0"s},
      {"8 bytes!", "8 bytes!"},
      {"nine char", "nine char\0\0\0\0\0\0\0"s},
      {"ab\0cd"s, "ab\0cd\0\0\0"s},
      {std::string(200, 'x'), std::string(200, 'x')},
      {"\xFF\x80\x01\x7F high bytes", "\xFF\x80\x01\x7F high bytes\0"s},
  };
  BlowfishContext context;
  // One cipher keyed once serves every value alike: its schedule does not wear.
  const ValueCipher cipher(kKey);
  for (const Case& c : cases) {
    const std::string hex = EncryptValue(c.plain, kKey, &context);
    EXPECT_EQ(hex.size(), c.decrypted.size() * 2);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
    EXPECT_EQ(cipher.Encrypt(c.plain), hex);
    std::string out = "old content";
    DecryptValue(hex, &out, kKey, &context);
    EXPECT_EQ(out, c.decrypted);
    out = "old content";
    cipher.Decrypt(hex, &out);
    EXPECT_EQ(out, c.decrypted);
  }
}

TEST(DecryptValue, ShortTrailingGroupIsLeftOut) {
  BlowfishContext context;
  const std::string block = EncryptValue("12345678", kKey, &context);
  struct Case {
    std::string hex;
    std::string decrypted;
  };
  const Case cases[] = {
      {block.substr(0, 15), ""},
      {block + "0", "12345678"},
      {block + block.substr(0, 15), "12345678"},
      {block + block, "1234567812345678"},  // no chaining: equal groups, equal bytes
  };
  for (const Case& c : cases) {
    std::string out;
    DecryptValue(c.hex, &out, kKey, &context);
    EXPECT_EQ(out, c.decrypted) << "hex " << c.hex;
  }
}

TEST(DecryptValue, WipesContextEveryCall) {
  auto expectWiped = [](const BlowfishContext& context) {
    for (uint32_t word : context.P) {
      ASSERT_EQ(word, 0u);
    }
    for (uint32_t word : context.S) {
      ASSERT_EQ(word, 0u);
    }
  };
  BlowfishContext context;
  context.P.fill(0xA5A5A5A5);
  context.S.fill(0x5A5A5A5A);
  const std::string hex = EncryptValue("secret", kKey, &context);
  expectWiped(context);
  // A dirty context does not change the result: it is keyed anew.
  context.P.fill(0x12345678);
  std::string out;
  DecryptValue(hex, &out, kKey, &context);
  expectWiped(context);
  EXPECT_EQ(std::string(out.c_str()), "secret");
  DecryptValue("", &out, kKey, &context);
  expectWiped(context);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace veldrano
