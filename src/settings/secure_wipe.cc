#include "settings/secure_wipe.h"

namespace veldrano {

void SecureWipeString(std::string* text) {
  SecureWipe(text->data(), text->size());
  text->clear();
}

}  // namespace veldrano
