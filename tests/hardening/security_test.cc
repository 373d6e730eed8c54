// What the tool must never do, whatever the path a run takes: show a connection secret outside
// the debug trace, write a file, or let a quoted parameter change what the statement means.
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tool_server_test.h"

namespace veldrano::hardening {
namespace {

constexpr char kSecretUser[] = "hx_Kp7user";
constexpr char kSecretPassword[] = "Pw-Zx9-secret";
constexpr char kSecretHost[] = "hx-secret-host.invalid";

class Security : public ToolServerTest {
 protected:
  void SetUp() override {
    ToolServerTest::SetUp();
    ASSERT_EQ(admin_.Execute(std::string("CREATE USER IF NOT EXISTS '") + kSecretUser +
                             "'@'localhost' IDENTIFIED BY '" + kSecretPassword + "'"),
              0u);
    ASSERT_EQ(
        admin_.Execute(std::string("GRANT ALL ON DEVAZOVI.* TO '") + kSecretUser + "'@'localhost'"),
        0u);
  }

  // Writes a settings file with the given values and the statement file for dbSystem MYSQL.
  std::string Files(std::string_view host, std::string_view password,
                    std::string_view statementFile) {
    return WriteRunFiles(dir_, {.host = std::string(host),
                                .login = kSecretUser,
                                .password = std::string(password),
                                .statementFile = Sql(statementFile)});
  }
};

TEST_F(Security, NoSecretInAnyOutputAndNoFileWrittenOnAnyPath) {
  struct Case {
    const char* name;
    std::string host;
    std::string password;
    std::string statementFile;
    std::vector<std::string> arguments;  // after the settings file's path
    bool noServer;
    int exitCode;
    std::string output;  // a regular expression
  };
  const std::string update = "[S]\nSQL001=UPDATE {t} SET status = 8 WHERE id = $parm01\n";
  const std::vector<Case> cases = {
      {"committed", "localhost", kSecretPassword, update, {"S", "1"}, false, 58, ""},
      {"no row changed", "localhost", kSecretPassword, update, {"S", "99"}, false, 58, ""},
      {"statement failed",
       "localhost",
       kSecretPassword,
       update,
       {"S", "1 +"},
       false,
       4,
       "dbUpdate_Status: 1064\n"},
      {"no section", "localhost", kSecretPassword, update, {"NONE", "1"}, false, 3, ""},
      {"wrong password",
       "localhost",
       "wrong-secret",
       update,
       {"S", "1"},
       false,
       0,
       "dbConnect_Status: 1045\n"},
      {"unknown host",
       kSecretHost,
       kSecretPassword,
       update,
       {"S", "1"},
       false,
       0,
       "dbConnect_Status: 200\\d\n"},
      {"no server",
       "localhost",
       kSecretPassword,
       update,
       {"S", "1"},
       true,
       0,
       "dbConnect_Status: 2002\n"},
      {"wrong count",
       "localhost",
       kSecretPassword,
       update,
       {},
       false,
       1,
       "[^]*Falsche Anzahl Parameter[^]*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string settings = Files(c.host, c.password, c.statementFile);
    std::vector<std::string> arguments = c.arguments;
    if (!arguments.empty())
      arguments.insert(arguments.begin() + 1, settings);
    else
      arguments = {"S"};
    const std::string before = DirectoryListing(dir_.path());
    const ToolRun run = RunVeldrano(arguments, dir_.path(),
                                    c.noServer ? NoServerIn(dir_.path()) : EnvironmentChanges());

    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(std::regex_match(run.out, std::regex(c.output))) << run.out;
    const std::string seen = run.out + run.err;
    for (const std::string& secret : {std::string(kSecretUser), c.password, c.host})
      EXPECT_EQ(seen.find(secret), std::string::npos) << secret;
    EXPECT_EQ(DirectoryListing(dir_.path()), before);
  }

  // The trace of /D does show them, so the strings above are the ones the tool holds.
  const ToolRun traced =
      RunVeldrano({"S", Files("localhost", kSecretPassword, update), "1", "/D"}, dir_.path());
  EXPECT_EQ(traced.exitCode, 58);
  EXPECT_NE(traced.out.find(kSecretPassword), std::string::npos);
  EXPECT_NE(traced.out.find(kSecretUser), std::string::npos);
}

// The system calls of a complete run open nothing for writing and create, rename or remove
// nothing, wherever it might be (checked only where strace can trace).
TEST_F(Security, ACompleteRunOpensNoFileForWriting) {
  if (std::string(VELDRANO_STRACE).empty())
    GTEST_SKIP() << "strace not found";
  ScratchDir traceDir;
  const std::string trace = traceDir.path() + "/trace";
  const std::string settings =
      Files("localhost", kSecretPassword, "[S]\nSQL001=UPDATE {t} SET status = 8 WHERE id = 1\n");
  const ToolRun run =
      RunVeldrano({"S", settings, "x"}, dir_.path(),
                  // LeakSanitizer cannot run under ptrace; the sanitizer build
                  // checks leaks in its other tests.
                  {{"ASAN_OPTIONS", "detect_leaks=0"}},
                  {VELDRANO_STRACE, "-f", "-qq", "-o", trace, "-e",
                   "trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,"
                   "unlink,unlinkat,truncate,link,linkat,symlink,symlinkat"});
  if (run.exitCode != 58 && run.err.find("ptrace") != std::string::npos)
    GTEST_SKIP() << "strace cannot trace here: " << run.err;
  ASSERT_EQ(run.exitCode, 58) << run.err;
  std::ifstream in(trace);
  std::stringstream calls;
  calls << in.rdbuf();
  const std::regex writing(
      "O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\\(|mkdir|rename|unlink|"
      "truncate|link\\(|linkat|symlink");
  std::string line;
  while (std::getline(calls, line))
    EXPECT_FALSE(std::regex_search(line, writing)) << line;
  EXPECT_EQ(Rows(), TemplateRowsWith(1, 8));
}

// Classic injection values in a quoted placeholder stay one literal: a condition that names them
// finds no row, and a value set from them is stored byte for byte in the one row meant.
TEST_F(Security, QuotedPlaceholderStaysOneLiteral) {
  const std::vector<std::string> values = {
      "x' OR '1'='1",
      "x' OR 1=1 -- ",
      "x' OR 1=1 #",
      "'; DROP TABLE items; --",
      "\\' OR 1=1 -- ",
      "x\\",
      "\\",
      "\\\\' OR ''='",
      "x\" OR \"1\"=\"1",
      "x'/* */OR/* */'1'='1",
      "%' OR name LIKE '%",
      "x'; UPDATE {t} SET status = 66; --",
      "\xbf' OR 1=1 -- ",
  };
  const std::string settings = WriteFiles(
      "[S]\nSQL001=UPDATE {t} SET status = 77 WHERE name = '$parm01' OR name = \"$parm02\"\n"
      "[SET]\nSQL001=UPDATE {t} SET note = '$parm01' WHERE id = 2 AND name = '$parm02'\n");
  for (const std::string& raw : values) {
    const std::string value = Sql(raw);
    SCOPED_TRACE(value);
    ASSERT_EQ(test_support::ResetTable(&admin_, table_), 0u);
    // A Windows-1252 byte (0xBF, the inverted question mark) arrives as its character, which the
    // latin1 columns store as the same byte.
    ToolRun run = RunVeldrano({"S", settings, value, value}, dir_.path());
    EXPECT_EQ(run.exitCode, 58);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Rows(), TemplateRows());

    run = RunVeldrano({"SET", settings, value, "Bruno"}, dir_.path());
    EXPECT_EQ(run.exitCode, 58);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Rows(), TemplateRowsWith(2, 0, Hex(value)));
  }
}

}  // namespace
}  // namespace veldrano::hardening
