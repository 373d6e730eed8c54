// The warnings of veldrano-admin preview through the executable: one small statement file per
// warning, with the exact lines on the error stream, and none for a clean file; the lines that
// say how the texts' encodings were judged; the note about escaping without a connection only
// when escaping changed a value. No server is needed.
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

using test_support::RunTool;
using test_support::ScratchDir;
using test_support::ToolRun;

constexpr char kWarning[] = "veldrano-admin: preview: warning: ";
constexpr char kRefused[] =
    " that is not valid in the declared text-encoding: the run would be refused "
    "(dbUpdate_Status: 1366)\n";
constexpr char kUtf8Declared[] = "[veldrano]\ntext-encoding=utf8\n";

std::string Warning(const std::string& text) {
  return kWarning + text + "\n";
}

std::string EscapeNote(int values) {
  return "veldrano-admin: preview: note: " + std::to_string(values) +
         " value(s) in quoted literals escaped without a connection (mysql_escape_string: "
         "backslash escapes, utf8mb4); veldrano escapes with its connection, which differs under "
         "NO_BACKSLASH_ESCAPES or ANSI_QUOTES\n";
}

struct WarningCase {
  const char* name;
  std::string statementFile = {};        // VELDRANO.MYSQL.INI
  std::vector<std::string> values = {};  // the parameters after "preview S KD.INI"
  std::string out = {};
  std::string err = {};
  std::string optionFile = {};  // VELDRANO_DEFAULTS_FILE
};

void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.name;
}

// A section S whose one line holds $parm01 to $parm99, with the values v1 to v`count`.
WarningCase NinetyNinePlaceholders(const char* name, int count, const std::string& err) {
  WarningCase c = {.name = name};
  std::string line = "UPDATE t SET a = 0";
  std::string filled = line;
  for (int position = 1; position <= 99; ++position) {
    line += std::string(" + $parm") + (position < 10 ? "0" : "") + std::to_string(position);
    filled += " + v" + std::to_string(position);
  }
  c.statementFile = "[S]\nSQL001=" + line + "\n";
  c.out = " " + filled + " \n";
  for (int position = 1; position <= count; ++position) {
    c.values.push_back("v" + std::to_string(position));
  }
  c.err = err;
  return c;
}

std::vector<WarningCase> Cases() {
  std::vector<WarningCase> cases = {
      {.name = "clean file",
       .statementFile = "[S]\nSQL001=UPDATE t SET note = '$parm01'\nSQL002=WHERE id = $parm02\n",
       .values = {"done", "4711"},
       .out = " UPDATE t SET note = 'done' WHERE id = 4711 \n"},
      {.name = "an empty key with later keys",
       .statementFile = "[S]\nSQL001=UPDATE t SET a = 1\nSQL002=\nSQL003=WHERE id = 2\n"
                        "SQL005=AND b = 3\n",
       .values = {},
       .out = " UPDATE t SET a = 1 \n",
       .err = Warning("the statement ends at SQL002, which is missing or empty, but the section "
                      "goes on to SQL005: those lines are not part of the statement")},
      // Key names ignore case, as the reader's do.
      {.name = "a missing key with a later key",
       .statementFile = "[S]\nSQL001=UPDATE t SET a = 1\nsql003=WHERE id = 2\n",
       .values = {},
       .out = " UPDATE t SET a = 1 \n",
       .err = Warning("the statement ends at SQL002, which is missing or empty, but the section "
                      "goes on to SQL003: those lines are not part of the statement")},
      {.name = "keys beyond SQL999",
       .statementFile = "[S]\nSQL001=UPDATE t SET a = 1\nSQL1000=WHERE id = 2\nSQL1200=x\n",
       .values = {},
       .out = " UPDATE t SET a = 1 \n",
       .err = Warning("the section has keys beyond SQL999 (up to SQL1200): a statement that goes "
                      "on in SQL1000 is not run at all")},
      {.name = "a line that lost its quote pair",
       .statementFile = "[S]\nSQL001=UPDATE t SET note =\nSQL002='$parm01'\n",
       .values = {"x"},
       .out = " UPDATE t SET note = x \n",
       .err = Warning("SQL002 lost its enclosing quotes to the statement file's quote-pair rule: "
                      "its placeholders are put in verbatim, not as quoted literals")},
      // The quote-pair rule used as meant, to keep the line's inner quotes: the placeholder
      // stays inside '...' and its value is escaped.
      {.name = "a line that keeps its inner quotes through the quote pair",
       .statementFile = "[S]\nSQL001=UPDATE t SET a = 1\nSQL002=\"WHERE note = '$parm01'\"\n",
       .values = {"O'Brien"},
       .out = " UPDATE t SET a = 1 WHERE note = 'O\\'Brien' \n",
       .err = EscapeNote(1)},
      {.name = "a placeholder inside double quotes",
       .statementFile = "[S]\nSQL001=UPDATE t SET note = \"$parm01\"\n",
       .values = {"x"},
       .out = " UPDATE t SET note = \"x\" \n",
       .err = Warning("placeholder $parm01 stands inside \"...\": a string literal, but an "
                      "identifier where the server runs with ANSI_QUOTES")},
      {.name = "a placeholder without a value",
       .statementFile = "[S]\nSQL001=UPDATE t SET a = $parm01 WHERE id = $parm02\n",
       .values = {"1"},
       .out = " UPDATE t SET a = 1 WHERE id = $parm02 \n",
       .err = Warning("placeholder $parm02 has no value: it reaches the server as it stands")},
      {.name = "a value without a placeholder",
       .statementFile = "[S]\nSQL001=UPDATE t SET a = $parm01 WHERE id = $parm03\n",
       .values = {"1", "2", "3"},
       .out = " UPDATE t SET a = 1 WHERE id = 3 \n",
       .err = Warning("value 2 has no placeholder $parm02 in the statement: it is not used")},
      {.name = "a value invalid in the declared text-encoding",
       .statementFile = "[S]\nSQL001=UPDATE t SET note = '$parm01'\n",
       .values = {"ab\xff"},
       .out = " UPDATE t SET note = 'ab\xff' \n",
       .err = kWarning + std::string("value 1 has a byte at offset 2") + kRefused,
       .optionFile = kUtf8Declared},
      {.name = "a statement invalid in the declared text-encoding",
       .statementFile = "[S]\nSQL001=UPDATE t SET note = 'Zo\xeb'\n",
       .values = {},
       .out = " UPDATE t SET note = 'Zo\xeb' \n",
       .err = kWarning + std::string("the statement has a byte at offset 24") + kRefused,
       .optionFile = kUtf8Declared},
      // Without a declared encoding each text is judged on its own; ASCII gets no line. A
      // non-ASCII value that escaping leaves alone needs no note.
      {.name = "encodings judged",
       .statementFile = "[S]\nSQL001=UPDATE t SET note = 'Zo\xeb', a = '$parm01', b = "
                        "'$parm02', c = $parm03\n",
       .values = {"Zo\xc3\xab", "Zo\xeb", "1"},
       .out = " UPDATE t SET note = 'Zo\xc3\xab', a = 'Zo\xc3\xab', b = 'Zo\xc3\xab', c = 1 \n",
       .err = "veldrano-admin: preview: statement: Windows-1252, converted to UTF-8\n"
              "veldrano-admin: preview: value 1: UTF-8, sent as it is\n"
              "veldrano-admin: preview: value 2: Windows-1252, converted to UTF-8\n"},
  };
  cases.push_back(NinetyNinePlaceholders(
      "parameters from position 100 on", 101,
      Warning("2 value(s) from position 100 on: no placeholder can take them")));
  cases.push_back(
      NinetyNinePlaceholders("ninety-nine values for ninety-nine placeholders", 99, ""));
  return cases;
}

class PreviewWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(PreviewWarningTest, Warns) {
  const WarningCase& c = GetParam();
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string settings = dir.Write(
      "KD.INI", test_support::SettingsFileText("localhost", "kalderion", "geheim", "MYSQL"));
  dir.Write("VELDRANO.MYSQL.INI", c.statementFile);
  std::vector<std::string> args = {"preview", "S", settings};
  args.insert(args.end(), c.values.begin(), c.values.end());
  // An option file of the test's own, so that the machine's option files play no part.
  const ToolRun run =
      RunTool(VELDRANO_ADMIN_EXECUTABLE, args,
              {.workingDir = dir.path(),
               .environment = {{"VELDRANO_DEFAULTS_FILE", dir.Write("my.cnf", c.optionFile)}}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewWarningTest, ::testing::ValuesIn(Cases()),
                         test_support::CaseName<WarningCase>);

}  // namespace
}  // namespace veldrano::integration
