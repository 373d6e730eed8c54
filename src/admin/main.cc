// veldrano-admin: the operator tool for settings files. Dispatches to one
// unit per command.
#include <cstdio>
#include <string>
#include <string_view>

#include "admin/admin_command.h"
#include "admin/check_command.h"
#include "admin/encrypt_command.h"
#include "admin/preview_command.h"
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
    if (command.name == name) {
      return command.run(args, streams);
    }
  }
  std::string message = "unknown command '";
  message.append(name);
  message.push_back('\'');
  return veldrano::AdminUsageError(streams, message);
}
