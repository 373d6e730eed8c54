// veldrano-admin, tested through its executable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "settings/blowfish.h"
#include "settings/connection_settings.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"
#include "settings_file_text.h"
#include "tool_process.h"

namespace veldrano {
namespace {

using test_support::Enc;
using test_support::ReadFileBytes;
using test_support::RunTool;
using test_support::ScratchDir;
using test_support::ToolRun;

using namespace std::string_literals;

ToolRun RunAdmin(const ScratchDir& dir, const std::vector<std::string>& args,
                 std::string_view input) {
  return RunTool(VELDRANO_ADMIN_PATH, args,
                 {.workingDir = dir.path(), .input = std::string(input)});
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

mode_t Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(AdminEncrypt, PrintsValueText) {
  ScratchDir dir;
  for (const std::string text : {"db.example.org", "", "exactly8", "mit Leerzeichen; und ="}) {
    const ToolRun run = RunAdmin(dir, {"encrypt", text}, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, Enc(text) + "\n");
    BlowfishContext context;
    std::string plain;
    DecryptValue(Enc(text), &plain, kSettingsValueKey, &context);
    EXPECT_EQ(std::string(plain.c_str()), text);
  }
}

TEST(AdminWriteSettings, ReadBackByKey) {
  struct Case {
    const char* name;
    std::string input;
    ConnectionSettings expected;
  };
  const std::string longest(192, 'P');  // "3;PASS;" + 384 hex + "\n" is 392 characters
  const std::vector<Case> cases = {
      {"plain",
       "NET8=db.example.org\nLOGIN=app\nPASS=p;a=ss w0rd#\nDB_SYSTEM=MYSQL\n",
       {"db.example.org", "app", "p;a=ss w0rd#", "MYSQL"}},
      {"crlf, comments, blank lines, no final lf",
       "# connection\r\n\r\nDB_SYSTEM=MARIADB\r\nNET8=h\r\nPASS=\r\nLOGIN=u\r\nOTHER=x",
       {"h", "u", "", "MARIADB"}},
      {"value with cr inside and trailing blanks",
       "NET8=a\rb  \nLOGIN= u \n",
       {"a\rb  ", " u ", "", ""}},
      {"longest password that fits",
       "NET8=h\nLOGIN=u\nPASS=" + longest + "\nDB_SYSTEM=M\n",
       {"h", "u", longest, "M"}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path() + "/kd.ini";
    std::remove(path.c_str());
    const ToolRun run = RunAdmin(dir, {"write-settings", path}, c.input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Mode(path), 0600u);
    ConnectionSettings settings;
    FillConnectionSettings(path, &settings);
    EXPECT_EQ(settings.host, c.expected.host);
    EXPECT_EQ(settings.login, c.expected.login);
    EXPECT_EQ(settings.password, c.expected.password);
    EXPECT_EQ(settings.dbSystem, c.expected.dbSystem);
  }
}

TEST(AdminWriteSettings, FileFormat) {
  ScratchDir dir;
  const std::string path = dir.path() + "/kd.ini";
  ASSERT_EQ(RunAdmin(dir, {"write-settings", path}, "NET8=h\nLOGIN=u\n").exitCode, 0);
  EXPECT_EQ(ReadFileBytes(path),
            "1;SETTINGS;\n1;NET8;" + Enc("h") + "\n2;SETTINGS;\n2;LOGIN;" + Enc("u") + "\n");
}

TEST(AdminWriteSettings, RefusesWhatCannotBeReadBack) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // FILE is appended
    std::string input;
    int exitCode;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"key with semicolon", {}, "NET8=h\nLO;GIN=u\n", 1, "line 2: key must not hold ';'"},
      {"key with control character", {}, "NE\x1AT8=h\n", 1, "line 1: key must not hold"},
      {"empty key", {}, "=h\n", 1, "line 1: empty key"},
      {"no equals sign", {}, "NET8=h\nLOGIN\n", 1, "line 2: expected KEY=VALUE"},
      {"duplicate key",
       {},
       "NET8=a\nPASS=p\nNET8=b\n",
       1,
       "line 3: key NET8 already given on line 1"},
      {"password too long",
       {},
       "PASS=" + std::string(193, 'P') + "\n",
       1,
       "line 1: value of PASS is too long for a settings line (at most 192 bytes"},
      {"nul in value", {}, "PASS=a\0b\n"s, 1, "line 1: value must not hold a NUL byte"},
      {"no input", {}, "", 1, "no KEY=VALUE lines"},
      {"only comments", {}, "# nothing\n\n", 1, "no KEY=VALUE lines"},
      {"unknown option", {"--forse"}, "NET8=h\n", 2, "unknown option --forse"},
      {"two files", {"other.ini"}, "NET8=h\n", 2, "exactly one FILE"},
  };
  ScratchDir dir;
  const std::string path = dir.path() + "/kd.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"write-settings"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(path);
    const ToolRun run = RunAdmin(dir, args, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(path));
  }
}

TEST(AdminWriteSettings, ReplacesOnlyWithForce) {
  ScratchDir dir;
  const std::string path = dir.Write("kd.ini", "old content\n");
  chmod(path.c_str(), 0644);
  ToolRun run = RunAdmin(dir, {"write-settings", path}, "NET8=new\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("exists; use --force"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFileBytes(path), "old content\n");

  run = RunAdmin(dir, {"write-settings", "--force", path}, "NET8=new\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Mode(path), 0600u);
  ConnectionSettings settings;
  FillConnectionSettings(path, &settings);
  EXPECT_EQ(settings.host, "new");

  // A refused input leaves the existing file as it was, even with --force.
  run = RunAdmin(dir, {"write-settings", "--force", path}, "broken\n");
  EXPECT_EQ(run.exitCode, 1);
  FillConnectionSettings(path, &settings);
  EXPECT_EQ(settings.host, "new");
}

TEST(AdminUsage, MisuseAndHelp) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string errPart;
  };
  const std::vector<Case> cases = {
      {{}, 2, "no command given"},
      {{"--help"}, 0, ""},
      {{"decrypt", "x"}, 2, "unknown command 'decrypt'"},
      {{"encrypt"}, 2, "encrypt takes exactly one TEXT"},
      {{"encrypt", "a", "b"}, 2, "encrypt takes exactly one TEXT"},
      {{"write-settings"}, 2, "exactly one FILE"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const ToolRun run = RunAdmin(dir, c.args, "");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out.rfind("Usage: veldrano-admin COMMAND", 0), 0u) << run.out;
    EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace veldrano
