#include "driver/command_line.h"

#include <string_view>

#include "driver/banner.h"

namespace veldrano {
namespace {

// The position of the first argument that may be an option or a parameter.
constexpr int kFirstParameterIndex = 3;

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
  CollectParameters(std::span(argv + kFirstParameterIndex, argv + argc), commandLine);
  if (commandLine->DebugMode) {
    EchoParameters(commandLine->parameters, console);
  }
  return 0;
}

void EchoParameters(const std::vector<std::string>& parameters, std::FILE* console) {
  for (const std::string& parameter : parameters) {
    // Written as bytes so that it is shown whole, whatever it holds.
    std::fputs(" Parm = '", console);
    std::fwrite(parameter.data(), 1, parameter.size(), console);
    std::fputs("'\n", console);
  }
}

}  // namespace veldrano
