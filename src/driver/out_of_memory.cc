#include "driver/out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "run/exit_codes.h"

namespace veldrano {
namespace {

[[noreturn]] void OnOutOfMemory() {
  // Nothing here may allocate; _Exit skips destructors that might.
  std::fputs("Nicht genug Speicher\n", stdout);
  std::fflush(stdout);
  std::_Exit(kExitOutOfMemory);
}

}  // namespace

void InstallOutOfMemoryHandler() {
  std::set_new_handler(OnOutOfMemory);
}

}  // namespace veldrano
