// veldrano-admin: the operator tool for settings files. Dispatches to one
// unit per command.
#include <cstdio>
#include <string_view>

#include "admin/admin_command.h"
#include "admin/check_command.h"
#include "admin/encrypt_command.h"
#include "admin/preview_command.h"
#include "admin/print_defaults_command.h"
#include "admin/purge_outcomes_command.h"
#include "admin/show_settings_command.h"
#include "admin/write_settings_command.h"

namespace {

struct Command {
  std::string_view name;
  int (*run)(const veldrano::AdminArgs& args, const veldrano::AdminStreams& streams);
};

constexpr Command kCommands[] = {
    {"encrypt", veldrano::RunEncryptCommand},
    {"write-settings", veldrano::RunWriteSettingsCommand},
    {"show-settings", veldrano::RunShowSettingsCommand},
    {"preview", veldrano::RunPreviewCommand},
    {"check", veldrano::RunCheckCommand},
    {"print-defaults", veldrano::RunPrintDefaultsCommand},
    {"purge-outcomes", veldrano::RunPurgeOutcomesCommand},
};

}  // namespace

int main(int argc, char** argv) {
  const veldrano::AdminStreams streams{stdin, stdout, stderr};
  if (argc < 2) {
    return veldrano::AdminUsageError(streams, "no command given");
  }
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    veldrano::PrintAdminUsage(stdout);
    return veldrano::kAdminExitOk;
  }
  if (name == "--version") {
    // VELDRANO_VERSION is the project's version, set by the build.
    std::printf("veldrano-admin %s\n", VELDRANO_VERSION);
    return veldrano::kAdminExitOk;
  }
  const veldrano::AdminArgs args(argv + 2, argv + argc);
  for (const Command& command : kCommands) {
    if (command.name != name) {
      continue;
    }
    // Only right after the command: later, "--help" may be a statement's parameter.
    if (!args.empty() && args.front() == "--help") {
      veldrano::PrintCommandUsage(stdout, name);
      return veldrano::kAdminExitOk;
    }
    return command.run(args, streams);
  }
  std::fprintf(stderr,
               "veldrano-admin: unknown command '%s'; 'veldrano-admin --help' lists the commands\n",
               argv[1]);
  return veldrano::kAdminExitUsage;
}
