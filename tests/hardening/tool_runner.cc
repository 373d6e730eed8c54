#include "tool_runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "driver/run_sequence.h"

namespace veldrano::hardening {

ToolRun RunVeldrano(const std::vector<std::string>& arguments, const std::string& cwd,
                    const EnvironmentChanges& environment,
                    const std::vector<std::string>& wrapper) {
  return test_support::RunTool(
      VELDRANO_EXECUTABLE, arguments,
      {.workingDir = cwd, .environment = environment, .wrapper = wrapper, .measurePeakRss = true});
}

EnvironmentChanges NoServerIn(const std::string& dir) {
  return {{"MYSQL_UNIX_PORT", dir + "/no-server.sock"}};
}

ToolRun RunSequenceInChild(const std::vector<std::string>& arguments, const std::string& cwd) {
  return test_support::RunInChild(cwd, [&arguments] {
    std::vector<const char*> argv = {"veldrano"};
    for (const std::string& argument : arguments)
      argv.push_back(argument.c_str());
    const int code = RunSequence(static_cast<int>(argv.size()), argv.data(), ReadRunEnvironment(),
                                 stdout, stderr);
    std::fflush(stdout);
    return code;
  });
}

std::string DirectoryListing(const std::string& dir) {
  std::vector<std::string> lines;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, error)) {
    struct stat info {};
    if (lstat(entry.path().c_str(), &info) != 0)
      continue;
    lines.push_back(entry.path().string() + " mode=" + std::to_string(info.st_mode) + " size=" +
                    std::to_string(info.st_size) + " mtime=" + std::to_string(info.st_mtim.tv_sec) +
                    "." + std::to_string(info.st_mtim.tv_nsec));
  }
  std::sort(lines.begin(), lines.end());
  std::string listing;
  for (const std::string& line : lines)
    listing += line + "\n";
  return listing;
}

}  // namespace veldrano::hardening
