// Runs veldrano and veldrano-admin as the operator does: a process of its own
// with a working directory and an environment of the test's choosing, its
// standard output and error captured whole.
#ifndef VELDRANO_TESTS_INTEGRATION_TOOL_PROCESS_H_
#define VELDRANO_TESTS_INTEGRATION_TOOL_PROCESS_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::integration {

struct ToolRun {
  int exitCode = -1;  // -1 when the process did not end normally
  std::string out;
  std::string err;
};

// Environment changes for one run: a value replaces the variable, nullopt
// removes it; every other variable is inherited.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Runs `program` with `args` (argv[0] is `program`) in `workingDir`.
// Standard input reads `input`.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& workingDir, const EnvironmentChanges& environment = {},
                std::string_view input = "");

// A fresh directory, removed with its contents when the object dies.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to `name` inside the directory and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

// A settings file as veldrano-admin write-settings lays it out: record k is
// "k;SETTINGS;" and "k;KEY;HEX", HEX the value encrypted under the settings key.
std::string SettingsFileText(const std::vector<std::pair<std::string, std::string>>& entries);

// Replaces every "{name}" in `text` by its value in `values`.
std::string Expand(std::string text, const std::map<std::string, std::string>& values);

}  // namespace veldrano::integration

#endif  // VELDRANO_TESTS_INTEGRATION_TOOL_PROCESS_H_
