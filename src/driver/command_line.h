// The command line: section name, settings file path, then parameters and the debug option, in
// any order from the third argument on.
//
//   veldrano SECTION SETTINGS-FILE [PARAMETER | /D | /d]...
//
// Only the exact texts "/D" and "/d" at position 3 or later are the debug option; anything else
// there (including "/DEBUG", "-d" and the empty text) is a parameter. Options take no parameter
// number.
#ifndef VELDRANO_DRIVER_COMMAND_LINE_H_
#define VELDRANO_DRIVER_COMMAND_LINE_H_

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace veldrano {

struct CommandLine {
  std::string sectionName;              // first argument, whole, of any length
  std::string settingsPath;             // second argument, unchanged
  bool DebugMode = false;               // "/D" or "/d" at position 3 or later
  std::vector<std::string> parameters;  // the other arguments from position 3 on, in order
};

// Checks the argument count (argv[0] is the program's name) and fills `commandLine`. With fewer
// than three arguments after the program name it prints the banner, "Falsche Anzahl Parameter\n",
// an empty line and the usage text to `console`, takes nothing from the command line and returns
// 1. Otherwise it returns 0; in debug mode the parameters have been echoed.
// REQUIRES: argv holds argc texts.
int ParseCommandLine(int argc, const char* const* argv, CommandLine* commandLine,
                     std::FILE* console);

// Splits the arguments from position 3 on (`arguments` starts there) into the debug option and
// the parameters; prints nothing.
void CollectParameters(std::span<const char* const> arguments, CommandLine* commandLine);

// Prints " Parm = '%s'\n" for every parameter, in order.
void EchoParameters(const std::vector<std::string>& parameters, std::FILE* console);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_COMMAND_LINE_H_
