/*
 * Tests the Blowfish block cipher as exposed through a BlowfishContext. It spot-checks the initial
 * P and S tables and runs known key/plain/cipher vectors through ScheduleKey, EncryptBlock and
 * DecryptBlock, with a 64-bit block held as two 32-bit halves. It also covers how keys longer than
 * 72 bytes and shorter keys are scheduled, and the round function F on a hand-built S array.
 * ScheduleKey has to run on a context before it encrypts or decrypts.
 */
#include "settings/blowfish.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "settings/blowfish_tables.h"

namespace veldrano {
namespace {

// Two hex digits make one byte, so "F0" becomes the single byte 0xF0. Because of the i + 1 < size
// condition, a trailing odd digit is dropped, and std::stoi throws on a non-hex pair.
std::string HexBytes(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

// Parses up to eight hex digits as one word, most significant first, so "4EF99745" gives
// 0x4EF99745.
uint32_t Word(std::string_view hex8) {
  return static_cast<uint32_t>(std::stoul(std::string(hex8), nullptr, 16));
}

// Checks the first and last entries of each table. P holds 18 words (index 17 is the last), and S
// holds 1024, which are four boxes of 256 laid end to end.
TEST(BlowfishTables, CheckValues) {
  EXPECT_EQ(kBlowfishInitialP[0], 0x243F6A88u);
  EXPECT_EQ(kBlowfishInitialP[17], 0x8979FB1Bu);
  EXPECT_EQ(kBlowfishInitialS[0], 0xD1310BA6u);
  EXPECT_EQ(kBlowfishInitialS[1023], 0x3AC372E6u);
}

// Published ECB vectors: key bytes, plain block, cipher block, each half read
// most significant byte first.
struct Vector {
  // Hex strings. The plain and cipher strings are 16 digits each, and the key may be any even
  // number of digits.
  const char* key;
  const char* plain;
  const char* cipher;
};

constexpr Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    // Keys of 1, 7 (not a divisor of 72) and 24 bytes.
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A596", "FEDCBA9876543210", "8BB77032F960629D"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

TEST(Blowfish, PublishedVectors) {
  // One context is reused for every vector, so each ScheduleKey has to rebuild P and S from the
  // initial tables. State left over from an earlier key would make later vectors fail.
  BlowfishContext context;
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(std::string("key ") + v.key + " plain " + v.plain);
    ScheduleKey(&context, HexBytes(v.key));
    const std::string_view plain = v.plain;
    const std::string_view cipher = v.cipher;
    // The first eight hex digits are the left half and the last eight the right half, matching how
    // the vectors' halves are read.
    uint32_t left = Word(plain.substr(0, 8));
    uint32_t right = Word(plain.substr(8, 8));
    // Encrypts in place through the two pointers.
    EncryptBlock(&context, &left, &right);
    EXPECT_EQ(left, Word(cipher.substr(0, 8)));
    EXPECT_EQ(right, Word(cipher.substr(8, 8)));
    // Decrypts the cipher halves just produced and expects the plain block back.
    DecryptBlock(&context, &left, &right);
    EXPECT_EQ(left, Word(plain.substr(0, 8)));
    EXPECT_EQ(right, Word(plain.substr(8, 8)));
  }
}

// Bytes past the 72nd do not change P or S. Changing the 72nd byte (index 71) does change P, which
// shows that the limit is exactly 72 and not lower.
TEST(Blowfish, OnlyFirst72KeyBytesTakePart) {
  const std::string key72(72, 'k');
  BlowfishContext a;
  BlowfishContext b;
  ScheduleKey(&a, key72);
  ScheduleKey(&b, key72 + "extra bytes beyond the limit");
  EXPECT_EQ(a.P, b.P);
  EXPECT_EQ(a.S, b.S);
  ScheduleKey(&b, key72.substr(0, 71) + "x");
  EXPECT_NE(a.P, b.P);
}

// "VANDREK" is 7 bytes. The loop builds 11 copies (77 bytes), and the first 72 of them are 10
// whole copies plus "VA".
TEST(Blowfish, ShortKeyIsCycled) {
  // A key cycled through 72 bytes gives the same schedule as its repetition.
  BlowfishContext a;
  BlowfishContext b;
  ScheduleKey(&a, "VANDREK");
  std::string repeated;
  while (repeated.size() < 72) {
    repeated += "VANDREK";
  }
  ScheduleKey(&b, repeated.substr(0, 72));
  EXPECT_EQ(a.P, b.P);
  EXPECT_EQ(a.S, b.S);
}

TEST(Blowfish, RoundFunction) {
  BlowfishContext context;
  // With every other entry zero, only the four chosen entries feed F. The input's bytes from most
  // significant down are 0x12, 0x34, 0x56 and 0x78. The sum 0x10000000 + 0xF0000001 wraps to
  // 0x00000001, the XOR with 0xFFFF gives 0xFFFE, and adding 2 gives 0x10000.
  context.S.fill(0);
  context.S[0x12] = 0x10000000;        // S0[a]
  context.S[256 + 0x34] = 0xF0000001;  // S1[b]
  context.S[512 + 0x56] = 0x0000FFFF;  // S2[c]
  context.S[768 + 0x78] = 0x00000002;  // S3[d]
  // ((0x10000000 + 0xF0000001) mod 2^32 ^ 0xFFFF) + 2
  EXPECT_EQ(F(&context, 0x12345678), 0x0000FFFEu + 2);
}

}  // namespace
}  // namespace veldrano
