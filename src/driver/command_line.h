// The command line: section name, settings file path, then parameters and the
// debug option, in any order from the third argument on.
//
//   veldrano SECTION SETTINGS-FILE [PARAMETER | /D | /d]...
//
// Only the exact texts "/D" and "/d" at position 3 or later are the debug
// option; anything else there (including "/DEBUG", "-d" and the empty text)
// is a parameter. Options take no parameter number.
#ifndef VELDRANO_DRIVER_COMMAND_LINE_H_
#define VELDRANO_DRIVER_COMMAND_LINE_H_

#include <cstdio>
#include <string>

#include "driver/parameter_list.h"

namespace veldrano {

struct CommandLine {
  std::string sectionName;   // first argument, whole, of any length
  std::string settingsPath;  // second argument, unchanged
  bool DebugMode = false;    // "/D" or "/d" at position 3 or later
  ParameterList parameters;  // the other arguments from position 3 on, in order
};

// Checks the argument count (argv[0] is the program's name) and fills
// `commandLine`. With fewer than three arguments after the program name it
// prints the banner, "Falsche Anzahl Parameter\n", an empty line and the usage
// text to `console`, takes nothing from the command line and returns 1.
// Otherwise it returns 0; in debug mode the parameters have been echoed.
// REQUIRES: argv holds argc texts.
int ParseCommandLine(int argc, const char* const* argv, CommandLine* commandLine,
                     std::FILE* console);

// Scans the arguments from position 3 on: sets DebugMode and collects the
// parameters. After the whole scan, in debug mode, prints " Parm = '%s'\n"
// for every parameter in list order. Always returns 0.
int CollectParameters(int argc, const char* const* argv, CommandLine* commandLine,
                      std::FILE* console);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_COMMAND_LINE_H_
