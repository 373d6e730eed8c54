#include <string.h>

#include "settings/secure_wipe.h"

namespace veldrano {

void SecureWipe(void* data, size_t size) {
  // explicit_bzero is never optimised away, even when the memory is not read
  // again, and clears whole words at a time (the cipher context is 4 KiB and
  // is wiped on each of the run's four lookups).
  explicit_bzero(data, size);
}

}  // namespace veldrano
