// The real executable: the wrong-count path's exact bytes and exit code, and which runs start
// the client library.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "settings_file_text.h"
#include "tool_process.h"

namespace {

using veldrano::test_support::ReadFileBytes;
using veldrano::test_support::RunTool;
using veldrano::test_support::ScratchDir;
using veldrano::test_support::SettingsFileText;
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

// A run that ends before connecting (an empty LOGIN, also from a missing settings file) never
// starts the client library and with it the TLS library; a run that connects starts it (the
// library's own connection set-up asks to start it again, which is then a no-op).
TEST(Executable, OnlyARunThatConnectsStartsTheClientLibrary) {
  if (VELDRANO_SANITIZED) {
    GTEST_SKIP() << "the sanitizer runtime must be loaded first: no library can be preloaded";
  }
  if (VELDRANO_STATIC_CLIENT) {
    GTEST_SKIP() << "the client library is linked in: a preloaded library cannot see it start";
  }
  ScratchDir dir;
  dir.Write("KD.INI", SettingsFileText("127.0.0.1", "someone", "secret", "MYSQL"));
  dir.Write("EMPTY.INI", SettingsFileText("127.0.0.1", "", "secret", "MYSQL"));
  dir.Write("VELDRANO.MYSQL.INI", "[S]\nSQL001=UPDATE t SET a = 1\n");
  // Port 1 on loopback: the connection is refused at once.
  const std::string options = dir.Write("my.cnf", "[client]\nport=1\n");
  const std::string note = dir.path() + "/starts";
  const struct {
    const char* settings;
    bool starts;
  } cases[] = {{"MISSING.INI", false}, {"EMPTY.INI", false}, {"KD.INI", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    std::remove(note.c_str());
    const ToolRun run = RunTool(VELDRANO_EXECUTABLE, {"S", c.settings, "1"},
                                {.workingDir = dir.path(),
                                 .environment = {{"LD_PRELOAD", VELDRANO_LIBRARY_START_PROBE},
                                                 {"VELDRANO_LIBRARY_START_NOTE", note},
                                                 {"VELDRANO_DEFAULTS_FILE", options},
                                                 {"MYSQL_TCP_PORT", std::nullopt}}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("dbConnect_Status: ", 0), 0u) << run.out;
    EXPECT_EQ(!ReadFileBytes(note).empty(), c.starts);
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
