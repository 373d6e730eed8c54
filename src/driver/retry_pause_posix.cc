#include <time.h>

#include "driver/retry_pause.h"

namespace veldrano {

void SleepMilliseconds(unsigned ms) {
  timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0) {
  }
}

}  // namespace veldrano
