// The run of one statement, from the command line to its COMMIT.
//
// RunSequence walks the fixed order: command line, the four connection
// settings, the client option files, connection, statement text, placeholders,
// statement, COMMIT. It owns the run's state (command line, settings,
// configuration, session, statement text) and hands each step what it needs.
// An empty login is never sent: the run ends as for a refused login. It returns the process's exit
// code (see exit_codes.h); every console line of the run goes to `console`.
#ifndef VELDRANO_DRIVER_RUN_SEQUENCE_H_
#define VELDRANO_DRIVER_RUN_SEQUENCE_H_

#include <cstdio>

#include "driver/run_environment.h"

namespace veldrano {

// Console lines go to `console`; warnings about the option files go to `errors`.
// REQUIRES: argv holds argc texts, the program's name first.
int RunSequence(int argc, const char* const* argv, const RunEnvironment& environment,
                std::FILE* console, std::FILE* errors);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RUN_SEQUENCE_H_
