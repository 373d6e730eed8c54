#include "admin/print_defaults_command.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/run_arguments.h"
#include "run/run_environment.h"

namespace veldrano {
namespace {

// The tool's keys that have a default other than "not set", with it, where no setting took
// effect: an operator asking what a run uses should not have to know the defaults.
void PrintDefaultsNotSet(const std::vector<std::string>& effective, std::FILE* out) {
  const ClientConfiguration defaults;
  const std::pair<std::string_view, std::string> shown[] = {
      {"connect-timeout", std::to_string(defaults.connection.connectTimeoutSeconds)},
      {"retries", std::to_string(defaults.retries)},
      {"text-encoding", defaults.textEncoding == TextEncoding::kAuto   ? "auto"
                        : defaults.textEncoding == TextEncoding::kUtf8 ? "utf8"
                                                                       : "cp1252"},
  };
  for (const auto& [key, value] : shown) {
    const bool set = std::ranges::any_of(effective, [key](const std::string& line) {
      return line.starts_with(key) && line.size() > key.size() && line[key.size()] == '=';
    });
    if (!set)
      std::fprintf(out, "%.*s=%s (default)\n", static_cast<int>(key.size()), key.data(),
                   value.c_str());
  }
}

}  // namespace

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
  PrintDefaultsNotSet(configuration.effective, streams.out);
  return kAdminExitOk;
}

}  // namespace veldrano
