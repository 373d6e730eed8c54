#include <windows.h>

#include "driver/retry_pause.h"

namespace veldrano {

void SleepMilliseconds(unsigned ms) {
  Sleep(ms);
}

}  // namespace veldrano
