#include "admin/run_arguments.h"

namespace veldrano {

std::string TakeOptionFileOptions(AdminArgs* args, RunEnvironment* environment) {
  constexpr std::string_view kDefaultsFile = "--defaults-file=";
  size_t taken = 0;
  bool defaultsFile = false;
  for (; taken < args->size(); ++taken) {
    const std::string_view arg = (*args)[taken];
    if (arg == "--") {
      ++taken;
      break;
    }
    if (!arg.starts_with("--"))
      break;
    if (arg == "--no-defaults") {
      environment->readNoOptionFiles = true;
    } else if (arg.starts_with(kDefaultsFile) && arg.size() > kDefaultsFile.size()) {
      environment->optionFiles.defaultsFile = arg.substr(kDefaultsFile.size());
      defaultsFile = true;
    } else if (arg == "--defaults-file" || arg == kDefaultsFile) {
      return "--defaults-file needs a file: --defaults-file=FILE";
    } else {
      return "unknown option " + std::string(arg);
    }
  }
  if (defaultsFile && environment->readNoOptionFiles)
    return "--defaults-file and --no-defaults exclude each other";
  args->erase(args->begin(), args->begin() + static_cast<std::ptrdiff_t>(taken));
  return "";
}

int PlanFromArguments(AdminArgs args, const AdminStreams& streams, std::string_view command,
                      std::string_view usage, RunPlan* plan) {
  RunEnvironment environment = ReadRunEnvironment();
  if (const std::string problem = TakeOptionFileOptions(&args, &environment); !problem.empty())
    return AdminUsageError(streams, std::string(command) + ": " + problem);
  if (args.size() < 2)
    return AdminUsageError(streams, usage);
  BuildRunPlan({.commandLine = RunCommandLine(args), .withWarnings = true}, environment, plan);
  return 0;
}

}  // namespace veldrano
