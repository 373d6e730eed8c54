#include "db/password_crypto.h"

#include <cstddef>

namespace veldrano {

void WipeSecret(std::string* secret) {
  volatile char* bytes = secret->data();
  for (size_t i = 0; i < secret->size(); ++i) {
    bytes[i] = 0;
  }
  secret->clear();
}

bool PasswordCryptoAvailable() {
  return false;
}

bool Sha256(std::string_view, std::string*) {
  return false;
}

bool EncryptToPublicKey(std::string_view, std::string_view, std::string*, std::string* why) {
  *why = "this build has no RSA";
  return false;
}

}  // namespace veldrano
