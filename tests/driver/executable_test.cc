// The wrong-count path through the real executable: exact bytes and exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "tool_process.h"

namespace {

using veldrano::test_support::ReadFileBytes;
using veldrano::test_support::RunTool;
using veldrano::test_support::ScratchDir;
using veldrano::test_support::ToolRun;

TEST(Executable, WrongArgumentCountEndsWithOneAndReadsNoFile) {
  const std::string expected =
      ReadFileBytes(std::string(VELDRANO_DRIVER_GOLDEN_DIR) + "/wrong_argument_count.txt");
  const std::vector<std::vector<std::string>> argumentLists = {
      {}, {"GETTERM"}, {"GETTERM", "/nonexistent/KD.INI"}, {"/D", "/D"}};
  for (const std::vector<std::string>& arguments : argumentLists) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ToolRun run = RunTool(VELDRANO_EXECUTABLE, arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, expected);
  }
}

TEST(Executable, HelpAndVersionAloneEndWithZero) {
  ToolRun run = RunTool(VELDRANO_EXECUTABLE, {"--version"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "veldrano " VELDRANO_PROJECT_VERSION "\n");
  EXPECT_EQ(run.err, "");
  run = RunTool(VELDRANO_EXECUTABLE, {"--help"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, ReadFileBytes(std::string(VELDRANO_DRIVER_GOLDEN_DIR) + "/help.txt"));
  EXPECT_EQ(run.err, "");
}

// Only the exact argument, alone, is answered; every other command line is a run's.
TEST(Executable, HelpAndVersionOtherwiseAreArgumentsAsEver) {
  const std::string wrongCount =
      ReadFileBytes(std::string(VELDRANO_DRIVER_GOLDEN_DIR) + "/wrong_argument_count.txt");
  const std::vector<std::vector<std::string>> argumentLists = {{"--help", "KD.INI"},
                                                               {"GETTERM", "--version"},
                                                               {"-h"},
                                                               {"--HELP"},
                                                               {"-V"},
                                                               {"help"},
                                                               {"--version "},
                                                               {"/?"}};
  for (const std::vector<std::string>& arguments : argumentLists) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ToolRun run = RunTool(VELDRANO_EXECUTABLE, arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, wrongCount);
  }
  // Three arguments: "--help" is the section name of a run, which here finds no settings file
  // and so no login.
  ScratchDir dir;
  const ToolRun run =
      RunTool(VELDRANO_EXECUTABLE, {"--help", "/nonexistent/KD.INI", "--version"},
              {.workingDir = dir.path(),
               .environment = {{"VELDRANO_DEFAULTS_FILE", dir.Write("empty.cnf", "")}}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "dbConnect_Status: 1045\n");
}

}  // namespace
