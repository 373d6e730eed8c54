// Runs the veldrano executable (or the run sequence in a forked child) the way a calling program
// does, and collects what a caller and an observer can see: the exit code, both output streams
// and the child's peak memory. Also writes the input files such runs need.
//
// Children inherit the test's environment; MYSQL_UNIX_PORT decides which server "localhost"
// reaches. Every function reports failure through its result and never throws.
#ifndef VELDRANO_TESTS_HARDENING_TOOL_RUNNER_H_
#define VELDRANO_TESTS_HARDENING_TOOL_RUNNER_H_

#include <string>
#include <string_view>
#include <vector>

namespace veldrano::hardening {

struct ToolRun {
  int exitCode = -1;   // -1 when the child did not end normally (a signal, for instance)
  int signal = 0;      // the signal that ended it, or 0
  std::string output;  // standard output
  std::string errors;  // standard error
  long peakRssKb = 0;  // the child's peak resident set (with a wrapper: the wrapper's)
};

// A fresh directory under /tmp, removed with its contents when the object dies.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to `name` in the directory and returns the file's path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

// Runs the executable with `arguments` (the program name is added) in directory `cwd`. When
// `wrapper` is not empty it is run instead, with the executable and the arguments after it
// (e.g. valgrind and its options). Safe to call from several threads at once.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& cwd,
                const std::vector<std::string>& wrapper = {});

// Runs RunSequence in a forked child in `cwd`, for arguments that exec cannot pass (one argument
// is limited to 128 KiB on Linux).
ToolRun RunSequenceInChild(const std::vector<std::string>& arguments, const std::string& cwd);

// The text of a settings file holding the four connection values, each found by its key.
std::string SettingsFileText(std::string_view host, std::string_view login,
                             std::string_view password, std::string_view dbSystem);

// The settings and statement files of a run in `dir`: KD.INI and VELDRANO.<dbSystem>.INI with
// `statementFile` as its content. Returns the settings file's path.
std::string WriteRunFiles(const ScratchDir& dir, std::string_view login, std::string_view password,
                          std::string_view statementFile, std::string_view dbSystem = "MYSQL");

// Every entry below `dir` with its type, size and modification time, one per line, sorted.
std::string DirectoryListing(const std::string& dir);

}  // namespace veldrano::hardening

#endif  // VELDRANO_TESTS_HARDENING_TOOL_RUNNER_H_
