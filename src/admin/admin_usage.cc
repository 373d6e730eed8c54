#include "admin/admin_command.h"

namespace veldrano {

void PrintAdminUsage(std::FILE* out) {
  std::fputs(
      "Usage: veldrano-admin COMMAND [ARGUMENTS]\n"
      "\n"
      "Commands:\n"
      "  encrypt TEXT\n"
      "      Print the encrypted value text for TEXT, as stored in settings files.\n"
      "  write-settings [--force] [--allow-other-keys] FILE\n"
      "      Read KEY=VALUE lines from standard input and write them to FILE as a\n"
      "      settings file (mode 0600) in which every value is found by its key.\n"
      "      The key is everything before the first '=', the value everything after\n"
      "      it, verbatim. Empty lines and lines starting with '#' are skipped.\n"
      "      NET8, LOGIN, PASS and DB_SYSTEM are needed (LOGIN and DB_SYSTEM not\n"
      "      empty); other keys only with --allow-other-keys. An existing FILE is\n"
      "      replaced only with --force, keeping its owner, group and mode; a\n"
      "      symbolic link is written through to its file.\n"
      "  show-settings FILE\n"
      "      Show the four connection values veldrano takes from the settings file\n"
      "      FILE (the password masked) and the record each came from.\n"
      "  preview SECTION FILE [PARAMETER...]\n"
      "      Print the statement that 'veldrano SECTION FILE PARAMETER...' would send,\n"
      "      read from ./VELDRANO.<DB_SYSTEM>.INI, without connecting. Values in\n"
      "      quoted literals are escaped as the client library does without a\n"
      "      connection (backslash escapes).\n"
      "  check SECTION SETTINGS-FILE [PARAMETER...]\n"
      "      Connect and check everything a run does but the statement.\n"
      "  --help\n"
      "      Print this text.\n"
      "  --version\n"
      "      Print the version.\n"
      "\n"
      "Exit status: 0 success, 1 refused input or a file that cannot be read or\n"
      "written, 2 wrong usage, 3 (preview) the section yields no statement.\n",
      out);
}

int AdminUsageError(const AdminStreams& streams, std::string_view message) {
  std::fprintf(streams.err, "veldrano-admin: %.*s\n", static_cast<int>(message.size()),
               message.data());
  PrintAdminUsage(streams.out);
  return kAdminExitUsage;
}

}  // namespace veldrano
