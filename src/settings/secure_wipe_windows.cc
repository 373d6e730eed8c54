#include <windows.h>

#include "settings/secure_wipe.h"

namespace veldrano {

void SecureWipe(void* data, size_t size) {
  // SecureZeroMemory writes through volatile pointers, so the compiler keeps the stores even
  // when the memory is never read again.
  SecureZeroMemory(data, size);
}

}  // namespace veldrano
