// Overwrites memory that held key material or plain text with zeros in a way
// the optimiser cannot drop because the memory is about to die.
#ifndef VELDRANO_SETTINGS_SECURE_WIPE_H_
#define VELDRANO_SETTINGS_SECURE_WIPE_H_

#include <cstddef>
#include <string>

namespace veldrano {

// Sets `size` bytes at `data` to zero.
void SecureWipe(void* data, size_t size);

// Sets every byte of `text` to zero and then empties it.
void SecureWipeString(std::string* text);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_SECURE_WIPE_H_
