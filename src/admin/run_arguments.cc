#include "admin/run_arguments.h"

#include "driver/command_line.h"

namespace veldrano {

std::vector<std::string> RunParameters(const AdminArgs& args) {
  const std::vector<std::string> texts(args.begin() + 2, args.end());
  std::vector<const char*> arguments;
  for (const std::string& text : texts) {
    arguments.push_back(text.c_str());
  }
  CommandLine commandLine;
  CollectParameters(arguments, &commandLine);
  return std::move(commandLine.parameters);
}

}  // namespace veldrano
