/*
 * Keeps one table entry per command (name, synopsis, description, exit codes) and prints both the
 * whole tool's usage and one command's usage from it. PrintAdminUsage walks the table in order,
 * then adds a fixed trailer for --help, --version and the combined exit codes. PrintCommandUsage
 * finds the entry whose name matches exactly. AdminUsageError writes the message to the error
 * stream and the whole usage text to the output stream, then returns the usage exit code.
 */
#include "admin/admin_command.h"

#include <string_view>

namespace veldrano {
namespace {

// One command's help. The texts are string_views over literals, so each is printed with a "%.*s"
// width and length, not with "%s".
struct CommandUsage {
  std::string_view name;
  std::string_view synopsis;     // after "veldrano-admin "
  std::string_view description;  // lines indented by six blanks
  // Printed after "Exit status: " with a full stop added by the format, so the text itself ends
  // without one.
  std::string_view exitStatus;   // the command's own exit codes
};

// The order here is the order of the tool's usage listing. If a name appeared twice, only its
// first entry could ever be shown, since PrintCommandUsage stops at the first match.
constexpr CommandUsage kCommandUsages[] = {
    {"encrypt", "encrypt TEXT",
     "      Print the encrypted value text for TEXT, as stored in settings files.\n",
     "0 success, 2 wrong usage"},
    {"write-settings", "write-settings [--force] [--allow-other-keys] FILE",
     "      Read KEY=VALUE lines from standard input and write them to FILE as a\n"
     "      settings file (mode 0600) in which every value is found by its key.\n"
     "      The key is everything before the first '=', the value everything after\n"
     "      it, verbatim. Empty lines and lines starting with '#' are skipped.\n"
     "      NET8, LOGIN, PASS and DB_SYSTEM are needed (LOGIN and DB_SYSTEM not\n"
     "      empty); other keys only with --allow-other-keys. An existing FILE is\n"
     "      replaced only with --force, keeping its owner, group and mode; a\n"
     "      symbolic link is written through to its file.\n",
     "0 written, 1 refused input, an existing FILE or a file error (nothing\n"
     "written), 2 wrong usage"},
    {"show-settings", "show-settings FILE",
     "      Show the four connection values veldrano takes from the settings file\n"
     "      FILE (the password masked) and the record each came from.\n",
     "0 success, 1 FILE cannot be read, 2 wrong usage"},
    {"preview", "preview [--defaults-file=FILE | --no-defaults] SECTION FILE [PARAMETER...]",
     "      Print the statement that 'veldrano SECTION FILE PARAMETER...' would send,\n"
     "      read from ./VELDRANO.<DB_SYSTEM>.INI, without connecting. Values in\n"
     "      quoted literals are escaped as the client library does without a\n"
     "      connection (backslash escapes). --defaults-file=FILE reads only that\n"
     "      option file, --no-defaults none.\n",
     "0 with the statement, 2 wrong usage, 3 the section yields no statement"},
    {"check",
     "check [--strict] [--json] [--defaults-file=FILE | --no-defaults] SECTION SETTINGS-FILE "
     "[PARAMETER...]",
     "      Connect and check everything a run does but the statement, one finding\n"
     "      a line; nothing is changed on the server. Warnings name what would run\n"
     "      but may hurt: a change of every row, TLS without a verified server,\n"
     "      placeholders without values. --strict fails on any warning; --json\n"
     "      prints one JSON object instead. --defaults-file=FILE reads only that\n"
     "      option file, --no-defaults none.\n",
     "0 a run would go through, 1 a run would fail (or, with --strict, a warning), 2 wrong "
     "usage"},
    {"print-defaults", "print-defaults [--defaults-file=FILE | --no-defaults]",
     "      Print the option files a run reads and the options in effect, each\n"
     "      with the file and line (or environment variable) it came from, and the\n"
     "      defaults that nothing changed; the warnings about the files go to\n"
     "      standard error.\n",
     "0 success, 2 wrong usage"},
    {"purge-outcomes", "purge-outcomes [--defaults-file=FILE | --no-defaults] SETTINGS-FILE",
     "      Delete the outcome markers older than outcome-retention days from\n"
     "      outcome-table, connected as a run with SETTINGS-FILE would be, in\n"
     "      batches of 10000 rows, each committed; print how many were deleted.\n"
     "      Meant for a daily timer. --defaults-file=FILE reads only that option\n"
     "      file, --no-defaults none.\n",
     "0 deleted, 1 no outcome-table, no connection or a failed DELETE,\n"
     "2 wrong usage"},
};

}  // namespace

void PrintAdminUsage(std::FILE* out) {
  std::fputs(
      "Usage: veldrano-admin COMMAND [ARGUMENTS]\n"
      "       veldrano-admin COMMAND --help\n"
      "\n"
      "Commands:\n",
      out);
  for (const CommandUsage& usage : kCommandUsages) {
    // Prints the synopsis on a line indented by two blanks, then the description as stored. The
    // description's own six-blank indent and final newline lay out the rest of the block.
    std::fprintf(out, "  %.*s\n%.*s", static_cast<int>(usage.synopsis.size()),
                 usage.synopsis.data(), static_cast<int>(usage.description.size()),
                 usage.description.data());
  }
  // --help and --version appear only in this trailer, not in the table, so PrintCommandUsage
  // returns false for them.
  std::fputs(
      "  --help\n"
      "      Print this text; 'veldrano-admin COMMAND --help' prints one command's.\n"
      "  --version\n"
      "      Print the version.\n"
      "\n"
      "Exit status: 0 success; 1 refused input, a file that cannot be read or\n"
      "written, (check) a run that would fail, or (purge-outcomes) markers that\n"
      "could not be deleted; 2 wrong usage; 3 (preview) the section yields no\n"
      "statement.\n",
      out);
}

bool PrintCommandUsage(std::FILE* out, std::string_view command) {
  for (const CommandUsage& usage : kCommandUsages) {
    if (usage.name != command)
      continue;
    // The description ends with a newline and the format adds another, leaving a blank line before
    // the exit status. For "encrypt" the last line reads "Exit status: 0 success, 2 wrong usage."
    std::fprintf(out, "Usage: veldrano-admin %.*s\n\n%.*s\nExit status: %.*s.\n",
                 static_cast<int>(usage.synopsis.size()), usage.synopsis.data(),
                 static_cast<int>(usage.description.size()), usage.description.data(),
                 static_cast<int>(usage.exitStatus.size()), usage.exitStatus.data());
    return true;
  }
  // Reached for a name that is not in the table; nothing has been written to out.
  return false;
}

int AdminUsageError(const AdminStreams& streams, std::string_view message) {
  std::fprintf(streams.err, "veldrano-admin: %.*s\n", static_cast<int>(message.size()),
               message.data());
  // The full usage goes to out, not err, so only the one-line message reaches the error stream.
  PrintAdminUsage(streams.out);
  // Callers can return this at once as their exit code, 2.
  return kAdminExitUsage;
}

}  // namespace veldrano
