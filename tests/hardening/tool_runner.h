// Runs the veldrano executable (or the run sequence in a forked child) the way a calling program
// does, through the shared process runner (tool_process.h); the input files such runs need come
// from run_files.h.
//
// Children inherit the test's environment with the changes a run is given; MYSQL_UNIX_PORT
// decides which server "localhost" reaches. Every function reports failure through its result
// and never throws.
#ifndef VELDRANO_TESTS_HARDENING_TOOL_RUNNER_H_
#define VELDRANO_TESTS_HARDENING_TOOL_RUNNER_H_

#include <string>
#include <vector>

#include "run_files.h"
#include "scratch_dir.h"
#include "settings_file_text.h"
#include "tool_process.h"

namespace veldrano::hardening {

using test_support::EnvironmentChanges;
using test_support::ScratchDir;
using test_support::SettingsFileText;
using test_support::ToolRun;
using test_support::WriteRunFiles;

// Runs the executable with `arguments` (the program name is added) in directory `cwd` with the
// changes `environment` to the inherited environment, its peak memory measured. When `wrapper`
// is not empty it is run instead, with the executable and the arguments after it (e.g. valgrind
// and its options). Safe to call from several threads at once.
ToolRun RunVeldrano(const std::vector<std::string>& arguments, const std::string& cwd,
                    const EnvironmentChanges& environment = {},
                    const std::vector<std::string>& wrapper = {});

// The environment change of a run in which "localhost" reaches no server: MYSQL_UNIX_PORT names
// a socket in `dir` that nothing listens on.
EnvironmentChanges NoServerIn(const std::string& dir);

// Runs RunSequence in a forked child in `cwd`, for arguments that exec cannot pass (one argument
// is limited to 128 KiB on Linux).
ToolRun RunSequenceInChild(const std::vector<std::string>& arguments, const std::string& cwd);

// Every entry below `dir` with its type, size and modification time, one per line, sorted.
std::string DirectoryListing(const std::string& dir);

}  // namespace veldrano::hardening

#endif  // VELDRANO_TESTS_HARDENING_TOOL_RUNNER_H_
