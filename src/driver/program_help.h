// `veldrano --version` and `veldrano --help`: the only command lines that are answered without a
// run. Each counts only as the single argument, spelt exactly so; with anything beside it, or in
// any other spelling, the command line is a run's like any other (fewer than three arguments:
// the banner and the usage text, exit code 1), so that callers see no change.
#ifndef VELDRANO_DRIVER_PROGRAM_HELP_H_
#define VELDRANO_DRIVER_PROGRAM_HELP_H_

#include <cstdio>

namespace veldrano {

// True when argv is "--version" or "--help" alone; then the version line ("veldrano 1.0.0") or
// the help text (the command format, the historical usage text and the exit codes) has been
// written to `out`, and the process ends with exit code 0.
// REQUIRES: argv holds argc texts, the program's name first.
bool AnswerHelpOrVersion(int argc, const char* const* argv, std::FILE* out);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_PROGRAM_HELP_H_
