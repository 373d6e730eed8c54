// The opt-in run log through the executable: concurrent runs each leave one whole line, and a log
// that cannot be written changes nothing of a run but a line on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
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
                       "[BAD]\nSQL001=UPDATE {t} SET status = '$parm01' WHERE id = 1\n"
                       "[TWICE]\nSQL001=INSERT INTO {t} VALUES (6, '$parm01', 0, NULL), "
                       "(7, '$parm02', 0, NULL)\n")});
  }

  // Runs veldrano with the run log at `log`, on the server's socket unless `socket` names
  // another. A run that takes longer than 20 s is killed (a hang shows as a failure, not as a
  // stuck test).
  ToolRun Run(const std::vector<std::string>& args, const std::string& log,
              const std::string& socket = "") {
    dir_.Write("log.cnf", "[veldrano]\nlog = " + log + "\n");
    test_support::EnvironmentChanges environment = {
        {"VELDRANO_DEFAULTS_FILE", dir_.path() + "/log.cnf"}};
    if (!socket.empty()) {
      environment["MYSQL_UNIX_PORT"] = socket;
    }
    return RunTool(VELDRANO_EXECUTABLE, args,
                   {.workingDir = dir_.path(),
                    .environment = environment,
                    .wrapper = {"timeout", "-s", "KILL", "20"}});
  }

  // The log's lines.
  static std::vector<std::string> Lines(const std::string& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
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
  EXPECT_NE(line.find(" exit=4 error=1366 message=\"Incorrect integer value: '\xE2\x80\xA6' for "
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

// Only a regular file is a log: a FIFO (which nobody reads), a symbolic link and a directory at the
// log's path each cost one line on standard error, never the run's exit code nor its time, and
// the link's target is not written.
TEST_F(RunLogTest, OnlyARegularFileIsWritten) {
  const std::string fifo = dir_.path() + "/fifo.log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string target = dir_.Write("victim", "precious\n");
  const std::string link = dir_.path() + "/link.log";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  const std::string directory = dir_.path() + "/logs";
  ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);

  for (const std::string& log : {fifo, link, directory}) {
    SCOPED_TRACE(log);
    const auto started = std::chrono::steady_clock::now();
    const ToolRun run = Run({"INC", "KD.INI", "2"}, log);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.exitCode, 58);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("veldrano: cannot write the run log " + log + ": ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_LT(took, std::chrono::seconds(5));
  }
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious\n");
  EXPECT_EQ(Cell("status", 2), "3");
}

// A value that the server quotes back in its message, quotes of its own and all, never reaches the
// log in any form; a message that holds no value stays readable.
TEST_F(RunLogTest, ValuesNeverReachTheLog) {
  ASSERT_EQ(admin_.Execute(Sql("ALTER TABLE {t} ADD UNIQUE (name)")), 0u);
  const std::string log = dir_.path() + "/runs.log";
  const std::string value = "O'Brien, card 4111-1111-1111-1111";
  ToolRun run = Run({"TWICE", "KD.INI", value, value}, log);
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "dbUpdate_Status: 1062\n");

  run = Run({"INC", "KD.INI", "2"}, log, dir_.path() + "/no.sock");
  EXPECT_EQ(run.exitCode, 0);

  const std::vector<std::string> lines = Lines(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" error=1062 message=\"Duplicate entry '\xE2\x80\xA6' for key "),
            std::string::npos)
      << lines[0];
  for (const char* part : {"Brien", "4111", "card"}) {
    EXPECT_EQ(lines[0].find(part), std::string::npos) << part << " in " << lines[0];
  }
  EXPECT_NE(lines[1].find(" error=2002 message=\"Can't connect to local server through socket '"),
            std::string::npos)
      << lines[1];
}

}  // namespace
}  // namespace veldrano::integration
