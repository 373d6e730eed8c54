// How text reaches the server, through whole runs of the executable against servers of this
// program's own: Windows-1252 and UTF-8 statement files and values stored as the characters they
// stand for in a utf8mb4 and a latin1 column, under a strict and a lax SQL mode; a declared
// encoding refused or taken at its word; values that stay inside their literals on servers that
// give the connection another character set behind the client's back; quoted placeholders under
// the SQL modes that change what quotes and backslashes mean; and a statement too long to hold.
//
// Every run logs in with an account of its own, so the server's log of that account is exactly
// the run's traffic, and reads only the option file the test writes (VELDRANO_DEFAULTS_FILE).
// Stored bytes are compared as the server's HEX() shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "expand.h"
#include "hex_text.h"
#include "private_server.h"
#include "run_files.h"
#include "scratch_dir.h"
#include "test_accounts.h"
#include "test_names.h"
#include "test_server.h"
#include "tool_process.h"

namespace veldrano::integration {
namespace {

using test_support::EnvironmentChanges;
using test_support::Hex;
using test_support::LogEntry;
using test_support::PrivateServer;
using test_support::ScratchDir;
using test_support::TestAccounts;
using test_support::TestClient;
using test_support::ToolRun;

constexpr char kSetAutocommit[] = "SET AUTOCOMMIT = 0";
constexpr char kSetNames[] = "SET NAMES utf8mb4";
constexpr char kAskSqlMode[] = "SELECT @@SESSION.sql_mode";
constexpr char kCommit[] = "COMMIT";
constexpr char kRollback[] = "ROLLBACK";
// Stands for the statement in the expected shape of a run's log.
constexpr char kStatement[] = "UPDATE ...";

// The option file's text: nothing declared (auto), or a declared encoding.
constexpr char kAuto[] = "";
constexpr char kDeclaredUtf8[] = "[veldrano]\ntext-encoding=utf8\n";
constexpr char kDeclaredCp1252[] = "[veldrano]\ntext-encoding=cp1252\n";

// `note` keeps characters as utf8mb4, `legacy` as latin1 (the server's Windows-1252), whatever
// the server's default character set.
constexpr char kCreateTable[] =
    "CREATE TABLE DEVAZOVI.{t} (id INT NOT NULL PRIMARY KEY, name VARCHAR(60) NOT NULL, "
    "status INT NOT NULL, note VARCHAR(200) CHARACTER SET utf8mb4 NULL, "
    "legacy VARCHAR(200) CHARACTER SET latin1 NULL) ENGINE = InnoDB";
constexpr char kFillTable[] =
    "INSERT INTO DEVAZOVI.{t} VALUES (1, 'Anna', 0, NULL, NULL), "
    "(2, 'Bruno', 0, 'offen', 'offen'), (3, 'Clara', 1, NULL, NULL)";
constexpr char kOffenHex[] = "6F6666656E";

// The table's rows as "id|name|status|HEX(note)|HEX(legacy)" when row 2 has `status`, `noteHex`
// and `legacyHex` (empty: as filled) and the other rows are as filled.
std::vector<std::string> RowsWithRow2(int status = 0, std::string_view noteHex = {},
                                      std::string_view legacyHex = {}) {
  return {"1|Anna|0|NULL|NULL",
          "2|Bruno|" + std::to_string(status) + "|" +
              std::string(noteHex.empty() ? kOffenHex : noteHex) + "|" +
              std::string(legacyHex.empty() ? kOffenHex : legacyHex),
          "3|Clara|1|NULL|NULL"};
}

bool IsAsciiText(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A statement file whose section S has the one line `line`.
std::string OneLineFile(std::string_view line) {
  return "[S]\nSQL001=" + std::string(line) + "\n";
}

// `text`, whose bytes are Latin-1 characters, as a UTF-16LE file with its byte-order mark.
std::string Utf16LeFile(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// The log of a run with its statement replaced by kStatement, so that runs compare by the
// questions they sent around it.
std::vector<std::string> Shape(const std::vector<std::string>& queries) {
  std::vector<std::string> shape;
  for (const std::string& query : queries)
    shape.push_back(query.starts_with("UPDATE ") ? kStatement : query);
  return shape;
}

struct RunOutcome {
  ToolRun run;
  std::string account;               // the account the run logged in with
  std::vector<std::string> queries;  // the SQL texts the server logged for the run
};

// Runs of the tool against one server of the program's own, on a table of the test's own.
class TextRunTest : public ::testing::Test {
 protected:
  virtual const PrivateServer& Server() const = 0;

  void SetUp() override {
    const PrivateServer& server = Server();
    ASSERT_TRUE(server.started()) << server.problem();
    admin_ = TestClient(server.socket());
    ASSERT_EQ(admin_.ConnectAdmin(), 0u);
    table_ = test_support::UniqueName("t");
    ASSERT_EQ(admin_.Execute(Sql(kCreateTable)), 0u);
    ASSERT_EQ(admin_.Execute(Sql(kFillTable)), 0u);
  }

  void TearDown() override { admin_.Execute(Sql("DROP TABLE IF EXISTS DEVAZOVI.{t}")); }

  // `pattern` with every "{t}" replaced by the test's table.
  std::string Sql(std::string_view pattern) const {
    return Expand(std::string(pattern), {{"t", table_}});
  }

  // Fills the table anew, as SetUp left it.
  void ResetRows() {
    ASSERT_EQ(admin_.Execute(Sql("DELETE FROM DEVAZOVI.{t}")), 0u);
    ASSERT_EQ(admin_.Execute(Sql(kFillTable)), 0u);
  }

  std::vector<std::string> Rows() {
    return admin_.Column(
        Sql("SELECT CONCAT_WS('|', id, name, status, IFNULL(HEX(note), 'NULL'), "
            "IFNULL(HEX(legacy), 'NULL')) FROM DEVAZOVI.{t} ORDER BY id"));
  }

  // Runs section S of `statementFile` (written as given) with `values`, the option file holding
  // `optionFile`, as a fresh account with all rights on DEVAZOVI and none beyond.
  RunOutcome Run(std::string_view statementFile, const std::vector<std::string>& values,
                 std::string_view optionFile = kAuto) {
    RunOutcome outcome;
    outcome.account = test_support::UniqueName("r");
    TestAccounts accounts(&admin_);  // dropped once the server's log of the run is read
    EXPECT_EQ(accounts.Create({.user = outcome.account}), 0u);
    ScratchDir dir;
    EXPECT_FALSE(dir.path().empty());
    const std::string settings =
        test_support::WriteRunFiles(dir, {.host = "localhost",
                                          .login = outcome.account,
                                          .password = test_support::kTestPassword,
                                          .statementFile = std::string(statementFile)});
    EnvironmentChanges environment =
        test_support::OnlyOptionFile(dir.path(), dir.Write("veldrano.cnf", optionFile));
    environment["MYSQL_UNIX_PORT"] = Server().socket();
    std::vector<std::string> args = {"S", settings};
    args.insert(args.end(), values.begin(), values.end());
    outcome.run = test_support::RunTool(VELDRANO_EXECUTABLE, args,
                                        {.workingDir = dir.path(), .environment = environment});
    outcome.queries = test_support::LoggedQueriesOfUser(&admin_, outcome.account);
    return outcome;
  }

  TestClient admin_;
  std::string table_;
};

// A suite whose tests share one server, started with the options of `Kind` before the suite's
// first test and stopped after its last.
template <typename Kind>
class OnServer : public TextRunTest {
 public:
  static void SetUpTestSuite() { server_ = std::make_unique<PrivateServer>(Kind::Options()); }
  static void TearDownTestSuite() { server_.reset(); }

 protected:
  const PrivateServer& Server() const override { return *server_; }

 private:
  static inline std::unique_ptr<PrivateServer> server_;
};

// ---------------------------------------------------------------------------------------------
// The script's server as it is; the tests set the global SQL mode their runs need.

struct PlainServer {
  static std::vector<std::string> Options() { return {}; }
};

class PlainServerTest : public OnServer<PlainServer> {
 protected:
  void TearDown() override {
    admin_.Execute("SET GLOBAL sql_mode = DEFAULT");
    OnServer::TearDown();
  }

  // Makes `mode` the SQL mode of every new session, the tool's among them; "DEFAULT" is the
  // server's own (strict).
  void SetGlobalSqlMode(const std::string& mode) {
    ASSERT_EQ(
        admin_.Execute("SET GLOBAL sql_mode = " + (mode == "DEFAULT" ? mode : admin_.Quote(mode))),
        0u);
    TestClient session(Server().socket());
    ASSERT_EQ(session.Connect(test_support::kTestUser, test_support::kTestPassword), 0u);
    const std::string expected =
        mode == "DEFAULT" ? *admin_.Value("SELECT @@GLOBAL.sql_mode") : mode;
    ASSERT_EQ(session.Value("SELECT @@SESSION.sql_mode").value_or("?"), expected);
  }

  void CheckStoredCharacters();
};

struct EncodingCase {
  const char* what;
  std::string statementFile;  // "{t}" the table
  std::vector<std::string> values;
  const char* optionFile = kAuto;
  int exitCode = 58;
  std::string out = {};
  std::string noteHex = {};    // row 2's note afterwards; empty: unchanged
  std::string legacyHex = {};  // row 2's legacy afterwards; empty: unchanged
  bool utf16 = false;          // the statement file is written as UTF-16LE with its mark
};

// Both columns of row 2 from two values, and from literals of the statement file.
const std::string kTwoValues =
    OneLineFile("UPDATE {t} SET note = '$parm01', legacy = '$parm02' WHERE id = 2");
const std::string kCp1252Literals = OneLineFile(
    "UPDATE {t} SET note = 'gepr\xFC"
    "ft', legacy = '\x80 \xDF' WHERE id = 2");
const std::string kUtf8Literals = OneLineFile(
    "UPDATE {t} SET note = 'gepr\xC3\xBC"
    "ft', legacy = '\xE2\x82\xAC \xC3\x9F' WHERE id = 2");

// "geprueft" with u umlaut in utf8mb4 and in latin1; euro sign, blank and sharp s in latin1.
constexpr char kGeprueftUtf8Hex[] = "67657072C3BC6674";
constexpr char kGeprueftLatin1Hex[] = "67657072FC6674";
constexpr char kEuroSharpSLatin1Hex[] = "8020DF";

const EncodingCase kEncodingCases[] = {
    {.what = "Windows-1252 values",
     .statementFile = kTwoValues,
     .values = {"gepr\xFC"
                "ft",
                "gepr\xFC"
                "ft"},
     .noteHex = kGeprueftUtf8Hex,
     .legacyHex = kGeprueftLatin1Hex},
    {.what = "Windows-1252 euro sign, sharp s, quote and backslash",
     .statementFile = kTwoValues,
     .values = {"\x80'\xDF\\", "\x80'\xDF\\"},
     .noteHex = "E282AC27C39F5C",
     .legacyHex = "8027DF5C"},
    {.what = "a byte that Windows-1252 leaves unassigned keeps its number",
     .statementFile = kTwoValues,
     .values = {"\x81", "\x81"},
     .noteHex = "C281",
     .legacyHex = "81"},
    {.what = "Windows-1252 statement file",
     .statementFile = kCp1252Literals,
     .values = {"x"},
     .noteHex = kGeprueftUtf8Hex,
     .legacyHex = kEuroSharpSLatin1Hex},
    {.what = "UTF-8 statement file",
     .statementFile = kUtf8Literals,
     .values = {"x"},
     .noteHex = kGeprueftUtf8Hex,
     .legacyHex = kEuroSharpSLatin1Hex},
    {.what = "UTF-16 statement file",
     .statementFile = OneLineFile("UPDATE {t} SET note = 'gepr\xFC"
                                  "ft', legacy = 'gepr\xFC"
                                  "ft' WHERE id = 2"),
     .values = {"x"},
     .noteHex = kGeprueftUtf8Hex,
     .legacyHex = kGeprueftLatin1Hex,
     .utf16 = true},
    {.what = "a UTF-8 value next to a Windows-1252 value",
     .statementFile = kTwoValues,
     .values = {"gepr\xC3\xBC"
                "ft",
                "\x80"},
     .noteHex = kGeprueftUtf8Hex,
     .legacyHex = "80"},
    {.what = "UTF-8 statement file, Windows-1252 values",
     .statementFile = OneLineFile(
         "UPDATE {t} SET note = '\xE2\x82\xAC $parm01', legacy = '$parm02' WHERE id = 2"),
     .values = {"gepr\xFC"
                "ft",
                "\xDF"},
     .noteHex = std::string("E282AC20") + kGeprueftUtf8Hex,
     .legacyHex = "DF"},
    {.what = "Windows-1252 statement file, UTF-8 values",
     .statementFile =
         OneLineFile("UPDATE {t} SET note = '\x80 $parm01', legacy = '$parm02' WHERE id = 2"),
     .values = {"gepr\xC3\xBC"
                "ft",
                "\xC3\x9F"},
     .noteHex = std::string("E282AC20") + kGeprueftUtf8Hex,
     .legacyHex = "DF"},
    {.what = "declared UTF-8 takes UTF-8",
     .statementFile = kTwoValues,
     .values = {"gepr\xC3\xBC"
                "ft",
                "\xE2\x82\xAC"},
     .optionFile = kDeclaredUtf8,
     .noteHex = kGeprueftUtf8Hex,
     .legacyHex = "80"},
    {.what = "declared UTF-8 refuses a Windows-1252 value",
     .statementFile = kTwoValues,
     .values = {"x",
                "gepr\xFC"
                "ft"},
     .optionFile = kDeclaredUtf8,
     .exitCode = 4,
     .out = "dbUpdate_Status: 1366\n"},
    {.what = "a value no placeholder takes is neither judged nor sent",
     .statementFile = kTwoValues,
     .values = {"x", "y",
                "gepr\xFC"
                "ft"},
     .optionFile = kDeclaredUtf8,
     .noteHex = "78",
     .legacyHex = "79"},
    {.what = "declared UTF-8 refuses a Windows-1252 statement file",
     .statementFile = kCp1252Literals,
     .values = {"x"},
     .optionFile = kDeclaredUtf8,
     .exitCode = 4,
     .out = "dbUpdate_Status: 1366\n"},
    {.what = "declared Windows-1252 reads valid UTF-8 bytes as two characters",
     .statementFile = kTwoValues,
     .values = {"\xC3\xBC", "\xC3\xBC"},
     .optionFile = kDeclaredCp1252,
     .noteHex = "C383C2BC",
     .legacyHex = "C3BC"},
    {.what = "all ASCII, with quotes and backslashes",
     .statementFile = kTwoValues,
     .values = {"O'Brien \\ \"x\"", "C:\\temp\\"},
     .noteHex = Hex("O'Brien \\ \"x\""),
     .legacyHex = Hex("C:\\temp\\")},
};

// Runs every encoding case under the global SQL mode in force. A lax mode would store a
// character that a column cannot hold as '?' without failing, so the stored bytes must be right
// in both.
void PlainServerTest::CheckStoredCharacters() {
  for (const EncodingCase& c : kEncodingCases) {
    SCOPED_TRACE(c.what);
    ResetRows();
    const std::string file = Sql(c.statementFile);
    const RunOutcome outcome = Run(c.utf16 ? Utf16LeFile(file) : file, c.values, c.optionFile);
    EXPECT_EQ(outcome.run.exitCode, c.exitCode);
    EXPECT_EQ(outcome.run.out, c.out);
    // A failed run says why in one line.
    EXPECT_EQ(outcome.run.err.empty(), c.exitCode == 58) << outcome.run.err;
    EXPECT_EQ(std::count(outcome.run.err.begin(), outcome.run.err.end(), '\n'),
              c.exitCode == 58 ? 0 : 1);
    EXPECT_EQ(Rows(), RowsWithRow2(0, c.noteHex, c.legacyHex));
    std::vector<std::string> expected;
    if (c.exitCode == 4) {
      // Refused before anything but the ROLLBACK was sent.
      expected = {kSetAutocommit, kRollback};
    } else {
      // The server is made to parse utf8mb4 whenever a text that reaches the statement holds a
      // byte of 0x80 or above; a value without a placeholder has no effect.
      bool ascii = IsAsciiText(file);
      for (std::size_t i = 0; i < c.values.size(); ++i) {
        const std::string placeholder = (i < 9 ? "$parm0" : "$parm") + std::to_string(i + 1);
        ascii = ascii && (file.find(placeholder) == std::string::npos || IsAsciiText(c.values[i]));
      }
      expected = ascii ? std::vector<std::string>{kSetAutocommit, kStatement, kCommit}
                       : std::vector<std::string>{kSetAutocommit, kSetNames, kStatement, kCommit};
    }
    EXPECT_EQ(Shape(outcome.queries), expected);
  }
}

TEST_F(PlainServerTest, StoredCharactersUnderStrictMode) {
  ASSERT_NO_FATAL_FAILURE(SetGlobalSqlMode("DEFAULT"));
  CheckStoredCharacters();
}

TEST_F(PlainServerTest, StoredCharactersUnderLaxMode) {
  ASSERT_NO_FATAL_FAILURE(SetGlobalSqlMode(""));
  CheckStoredCharacters();
}

// A placeholder inside "..." makes the tool ask the SQL mode, once: under ANSI_QUOTES "..."
// names an identifier, in which the value's double quotes are doubled; otherwise it is a string
// literal. Either way the value cannot end what it stands in, whatever the mode does to
// backslashes.
struct ModeCase {
  const char* what;
  const char* mode;
  const char* statement;  // SQL001 of section S
  std::vector<std::string> values;
  int exitCode = 58;
  std::string out = {};
  int status = 0;            // row 2's status afterwards
  std::string noteHex = {};  // row 2's note afterwards; empty: unchanged
  bool asksSqlMode = true;   // the run asks the session's SQL mode
};

// Written in the order in which the server shows a mode.
constexpr char kAnsiQuotes[] = "ANSI_QUOTES,STRICT_TRANS_TABLES";
constexpr char kNoBackslashEscapes[] = "NO_BACKSLASH_ESCAPES,STRICT_TRANS_TABLES";
constexpr char kAnsiQuotesNoBackslashEscapes[] =
    "ANSI_QUOTES,NO_BACKSLASH_ESCAPES,STRICT_TRANS_TABLES";

constexpr char kColumnNamed[] = "UPDATE {t} SET \"$parm01\" = 3 WHERE id = 2";
constexpr char kAliasNamed[] = "UPDATE {t} AS \"$parm01\" SET note = 'x' WHERE id = 2";
constexpr char kAliasAndColumnNamed[] =
    "UPDATE {t} AS \"$parm01\" SET \"$parm02\" = 'x' WHERE id = 2";
constexpr char kNoteInDoubleQuotes[] = "UPDATE {t} SET note = \"$parm01\" WHERE id = 2";
constexpr char kNoteInSingleQuotes[] = "UPDATE {t} SET note = '$parm01' WHERE id = 2";
constexpr char kAliasNamedThenNote[] =
    "UPDATE {t} AS \"$parm01\" SET note = '$parm02' WHERE id = 2";

// Would set note and status of every row if it ended its quotes.
const std::string kBreakOutOfSingle = "x\\' , status = 77 -- ";
const std::string kBreakOutOfDouble = "x\\\" , status = 77 -- ";

const ModeCase kModeCases[] = {
    {.what = "a value cannot end its identifier to name another column",
     .mode = kAnsiQuotes,
     .statement = kColumnNamed,
     .values = {"note\" = 0x41, \"status"},
     .exitCode = 4,
     .out = "dbUpdate_Status: 1054\n"},
    {.what = "a value names the column it stands for",
     .mode = kAnsiQuotes,
     .statement = kColumnNamed,
     .values = {"status"},
     .status = 3},
    {.what = "a value cannot end its alias to comment out the rest",
     .mode = kAnsiQuotes,
     .statement = kAliasNamed,
     .values = {"a\" SET status = 77 -- "},
     .noteHex = "78"},
    {.what = "two identifier placeholders ask the mode once",
     .mode = kAnsiQuotes,
     .statement = kAliasAndColumnNamed,
     .values = {"a", "note"},
     .noteHex = "78"},
    {.what = "a string literal under ANSI_QUOTES",
     .mode = kAnsiQuotes,
     .statement = kNoteInSingleQuotes,
     .values = {kBreakOutOfSingle},
     .noteHex = Hex(kBreakOutOfSingle),
     .asksSqlMode = false},
    {.what = "a double-quoted literal without backslash escapes",
     .mode = kNoBackslashEscapes,
     .statement = kNoteInDoubleQuotes,
     .values = {kBreakOutOfDouble},
     .noteHex = Hex(kBreakOutOfDouble)},
    {.what = "a single-quoted literal without backslash escapes",
     .mode = kNoBackslashEscapes,
     .statement = kNoteInSingleQuotes,
     .values = {kBreakOutOfSingle},
     .noteHex = Hex(kBreakOutOfSingle),
     .asksSqlMode = false},
    {.what = "both modes: a value cannot end its identifier",
     .mode = kAnsiQuotesNoBackslashEscapes,
     .statement = kColumnNamed,
     .values = {"note\" = 0x41, \"status"},
     .exitCode = 4,
     .out = "dbUpdate_Status: 1054\n"},
    {.what = "both modes: a backslash and a quote in an alias",
     .mode = kAnsiQuotesNoBackslashEscapes,
     .statement = kAliasNamed,
     .values = {"a\\\" SET status = 77 -- "},
     .noteHex = "78"},
    {.what = "both modes: an alias ending in a backslash, then a literal",
     .mode = kAnsiQuotesNoBackslashEscapes,
     .statement = kAliasNamedThenNote,
     .values = {"a\\", kBreakOutOfSingle},
     .noteHex = Hex(kBreakOutOfSingle)},
};

TEST_F(PlainServerTest, QuotedPlaceholdersUnderSqlModes) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(std::string(c.what) + " (" + c.mode + ")");
    ASSERT_NO_FATAL_FAILURE(SetGlobalSqlMode(c.mode));
    ResetRows();
    const RunOutcome outcome = Run(Sql(OneLineFile(c.statement)), c.values);
    EXPECT_EQ(outcome.run.exitCode, c.exitCode);
    EXPECT_EQ(outcome.run.out, c.out);
    // A failed run says why in one line.
    EXPECT_EQ(outcome.run.err.empty(), c.exitCode == 58) << outcome.run.err;
    EXPECT_EQ(std::count(outcome.run.err.begin(), outcome.run.err.end(), '\n'),
              c.exitCode == 58 ? 0 : 1);
    EXPECT_EQ(Rows(), RowsWithRow2(c.status, c.noteHex));
    // A failed statement is rolled back.
    const char* ending = c.exitCode == 4 ? kRollback : kCommit;
    const std::vector<std::string> expected =
        c.asksSqlMode ? std::vector<std::string>{kSetAutocommit, kAskSqlMode, kStatement, ending}
                      : std::vector<std::string>{kSetAutocommit, kStatement, ending};
    EXPECT_EQ(Shape(outcome.queries), expected);
  }
}

// Under ANSI_QUOTES with backslash escapes on, the server ends a "..." identifier at the first
// unpaired double quote: a backslash is an ordinary character there. A value ending in a
// backslash must not make a later placeholder look like part of that identifier.
TEST_F(PlainServerTest, IdentifierEndingInBackslashBeforeALiteral) {
  ASSERT_NO_FATAL_FAILURE(SetGlobalSqlMode(kAnsiQuotes));
  const std::string value = "x', status = 77 -- ";
  const RunOutcome outcome = Run(Sql(OneLineFile(kAliasNamedThenNote)), {"a\\", value});
  EXPECT_EQ(outcome.run.exitCode, 58);
  EXPECT_EQ(outcome.run.out, "");
  EXPECT_EQ(Rows(), RowsWithRow2(0, Hex(value)));
}

// A UTF-16 file says by its byte-order mark what it is; the tool decodes it to UTF-8 itself, so
// declaring the legacy encoding for files without a mark must not re-read that UTF-8.
TEST_F(PlainServerTest, Utf16StatementFileUnderDeclaredCp1252) {
  const RunOutcome outcome = Run(Utf16LeFile(Sql(OneLineFile("UPDATE {t} SET note = 'gepr\xFC"
                                                             "ft' WHERE id = 2"))),
                                 {"x"}, kDeclaredCp1252);
  EXPECT_EQ(outcome.run.exitCode, 58);
  EXPECT_EQ(Rows(), RowsWithRow2(0, kGeprueftUtf8Hex));
}

// SQL001 to SQL999 hold a statement; one that goes on in SQL1000 would run cut short, without
// its last condition, so it is not run at all.
TEST_F(PlainServerTest, StatementGoingOnPastSql999IsNotRun) {
  std::string lines = "[S]\nSQL001=UPDATE {t} SET status = 6 WHERE id = 2\n";
  for (int line = 2; line <= 999; ++line)
    lines += (line < 10    ? "SQL00"
              : line < 100 ? "SQL0"
                           : "SQL") +
             std::to_string(line) + "=AND 1 = 1\n";
  struct Case {
    const char* what;
    std::string sql1000;  // the line SQL1000, if any
    int exitCode;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"999 lines", "", 58, RowsWithRow2(6)},
      {"an empty SQL1000 ends the statement", "SQL1000=\n", 58, RowsWithRow2(6)},
      {"SQL1000 goes on", "SQL1000=OR 1 = 1\n", 3, RowsWithRow2(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRows();
    const RunOutcome outcome = Run(Sql(lines + c.sql1000), {"x"});
    EXPECT_EQ(outcome.run.exitCode, c.exitCode);
    EXPECT_EQ(outcome.run.out, "");
    EXPECT_EQ(Rows(), c.rows);
    if (c.exitCode == 3) {
      // Nothing after switching automatic commit off: no statement, no COMMIT, no other command.
      std::vector<LogEntry> commands = test_support::LoggedCommandsOfUser(&admin_, outcome.account);
      if (!commands.empty() && commands.back().command == "Quit")
        commands.pop_back();
      ASSERT_EQ(commands.size(), 2u);
      EXPECT_EQ(commands[0].command, "Connect");
      EXPECT_EQ(commands[1], (LogEntry{"Query", kSetAutocommit}));
    } else {
      EXPECT_EQ(Shape(outcome.queries),
                (std::vector<std::string>{kSetAutocommit, kStatement, kCommit}));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Servers that hand the connection GBK whatever the client asked for: by ignoring the client's
// character set in the handshake, or by an init_connect that the client is not told about (no
// session tracking). In GBK a byte of 0x81 or above followed by a backslash is one character,
// so a value escaped for utf8mb4 but parsed as GBK could end its literal. The server runs
// init_connect only for accounts without SUPER or CONNECTION ADMIN, like the runs' accounts.

struct GbkWithoutHandshake {
  static constexpr char kName[] = "GbkWithoutHandshake";
  static std::vector<std::string> Options() {
    return {"--character-set-server=gbk", "--skip-character-set-client-handshake"};
  }
  // What the server logs for a run's connection before the tool's first statement.
  static std::vector<std::string> LoggedOnConnect() { return {}; }
};

struct GbkByInitConnect {
  static constexpr char kName[] = "GbkByInitConnect";
  static std::vector<std::string> Options() {
    return {"--init-connect=SET NAMES gbk", "--session-track-system-variables="};
  }
  static std::vector<std::string> LoggedOnConnect() { return {"SET NAMES gbk"}; }
};

template <typename Kind>
class GbkServerTest : public OnServer<Kind> {};

class KindName {
 public:
  template <typename Kind>
  static std::string GetName(int) {
    return Kind::kName;
  }
};

using GbkServers = ::testing::Types<GbkWithoutHandshake, GbkByInitConnect>;
TYPED_TEST_SUITE(GbkServerTest, GbkServers, KindName);

TYPED_TEST(GbkServerTest, ValuesStayInsideTheirLiterals) {
  {
    // The servers really do give an ordinary account GBK.
    TestClient account(this->Server().socket());
    ASSERT_EQ(account.Connect(test_support::kTestUser, test_support::kTestPassword), 0u);
    ASSERT_EQ(account.Value("SELECT @@character_set_client").value_or("?"), "gbk");
  }
  struct Case {
    const char* what;
    const char* statement;  // SQL001 of section S
    std::string value;
    std::string noteHex;  // row 2's note afterwards, as utf8mb4
  };
  const std::string breakOut = "' , status = 77 -- ";
  const Case cases[] = {
      {"Windows-1252 inverted question mark before a quote",
       "UPDATE {t} SET note = '$parm01' WHERE id = 2", "\xBF" + breakOut,
       Hex("\xC2\xBF" + breakOut)},
      // In UTF-8 the euro sign ends in 0xAC, which with the escaping backslash is one GBK
      // character.
      {"Windows-1252 euro sign before a quote", "UPDATE {t} SET note = '$parm01' WHERE id = 2",
       "\x80" + breakOut, Hex("\xE2\x82\xAC" + breakOut)},
      {"UTF-8 euro sign before a quote", "UPDATE {t} SET note = '$parm01' WHERE id = 2",
       "\xE2\x82\xAC" + breakOut, Hex("\xE2\x82\xAC" + breakOut)},
      {"ASCII value after a euro sign of the statement file",
       "UPDATE {t} SET note = '\x80$parm01' WHERE id = 2", breakOut,
       Hex("\xE2\x82\xAC" + breakOut)},
      {"all ASCII", "UPDATE {t} SET note = '$parm01' WHERE id = 2", "\\" + breakOut,
       Hex("\\" + breakOut)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    this->ResetRows();
    const std::string file = this->Sql(OneLineFile(c.statement));
    const RunOutcome outcome = this->Run(file, {c.value});
    EXPECT_EQ(outcome.run.exitCode, 58);
    EXPECT_EQ(outcome.run.out, "");
    EXPECT_EQ(outcome.run.err, "");
    // Row 2 holds the value's characters; no other row and no other column changed.
    EXPECT_EQ(this->Rows(), RowsWithRow2(0, c.noteHex));
    std::vector<std::string> expected = TypeParam::LoggedOnConnect();
    expected.push_back(kSetAutocommit);
    if (!IsAsciiText(file + c.value))
      expected.push_back(kSetNames);
    expected.insert(expected.end(), {kStatement, kCommit});
    EXPECT_EQ(Shape(outcome.queries), expected);
  }
}

}  // namespace
}  // namespace veldrano::integration
