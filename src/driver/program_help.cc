#include "driver/program_help.h"

#include <string_view>

#include "driver/banner.h"

namespace veldrano {
namespace {

constexpr char kHelpBeforeUsage[] =
    "Usage: veldrano SECTION SETTINGS-FILE [PARAMETER | /D | /d]...\n"
    "       veldrano --help | --version\n"
    "\n"
    "Runs the statement of SECTION in ./VELDRANO.<DB_SYSTEM>.INI against the database\n"
    "DEVAZOVI, with the PARAMETERs in its placeholders $parm01, $parm02, ..., and commits it.\n"
    "SETTINGS-FILE holds the encrypted host, user, password and DB_SYSTEM. At least three\n"
    "arguments; /D or /d from the third on prints a trace of the run, the password included.\n"
    "Port, socket, TLS, timeouts, retries and the run log come from the client option files,\n"
    "groups [client], [client-server], [client-mariadb] and [veldrano]; see veldrano(1).\n"
    "\n";

constexpr char kHelpAfterUsage[] =
    "\n"
    "Exit status:\n"
    "  58  the statement ran and was committed (also when it changed no row)\n"
    "   0  the connection failed, or LOGIN is empty: 0 is not success\n"
    "   1  wrong number of arguments\n"
    "   2  out of memory; nothing was committed\n"
    "   3  no statement: the statement file, the section or SQL001 is missing or empty\n"
    "   4  the statement or its COMMIT failed: nothing of it is in the database\n"
    "   5  COMMIT sent but its answer lost: check before running it again\n";

}  // namespace

bool AnswerHelpOrVersion(int argc, const char* const* argv, std::FILE* out) {
  if (argc != 2)
    return false;
  const std::string_view argument = argv[1];
  if (argument == "--version") {
    // VELDRANO_VERSION is the project's version, set by the build.
    std::fputs("veldrano " VELDRANO_VERSION "\n", out);
    return true;
  }
  if (argument == "--help") {
    std::fputs(kHelpBeforeUsage, out);
    PrintUsage(out);
    std::fputs(kHelpAfterUsage, out);
    return true;
  }
  return false;
}

}  // namespace veldrano
