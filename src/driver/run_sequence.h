// The run of one statement, from the command line to its COMMIT.
//
// RunSequence checks the command line, builds the run plan (run/run_plan.h: settings, option
// files, statement, texts) and executes it in the fixed order: connection, statement, COMMIT,
// printing each step's console lines (the debug trace included) as they always were. An empty
// login is never sent: the run ends as for a refused login, without starting the client library.
// It returns the process's exit code (see run/exit_codes.h); every console line of the run goes
// to `console`.
#ifndef VELDRANO_DRIVER_RUN_SEQUENCE_H_
#define VELDRANO_DRIVER_RUN_SEQUENCE_H_

#include <cstdio>

#include "run/run_environment.h"

namespace veldrano {

// Console lines go to `console`; warnings about the option files go to `errors`.
// REQUIRES: argv holds argc texts, the program's name first.
int RunSequence(int argc, const char* const* argv, const RunEnvironment& environment,
                std::FILE* console, std::FILE* errors);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_RUN_SEQUENCE_H_
