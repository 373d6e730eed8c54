/*
 * Splits a run's arguments. RunCommandLine takes the first two as the section and the settings
 * path and hands the rest, as C strings, to CollectParameters, which separates the debug option
 * from the parameters.
 */
#include "run/run_arguments.h"

namespace veldrano {
namespace {

bool IsDebugOption(std::string_view argument) {
  return argument == "/D" || argument == "/d";
}

}  // namespace

void CollectParameters(std::span<const char* const> arguments, CommandLine* commandLine) {
  // Both fields are reset first, so a reused CommandLine keeps nothing from an earlier call.
  commandLine->DebugMode = false;
  commandLine->parameters.clear();
  for (const char* argument : arguments) {
    if (IsDebugOption(argument)) {
      commandLine->DebugMode = true;
    } else {
      commandLine->parameters.emplace_back(argument);
    }
  }
}

CommandLine RunCommandLine(std::span<const std::string_view> arguments) {
  CommandLine commandLine;
  commandLine.sectionName = arguments[0];
  commandLine.settingsPath = arguments[1];
  const std::vector<std::string> texts(arguments.begin() + 2, arguments.end());
  std::vector<const char*> rest;
  for (const std::string& text : texts) {
    // The pointers point into texts, which lives until CollectParameters has copied every
    // parameter.
    rest.push_back(text.c_str());
  }
  CollectParameters(rest, &commandLine);
  return commandLine;
}

}  // namespace veldrano
