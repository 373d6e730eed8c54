#include "driver/command_line.h"

#include <string_view>

#include "driver/banner.h"

namespace veldrano {
namespace {

// The position of the first argument that may be an option or a parameter.
constexpr int kFirstParameterIndex = 3;

bool IsDebugOption(std::string_view argument) {
  return argument == "/D" || argument == "/d";
}

void EchoParameter(std::FILE* console, const std::string& parameter) {
  // The text is written as bytes so that it is shown whole, whatever it holds.
  std::fputs(" Parm = '", console);
  std::fwrite(parameter.data(), 1, parameter.size(), console);
  std::fputs("'\n", console);
}

}  // namespace

int ParseCommandLine(int argc, const char* const* argv, CommandLine* commandLine,
                     std::FILE* console) {
  if (argc < kFirstParameterIndex + 1) {
    PrintBanner(console);
    std::fputs("Falsche Anzahl Parameter\n", console);
    std::fputs("\n", console);
    PrintUsage(console);
    return 1;
  }
  commandLine->sectionName = argv[1];
  commandLine->settingsPath = argv[2];
  CollectParameters(argc, argv, commandLine, console);
  return 0;
}

int CollectParameters(int argc, const char* const* argv, CommandLine* commandLine,
                      std::FILE* console) {
  commandLine->DebugMode = false;
  for (int i = kFirstParameterIndex; i < argc; ++i) {
    if (IsDebugOption(argv[i])) {
      commandLine->DebugMode = true;
    } else {
      AddParameter(&commandLine->parameters, argv[i]);
    }
  }
  if (commandLine->DebugMode) {
    for (const std::string& parameter : commandLine->parameters)
      EchoParameter(console, parameter);
  }
  return 0;
}

}  // namespace veldrano
