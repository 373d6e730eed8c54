// The wrong-count path through the real executable: exact bytes and exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;
};

RunResult RunVeldrano(const std::string& arguments) {
  const std::string command = std::string(VELDRANO_EXECUTABLE) + " " + arguments;
  RunResult result;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return result;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    result.output.append(chunk, n);
  }
  const int status = pclose(pipe);
  if (WIFEXITED(status))
    result.exitCode = WEXITSTATUS(status);
  return result;
}

TEST(Executable, WrongArgumentCountEndsWithOneAndReadsNoFile) {
  std::ifstream in(std::string(VELDRANO_DRIVER_GOLDEN_DIR) + "/wrong_argument_count.txt",
                   std::ios::binary);
  std::ostringstream expected;
  expected << in.rdbuf();
  for (const char* arguments : {"", "GETTERM", "GETTERM /nonexistent/KD.INI", "/D /D"}) {
    SCOPED_TRACE(arguments);
    const RunResult result = RunVeldrano(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, expected.str());
  }
}

}  // namespace
