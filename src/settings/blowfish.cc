#include "settings/blowfish.h"

#include <utility>

#include "settings/blowfish_tables.h"

namespace veldrano {

uint32_t F(const BlowfishContext* context, uint32_t x) {
  const auto& s = context->S;
  const uint32_t a = x >> 24;
  const uint32_t b = (x >> 16) & 0xFF;
  const uint32_t c = (x >> 8) & 0xFF;
  const uint32_t d = x & 0xFF;
  return ((s[a] + s[256 + b]) ^ s[512 + c]) + s[768 + d];
}

void EncryptBlock(const BlowfishContext* context, uint32_t* left, uint32_t* right) {
  uint32_t l = *left;
  uint32_t r = *right;
  // Two rounds per step, the halves trading roles instead of being swapped:
  // the key schedule runs 521 encryptions on every lookup, and this form lets
  // the compiler unroll the rounds into straight-line code.
#pragma GCC unroll 8
  for (int i = 0; i < 16; i += 2) {
    l ^= context->P[i];
    r ^= F(context, l);
    r ^= context->P[i + 1];
    l ^= F(context, r);
  }
  std::swap(l, r);
  r ^= context->P[16];
  l ^= context->P[17];
  *left = l;
  *right = r;
}

void DecryptBlock(const BlowfishContext* context, uint32_t* left, uint32_t* right) {
  uint32_t l = *left;
  uint32_t r = *right;
  for (int i = 17; i > 1; --i) {
    l ^= context->P[i];
    r ^= F(context, l);
    std::swap(l, r);
  }
  std::swap(l, r);
  r ^= context->P[1];
  l ^= context->P[0];
  *left = l;
  *right = r;
}

void ScheduleKey(BlowfishContext* context, std::string_view key) {
  constexpr size_t kMaxKeyBytes = 72;
  const size_t n = key.size() < kMaxKeyBytes ? key.size() : kMaxKeyBytes;
  context->S = kBlowfishInitialS;
  size_t j = 0;
  for (size_t i = 0; i < context->P.size(); ++i) {
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k) {
      const uint32_t byte = n == 0 ? 0 : static_cast<unsigned char>(key[j]);
      word = (word << 8) | byte;
      if (n != 0 && ++j == n) {
        j = 0;
      }
    }
    context->P[i] = kBlowfishInitialP[i] ^ word;
  }
  // Each encryption already uses the words stored before it.
  uint32_t l = 0;
  uint32_t r = 0;
  for (size_t i = 0; i < context->P.size(); i += 2) {
    EncryptBlock(context, &l, &r);
    context->P[i] = l;
    context->P[i + 1] = r;
  }
  for (size_t i = 0; i < context->S.size(); i += 2) {
    EncryptBlock(context, &l, &r);
    context->S[i] = l;
    context->S[i + 1] = r;
  }
}

}  // namespace veldrano
