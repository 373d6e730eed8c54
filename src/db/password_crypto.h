// The two computations the password methods (password_methods.h) need: SHA-256 and RSA
// encryption to a public key. password_crypto_openssl.cc implements them with OpenSSL's libcrypto;
// password_crypto_none.cc, chosen by CMake where no libcrypto is found, has neither, and then the
// tool leaves those methods to the client library (see client_options.h).
#ifndef VELDRANO_DB_PASSWORD_CRYPTO_H_
#define VELDRANO_DB_PASSWORD_CRYPTO_H_

#include <string>
#include <string_view>

namespace veldrano {

// Overwrites every byte of *secret (a password or what stands for one) with zeros in a way the
// optimiser cannot drop, then empties it. Works in every build.
void WipeSecret(std::string* secret);

// False when this build has no implementation; the functions below then always fail.
bool PasswordCryptoAvailable();

// The SHA-256 digest of `data` (32 bytes) into *digest. False when it could not be computed.
bool Sha256(std::string_view data, std::string* digest);

// Encrypts `data` with RSA and OAEP padding (SHA-1, as servers decrypt it) to the public key in
// `pem` (a "BEGIN PUBLIC KEY" block), into *encrypted. On failure returns false with the reason in
// *why.
bool EncryptToPublicKey(std::string_view pem, std::string_view data, std::string* encrypted,
                        std::string* why);

}  // namespace veldrano

#endif  // VELDRANO_DB_PASSWORD_CRYPTO_H_
