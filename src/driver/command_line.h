// veldrano's command line: the argument count checked, the arguments split as a run splits them
// (run/run_arguments.h), and the debug echo of the parameters.
#ifndef VELDRANO_DRIVER_COMMAND_LINE_H_
#define VELDRANO_DRIVER_COMMAND_LINE_H_

#include <cstdio>
#include <string>
#include <vector>

#include "run/run_arguments.h"

namespace veldrano {

// Checks the argument count (argv[0] is the program's name) and fills `commandLine`. With fewer
// than three arguments after the program name it prints the banner, "Falsche Anzahl Parameter\n",
// an empty line and the usage text to `console`, takes nothing from the command line and returns
// 1. Otherwise it returns 0; in debug mode the parameters have been echoed.
// REQUIRES: argv holds argc texts.
int ParseCommandLine(int argc, const char* const* argv, CommandLine* commandLine,
                     std::FILE* console);

// Prints " Parm = '%s'\n" for every parameter, in order.
void EchoParameters(const std::vector<std::string>& parameters, std::FILE* console);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_COMMAND_LINE_H_
