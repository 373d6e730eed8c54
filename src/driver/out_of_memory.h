// Ends the process cleanly when memory runs out.
//
// Once installed, a failed allocation anywhere prints "Nicht genug Speicher\n"
// to standard output and "veldrano: out of memory" to standard error
// and ends the process with exit code 2 at once. No
// exception unwinds through the units, and a transaction still open is never
// committed: the server rolls it back when the connection drops.
#ifndef VELDRANO_DRIVER_OUT_OF_MEMORY_H_
#define VELDRANO_DRIVER_OUT_OF_MEMORY_H_

namespace veldrano {

void InstallOutOfMemoryHandler();

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_OUT_OF_MEMORY_H_
