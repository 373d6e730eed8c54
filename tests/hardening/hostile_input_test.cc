// Hostile and odd input through the real executable: every case ends with a defined exit code
// and output, the database holds what that outcome says, and memory stays near the input's size.
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "settings/connection_settings.h"
#include "tool_server_test.h"

namespace veldrano::hardening {
namespace {

constexpr long kMiB = 1024;  // ru_maxrss counts KiB

// The bytes of a string literal, NUL bytes included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

// Deterministic bytes of every value, without a line feed or Ctrl-Z ever ending the garbage.
std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

// --- Settings files ------------------------------------------------------------------------

// The settings values a path gives: the run's four lookups, in-process.
ConnectionSettings SettingsOf(const std::string& path) {
  ConnectionSettings settings;
  settings.host = settings.login = settings.password = settings.dbSystem = "left over";
  FillConnectionSettings(path, &settings);
  return settings;
}

// Paths that cannot be read as a file give four empty values; the run then refuses the empty
// login as the server refuses an unknown account, without connecting.
TEST(HostileSettings, UnreadablePathsGiveEmptyValuesAndEndAtTheConnection) {
  ScratchDir dir;
  mkdir((dir.path() + "/a-directory").c_str(), 0700);
  const std::string unreadable = dir.Write("unreadable", SettingsFileText("h", "u", "p", "S"));
  chmod(unreadable.c_str(), 0);
  std::vector<std::string> paths = {dir.path() + "/a-directory", dir.path() + "/missing", ""};
  // root reads a file whatever its mode bits, so the case says nothing when run as root.
  if (geteuid() != 0)
    paths.push_back(unreadable);

  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const ConnectionSettings settings = SettingsOf(path);
    EXPECT_EQ(settings.host + settings.login + settings.password + settings.dbSystem, "");
    const ToolRun run = RunVeldrano({"S", path, "1"}, dir.path(), NoServerIn(dir.path()));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "dbConnect_Status: 1045\n");
    EXPECT_TRUE(run.err.starts_with("veldrano: cannot read the settings file ")) << run.err;
    EXPECT_TRUE(run.err.ends_with("; LOGIN is empty: refused without connecting\n")) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

// Garbage and one huge line: the first record that a lookup takes gives whatever its bytes
// decrypt to, so the connection fails (no server, an unknown host, or an empty login refused
// before connecting); reading stops at the
// record taken, so a 100 MB line costs no more memory than a small file.
TEST(HostileSettings, GarbageAndAHugeLineEndAtTheConnectionWithinSmallMemory) {
  ScratchDir dir;
  const EnvironmentChanges noServer = NoServerIn(dir.path());
  const std::string small = dir.Write("small", SettingsFileText("", "u", "p", "MYSQL"));
  const long baseline = RunVeldrano({"S", small, "1"}, dir.path(), noServer).peakRssKb;

  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"garbage", Garbage(1 << 20)},
      {"one-line", std::string(100 << 20, 'A')},
      {"one-line-with-fields", "1;S;\n1;NET8;" + std::string(100 << 20, '4')},
  };
  const std::regex connectFailed("dbConnect_Status: (20\\d\\d|1045)\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, c.bytes);
    const ToolRun run = RunVeldrano({"S", path, "1"}, dir.path(), noServer);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(std::regex_match(run.out, connectFailed)) << run.out;
    EXPECT_LT(run.peakRssKb, baseline + 8 * kMiB) << "baseline " << baseline << " KiB";
    SettingsOf(path);  // no crash in-process either
  }
}

// --- Statement files and parameters --------------------------------------------------------

class HostileStatement : public ToolServerTest {
 protected:
  ToolRun Run(const std::string& statementFile, std::vector<std::string> parameters) {
    const std::string settings = WriteFiles(statementFile);
    std::vector<std::string> arguments = {"S", settings};
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    return RunVeldrano(arguments, dir_.path());
  }
};

// A NUL byte ends a statement line's value; the next key's line follows as usual.
TEST_F(HostileStatement, NulBytesEndTheLineTheyStandIn) {
  const ToolRun run = Run(Bytes("[S]\nSQL001=UPDATE {t} SET status = 11\0 WHERE id = 1\n"
                                "SQL002=WHERE id = 2\0 OR id = 3\n\0\0\n"),
                          {"x"});
  EXPECT_EQ(run.exitCode, 58);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Rows(), TemplateRowsWith(2, 11));
}

// Lines of 1 MB are read whole (the line buffer grows as needed) and memory stays within a
// small multiple of the file.
TEST_F(HostileStatement, LinesOfOneMegabyteAreReadWhole) {
  std::string padding;
  while (padding.size() < (1 << 20))
    padding += " AND 1 = 1";
  const std::string small = "[S]\nSQL001=UPDATE {t} SET status = 12 WHERE id = 3\n";
  const long baseline = Run(small, {"x"}).peakRssKb;
  ASSERT_EQ(test_support::ResetTable(&admin_, table_), 0u);

  const ToolRun run = Run("[S]\nSQL001=UPDATE {t} SET status = 12 WHERE id = 3" + padding +
                              "\nSQL002=" + padding + "\n",
                          {"x"});
  EXPECT_EQ(run.exitCode, 58);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Rows(), TemplateRowsWith(3, 12));
  // The file is 2 MB; the statement text, its line buffer and the client's copy a few times that.
  EXPECT_LT(run.peakRssKb, baseline + 32 * kMiB) << "baseline " << baseline << " KiB";
}

// A statement that goes on beyond SQL999 cannot be held whole: it is not run at all, rather than
// cut short (here: before its WHERE clause).
TEST_F(HostileStatement, StatementBeyondSql999IsNotRun) {
  std::string file = "[S]\nSQL001=UPDATE {t} SET status = 13\n";
  for (int i = 2; i <= 999; ++i)
    file += "SQL" +
            std::string(i < 10    ? "00"
                        : i < 100 ? "0"
                                  : "") +
            std::to_string(i) + "=/* " + std::to_string(i) + " */\n";
  file += "SQL1000=WHERE id = 4\n";
  const std::vector<std::string> before = Rows();
  const ToolRun run = Run(file, {"x"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Rows(), before);
}

// Parameters from 100 on have no placeholder: "$parm100" is "$parm10" followed by "0".
TEST_F(HostileStatement, ParametersFrom100OnHaveNoEffect) {
  std::vector<std::string> parameters;
  for (int i = 1; i <= 150; ++i)
    parameters.push_back(std::to_string(i));
  parameters[0] = "5";    // $parm01
  parameters[9] = "5";    // $parm10, so $parm100 reads as 50
  parameters[98] = "99";  // $parm99
  parameters[99] = "1";   // position 100: no effect
  const ToolRun run =
      Run("[S]\nSQL001=UPDATE {t} SET status = $parm99 WHERE id = $parm01 OR id = $parm100\n",
          parameters);
  EXPECT_EQ(run.exitCode, 58);
  EXPECT_EQ(Rows(), TemplateRowsWith(5, 99));
}

// One argument of more than 128 KiB cannot pass exec on Linux, so a 1 MB parameter reaches the
// run only in-process; quoted it stays one literal, unquoted it is SQL text.
TEST_F(HostileStatement, ParameterOfOneMegabyte) {
  const std::string huge = std::string(1 << 20, '\'') + "\\ OR 1 = 1";
  const std::string settings =
      WriteFiles("[S]\nSQL001=UPDATE {t} SET status = 14 WHERE note = '$parm01' OR id = $parm02\n");
  const ToolRun run =
      RunSequenceInChild({"S", settings, huge, "1" + std::string(1 << 20, ' ')}, dir_.path());
  EXPECT_EQ(run.exitCode, 58);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Rows(), TemplateRowsWith(1, 14));
  EXPECT_LT(run.peakRssKb, 256 * kMiB);
}

// Values with quotes, backslashes, control bytes and Windows-1252 bytes, quoted and unquoted. The
// table's text columns are latin1; the connection sends utf8mb4, Windows-1252 values converted.
TEST_F(HostileStatement, OddValuesQuotedAndUnquoted) {
  struct Case {
    std::string statement;  // sets row 2
    std::string value;
    int exitCode;
    std::string output;
    std::vector<std::string> rows;
  };
  const std::string quoted =
      "[S]\nSQL001=UPDATE {t} SET status = 6, note = '$parm01' WHERE id = 2\n";
  const std::string unquoted = "[S]\nSQL001=UPDATE {t} SET status = $parm01 WHERE id = 2\n";
  const std::string control = "\x01\x02\x1f\x7f\t\r\n\x1a";
  const std::vector<Case> cases = {
      {quoted, "O'Brien \"x\" C:\\temp\\", 58, "",
       TemplateRowsWith(2, 6, Hex("O'Brien \"x\" C:\\temp\\"))},
      {quoted, control, 58, "", TemplateRowsWith(2, 6, Hex(control))},
      {quoted, "\\", 58, "", TemplateRowsWith(2, 6, "5C")},
      {quoted, "caf\xc3\xa9", 58, "", TemplateRowsWith(2, 6, "636166E9")},
      {quoted, "\xff\xfe bad", 58, "", TemplateRowsWith(2, 6, "FFFE20626164")},
      {unquoted, "7", 58, "", TemplateRowsWith(2, 7)},
      {unquoted, "7, note = 'verbatim'", 58, "", TemplateRowsWith(2, 7, Hex("verbatim"))},
      {unquoted, "7\\", 4, "dbUpdate_Status: 1064\n", TemplateRows()},
      {unquoted, "7'", 4, "dbUpdate_Status: 1064\n", TemplateRows()},
      {unquoted, "7\x01", 4, "dbUpdate_Status: 1064\n", TemplateRows()},
      // "7ÿ" is a name: an unknown column.
      {unquoted, "7\xff", 4, "dbUpdate_Status: 1054\n", TemplateRows()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.value));
    ASSERT_EQ(test_support::ResetTable(&admin_, table_), 0u);
    const ToolRun run = Run(c.statement, {c.value});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.output);
    EXPECT_EQ(Rows(), c.rows);
  }
}

}  // namespace
}  // namespace veldrano::hardening
