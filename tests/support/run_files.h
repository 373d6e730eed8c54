// The input of one run of the veldrano executable in a scratch directory that is its working
// directory: the settings file and the statement file the run reads, and an environment in which
// the one option file of the test's choosing counts and none of the machine's.
//
// Nothing here throws. Writes report no errors (see scratch_dir.h): the run's outcome shows a
// file that is missing.
#ifndef VELDRANO_TESTS_SUPPORT_RUN_FILES_H_
#define VELDRANO_TESTS_SUPPORT_RUN_FILES_H_

#include <optional>
#include <string>

#include "scratch_dir.h"
#include "tool_process.h"

namespace veldrano::test_support {

struct RunFiles {
  std::string host{};  // the settings file's records NET8, LOGIN, PASS and DB_SYSTEM
  std::string login{};
  std::string password{};
  std::optional<std::string> statementFile{};  // the text of VELDRANO.<dbSystem>.INI; none: no file
  std::string dbSystem = "MYSQL";
};

// Writes the settings file KD.INI and, unless there is none, the statement file of `files` into
// `dir`. Returns the settings file's path.
std::string WriteRunFiles(const ScratchDir& dir, const RunFiles& files);

// The environment changes of a run that reads `optionFile` as its only option file: HOME is
// `home`, so that no ~/.my.cnf of the machine's counts, and VELDRANO_DEFAULTS_EXTRA_FILE,
// MYSQL_UNIX_PORT and MYSQL_TCP_PORT are removed, so that where the server is comes from the
// option file unless the test sets them again.
EnvironmentChanges OnlyOptionFile(const std::string& home, const std::string& optionFile);

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_RUN_FILES_H_
