// The Blowfish block cipher: 64-bit blocks, 16 rounds, the published initial
// tables and key schedule.
//
// A block is held as two 32-bit halves; the published test vectors are met
// when each half is read from its 8-byte block most significant byte first.
// The context owns no memory beyond its arrays; whoever keys it is
// responsible for wiping it (see DecryptValue).
#ifndef VELDRANO_SETTINGS_BLOWFISH_H_
#define VELDRANO_SETTINGS_BLOWFISH_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace veldrano {

struct BlowfishContext {
  std::array<uint32_t, 18> P;
  // S0, S1, S2 and S3, 256 words each, as one run: S0[0] first, S3[255] last.
  std::array<uint32_t, 1024> S;
};

// Makes `context` ready for `key`: copies the initial S-boxes, XORs the
// initial P-array with the key bytes (unsigned, cycled through 72 bytes, the
// first of each four most significant), then replaces P and S pairwise by
// successive encryptions of an all-zero block (521 encryptions in all).
// Only the first 72 bytes of a longer key take part. An empty key acts as
// key bytes of zero.
void ScheduleKey(BlowfishContext* context, std::string_view key);

// The round function: ((S0[a] + S1[b]) ^ S2[c]) + S3[d], where a..d are the
// bytes of x from the most significant down, additions modulo 2^32.
uint32_t F(const BlowfishContext* context, uint32_t x);

// Encrypts the block (*left, *right) in place.
// REQUIRES: context was keyed with ScheduleKey.
void EncryptBlock(const BlowfishContext* context, uint32_t* left, uint32_t* right);

// Inverse of EncryptBlock: the same rounds with the P words in reverse order.
// REQUIRES: context was keyed with ScheduleKey.
void DecryptBlock(const BlowfishContext* context, uint32_t* left, uint32_t* right);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_BLOWFISH_H_
