// The opt-in run log through the executable: concurrent runs each leave one whole line, and a log
// that cannot be written changes nothing of a run but a line on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "run_files.h"
#include "scratch_dir.h"
#include "server_test.h"
#include "test_server.h"
#include "tool_process.h"

namespace veldrano::integration {
namespace {

using test_support::RunTool;
using test_support::ScratchDir;
using test_support::ToolRun;

class RunLogTest : public test_support::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    test_support::WriteRunFiles(
        dir_, {.host = "",
               .login = test_support::kTestUser,
               .password = test_support::kTestPassword,
               .statementFile =
                   Sql("[INC]\nSQL001=UPDATE {t} SET status = status + 1 WHERE id = $parm01\n"
                       "[BAD]\nSQL001=UPDATE {t} SET status = '$parm01' WHERE id = 1\n")});
  }

  // Runs veldrano with the run log at `log`.
  ToolRun Run(const std::vector<std::string>& args, const std::string& log) {
    dir_.Write("log.cnf", "[veldrano]\nlog = " + log + "\n");
    return RunTool(VELDRANO_EXECUTABLE, args,
                   {.workingDir = dir_.path(),
                    .environment = {{"VELDRANO_DEFAULTS_FILE", dir_.path() + "/log.cnf"}}});
  }

  ScratchDir dir_;
};

const std::regex kLine(
    "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ section=\"INC\" settings=\"KD.INI\" exit=58 "
    "error=0 message=\"\" rows=1 attempts=1 duration_ms=\\d+");

TEST_F(RunLogTest, ConcurrentRunsLeaveOneWholeLineEach) {
  constexpr int kLoops = 8;
  constexpr int kRuns = 100;
  const std::string log = dir_.path() + "/runs.log";
  dir_.Write("log.cnf", "[veldrano]\nlog = " + log + "\n");
  std::vector<std::thread> loops;
  std::vector<int> failures(kLoops, 0);
  for (int loop = 0; loop < kLoops; ++loop) {
    loops.emplace_back([&, loop] {
      for (int run = 0; run < kRuns; ++run) {
        const ToolRun result =
            RunTool(VELDRANO_EXECUTABLE, {"INC", "KD.INI", "3"},
                    {.workingDir = dir_.path(),
                     .environment = {{"VELDRANO_DEFAULTS_FILE", dir_.path() + "/log.cnf"}}});
        failures[loop] += result.exitCode != 58 || !result.err.empty();
      }
    });
  }
  for (std::thread& loop : loops) {
    loop.join();
  }
  for (int loop = 0; loop < kLoops; ++loop) {
    EXPECT_EQ(failures[loop], 0) << "loop " << loop;
  }
  std::ifstream in(log);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    EXPECT_TRUE(std::regex_match(line, kLine)) << line;
  }
  EXPECT_EQ(lines, kLoops * kRuns);
  struct stat status {};
  ASSERT_EQ(stat(log.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(Cell("status", 3), std::to_string(1 + kLoops * kRuns));
}

TEST_F(RunLogTest, MessagesWithoutValuesAndUnwritableLogs) {
  const std::string log = dir_.path() + "/runs.log";
  ToolRun run = Run({"BAD", "KD.INI", "geheim"}, log);
  EXPECT_EQ(run.exitCode, 4);
  std::ifstream in(log);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_NE(line.find(" exit=4 error=1366 message=\"the statement failed: Incorrect integer value: "
                      "'\xE2\x80\xA6' for "
                      "column"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find("geheim"), std::string::npos) << line;

  // A directory in place of the file, and a file in a directory that does not exist: the run
  // ends as it would without a log, and says so on standard error once.
  for (const std::string& unwritable : {dir_.path(), dir_.path() + "/none/runs.log"}) {
    SCOPED_TRACE(unwritable);
    run = Run({"INC", "KD.INI", "2"}, unwritable);
    EXPECT_EQ(run.exitCode, 58);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("veldrano: cannot write the run log " + unwritable + ": ", 0), 0u)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  }
}

// A run that ends before connecting names why in its log line: an empty LOGIN, and, where the
// settings file could not be read, the file and the system's reason first. Its console and exit
// code stay those of a refused login.
TEST_F(RunLogTest, RunEndedBeforeConnectingNamesTheRealReason) {
  const std::string log = dir_.path() + "/runs.log";
  const struct {
    std::string settings;
    std::string message;
  } cases[] = {
      {"MISSING.INI", "cannot read the settings file MISSING.INI (working directory " +
                          dir_.path() +
                          "): No such file or directory; LOGIN is empty: refused without "
                          "connecting"},
      {dir_.path(), "cannot read the settings file " + dir_.path() +
                        ": Is a directory; LOGIN is empty: refused without connecting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    std::remove(log.c_str());
    const ToolRun run = Run({"INC", c.settings, "1"}, log);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "dbConnect_Status: 1045\n");
    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find(" exit=0 error=1045 message=\"" + c.message + "\" "), std::string::npos)
        << line;
  }
}

}  // namespace
}  // namespace veldrano::integration
