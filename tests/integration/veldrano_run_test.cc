// Whole runs of the veldrano executable against the test server: for each
// scenario its settings file, statement file, arguments, exit code, exact
// standard output, the SQL texts the server received from the run, and the
// table afterwards. Each scenario gets a table copy, a database user and a
// working directory of its own, so the server's log of that user is exactly
// the run's traffic and scenarios may run in parallel.
//
// Where a statement reached the server, `veldrano-admin preview` with the
// same arguments in the same directory must print that statement.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "expand.h"
#include "run_files.h"
#include "scratch_dir.h"
#include "server_test.h"
#include "settings_file_text.h"
#include "test_accounts.h"
#include "test_names.h"
#include "test_server.h"
#include "tool_process.h"

namespace veldrano::integration {
namespace {

using test_support::EnvironmentChanges;
using test_support::Hex;
using test_support::ReadFileBytes;
using test_support::RunTool;
using test_support::ScratchDir;
using test_support::SettingsFileText;
using test_support::TestClient;
using test_support::ToolRun;

constexpr char kSet[] = "SET AUTOCOMMIT = 0";
constexpr char kCommit[] = "COMMIT";
constexpr char kRollback[] = "ROLLBACK";

// The debug trace's pieces, in the order a run prints them.
constexpr char kDbBlock[] =
    "\n DB-Informationen:\n"
    "  DbSys    = 'MYSQL'\n"
    "  DbName   = 'localhost'\n"
    "  Benutzer = '{user}'\n"
    "  Passwort = '{password}'\n";
constexpr char kReadTrace[] = "\nStr GetIniValues\n";
constexpr char kFoundTrace[] = "  >>>>> SQL-Statement <<<<<\n";

// The statement file of most scenarios: one section per kind of statement.
constexpr char kStatements[] =
    "; statements of the integration scenarios\n"
    "[GETTERM]\n"
    "SQL001=UPDATE {t} SET status = 9, note = '$parm02'\n"
    "SQL002=WHERE id = $parm01\n"
    "[NOTE]\n"
    "SQL001=UPDATE {t} SET note = '$parm01' WHERE id = $parm02\n"
    "[NOTE_DQ]\n"
    "SQL001=UPDATE {t} SET note = \"$parm01\" WHERE id = 5\n"
    "[BY_NAME]\n"
    "SQL001=UPDATE {t} SET status = 7 WHERE name = '$parm01'\n"
    "[BY_NAME_UNQUOTED]\n"
    "SQL001=UPDATE {t} SET status = 7 WHERE name = $parm01\n"
    "[BY_ID_UNQUOTED]\n"
    "SQL001=UPDATE {t} SET status = 7 WHERE id = $parm01\n"
    "[SYNTAX]\n"
    "SQL001=UPDATE {t} SET WHERE id = $parm01\n"
    "[XA]\n"
    "SQL001=XA START 'veldrano-it'\n"
    "[VERSIONED]\n"
    "SQL001=UPDATE {t} SET status = 1 /*!99999 '$parm01' */ WHERE id = 1\n"
    "[VERSIONED_RUN]\n"
    "SQL001=UPDATE {t} SET status = 1 /*!50000 , note = '$parm01' */ WHERE id = 1\n"
    "[NO_SQL001]\n"
    "SQL002=UPDATE {t} SET status = 8\n"
    "[EMPTY_SQL001]\n"
    "SQL001=\n"
    "SQL002=UPDATE {t} SET status = 8\n";

// The reason lines on standard error that several scenarios share.
const std::string kSyntaxError =
    "You have an error in your SQL syntax; check the manual that corresponds to your MariaDB "
    "server version for the right syntax to use near '\xE2\x80\xA6' at line 1\n";
constexpr char kAccessDenied[] =
    "veldrano: cannot connect: Access denied for user "
    "'\xE2\x80\xA6'@'\xE2\x80\xA6' (using password: YES)\n";

enum class Grant { kAll, kSelectOnly };
enum class Login { kRight, kWrongPassword, kNoSettingsFile };

struct Scenario {
  const char* name;
  std::vector<std::string> args;  // "{settings}" is the settings file's path
  Login login = Login::kRight;
  Grant grant = Grant::kAll;
  const char* statementFile = kStatements;  // nullptr: none in the working directory
  const char* socket = nullptr;             // replaces MYSQL_UNIX_PORT
  int exitCode = 58;
  std::string out = {};  // "{golden}" is the wrong-count text
  std::string err = {};  // the reason line of a failed run; "{dir}" is the working directory
  std::vector<std::string> queries = {};  // as the server logged them
  std::vector<std::string> rows = {};  // rows "id|name|status|note" that differ from the template
};

const Scenario kScenarios[] = {
    {.name = "complete run, two lines, two parameters",
     .args = {"GETTERM", "{settings}", "2", "Termin erledigt"},
     .queries = {kSet, "UPDATE {t} SET status = 9, note = 'Termin erledigt' WHERE id = 2", kCommit},
     .rows = {"2|Bruno|9|Termin erledigt"}},
    {.name = "complete run in debug mode, option between the parameters",
     .args = {"GETTERM", "{settings}", "3", "/D", "neu"},
     .out = std::string(" Parm = '3'\n Parm = 'neu'\n") + kDbBlock + kReadTrace + kFoundTrace +
            "\n SQL-Fehler : 0\n",
     .queries = {kSet, "UPDATE {t} SET status = 9, note = 'neu' WHERE id = 3", kCommit},
     .rows = {"3|Clara|9|neu"}},
    {.name = "placeholder without a value goes as it stands, with a warning",
     .args = {"GETTERM", "{settings}", "4"},
     .err = "veldrano: warning: placeholder $parm02 has no value: it reaches the server as it "
            "stands\n",
     .queries = {kSet, "UPDATE {t} SET status = 9, note = '$parm02' WHERE id = 4", kCommit},
     .rows = {"4|Dario|9|$parm02"}},
    {.name = "statement changes no row",
     .args = {"GETTERM", "{settings}", "/d", "999", "x"},
     .out = std::string(" Parm = '999'\n Parm = 'x'\n") + kDbBlock + kReadTrace + kFoundTrace +
            "\n SQL-Fehler : 1032\n",
     .queries = {kSet, "UPDATE {t} SET status = 9, note = 'x' WHERE id = 999", kCommit}},
    {.name = "syntax error",
     .args = {"SYNTAX", "{settings}", "1"},
     .exitCode = 4,
     .out = "dbUpdate_Status: 1064\n",
     .err = "veldrano: the statement failed: " + kSyntaxError,
     .queries = {kSet, "UPDATE {t} SET WHERE id = 1", kRollback}},
    {.name = "syntax error in debug mode",
     .args = {"SYNTAX", "{settings}", "1", "/D"},
     .exitCode = 4,
     .out = std::string(" Parm = '1'\n") + kDbBlock + kReadTrace + kFoundTrace +
            "\n SQL-Fehler : -1\ndbUpdate_Status: 1064\n",
     .err = "veldrano: the statement failed: " + kSyntaxError,
     .queries = {kSet, "UPDATE {t} SET WHERE id = 1", kRollback}},
    {.name = "statement refused to a user who may only read",
     .args = {"GETTERM", "{settings}", "1", "x"},
     .grant = Grant::kSelectOnly,
     .exitCode = 4,
     .out = "dbUpdate_Status: 1142\n",
     .err = "veldrano: the statement failed: UPDATE command denied to user "
            "'\xE2\x80\xA6'@'\xE2\x80\xA6' "
            "for table `DEVAZOVI`.`{t}`\n",
     .queries = {kSet, "UPDATE {t} SET status = 9, note = 'x' WHERE id = 1", kRollback}},
    {.name = "COMMIT fails inside an open XA transaction",
     .args = {"XA", "{settings}", "/D"},
     .exitCode = 4,
     .out = std::string(kDbBlock) + kReadTrace + kFoundTrace +
            "\n SQL-Fehler : 1032\ndbCommit_Status: 1399\n",
     .err = "veldrano: COMMIT failed: XAER_RMFAIL: The command cannot be executed when global "
            "transaction is in the  ACTIVE state\n",
     .queries = {kSet, "XA START 'veldrano-it'", kCommit}},
    // The server skips a comment for versions above its own, so "*/" in the value would end the
    // comment and run the rest; the tool cannot know how the server reads the comment and
    // refuses the value: nothing is sent.
    {.name = "value that would end a versioned comment",
     .args = {"VERSIONED", "{settings}", "x*/, note = 0x70776e6564 /*"},
     .exitCode = 4,
     .out = "dbUpdate_Status: 1235\n",
     .err = "veldrano: statement refused: a value holds */ or /* and its placeholder stands in a "
            "versioned comment, which the server may skip; not sent\n",
     .queries = {kSet, kRollback}},
    // A versioned comment the server runs: a quoted value inside it is escaped as anywhere else.
    {.name = "quoted value inside a versioned comment that runs",
     .args = {"VERSIONED_RUN", "{settings}", "x', status = '9"},
     .queries =
         {kSet, "UPDATE {t} SET status = 1 /*!50000 , note = 'x\\', status = \\'9' */ WHERE id = 1",
          kCommit},
     .rows = {"1|Anna|1|x', status = '9"}},
    {.name = "wrong password",
     .args = {"GETTERM", "{settings}", "1", "x"},
     .login = Login::kWrongPassword,
     .exitCode = 0,
     .out = "dbConnect_Status: 1045\n",
     .err = kAccessDenied},
    {.name = "wrong password in debug mode shows the values tried",
     .args = {"GETTERM", "{settings}", "/D"},
     .login = Login::kWrongPassword,
     .exitCode = 0,
     .out = std::string(kDbBlock) + "dbConnect_Status: 1045\n",
     .err = kAccessDenied},
    {.name = "no server on the socket",
     .args = {"GETTERM", "{settings}", "1", "x"},
     .socket = "/nonexistent/veldrano-it.sock",
     .exitCode = 0,
     .out = "dbConnect_Status: 2002\n",
     .err = "veldrano: cannot connect: Can't connect to local server through socket "
            "'/nonexistent/veldrano-it.sock' (2)\n"},
    {.name = "wrong argument count",
     .args = {"GETTERM", "{settings}"},
     .exitCode = 1,
     .out = "{golden}",
     .err = "veldrano: 2 arguments given: a section, the settings file and at least one parameter "
            "or /D are needed\n"},
    {.name = "no statement file",
     .args = {"GETTERM", "{settings}", "/D", "1"},
     .statementFile = nullptr,
     .exitCode = 3,
     .out = std::string(" Parm = '1'\n") + kDbBlock + kReadTrace,
     .err = "veldrano: no statement: ./VELDRANO.MYSQL.INI (working directory {dir}): No such file "
            "or directory\n",
     .queries = {kSet}},
    {.name = "no such section",
     .args = {"NOSUCHSECTION", "{settings}", "1"},
     .exitCode = 3,
     .err = "veldrano: no statement: ./VELDRANO.MYSQL.INI (working directory {dir}) has no "
            "section 'NOSUCHSECTION'\n",
     .queries = {kSet}},
    {.name = "section without SQL001",
     .args = {"NO_SQL001", "{settings}", "/D"},
     .exitCode = 3,
     .out = std::string(kDbBlock) + kReadTrace,
     .err = "veldrano: no statement: ./VELDRANO.MYSQL.INI (working directory {dir}): section "
            "'NO_SQL001' has no SQL001, or it is empty\n",
     .queries = {kSet}},
    {.name = "empty SQL001 ends the statement before SQL002",
     .args = {"EMPTY_SQL001", "{settings}", "1"},
     .exitCode = 3,
     .err = "veldrano: no statement: ./VELDRANO.MYSQL.INI (working directory {dir}): section "
            "'EMPTY_SQL001' has no SQL001, or it is empty\n",
     .queries = {kSet}},
    {.name = "quote in a quoted value",
     .args = {"NOTE", "{settings}", "O'Brien", "1"},
     .queries = {kSet, "UPDATE {t} SET note = 'O\\'Brien' WHERE id = 1", kCommit},
     .rows = {"1|Anna|0|O'Brien"}},
    {.name = "backslash in a quoted value",
     .args = {"NOTE", "{settings}", "C:\\temp", "2"},
     .queries = {kSet, "UPDATE {t} SET note = 'C:\\\\temp' WHERE id = 2", kCommit},
     .rows = {"2|Bruno|0|C:\\temp"}},
    {.name = "double quotes in a double-quoted value",
     .args = {"NOTE_DQ", "{settings}", "sagt \"ja\" \\o/"},
     // A placeholder inside "..." needs the SQL mode: under ANSI_QUOTES it names an identifier.
     .queries = {kSet, "SELECT @@SESSION.sql_mode",
                 "UPDATE {t} SET note = \"sagt \\\"ja\\\" \\\\o/\" WHERE id = 5", kCommit},
     .rows = {"5|Emil|2|sagt \"ja\" \\o/"}},
    {.name = "classic injection in a quoted value changes only the row named",
     .args = {"NOTE", "{settings}", "x'); DROP TABLE {t}; -- ", "3"},
     .queries = {kSet, "UPDATE {t} SET note = 'x\\'); DROP TABLE {t}; -- ' WHERE id = 3", kCommit},
     .rows = {"3|Clara|1|x'); DROP TABLE {t}; -- "}},
    {.name = "injection in a quoted condition matches no row",
     .args = {"BY_NAME", "{settings}", "Anna' OR 'x'='x"},
     .queries = {kSet, "UPDATE {t} SET status = 7 WHERE name = 'Anna\\' OR \\'x\\'=\\'x'",
                 kCommit}},
    {.name = "the same value unquoted goes verbatim",
     .args = {"BY_NAME_UNQUOTED", "{settings}", "'Anna' OR 'x'='x'"},
     .queries = {kSet, "UPDATE {t} SET status = 7 WHERE name = 'Anna' OR 'x'='x'", kCommit},
     .rows = {"1|Anna|7|NULL", "2|Bruno|7|Termin offen", "3|Clara|7|NULL", "4|Dario|7|O'Brien",
              "5|Emil|7|NULL"}},
    {.name = "an unquoted list goes verbatim",
     .args = {"BY_ID_UNQUOTED", "{settings}", "2 OR id IN (4, 5)"},
     .queries = {kSet, "UPDATE {t} SET status = 7 WHERE id = 2 OR id IN (4, 5)", kCommit},
     .rows = {"2|Bruno|7|Termin offen", "4|Dario|7|O'Brien", "5|Emil|7|NULL"}},
};

// Names the scenario in test listings instead of dumping its bytes.
void PrintTo(const Scenario& scenario, std::ostream* os) {
  *os << scenario.name;
}

// The server drops the blanks around a statement before it logs it.
std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// `row` ("id|name|status|note") with its note in hex digits, as Rows() shows it.
std::string WithHexNote(const std::string& row) {
  const size_t note = row.find('|', row.find('|', row.find('|') + 1) + 1) + 1;
  const std::string text = row.substr(note);
  return row.substr(0, note) + (text == "NULL" ? text : Hex(text));
}

// The shared server fixture; the database users a test creates are dropped when the test ends,
// whatever its outcome, as is its table.
class IntegrationTest : public test_support::ServerTest {
 protected:
  void TearDown() override {
    accounts_.DropAll();
    ServerTest::TearDown();
  }

  test_support::TestAccounts accounts_{&admin_};
};

class VeldranoRunTest : public IntegrationTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(VeldranoRunTest, Run) {
  const Scenario& s = GetParam();
  const std::vector<std::string> templateRows = Rows();
  ASSERT_EQ(templateRows.size(), 5u);
  // Unique among the test processes that share the server, and over the server's lifetime,
  // since the general log keeps the traffic of users dropped before.
  const std::string user = test_support::UniqueName("vi");
  const std::string password = "pw;'\\" + user;
  ASSERT_EQ(accounts_.Create({.user = user,
                              .password = password,
                              .privileges = s.grant == Grant::kAll ? "ALL" : "SELECT"}),
            0u);
  const std::string settingsPassword = s.login == Login::kWrongPassword ? "x" + password : password;
  ScratchDir dir;
  const std::map<std::string, std::string> names = {
      {"t", table_}, {"user", user}, {"password", settingsPassword}, {"dir", dir.path()}};

  test_support::RunFiles files = {.host = "localhost", .login = user, .password = settingsPassword};
  if (s.statementFile != nullptr) {
    files.statementFile = Expand(s.statementFile, names);
  }
  const std::string settings = test_support::WriteRunFiles(dir, files);
  std::vector<std::string> args;
  for (const std::string& arg : s.args) {
    args.push_back(arg == "{settings}" ? settings : Expand(arg, names));
  }
  EnvironmentChanges environment;
  if (s.socket != nullptr) {
    environment["MYSQL_UNIX_PORT"] = s.socket;
  }

  const ToolRun run =
      RunTool(VELDRANO_EXECUTABLE, args, {.workingDir = dir.path(), .environment = environment});

  EXPECT_EQ(run.exitCode, s.exitCode);
  const std::string expectedOut =
      s.out == "{golden}" ? ReadFileBytes(VELDRANO_WRONG_COUNT_GOLDEN) : Expand(s.out, names);
  EXPECT_EQ(run.out, expectedOut);
  // A run that ends 58 writes nothing to standard error; any other, exactly its one reason line.
  EXPECT_EQ(run.err, Expand(s.err, names));
  std::vector<std::string> expectedQueries;
  for (const std::string& query : s.queries) {
    expectedQueries.push_back(Expand(query, names));
  }
  EXPECT_EQ(test_support::LoggedQueriesOfUser(&admin_, user), expectedQueries);
  std::vector<std::string> expectedRows = templateRows;
  for (const std::string& row : s.rows) {
    const std::string changed = WithHexNote(Expand(row, names));
    for (std::string& original : expectedRows) {
      if (original.substr(0, original.find('|')) == changed.substr(0, changed.find('|'))) {
        original = changed;
      }
    }
  }
  EXPECT_EQ(Rows(), expectedRows);

  // The preview shows what the server then received (the server's log
  // leaves out the blanks around it), and agrees that there is nothing to
  // send when the run ended with 3.
  if (expectedQueries.size() == 3 || s.exitCode == 3) {
    const ToolRun preview =
        RunTool(VELDRANO_ADMIN_EXECUTABLE,
                [&] {
                  std::vector<std::string> previewArgs = {"preview"};
                  previewArgs.insert(previewArgs.end(), args.begin(), args.end());
                  return previewArgs;
                }(),
                {.workingDir = dir.path()});
    if (s.exitCode == 3) {
      EXPECT_EQ(preview.exitCode, 3);
      EXPECT_EQ(preview.out, "");
    } else {
      EXPECT_EQ(preview.exitCode, 0) << preview.err;
      ASSERT_GE(preview.out.size(), 3u);
      EXPECT_EQ(preview.out.substr(0, 1), " ");
      EXPECT_EQ(preview.out.substr(preview.out.size() - 2), " \n");
      EXPECT_EQ(Trimmed(preview.out.substr(0, preview.out.size() - 1)), expectedQueries[1]);
    }
  }
}

// An empty login is never handed to the client library, which would log in as the
// operating-system user (as root, the test server's administrator). Whatever leaves LOGIN empty,
// the run ends as for a refused login, before any connection: no statement is sent.
TEST_F(IntegrationTest, EmptyLoginNeverConnects) {
  const std::string marker = "/* " + table_ + " */";
  const std::vector<std::string> before = Rows();
  ScratchDir dir;
  const std::string statement = "UPDATE " + table_ + " SET status = 6 WHERE id = 4 " + marker;
  dir.Write("VELDRANO..INI", "[GETTERM]\nSQL001=" + statement + "\n");
  dir.Write("VELDRANO.MYSQL.INI", "[GETTERM]\nSQL001=" + statement + "\n");
  mkdir((dir.path() + "/a-directory").c_str(), 0700);

  struct Case {
    const char* what;
    std::string path;
    std::string dbSystem;  // as the debug block shows it
    std::string why;       // the reason line's text before "; LOGIN is empty: ..."
  };
  std::vector<Case> cases = {
      {"missing settings file", dir.path() + "/missing.ini", "",
       "cannot read the settings file " + dir.path() + "/missing.ini: No such file or directory"},
      {"a directory", dir.path() + "/a-directory", "",
       "cannot read the settings file " + dir.path() + "/a-directory: Is a directory"},
      {"not a settings file", dir.Write("notes.txt", "[client]\nuser = x\n"), "",
       "the settings file " + dir.path() +
           "/notes.txt is not a settings file (no NET8, LOGIN, PASS or DB_SYSTEM record)"},
      {"LOGIN shorter than one cipher block",
       dir.Write("short.ini",
                 SettingsFileText({{"NET8", ""}, {"PASS", ""}, {"DB_SYSTEM", "MYSQL"}}) +
                     "4;SETTINGS;\n4;LOGIN;ABC\n"),
       "MYSQL",
       "the settings file " + dir.path() +
           "/short.ini has an empty LOGIN value (record 4, lines 7-8)"},
      {"no LOGIN record",
       dir.Write("nologin.ini", SettingsFileText({{"NET8", ""}, {"DB_SYSTEM", "MYSQL"}})), "MYSQL",
       "the settings file " + dir.path() + "/nologin.ini has no LOGIN record"},
  };
  if (geteuid() != 0) {
    // root reads a file whatever its mode bits.
    const std::string unreadable =
        dir.Write("unreadable.ini", SettingsFileText("", "veldrano", "x", "MYSQL"));
    chmod(unreadable.c_str(), 0);
    cases.push_back({"unreadable settings file", unreadable, "",
                     "cannot read the settings file " + unreadable + ": Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ToolRun run =
        RunTool(VELDRANO_EXECUTABLE, {"GETTERM", c.path, "/D"}, {.workingDir = dir.path()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "\n DB-Informationen:\n  DbSys    = '" + c.dbSystem +
                           "'\n  DbName   = ''\n  Benutzer = ''\n  Passwort = ''\n"
                           "dbConnect_Status: 1045\n");
    EXPECT_EQ(run.err, "veldrano: " + c.why + "; LOGIN is empty: refused without connecting\n");
  }
  EXPECT_EQ(test_support::FindLoggedThread(&admin_, marker), 0u);
  EXPECT_EQ(Rows(), before);
}

// VELDRANO_TRACE=1 writes the run's steps to standard error, never the password or a value, and
// leaves standard output and the exit code as they are; a failed run still gives one reason line.
TEST_F(IntegrationTest, TraceShowsTheStepsWithoutSecrets) {
  const std::string user = test_support::UniqueName("vt");
  const std::string password = "Trace-Pw-" + user;
  ASSERT_EQ(accounts_.Create({.user = user, .password = password, .privileges = "ALL"}), 0u);
  ScratchDir dir;
  const std::map<std::string, std::string> names = {{"t", table_}};
  const std::string settings =
      test_support::WriteRunFiles(dir, {.host = "localhost",
                                        .login = user,
                                        .password = password,
                                        .statementFile = Expand(kStatements, names)});
  const std::string value = "Geheim-Notiz-4711";
  const EnvironmentChanges trace = {{"VELDRANO_TRACE", "1"}};

  ToolRun run = RunTool(VELDRANO_EXECUTABLE, {"GETTERM", settings, "2", value},
                        {.workingDir = dir.path(), .environment = trace});
  EXPECT_EQ(run.exitCode, 58);
  EXPECT_EQ(run.out, "");
  for (const std::string& step :
       {"veldrano trace: setting LOGIN '" + user + "' from record ",
        std::string("veldrano trace: setting PASS (masked) from record "),
        std::string("veldrano trace: option files read: "),
        "veldrano trace: statement file ./VELDRANO.MYSQL.INI (working directory " + dir.path() +
            "), section 'GETTERM': 2 line(s), 2 value(s)",
        "veldrano trace: connecting to localhost as " + user,
        std::string("veldrano trace: connected: server "),
        std::string("veldrano trace: sent: SET AUTOCOMMIT = 0\nveldrano trace: answer: ok"),
        std::string("veldrano trace: sent:  UPDATE " + table_ + " SET status = 9, note = "),
        std::string("veldrano trace: answer: ok, 1 row(s) affected\n"),
        std::string("veldrano trace: sent: COMMIT\n")}) {
    EXPECT_NE(run.err.find(step), std::string::npos) << step << "\n" << run.err;
  }
  EXPECT_EQ(run.err.find(password), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(value), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("\nveldrano: "), std::string::npos) << run.err;

  run = RunTool(VELDRANO_EXECUTABLE, {"SYNTAX", settings, "1"},
                {.workingDir = dir.path(), .environment = trace});
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "dbUpdate_Status: 1064\n");
  EXPECT_NE(run.err.find("veldrano trace: answer: error 1064: You have an error"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(run.err.ends_with("\nveldrano: the statement failed: " + kSyntaxError)) << run.err;
  EXPECT_EQ(run.err.find("\nveldrano: "), run.err.rfind("\nveldrano: ")) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, VeldranoRunTest, ::testing::ValuesIn(kScenarios),
                         test_support::CaseName<Scenario>);

}  // namespace
}  // namespace veldrano::integration
