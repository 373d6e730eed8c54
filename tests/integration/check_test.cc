// veldrano-admin check through the executable, against the tls_server fixture's server: the
// findings an operator reads for a set-up that works and for each thing that keeps a run from
// going through, its exit code, and that a check leaves the server as it found it. Then veldrano
// runs the same case: it ends with the exit code the check named and sends the statement the
// check showed, which preview shows too.
//
// Every case has a scratch working directory with its settings file, statement file and the one
// option file it reads (VELDRANO_DEFAULTS_FILE); HOME points there, MYSQL_UNIX_PORT and
// MYSQL_TCP_PORT are removed, so the machine's own configuration never counts. Each case logs in
// as an account of its own and works on a table copy of its own, so the server's general log
// shows exactly that case's sessions and cases may run in parallel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "expand.h"
#include "scratch_dir.h"
#include "settings_file_text.h"
#include "test_names.h"
#include "test_server.h"
#include "tls_server.h"
#include "tool_process.h"

namespace veldrano::integration {
namespace {

using test_support::LogEntry;
using test_support::RunTool;
using test_support::ScratchDir;
using test_support::SettingsFileText;
using test_support::TestClient;
using test_support::TlsServer;
using test_support::ToolRun;

constexpr int kGoesThrough = 0;
constexpr int kWouldFail = 1;

// The accounts' password; it must never show.
constexpr char kPassword[] = "Chk-Pass-7z";

constexpr char kGoodResult[] =
    "result: a run would end with exit code 58 (the statement is committed, unless it fails when "
    "it runs)";

// The lines a good set-up shows for its settings file (login {user}, DB_SYSTEM MYSQL).
constexpr char kSettingsLogin[] =
    "settings: LOGIN '{user}' from record 2 (lines 3-4; found by its key)";
constexpr char kSettingsPass[] =
    "settings: PASS ******** from record 3 (lines 5-6; found by its key)";

// Server version and cipher vary with the installation; the rest of the line does not.
constexpr char kSocketConnection[] =
    "~connection: server [^,]+, account {user}@localhost, not encrypted, character set utf8mb4";
constexpr char kTlsConnection[] =
    "~connection: server [^,]+, account {user}@127\\.0\\.0\\.1, TLS TLSv1\\.3 [A-Za-z0-9_-]+, "
    "character set utf8mb4";

constexpr char kSocketOptions[] = "[client]\nsocket={socket}\n";
constexpr char kTcpOptions[] = "[client]\nport={port}\n";

constexpr char kUpdateWithWhere[] =
    "[S]\nSQL001=UPDATE DEVAZOVI.{t} SET note = '$parm01'\nSQL002=WHERE id = $parm02\n";

// A name unique among the test processes that share the server.
std::string UniqueName() {
  static int number = 0;
  return "vk" + std::to_string(getpid()) + "_" + std::to_string(++number);
}

// A statement file whose section S holds SQL001 to SQL999 and goes on in SQL1000.
std::string BeyondLastKeyFile() {
  std::string text = "[S]\nSQL001=UPDATE DEVAZOVI.{t} SET status = 9\n";
  for (int number = 2; number <= 1000; ++number) {
    std::ostringstream key;
    key << "SQL" << (number < 10 ? "00" : number < 100 ? "0" : "") << number;
    text += key.str() + "=/* line " + std::to_string(number) + " */\n";
  }
  return text;
}

struct CheckCase {
  const char* name;
  std::string host = "localhost";    // NET8
  std::string password = kPassword;  // PASS
  std::string dbSystem = "MYSQL";
  std::string settings = "KD.INI";  // "{missing}": no file; "{dir}": the directory itself
  std::string optionFile = kSocketOptions;
  std::string statementFile = kUpdateWithWhere;
  std::vector<std::string> args = {"S"};  // before them: "check", section, settings path
  int exitCode = kGoesThrough;
  // The exit code check names in its result line, and the one a run then ends with.
  int runExitCode = 58;
  // Whole lines the output must hold, in this order (other lines may come between); a line
  // starting with '~' is a regular expression for the whole line.
  std::vector<std::string> lines = {};
  // Subjects no line may start with, e.g. "explain:".
  std::vector<std::string> absent = {};
  std::string login = "{user}";  // LOGIN
  std::string grant = "ALL";     // the account's privileges on DEVAZOVI.*
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

const CheckCase kCases[] = {
    // Set-ups that work. The statement shows the values escaped by the connection; "/D" is
    // dropped and numbers no parameter, as in a run.
    {.name = "socket, not encrypted, an UPDATE of one row",
     .args = {"S", "O'Brien", "/D", "3"},
     .lines = {"settings file: {dir}/KD.INI",
               "settings: NET8 'localhost' from record 1 (lines 1-2; found by its key)",
               kSettingsLogin, kSettingsPass,
               "settings: DB_SYSTEM 'MYSQL' from record 4 (lines 7-8; found by its key)",
               "option files: {dir}/my.cnf", "option: socket={socket} ({dir}/my.cnf:2)",
               kSocketConnection, "statement file: ./VELDRANO.MYSQL.INI, section 'S': 2 line(s)",
               "statement:  UPDATE DEVAZOVI.{t} SET note = 'O\\'Brien' WHERE id = 3 ",
               "~explain: table {t}, access (const|range), estimated rows 1", kGoodResult}},
    // Without WHERE every row is read: straight through the table or along its primary key.
    {.name = "TCP with TLS, an UPDATE of every row",
     .host = "127.0.0.1",
     .optionFile = kTcpOptions,
     .statementFile = "[S]\nSQL001=UPDATE DEVAZOVI.{t} SET status = $parm01\n",
     .args = {"S", "7"},
     .lines = {"option: port={port} ({dir}/my.cnf:2)", kTlsConnection,
               "statement file: ./VELDRANO.MYSQL.INI, section 'S': 1 line(s)",
               "statement:  UPDATE DEVAZOVI.{t} SET status = 7 ",
               "~explain: table {t}, access (ALL|index), estimated rows 5", kGoodResult}},
    {.name = "TCP with the server certificate verified",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\nssl-ca={ca}\nssl-verify-server-cert\n",
     .args = {"S", "x", "1"},
     .lines = {"option: ssl-ca={ca} ({dir}/my.cnf:3)",
               "option: ssl-verify-server-cert ({dir}/my.cnf:4)", kTlsConnection,
               "statement:  UPDATE DEVAZOVI.{t} SET note = 'x' WHERE id = 1 ", kGoodResult}},
    // The server cannot explain a CALL; that is said, and it is no reason to fail. The
    // procedure would change every row: the table stays as it was.
    {.name = "a CALL is not explained",
     .statementFile = "[S]\nSQL001=CALL DEVAZOVI.{t}_p('$parm01')\n",
     .args = {"S", "changed"},
     .lines = {"statement:  CALL DEVAZOVI.{t}_p('changed') ", "~explain: not explained\\b.*",
               kGoodResult}},

    // The settings file.
    {.name = "missing settings file",
     .settings = "{missing}",
     .exitCode = kWouldFail,
     .runExitCode = 0,
     .lines = {"settings file: {dir}/MISSING.INI",
               "settings file: cannot read it: No such file or directory",
               "settings: LOGIN '' no record taken",
               "settings: LOGIN is empty: veldrano refuses to connect (dbConnect_Status: 1045)",
               "result: a run would end with exit code 0 (settings file: cannot read it: No such "
               "file or directory)"},
     .absent = {"connection:", "statement:", "explain:"}},
    {.name = "settings path is a directory",
     .settings = "{dir}",
     .exitCode = kWouldFail,
     .runExitCode = 0,
     .lines = {"settings file: {dir}", "settings file: cannot read it: Is a directory",
               "settings: LOGIN is empty: veldrano refuses to connect (dbConnect_Status: 1045)",
               "result: a run would end with exit code 0 (settings file: cannot read it: Is a "
               "directory)"},
     .absent = {"connection:", "statement:", "explain:"}},
    {.name = "empty LOGIN is never sent",
     .exitCode = kWouldFail,
     .runExitCode = 0,
     .lines = {"settings: LOGIN '' from record 2 (lines 3-4; found by its key)",
               "settings: LOGIN is empty: veldrano refuses to connect (dbConnect_Status: 1045)",
               "statement file: ./VELDRANO.MYSQL.INI, section 'S': 2 line(s)",
               "result: a run would end with exit code 0 (settings: LOGIN is empty: veldrano "
               "refuses to connect (dbConnect_Status: 1045))"},
     .absent = {"connection:", "statement:", "explain:"},
     .login = ""},
    // An empty LOGIN ends the run before the statement file counts.
    {.name = "empty LOGIN and no statement file",
     .dbSystem = "NONE",
     .exitCode = kWouldFail,
     .runExitCode = 0,
     .lines = {"statement file: ./VELDRANO.NONE.INI (working directory {dir}): No such file or "
               "directory",
               "result: a run would end with exit code 0 (settings: LOGIN is empty: veldrano "
               "refuses to connect (dbConnect_Status: 1045))"},
     .absent = {"connection:", "statement:", "explain:"},
     .login = ""},

    // The connection.
    {.name = "wrong password",
     .password = "not-the-password",
     .exitCode = kWouldFail,
     .runExitCode = 0,
     .lines = {"connection: failed: dbConnect_Status: 1045 (Access denied for user "
               "'{user}'@'localhost' (using password: YES))",
               "statement file: ./VELDRANO.MYSQL.INI, section 'S': 2 line(s)",
               "result: a run would end with exit code 0 (connection: failed: dbConnect_Status: "
               "1045 (Access denied for user '{user}'@'localhost' (using password: YES)))"},
     .absent = {"statement:", "explain:"}},
    // A failed connection ends the run before the statement file counts.
    {.name = "wrong password and no such section",
     .password = "not-the-password",
     .args = {"NOSUCH", "x", "1"},
     .exitCode = kWouldFail,
     .runExitCode = 0,
     .lines = {"~result: a run would end with exit code 0 \\(connection: failed: "
               "dbConnect_Status: 1045 .*\\)"},
     .absent = {"statement:", "explain:"}},
    {.name = "no server on the socket",
     .optionFile = "[client]\nsocket={dir}/no-server.sock\n",
     .exitCode = kWouldFail,
     .runExitCode = 0,
     .lines = {"connection: failed: dbConnect_Status: 2002 (Can't connect to local server "
               "through socket '{dir}/no-server.sock' (2))",
               "result: a run would end with exit code 0 (connection: failed: dbConnect_Status: "
               "2002 (Can't connect to local server through socket '{dir}/no-server.sock' (2)))"},
     .absent = {"statement:", "explain:"}},
    {.name = "no server at the port",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport=1\n",
     .exitCode = kWouldFail,
     .runExitCode = 0,
     .lines = {"~connection: failed: dbConnect_Status: 200[23] \\(Can't connect to server on "
               "'127\\.0\\.0\\.1' \\([0-9]+\\)\\)",
               "~result: a run would end with exit code 0 \\(connection: failed: "
               "dbConnect_Status: 200[23] .*\\)"},
     .absent = {"statement:", "explain:"}},
    {.name = "server certificate verified against an unrelated CA",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\nssl-ca={wrong-ca}\nssl-verify-server-cert\n",
     .exitCode = kWouldFail,
     .runExitCode = 0,
     .lines = {"~connection: failed: dbConnect_Status: 2026 \\(.+\\)",
               "~result: a run would end with exit code 0 \\(connection: failed: "
               "dbConnect_Status: 2026 .*\\)"},
     .absent = {"statement:", "explain:"}},

    // The statement file. The connection works; the statement never gets that far.
    {.name = "DB_SYSTEM in the wrong case",
     .dbSystem = "mysql",
     .exitCode = kWouldFail,
     .runExitCode = 3,
     .lines = {"settings: DB_SYSTEM 'mysql' from record 4 (lines 7-8; found by its key)",
               kSocketConnection,
               "statement file: ./VELDRANO.mysql.INI (working directory {dir}): No such file or "
               "directory",
               "result: a run would end with exit code 3 (statement file: ./VELDRANO.mysql.INI "
               "(working directory {dir}): No such file or directory)"},
     .absent = {"statement:", "explain:"}},
    {.name = "no such section",
     .args = {"NOSUCH", "x", "1"},
     .exitCode = kWouldFail,
     .runExitCode = 3,
     .lines = {"statement file: ./VELDRANO.MYSQL.INI (working directory {dir}) has no section "
               "'NOSUCH'",
               "result: a run would end with exit code 3 (statement file: ./VELDRANO.MYSQL.INI "
               "(working directory {dir}) has no section 'NOSUCH')"},
     .absent = {"statement:", "explain:"}},
    {.name = "no SQL001",
     .statementFile = "[S]\nSQL002=UPDATE DEVAZOVI.{t} SET status = 9\n",
     .exitCode = kWouldFail,
     .runExitCode = 3,
     .lines = {"statement file: ./VELDRANO.MYSQL.INI (working directory {dir}): section 'S' has "
               "no SQL001, or it is empty",
               "result: a run would end with exit code 3 (statement file: ./VELDRANO.MYSQL.INI "
               "(working directory {dir}): section 'S' has no SQL001, or it is empty)"},
     .absent = {"statement:", "explain:"}},
    {.name = "a statement beyond SQL999",
     .statementFile = BeyondLastKeyFile(),
     .exitCode = kWouldFail,
     .runExitCode = 3,
     .lines = {"statement file: ./VELDRANO.MYSQL.INI (working directory {dir}): section 'S' goes "
               "on beyond SQL999 and would be cut",
               "result: a run would end with exit code 3 (statement file: ./VELDRANO.MYSQL.INI "
               "(working directory {dir}): section 'S' goes on beyond SQL999 and would be cut)"},
     .absent = {"statement:", "explain:"}},

    // The statement itself.
    {.name = "a value invalid in the declared text-encoding",
     .optionFile = "[client]\nsocket={socket}\n[veldrano]\ntext-encoding=utf8\n",
     .args = {"S", "ab\xff", "1"},
     .exitCode = kWouldFail,
     .runExitCode = 4,
     .lines = {"option: text-encoding=utf8 ({dir}/my.cnf:4)", kSocketConnection,
               "warning: value 1 has a byte at offset 2 that is not valid in the declared "
               "text-encoding: the run would be refused (dbUpdate_Status: 1366)",
               "statement: refused: dbUpdate_Status: 1366 (a text holds bytes that are not valid "
               "in the declared text-encoding; not sent)",
               "result: a run would end with exit code 4 (statement: refused: dbUpdate_Status: "
               "1366 (a text holds bytes that are not valid in the declared text-encoding; not "
               "sent))"},
     .absent = {"explain:"}},
    // A value that could end the versioned comment its placeholder stands in is refused before
    // anything is sent, by the check as by the run.
    {.name = "a value that could end a versioned comment",
     .statementFile = "[S]\nSQL001=UPDATE DEVAZOVI.{t} SET status = 9 /*!99999 $parm01 */ WHERE "
                      "id = 1\n",
     .args = {"S", "x */ y"},
     .exitCode = kWouldFail,
     .runExitCode = 4,
     .lines = {"~statement: refused: dbUpdate_Status: 1235 \\(.*\\)",
               "~result: a run would end with exit code 4 \\(statement: refused: "
               "dbUpdate_Status: 1235 .*\\)"},
     .absent = {"explain:"}},
    // Value 2's placeholder stands only in value 1: the run puts value 2 in where value 1 put
    // $parm02, so value 2 is judged, and refused, as the warnings say.
    {.name = "an invalid value reachable only through another value",
     .optionFile = "[client]\nsocket={socket}\n[veldrano]\ntext-encoding=utf8\n",
     .statementFile = "[S]\nSQL001=UPDATE DEVAZOVI.{t} SET note = '$parm01' WHERE id = 1\n",
     .args = {"S", "x $parm02", "ab\xff"},
     .exitCode = kWouldFail,
     .runExitCode = 4,
     .lines = {"warning: value 2 has no placeholder $parm02 in the statement, only in a value: "
               "it is used where that value puts its placeholder",
               "warning: value 2 has a byte at offset 2 that is not valid in the declared "
               "text-encoding: the run would be refused (dbUpdate_Status: 1366)",
               "~result: a run would end with exit code 4 \\(statement: refused: "
               "dbUpdate_Status: 1366 .*\\)"},
     .absent = {"explain:"}},
    // The same value reachable only through another value, valid: it goes in where value 1 put
    // its placeholder, in the check's statement as in the run's.
    {.name = "a value reachable only through another value",
     .statementFile = "[S]\nSQL001=UPDATE DEVAZOVI.{t} SET note = '$parm01' WHERE id = 1\n",
     .args = {"S", "x $parm02", "y'z"},
     .runExitCode = 58,
     .lines = {"statement:  UPDATE DEVAZOVI.{t} SET note = 'x y\\'z' WHERE id = 1 ", kGoodResult}},
    // Statements that a run would send and the server refuse; its refusal to explain them says
    // so in advance.
    {.name = "an UPDATE of a table that does not exist",
     .statementFile = "[S]\nSQL001=UPDATE DEVAZOVI.{t}_gone SET status = 9\n",
     .exitCode = kWouldFail,
     .runExitCode = 4,
     .lines = {"statement:  UPDATE DEVAZOVI.{t}_gone SET status = 9 ",
               "~result: a run would end with exit code 4 \\(explain: .*1146.*\\)"}},
    {.name = "an UPDATE by an account that may only read",
     .args = {"S", "x", "1"},
     .exitCode = kWouldFail,
     .runExitCode = 4,
     .lines = {"statement:  UPDATE DEVAZOVI.{t} SET note = 'x' WHERE id = 1 ",
               "~result: a run would end with exit code 4 \\(explain: .*1142.*\\)"},
     .grant = "SELECT"},
    {.name = "an unquoted value that breaks the statement",
     .statementFile = "[S]\nSQL001=UPDATE DEVAZOVI.{t} SET status = $parm01\n",
     .args = {"S", "1'"},
     .exitCode = kWouldFail,
     .runExitCode = 4,
     .lines = {"statement:  UPDATE DEVAZOVI.{t} SET status = 1' ",
               "~result: a run would end with exit code 4 \\(explain: .*1064.*\\)"}},
};

// The cases' server: the test's account {user} (from localhost and 127.0.0.1, password
// kPassword, the case's privileges on DEVAZOVI.*), its table copy {t} and a procedure {t}_p that
// changes every row of it.
class CheckTest : public ::testing::TestWithParam<CheckCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    const std::optional<TlsServer> found = test_support::FindTlsServer();
    ASSERT_TRUE(found) << "needs the tls_server fixture (VELDRANO_TLS_SERVER_DIR)";
    server_ = *found;
    admin_ = TestClient(server_.socket);
    ASSERT_EQ(admin_.ConnectAdmin(), 0u);
    ASSERT_EQ(test_support::ResetTable(&admin_, name_), 0u);
    values_ = {{"dir", dir_.path()},
               {"user", name_},
               {"t", name_},
               {"port", std::to_string(server_.port)},
               {"socket", server_.socket},
               {"ca", server_.caCert},
               {"wrong-ca", server_.wrongCaCert}};
    ASSERT_EQ(admin_.Execute(Expanded("CREATE PROCEDURE DEVAZOVI.{t}_p(v VARCHAR(60)) UPDATE "
                                      "DEVAZOVI.{t} SET note = v")),
              0u);
    for (const char* host : {"127.0.0.1", "localhost"}) {
      ASSERT_EQ(admin_.Execute("CREATE USER " + Account(host) + " IDENTIFIED BY " +
                               admin_.Quote(kPassword)),
                0u);
      ASSERT_EQ(admin_.Execute("GRANT " + GetParam().grant + " ON DEVAZOVI.* TO " + Account(host)),
                0u);
    }
  }

  void TearDown() override {
    for (const char* host : {"127.0.0.1", "localhost"}) {
      admin_.Execute("DROP USER IF EXISTS " + Account(host));
    }
    admin_.Execute(Expanded("DROP PROCEDURE IF EXISTS DEVAZOVI.{t}_p"));
    admin_.Execute(Expanded("DROP TABLE IF EXISTS DEVAZOVI.{t}"));
  }

  std::string Expanded(const std::string& text) const { return Expand(text, values_); }
  std::string Account(const char* host) { return admin_.Quote(name_) + "@" + admin_.Quote(host); }

  // Every row of the table copy, for comparing before and after.
  std::string TableContent() {
    return admin_
        .Value(Expanded("SELECT GROUP_CONCAT(CONCAT_WS(':', id, name, status, IFNULL(note, "
                        "'NULL')) ORDER BY id SEPARATOR '|') FROM DEVAZOVI.{t}"))
        .value_or("(none)");
  }

  const std::string name_ = UniqueName();  // the account's and the table copy's name
  ScratchDir dir_;
  TlsServer server_;
  TestClient admin_;
  std::map<std::string, std::string> values_;
};

// True when `line` is `expected`, or matches it whole when it starts with '~'.
bool LineMatches(const std::string& line, const std::string& expected) {
  if (expected.starts_with("~")) {
    return std::regex_match(line, std::regex(expected.substr(1)));
  }
  return line == expected;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The expected lines not found in `lines` in their order, as "line (after line N)".
std::vector<std::string> MissingLines(const std::vector<std::string>& lines,
                                      const std::vector<std::string>& expected) {
  std::vector<std::string> missing;
  size_t next = 0;
  for (const std::string& wanted : expected) {
    const auto found = std::find_if(lines.begin() + next, lines.end(),
                                    [&](const std::string& l) { return LineMatches(l, wanted); });
    if (found == lines.end()) {
      missing.push_back(wanted + " (after line " + std::to_string(next) + ")");
    } else {
      next = found - lines.begin() + 1;
    }
  }
  return missing;
}

// The exit code in check's last line "result: a run would end with exit code N (...)", as match 1;
// no match when the line is not of that form.
std::smatch ResultExitCode(const std::string& line) {
  static const std::regex kResult("result: a run would end with exit code ([0-9]+) \\(.*\\)");
  std::smatch match;
  std::regex_match(line, match, kResult);
  return match;
}

// The first word of a SQL text, in capitals.
std::string FirstWord(const std::string& sql) {
  size_t begin = 0;
  while (begin < sql.size() && std::isspace(static_cast<unsigned char>(sql[begin]))) {
    ++begin;
  }
  std::string word;
  for (size_t i = begin; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i) {
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i])));
  }
  return word;
}

// The logged commands that could change data or end a transaction with its changes: anything
// but reading queries, EXPLAIN and session settings (SET AUTOCOMMIT = 1 counts as a COMMIT).
std::vector<std::string> ChangingCommands(const std::vector<LogEntry>& log) {
  std::vector<std::string> changing;
  for (const LogEntry& entry : log) {
    if (entry.command != "Query") {
      continue;
    }
    const std::string word = FirstWord(entry.argument);
    const bool reads = word == "SELECT" || word == "SHOW" || word == "EXPLAIN";
    const bool setsSession =
        word == "SET" && entry.argument.find("AUTOCOMMIT = 1") == std::string::npos;
    if (!reads && !setsSession) {
      changing.push_back(entry.argument);
    }
  }
  return changing;
}

TEST_P(CheckTest, Reports) {
  const CheckCase& c = GetParam();
  dir_.Write("KD.INI", SettingsFileText(c.host, Expanded(c.login), c.password, c.dbSystem));
  dir_.Write("VELDRANO.MYSQL.INI", Expanded(c.statementFile));
  const std::string optionFile = dir_.Write("my.cnf", Expanded(c.optionFile));
  std::string settings = dir_.path() + "/" + c.settings;
  if (c.settings == "{missing}") {
    settings = dir_.path() + "/MISSING.INI";
  } else if (c.settings == "{dir}") {
    settings = dir_.path();
  }
  std::vector<std::string> runArgs = {c.args.front(), settings};
  runArgs.insert(runArgs.end(), c.args.begin() + 1, c.args.end());
  std::vector<std::string> args = {"check"};
  args.insert(args.end(), runArgs.begin(), runArgs.end());
  const std::string before = TableContent();

  const test_support::ToolOptions options{
      .workingDir = dir_.path(),
      .environment = {{"HOME", dir_.path()},
                      {"VELDRANO_DEFAULTS_FILE", optionFile},
                      {"VELDRANO_DEFAULTS_EXTRA_FILE", std::nullopt},
                      {"MYSQL_UNIX_PORT", std::nullopt},
                      {"MYSQL_TCP_PORT", std::nullopt}}};
  const ToolRun run = RunTool(VELDRANO_ADMIN_EXECUTABLE, args, options);

  EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  std::vector<std::string> expected;
  for (const std::string& line : c.lines) {
    expected.push_back(Expanded(line));
  }
  EXPECT_EQ(MissingLines(lines, expected), std::vector<std::string>{}) << run.out;
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("result: ")) << run.out;
  for (const std::string& subject : c.absent) {
    for (const std::string& line : lines) {
      EXPECT_FALSE(line.starts_with(subject)) << line;
    }
  }
  EXPECT_EQ(run.out.find(c.password), std::string::npos) << "the password shows";

  // Nothing changed on the server: the table is as it was, and the account's sessions sent no
  // statement that changes data and no COMMIT.
  EXPECT_EQ(TableContent(), before);
  const std::vector<LogEntry> log = test_support::LoggedCommandsOfUser(&admin_, name_);
  EXPECT_EQ(ChangingCommands(log), std::vector<std::string>{});
  if (c.exitCode == kGoesThrough) {
    // The check did reach the server with its statement, as an EXPLAIN.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const LogEntry& entry) {
      return FirstWord(entry.argument) == "EXPLAIN";
    }));
  }

  // The run itself, in the same place with the same files and arguments, ends with the exit code
  // the check named, and sends the statement the check showed, byte for byte.
  const std::smatch named = ResultExitCode(lines.back());
  ASSERT_FALSE(named.empty()) << lines.back();
  EXPECT_EQ(std::stoi(named[1]), c.runExitCode) << lines.back();
  if (runArgs.size() < 3) {
    runArgs.push_back("/D");  // a run needs three arguments; the debug option takes no number
  }
  const ToolRun veldrano = RunTool(VELDRANO_EXECUTABLE, runArgs, options);
  EXPECT_EQ(veldrano.exitCode, c.runExitCode) << veldrano.out << veldrano.err;
  const auto shown = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("statement: ") && !line.starts_with("statement: refused:");
  });
  if (shown != lines.end()) {
    // preview, without a connection, shows the same text: no case here has a server setting
    // that changes escaping.
    std::vector<std::string> previewArgs = {"preview"};
    previewArgs.insert(previewArgs.end(), runArgs.begin(), runArgs.end());
    const ToolRun preview = RunTool(VELDRANO_ADMIN_EXECUTABLE, previewArgs, options);
    EXPECT_EQ(preview.out, shown->substr(std::string("statement: ").size()) + "\n");
    // The server's log keeps a query without its leading and trailing blanks.
    std::string statement = shown->substr(std::string("statement: ").size());
    statement.erase(statement.find_last_not_of(' ') + 1);
    statement.erase(0, statement.find_first_not_of(' '));
    const std::vector<LogEntry> runLog = test_support::LoggedCommandsOfUser(&admin_, name_);
    EXPECT_TRUE(std::any_of(runLog.begin() + static_cast<std::ptrdiff_t>(log.size()), runLog.end(),
                            [&](const LogEntry& entry) { return entry.argument == statement; }))
        << statement;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckTest, ::testing::ValuesIn(kCases),
                         test_support::CaseName<CheckCase>);

}  // namespace
}  // namespace veldrano::integration
