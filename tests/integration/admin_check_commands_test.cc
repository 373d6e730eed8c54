// veldrano-admin show-settings and preview through the executable: what an
// operator sees for settings and statement files, exactly. Neither command
// connects, so these tests need no server.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "expand.h"
#include "scratch_dir.h"
#include "settings_file_text.h"
#include "test_names.h"
#include "tool_process.h"

namespace veldrano::integration {
namespace {

using test_support::CaseName;
using test_support::Enc;
using test_support::RunTool;
using test_support::ScratchDir;
using test_support::SettingsFileText;
using test_support::ToolOptions;
using test_support::ToolRun;

const std::string kFourValues = SettingsFileText({{"NET8", "db.example.org"},
                                                  {"LOGIN", "kalderion"},
                                                  {"PASS", "geheim"},
                                                  {"DB_SYSTEM", "MYSQL"}});

struct ShowCase {
  const char* name;
  std::string file;  // "{dir}" (the directory) and "{missing}" stand for no file
  int exitCode;
  std::string out;
  std::string err = {};
};

void PrintTo(const ShowCase& c, std::ostream* os) {
  *os << c.name;
}

const ShowCase kShowCases[] = {
    {.name = "every value found by its key",
     .file = kFourValues,
     .exitCode = 0,
     .out = "Settings file {path}, as veldrano reads it:\n"
            "NET8       host      'db.example.org'\n"
            "           record 1 (lines 1-2): number 1, section 'SETTINGS', key 'NET8'; "
            "found by its key\n"
            "LOGIN      login     'kalderion'\n"
            "           record 2 (lines 3-4): number 2, section 'SETTINGS', key 'LOGIN'; "
            "found by its key\n"
            "PASS       password  ********\n"
            "           record 3 (lines 5-6): number 3, section 'SETTINGS', key 'PASS'; "
            "found by its key\n"
            "DB_SYSTEM  dbSystem  'MYSQL'\n"
            "           record 4 (lines 7-8): number 4, section 'SETTINGS', key 'DB_SYSTEM'; "
            "found by its key\n"
            "Statement file: './VELDRANO.MYSQL.INI' (in the working directory of the run)\n"},
    {.name = "a record with number 0 is taken for every key",
     .file = "7;S;\n0;NOTE;" + Enc("oops") + "\n" + kFourValues,
     .exitCode = 0,
     .out = "Settings file {path}, as veldrano reads it:\n"
            "NET8       host      'oops'\n"
            "           record 1 (lines 1-2): number 0, section 'S', key 'NOTE'; taken NOT by its "
            "key but because its number reads as 0 (every lookup takes such a record)\n"
            "LOGIN      login     'oops'\n"
            "           record 1 (lines 1-2): number 0, section 'S', key 'NOTE'; taken NOT by its "
            "key but because its number reads as 0 (every lookup takes such a record)\n"
            "PASS       password  ********\n"
            "           record 1 (lines 1-2): number 0, section 'S', key 'NOTE'; taken NOT by its "
            "key but because its number reads as 0 (every lookup takes such a record)\n"
            "DB_SYSTEM  dbSystem  'oops'\n"
            "           record 1 (lines 1-2): number 0, section 'S', key 'NOTE'; taken NOT by its "
            "key but because its number reads as 0 (every lookup takes such a record)\n"
            "Statement file: './VELDRANO.oops.INI' (in the working directory of the run)\n"},
    {.name = "an empty section takes keys that come later, blank lines take everything",
     .file =
         "1;SETTINGS;\n1;NET8;" + Enc("h") + "\n2;no second semicolon\n2;X;" + Enc("x") + "\n\n\n",
     .exitCode = 0,
     .out = "Settings file {path}, as veldrano reads it:\n"
            "NET8       host      'h'\n"
            "           record 1 (lines 1-2): number 1, section 'SETTINGS', key 'NET8'; "
            "found by its key\n"
            "LOGIN      login     'x'\n"
            "           record 2 (lines 3-4): number 2, section '', key 'X'; taken NOT by its key "
            "but because its section is empty (every lookup takes such a record)\n"
            "PASS       password  ********\n"
            "           record 2 (lines 3-4): number 2, section '', key 'X'; taken NOT by its key "
            "but because its section is empty (every lookup takes such a record)\n"
            "DB_SYSTEM  dbSystem  'x'\n"
            "           record 2 (lines 3-4): number 2, section '', key 'X'; taken NOT by its key "
            "but because its section is empty (every lookup takes such a record)\n"
            "Statement file: './VELDRANO.x.INI' (in the working directory of the run)\n"},
    {.name = "two blank lines at the start hide every value",
     .file = "\n\n" + kFourValues,
     .exitCode = 0,
     .out = "Settings file {path}, as veldrano reads it:\n"
            "NET8       host      ''\n"
            "           record 1 (lines 1-2): number 0, section '', key ''; taken NOT by its key "
            "but because its section is empty and its number reads as 0 (every lookup takes such "
            "a record)\n"
            "LOGIN      login     ''\n"
            "           record 1 (lines 1-2): number 0, section '', key ''; taken NOT by its key "
            "but because its section is empty and its number reads as 0 (every lookup takes such "
            "a record)\n"
            "PASS       password  (empty)\n"
            "           record 1 (lines 1-2): number 0, section '', key ''; taken NOT by its key "
            "but because its section is empty and its number reads as 0 (every lookup takes such "
            "a record)\n"
            "DB_SYSTEM  dbSystem  ''\n"
            "           record 1 (lines 1-2): number 0, section '', key ''; taken NOT by its key "
            "but because its section is empty and its number reads as 0 (every lookup takes such "
            "a record)\n"
            "LOGIN is empty: veldrano will refuse to connect (dbConnect_Status: 1045, exit code "
            "0)\n"
            "Statement file: './VELDRANO..INI' (in the working directory of the run)\n"},
    {.name = "missing keys, an empty password and bytes that need showing",
     .file = SettingsFileText({{"LOGIN", "it's\\me\t"}, {"PASS", ""}}),
     .exitCode = 0,
     .out = "Settings file {path}, as veldrano reads it:\n"
            "NET8       host      ''\n"
            "           no record taken: none has key NET8, an empty section or number 0; the "
            "value is empty\n"
            "LOGIN      login     'it\\'s\\\\me\\t'\n"
            "           record 1 (lines 1-2): number 1, section 'SETTINGS', key 'LOGIN'; "
            "found by its key\n"
            "PASS       password  (empty)\n"
            "           record 2 (lines 3-4): number 2, section 'SETTINGS', key 'PASS'; "
            "found by its key\n"
            "DB_SYSTEM  dbSystem  ''\n"
            "           no record taken: none has key DB_SYSTEM, an empty section or number 0; the "
            "value is empty\n"
            "Statement file: './VELDRANO..INI' (in the working directory of the run)\n"},
    {.name = "missing file",
     .file = "{missing}",
     .exitCode = 1,
     .out = "",
     .err =
         "veldrano-admin: show-settings: cannot read {path}: No such file or directory; "
         "veldrano would find four empty values and refuse to connect (dbConnect_Status: 1045)\n"},
    {.name = "directory",
     .file = "{dir}",
     .exitCode = 1,
     .out = "",
     .err = "veldrano-admin: show-settings: cannot read {path}: Is a directory; veldrano would "
            "find four empty values and refuse to connect (dbConnect_Status: 1045)\n"},
};

class ShowSettingsTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowSettingsTest, Shows) {
  const ShowCase& c = GetParam();
  ScratchDir dir;
  std::string path = dir.path() + "/KD.INI";
  if (c.file == "{dir}") {
    path = dir.path();
  } else if (c.file != "{missing}") {
    dir.Write("KD.INI", c.file);
  }
  const ToolRun run =
      RunTool(VELDRANO_ADMIN_EXECUTABLE, {"show-settings", path}, {.workingDir = dir.path()});
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.out, Expand(c.out, {{"path", path}}));
  EXPECT_EQ(run.err, Expand(c.err, {{"path", path}}));
  // The password never shows.
  EXPECT_EQ(run.out.find("geheim"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShowSettingsTest, ::testing::ValuesIn(kShowCases),
                         CaseName<ShowCase>);

constexpr char kStatementFile[] =
    "[GETTERM]\n"
    "SQL001=UPDATE terms SET note = '$parm01', title = \"$parm02\"\n"
    "SQL002=WHERE id IN ($parm03) -- $parm04\n"
    "[PLAIN]\n"
    "SQL001=UPDATE terms SET status = $parm01 WHERE id = $parm02\n";

struct PreviewCase {
  const char* name;
  std::vector<std::string> args;  // after "preview"; "{settings}" is the settings file
  bool settingsFile = true;
  const char* statementName = "VELDRANO.MYSQL.INI";  // nullptr: no statement file
  int exitCode = 0;
  std::string out = {};
  std::string err = {};
};

void PrintTo(const PreviewCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr char kEscapeNote[] =
    "veldrano-admin: preview: note: {n} value(s) in quoted literals escaped without a connection "
    "(mysql_escape_string: backslash escapes, utf8mb4); veldrano escapes with its connection, "
    "which differs under NO_BACKSLASH_ESCAPES or ANSI_QUOTES\n";
constexpr char kWarning[] = "veldrano-admin: preview: warning: ";

const PreviewCase kPreviewCases[] = {
    {.name = "quoted values escaped, others verbatim, options dropped",
     .args = {"GETTERM", "{settings}", "O'Brien \\ C:\\temp", "/D", "sagt \"ja\"", "1, 2", "/d",
              "x' OR '1'='1"},
     .out = " UPDATE terms SET note = 'O\\'Brien \\\\ C:\\\\temp', title = \"sagt \\\"ja\\\"\" "
            "WHERE id IN (1, 2) -- x' OR '1'='1 \n",
     .err = kWarning +
            std::string("placeholder $parm02 stands inside \"...\": a string literal, but an "
                        "identifier where the server runs with ANSI_QUOTES\n") +
            Expand(kEscapeNote, {{"n", "2"}})},
    {.name = "no quoted placeholder, no note; a value without a placeholder",
     .args = {"PLAIN", "{settings}", "3", "4711", "extra"},
     .out = " UPDATE terms SET status = 3 WHERE id = 4711 \n",
     .err = kWarning + std::string("value 3 has no placeholder $parm03 in the statement: it is not "
                                   "used\n")},
    {.name = "placeholders without parameters stay",
     .args = {"PLAIN", "{settings}"},
     .out = " UPDATE terms SET status = $parm01 WHERE id = $parm02 \n",
     .err = kWarning +
            std::string("placeholder $parm01 has no value: it reaches the server as it stands\n") +
            kWarning +
            std::string("placeholder $parm02 has no value: it reaches the server as it stands\n")},
    {.name = "a value that escaping leaves alone needs no note",
     .args = {"GETTERM", "{settings}", "done", "x", "1", "2"},
     .out = " UPDATE terms SET note = 'done', title = \"x\" WHERE id IN (1) -- 2 \n",
     .err = kWarning + std::string("placeholder $parm02 stands inside \"...\": a string literal, "
                                   "but an identifier where the server runs with ANSI_QUOTES\n")},
    {.name = "no such section",
     .args = {"NOSUCH", "{settings}", "1"},
     .exitCode = 3,
     .err = "veldrano-admin: preview: no statement: ./VELDRANO.MYSQL.INI (working directory "
            "{dir}) has no section 'NOSUCH'; veldrano would end with exit code 3\n"},
    {.name = "no statement file",
     .args = {"GETTERM", "{settings}"},
     .statementName = nullptr,
     .exitCode = 3,
     .err = "veldrano-admin: preview: no statement: ./VELDRANO.MYSQL.INI (working directory "
            "{dir}): No such file or directory; veldrano would end with exit code 3\n"},
    {.name = "no settings file reads the statement file of the empty tag",
     .args = {"PLAIN", "{settings}", "1", "2"},
     .settingsFile = false,
     .statementName = "VELDRANO..INI",
     .out = " UPDATE terms SET status = 1 WHERE id = 2 \n",
     .err = "veldrano-admin: preview: warning: cannot read {settings}: No such file or directory; "
            "DB_SYSTEM is empty\n"},
    {.name = "section and file are needed",
     .args = {"GETTERM"},
     .exitCode = 2,
     .err = "veldrano-admin: preview takes SECTION FILE [PARAMETER...]\n"},
};

class PreviewTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewTest, Prints) {
  const PreviewCase& c = GetParam();
  ScratchDir dir;
  const std::string settings = dir.path() + "/KD.INI";
  if (c.settingsFile) {
    dir.Write("KD.INI", kFourValues);
  }
  if (c.statementName != nullptr) {
    dir.Write(c.statementName, kStatementFile);
  }
  std::vector<std::string> args = {"preview"};
  for (const std::string& arg : c.args) {
    args.push_back(Expand(arg, {{"settings", settings}}));
  }
  // An empty option file of the test's own, so that the machine's option files play no part.
  const ToolRun run =
      RunTool(VELDRANO_ADMIN_EXECUTABLE, args,
              {.workingDir = dir.path(),
               .environment = {{"VELDRANO_DEFAULTS_FILE", dir.Write("empty.cnf", "")}}});
  EXPECT_EQ(run.exitCode, c.exitCode);
  if (c.exitCode == 2) {
    EXPECT_NE(run.out.find("Usage: veldrano-admin"), std::string::npos);
  } else {
    EXPECT_EQ(run.out, c.out);
  }
  EXPECT_EQ(run.err, Expand(c.err, {{"settings", settings}, {"dir", dir.path()}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewTest, ::testing::ValuesIn(kPreviewCases),
                         CaseName<PreviewCase>);

// preview and check read the option files a run reads, unless --defaults-file names the only one
// or --no-defaults reads none; here the files decide how a Windows-1252 value is judged.
TEST(OptionFileOptions, PreviewAndCheckReadTheFilesNamed) {
  ScratchDir dir;
  const std::string settings = dir.Write("KD.INI", kFourValues);
  dir.Write("VELDRANO.MYSQL.INI", kStatementFile);
  const std::string utf8 = dir.Write("utf8.cnf", "[veldrano]\ntext-encoding=utf8\n");
  const std::string usual = dir.Write("usual.cnf", "[veldrano]\nretries=20\n");
  const ToolOptions options = {.workingDir = dir.path(),
                               .environment = {{"VELDRANO_DEFAULTS_FILE", usual}}};
  const std::string usualWarning = "veldrano: invalid value '20' for 'retries' in [veldrano] (" +
                                   usual +
                                   ":2): 0 to 10; "
                                   "ignored\n";
  const std::string converted =
      "veldrano-admin: preview: value 1: Windows-1252, converted to UTF-8\n";
  const std::string refused =
      "veldrano-admin: preview: warning: value 1 has a byte at offset 0 that is not valid in the "
      "declared text-encoding: the run would be refused (dbUpdate_Status: 1366)\n";

  ToolRun run =
      RunTool(VELDRANO_ADMIN_EXECUTABLE, {"preview", "PLAIN", settings, "\xfc", "2"}, options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, usualWarning + converted);
  run = RunTool(VELDRANO_ADMIN_EXECUTABLE,
                {"preview", "--defaults-file=" + utf8, "PLAIN", settings, "\xfc", "2"}, options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, refused);
  run = RunTool(VELDRANO_ADMIN_EXECUTABLE,
                {"preview", "--no-defaults", "PLAIN", settings, "\xfc", "2"}, options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, " UPDATE terms SET status = \xc3\xbc WHERE id = 2 \n");
  EXPECT_EQ(run.err, converted);
  // "--" ends the options: a section may start with "--".
  run = RunTool(VELDRANO_ADMIN_EXECUTABLE, {"preview", "--no-defaults", "--", "--PLAIN", settings},
                options);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.err.find("has no section '--PLAIN'"), std::string::npos) << run.err;

  // check, without a login so that it does not connect, reports the files it read.
  const std::string noLogin = dir.Write(
      "NOLOGIN.INI",
      SettingsFileText({{"NET8", "h"}, {"LOGIN", ""}, {"PASS", ""}, {"DB_SYSTEM", "MYSQL"}}));
  run = RunTool(VELDRANO_ADMIN_EXECUTABLE,
                {"check", "--defaults-file=" + utf8, "PLAIN", noLogin, "1", "2"}, options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(
      run.out.find("\noption files: " + utf8 + "\noption: text-encoding=utf8 (" + utf8 + ":2)\n"),
      std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("retries"), std::string::npos) << run.out;
  run = RunTool(VELDRANO_ADMIN_EXECUTABLE, {"check", "--no-defaults", "PLAIN", noLogin}, options);
  EXPECT_NE(run.out.find("\noption files: none\n"), std::string::npos) << run.out;
  // Without options, the warnings about the files read are findings of their own.
  run = RunTool(VELDRANO_ADMIN_EXECUTABLE, {"check", "PLAIN", noLogin}, options);
  EXPECT_NE(run.out.find("\nwarning: " + usualWarning), std::string::npos) << run.out;
}

}  // namespace
}  // namespace veldrano::integration
