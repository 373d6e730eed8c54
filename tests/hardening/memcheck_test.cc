// The executable's complete run and each of its early ends under valgrind's memcheck: no invalid
// access, no use of an undefined value, and no leaked block. (Blocks still reachable at exit, such
// as the C++ runtime's emergency exception pool, are no leak and are not reported.)
#include <regex>
#include <string>
#include <vector>

#include "tool_server_test.h"

namespace veldrano::hardening {
namespace {

constexpr int kMemcheckFailed = 99;

class Memcheck : public ToolServerTest {};

TEST_F(Memcheck, EveryEndOfARunIsClean) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // the settings file's path is put second
    bool noServer;
    int exitCode;
    std::string output;  // a regular expression
  };
  const std::string settings =
      WriteFiles("[S]\nSQL001=UPDATE {t} SET status = 9, note = '$parm02' WHERE id = $parm01\n");
  const std::vector<Case> cases = {
      {"committed", {"S", "1", "O'Brien \\ x", "/D"}, false, 58, "[^]*SQL-Fehler : 0\n"},
      {"wrong count", {"S"}, false, 1, "[^]*Falsche Anzahl Parameter[^]*"},
      {"no server", {"S", "1"}, true, 0, "dbConnect_Status: 2002\n"},
      {"no statement", {"NONE", "1"}, false, 3, ""},
      {"statement failed", {"S", "1 +", "x"}, false, 4, "dbUpdate_Status: 1064\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin() + 1, settings);
    const ToolRun run = RunVeldrano(
        arguments, dir_.path(), c.noServer ? NoServerIn(dir_.path()) : EnvironmentChanges(),
        {VELDRANO_VALGRIND, "-q", "--error-exitcode=99", "--leak-check=full",
         "--show-leak-kinds=definite,indirect,possible",
         "--errors-for-leak-kinds=definite,indirect,possible", "--track-origins=yes"});
    EXPECT_NE(run.exitCode, kMemcheckFailed) << run.err;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Nothing but the reason line of a failed run: valgrind found nothing to say.
    EXPECT_EQ(run.err.empty(), c.exitCode == 58) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.empty() ? std::string::npos : run.err.size() - 1)
        << run.err;
    EXPECT_TRUE(run.err.empty() || run.err.starts_with("veldrano: ")) << run.err;
    EXPECT_TRUE(std::regex_match(run.out, std::regex(c.output))) << run.out;
  }
  EXPECT_EQ(Rows(), TemplateRowsWith(1, 9, Hex("O'Brien \\ x")));
}

}  // namespace
}  // namespace veldrano::hardening
