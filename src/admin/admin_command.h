// What every command of veldrano-admin shares: its arguments, its streams,
// its exit codes and the tool's usage text.
//
// Each command is its own unit with one entry point of the form
//   int RunXxxCommand(const AdminArgs& args, const AdminStreams& streams);
// where `args` are the arguments after the command name. main.cc dispatches,
// and answers `veldrano-admin COMMAND --help` itself.
#ifndef VELDRANO_ADMIN_ADMIN_COMMAND_H_
#define VELDRANO_ADMIN_ADMIN_COMMAND_H_

#include <cstdio>
#include <string_view>
#include <vector>

namespace veldrano {

using AdminArgs = std::vector<std::string_view>;

struct AdminStreams {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
};

inline constexpr int kAdminExitOk = 0;
inline constexpr int kAdminExitFailure = 1;  // refused input, existing file, I/O error
inline constexpr int kAdminExitUsage = 2;    // wrong command line
// preview: the section yields no statement (veldrano's exit code for it).
inline constexpr int kAdminExitNoStatement = 3;

// Writes the usage text of the whole tool.
void PrintAdminUsage(std::FILE* out);

// Writes the usage text of one command ("check"), with its exit codes, for
// `veldrano-admin COMMAND --help`. False, writing nothing, for no such command.
bool PrintCommandUsage(std::FILE* out, std::string_view command);

// Reports a wrong command line: `message` on err, the usage text on out.
// Returns kAdminExitUsage.
int AdminUsageError(const AdminStreams& streams, std::string_view message);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_ADMIN_COMMAND_H_
