#include "tool_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string_view>

#include "scratch_dir.h"

extern char** environ;

namespace veldrano::test_support {
namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> ChildEnvironment(const EnvironmentChanges& changes) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (!changes.contains(std::string(text.substr(0, text.find('=')))))
      env.emplace_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value)
      env.push_back(name + "=" + *value);
  }
  return env;
}

// Forks; the child takes its streams from files in `streams` ("in" already written), moves to
// `workingDir` unless it is empty and ends with what `body` returns. The parent collects the
// outcome. Only open, dup2, chdir and close run before `body`, so that an exec in `body` keeps
// the child of a process with threads safe.
ToolRun ForkAndCollect(const ScratchDir& streams, const std::string& workingDir,
                       const std::function<int()>& body) {
  ToolRun run;
  const std::string in = streams.path() + "/in";
  const std::string out = streams.path() + "/out";
  const std::string err = streams.path() + "/err";
  const char* cwd = workingDir.empty() ? nullptr : workingDir.c_str();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0)
    return run;
  if (pid == 0) {
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 ||
        dup2(errFd, 2) < 0 || (cwd != nullptr && chdir(cwd) != 0))
      _exit(127);
    for (const int fd : {inFd, outFd, errFd}) {
      if (fd > 2)
        close(fd);
    }
    _exit(body());
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid) {
    if (WIFEXITED(status))
      run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
      run.signal = WTERMSIG(status);
    run.peakRssKb = usage.ru_maxrss;
  }
  run.out = ReadFileBytes(out);
  run.err = ReadFileBytes(err);
  return run;
}

}  // namespace

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const ToolOptions& options) {
  const ScratchDir streams;
  if (streams.path().empty())
    return ToolRun();
  streams.Write("in", options.input);
  const std::string report = streams.path() + "/report";

  std::vector<std::string> argv;
  if (options.measurePeakRss)
    argv = {VELDRANO_PEAK_RSS, report};
  argv.insert(argv.end(), options.wrapper.begin(), options.wrapper.end());
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = ChildEnvironment(options.environment);
  // Built before the fork: the child of a process with threads may only make
  // async-signal-safe calls until it execs.
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);
  ToolRun run = ForkAndCollect(streams, options.workingDir, [&] {
    execvpe(argvPointers[0], argvPointers.data(), envPointers.data());
    return 127;
  });
  if (options.measurePeakRss) {
    // The launcher's report replaces what the launcher's own end says.
    int status = 0;
    long peak = 0;
    if (run.exitCode == 0 &&
        std::sscanf(ReadFileBytes(report).c_str(), "%d %ld", &status, &peak) == 2) {
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      run.peakRssKb = peak;
    } else {
      run.exitCode = -1;
    }
  }
  return run;
}

ToolRun RunInChild(const std::string& workingDir, const std::function<int()>& body) {
  const ScratchDir streams;
  if (streams.path().empty())
    return ToolRun();
  streams.Write("in", "");
  return ForkAndCollect(streams, workingDir, body);
}

}  // namespace veldrano::test_support
