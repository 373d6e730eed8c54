// The wrong-count path through the real executable: exact bytes and exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "tool_process.h"

namespace {

using veldrano::test_support::ReadFileBytes;
using veldrano::test_support::RunTool;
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

}  // namespace
