#include "admin/print_defaults_command.h"

#include <string>
#include <vector>

#include "admin/run_arguments.h"
#include "driver/run_environment.h"

namespace veldrano {

int RunPrintDefaultsCommand(const AdminArgs& givenArgs, const AdminStreams& streams) {
  AdminArgs args = givenArgs;
  RunEnvironment environment = ReadRunEnvironment();
  if (const std::string problem = TakeOptionFileOptions(&args, &environment); !problem.empty())
    return AdminUsageError(streams, "print-defaults: " + problem);
  if (!args.empty())
    return AdminUsageError(streams, "print-defaults takes no arguments but the option-file ones");

  ClientConfiguration configuration;
  std::vector<std::string> filesRead;
  LoadRunConfiguration(environment, &configuration, &filesRead);
  for (const std::string& warning : configuration.warnings)
    std::fprintf(streams.err, "%s\n", warning.c_str());
  std::string files;
  for (const std::string& file : filesRead)
    files += (files.empty() ? "" : ", ") + file;
  std::fprintf(streams.out, "option files: %s\n", files.empty() ? "none" : files.c_str());
  for (const std::string& line : configuration.effective)
    std::fprintf(streams.out, "%s\n", line.c_str());
  return kAdminExitOk;
}

}  // namespace veldrano
