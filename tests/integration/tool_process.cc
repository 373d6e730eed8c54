/*
 * Runs a tool as a child process for integration tests and provides the scratch files, settings
 * text and placeholder expansion that those runs use. RunTool builds argv and an environment (the
 * current one with the given changes applied), forks, points the child's standard streams at files
 * in a ScratchDir and execs. It then waits for the child and reads the output files back.
 * ScratchDir creates a temporary directory with mkdtemp and deletes it recursively in its
 * destructor.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "settings/blowfish.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"

extern char** environ;

namespace veldrano::integration {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each pointer points into the buffer of a string in `texts`, so `texts` must outlive the result
// and stay unchanged. The trailing nullptr ends the array, as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& workingDir, const EnvironmentChanges& environment,
                std::string_view input) {
  // The streams go through files, so that neither side can block on a pipe.
  const ScratchDir streams;
  const std::string in = streams.Write("in", input);
  const std::string out = streams.path() + "/out";
  const std::string err = streams.path() + "/err";

  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env;
  // An inherited variable is dropped when its name (the text before the first '=') is a key in
  // `environment`. This happens both when the key has a value, which replaces the variable, and
  // when it is nullopt, which only removes it.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (!environment.contains(std::string(text.substr(0, text.find('='))))) {
      env.emplace_back(text);
    }
  }
  for (const auto& [name, value] : environment) {
    if (value) {
      env.push_back(name + "=" + *value);
    }
  }
  // The pointer arrays are built before fork, so the child needs no allocation before execve.
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);

  ToolRun run;
  const pid_t pid = fork();
  // If fork fails, the run has exitCode -1 and empty out and err.
  if (pid < 0) {
    return run;
  }
  if (pid == 0) {
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 ||
        dup2(errFd, 2) < 0 || chdir(workingDir.c_str()) != 0) {
      // Exit code 127 means setup failed, or execve failed further down. A program that itself
      // exits with 127 looks the same.
      _exit(127);
    }
    // execve does not search PATH, so `program` must be a path.
    execve(argvPointers[0], argvPointers.data(), envPointers.data());
    _exit(127);
  }
  int status = 0;
  // A child killed by a signal, or a failed waitpid, leaves exitCode at -1.
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.out = ReadWhole(out);
  run.err = ReadWhole(err);
  return run;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veldrano-it-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place. On failure path_ stays empty, and the destructor then
  // removes nothing.
  if (mkdtemp(pattern.data()) != nullptr) {
    path_ = pattern;
  }
}

ScratchDir::~ScratchDir() {
  if (!path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
}

std::string ScratchDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = path_ + "/" + std::string(name);
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string SettingsFileText(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text;
  BlowfishContext context;
  // Records are numbered from 1, and one BlowfishContext serves every entry. For example, {{"A",
  // "x"}} gives "1;SETTINGS;\n1;A;" followed by the encrypted value and a newline.
  int number = 0;
  for (const auto& [key, value] : entries) {
    const std::string k = std::to_string(++number);
    text += k + ";SETTINGS;\n";
    text += k + ";" + key + ";" + EncryptValue(value, kSettingsValueKey, &context) + "\n";
  }
  return text;
}

std::string Expand(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    const std::string token = "{" + name + "}";
    for (size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size())) {
      text.replace(at, token.size(), value);
    }
  }
  return text;
}

}  // namespace veldrano::integration
