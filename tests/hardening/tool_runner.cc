#include "tool_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "db/client_handles.h"
#include "driver/run_sequence.h"
#include "settings/blowfish.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"

namespace veldrano::hardening {
namespace {

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
      bytes.append(chunk, n);
    std::fclose(file);
  }
  return bytes;
}

// Forks; the child moves to `cwd`, sends its output streams to files and calls `body`, whose
// result is its exit code. The parent collects the outcome.
template <typename Body>
ToolRun RunChild(const std::string& cwd, Body body) {
  ToolRun run;
  char outputDir[] = "/tmp/veldrano-output-XXXXXX";
  if (mkdtemp(outputDir) == nullptr)
    return run;
  const std::string outPath = std::string(outputDir) + "/stdout";
  const std::string errPath = std::string(outputDir) + "/stderr";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(cwd.c_str()) != 0)
      _exit(127);
    close(out);
    close(err);
    _exit(body());
  }
  if (pid > 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
      run.peakRssKb = usage.ru_maxrss;
    }
  }
  run.output = ReadAll(outPath);
  run.errors = ReadAll(errPath);
  std::error_code ignored;
  std::filesystem::remove_all(outputDir, ignored);
  return run;
}

}  // namespace

ScratchDir::ScratchDir() {
  char path[] = "/tmp/veldrano-hardening-XXXXXX";
  if (mkdtemp(path) != nullptr)
    path_ = path;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  if (!path_.empty())
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = path_ + "/" + std::string(name);
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& cwd,
                const std::vector<std::string>& wrapper) {
  ScratchDir reportDir;
  const std::string report = reportDir.path() + "/report";
  std::vector<std::string> command = {VELDRANO_PEAK_RSS, report};
  command.insert(command.end(), wrapper.begin(), wrapper.end());
  command.push_back(VELDRANO_EXECUTABLE);
  command.insert(command.end(), arguments.begin(), arguments.end());
  // Built before the fork: the child of a process with threads may only make
  // async-signal-safe calls until it execs.
  std::vector<char*> argv;
  for (std::string& argument : command)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  ToolRun run = RunChild(cwd, [&argv] {
    execvp(argv[0], argv.data());
    return 127;
  });
  // The launcher's report replaces what the launcher's own end says.
  int status = 0;
  long peak = 0;
  if (run.exitCode == 0 && std::sscanf(ReadAll(report).c_str(), "%d %ld", &status, &peak) == 2) {
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.peakRssKb = peak;
  } else {
    run.exitCode = -1;
  }
  return run;
}

ToolRun RunSequenceInChild(const std::vector<std::string>& arguments, const std::string& cwd) {
  return RunChild(cwd, [&arguments] {
    std::vector<const char*> argv = {"veldrano"};
    for (const std::string& argument : arguments)
      argv.push_back(argument.c_str());
    int code = 0;
    {
      const ClientLibrary clientLibrary;
      code = RunSequence(static_cast<int>(argv.size()), argv.data(), stdout);
    }
    std::fflush(stdout);
    return code;
  });
}

std::string SettingsFileText(std::string_view host, std::string_view login,
                             std::string_view password, std::string_view dbSystem) {
  const std::string_view keys[] = {"NET8", "LOGIN", "PASS", "DB_SYSTEM"};
  const std::string_view values[] = {host, login, password, dbSystem};
  BlowfishContext context;
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const std::string number = std::to_string(i + 1);
    text += number + ";SETTINGS;\n" + number + ";" + std::string(keys[i]) + ";" +
            EncryptValue(values[i], kSettingsValueKey, &context) + "\n";
  }
  return text;
}

std::string WriteRunFiles(const ScratchDir& dir, std::string_view login, std::string_view password,
                          std::string_view statementFile, std::string_view dbSystem) {
  dir.Write("VELDRANO." + std::string(dbSystem) + ".INI", statementFile);
  return dir.Write("KD.INI", SettingsFileText("localhost", login, password, dbSystem));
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
