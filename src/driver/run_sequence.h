// The run of one statement, from the command line to its COMMIT.
//
// RunSequence walks the fixed order: command line, the four connection
// settings, connection, statement text, placeholders, statement, COMMIT. It
// owns the run's state (command line, settings, session, statement text) and
// hands each step what it needs. It returns the process's exit code (see
// exit_codes.h); every console line of the run goes to `console`.
#ifndef VELDRANO_DRIVER_RUN_SEQUENCE_H_
#define VELDRANO_DRIVER_RUN_SEQUENCE_H_

#include <cstdio>

namespace veldrano {

// REQUIRES: argv holds argc texts, the program's name first.
int RunSequence(int argc, const char* const* argv, std::FILE* console);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RUN_SEQUENCE_H_
