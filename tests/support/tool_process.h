// Runs a program (veldrano, veldrano-admin) as its callers do: a process of its own with the
// working directory, environment and standard input of the test's choosing, and collects what a
// caller and an observer can see: exit code or ending signal, both output streams whole, and
// optionally the program's peak memory.
//
// Safe to call from several threads at once: everything the child needs is built before the
// fork, and the streams go through files of the run's own, so no side can block on a pipe.
// Reports failure through its result and never throws.
#ifndef VELDRANO_TESTS_SUPPORT_TOOL_PROCESS_H_
#define VELDRANO_TESTS_SUPPORT_TOOL_PROCESS_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::test_support {

// Environment changes for one run: a value replaces the variable, nullopt removes it; every
// other variable is inherited from the test.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct ToolOptions {
  std::string workingDir{};          // empty: the test's own
  EnvironmentChanges environment{};  // applied to the inherited environment
  std::string input{};               // what standard input reads
  // Run instead of the program, with the program and its arguments after it (e.g. valgrind
  // and its options). Looked up in PATH unless it holds a '/'.
  std::vector<std::string> wrapper{};
  // Measure the peak resident set through a small launcher, so that the forked copy of the
  // test process does not count toward it. Without it, peakRssKb includes that copy.
  bool measurePeakRss = false;
};

struct ToolRun {
  int exitCode = -1;   // -1 when the process did not end normally (a signal, for instance)
  int signal = 0;      // the signal that ended it, or 0
  std::string out;     // standard output
  std::string err;     // standard error
  long peakRssKb = 0;  // the peak resident set in KiB (with a wrapper: the wrapper's)
};

// Runs `program` with `args` (argv[0] is `program`, looked up in PATH unless it holds a '/').
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const ToolOptions& options = {});

// Runs `body` in a forked child, set up like RunTool's (streams to files, standard input empty,
// `workingDir` unless empty); what `body` returns is the child's exit code. For code that must
// run in-process, e.g. with arguments longer than exec can pass. `body` flushes what it writes.
// REQUIRES: `body` makes only async-signal-safe calls if other threads are running.
ToolRun RunInChild(const std::string& workingDir, const std::function<int()>& body);

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_TOOL_PROCESS_H_
