// The framed banner and the usage text shown when the argument count is wrong; the usage text
// is also part of `veldrano --help` (program_help.h).
//
// Both texts are fixed and byte-exact, trailing blanks included: calling
// programs and operators compare them as they stand.
#ifndef VELDRANO_DRIVER_BANNER_H_
#define VELDRANO_DRIVER_BANNER_H_

#include <cstdio>

namespace veldrano {

// Writes the ten banner lines: an empty line, the 54-column frame, an empty line.
void PrintBanner(std::FILE* console);

// Writes the command format, its explanation and an example call.
void PrintUsage(std::FILE* console);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_BANNER_H_
