// What a run takes from its arguments: the section, the settings file's path, the debug option
// and the parameters, in any order from the third argument on.
//
//   veldrano SECTION SETTINGS-FILE [PARAMETER | /D | /d]...
//
// Only the exact texts "/D" and "/d" at position 3 or later are the debug option; anything else
// there (including "/DEBUG", "-d" and the empty text) is a parameter. Options take no parameter
// number. The operator commands that look at a run (preview, check) split their arguments the
// same way. Checking the argument count, and what is printed when it is wrong, is the program's.
#ifndef VELDRANO_RUN_RUN_ARGUMENTS_H_
#define VELDRANO_RUN_RUN_ARGUMENTS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano {

struct CommandLine {
  std::string sectionName;              // first argument, whole, of any length
  std::string settingsPath;             // second argument, unchanged
  bool DebugMode = false;               // "/D" or "/d" at position 3 or later
  std::vector<std::string> parameters;  // the other arguments from position 3 on, in order
};

// Splits the arguments from position 3 on (`arguments` starts there) into the debug option and
// the parameters; prints nothing.
void CollectParameters(std::span<const char* const> arguments, CommandLine* commandLine);

// The command line of a run given SECTION, SETTINGS-FILE and the arguments after them.
// REQUIRES: arguments.size() >= 2.
CommandLine RunCommandLine(std::span<const std::string_view> arguments);

}  // namespace veldrano

#endif  // VELDRANO_RUN_RUN_ARGUMENTS_H_
