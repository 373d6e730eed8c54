#include "db/password_crypto.h"

namespace veldrano {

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
