#include "settings/secure_wipe.h"

namespace veldrano {

void SecureWipe(void* data, size_t size) {
  // Writes through a volatile pointer are observable behaviour, so they stay
  // even when the memory is never read again.
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = 0;
  }
}

void SecureWipeString(std::string* text) {
  SecureWipe(text->data(), text->size());
  text->clear();
}

}  // namespace veldrano
