// Fuzz target: statement assembly. The input gives a control byte, a section name and parameter
// values (length-prefixed texts), and the rest is the statement file's bytes. The statement is
// read through GetIniValues from a ProfileFile and the parameters are substituted with a test
// quoting in one of the server's two escaping modes (ReferenceQuoting).
//
// The statement read must be the lines joined whole, however the line buffer grew on the way.
// A second part puts the same parameter values into a fixed statement that quotes them
// ('...', "..." and `...`) and reads the result back with a reader of its own (ReadSqlLiteral):
// each literal must give back exactly its value, and the code around the literals must be
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "driver/parameter_list.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "sql_literals.h"
#include "statement/parameter_substitution.h"
#include "statement/profile_file.h"
#include "statement/statement_reader.h"

namespace {

using veldrano::test_support::ReadSqlLiteral;
using veldrano::test_support::ReferenceQuoting;

bool Expect(std::string_view text, std::size_t* pos, std::string_view code) {
  if (text.substr(*pos, code.size()) != code)
    return false;
  *pos += code.size();
  return true;
}

void CheckQuotedValuesStayLiterals(const veldrano::ParameterList& parameters,
                                   bool backslashEscapes) {
  std::string text = "UPDATE t SET a = 'x$parm01y', b = \"$parm02\" WHERE `$parm03` = 1";
  veldrano::SubstituteParameters(parameters, ReferenceQuoting(backslashEscapes), &text);
  std::size_t pos = 0;
  FUZZ_CHECK(Expect(text, &pos, "UPDATE t SET a = "));
  FUZZ_CHECK(text[pos] == '\'');
  FUZZ_CHECK(ReadSqlLiteral(text, &pos, backslashEscapes) == "x" + parameters[0] + "y");
  FUZZ_CHECK(Expect(text, &pos, ", b = "));
  FUZZ_CHECK(text[pos] == '"');
  FUZZ_CHECK(ReadSqlLiteral(text, &pos, backslashEscapes) == parameters[1]);
  FUZZ_CHECK(Expect(text, &pos, " WHERE "));
  FUZZ_CHECK(text[pos] == '`');
  FUZZ_CHECK(ReadSqlLiteral(text, &pos, backslashEscapes) == parameters[2]);
  FUZZ_CHECK(Expect(text, &pos, " = 1") && pos == text.size());
}

// The statement as the key values give it whole: " " before each of SQL001... up to the first
// empty one or SQL999, and one more " " for the empty read that ends it.
std::string JoinedLines(const veldrano::ProfileFile& file, const std::string& section) {
  std::string text;
  for (int i = 1; i <= 999; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "SQL%03d", i);
    std::string_view value;
    if (!file.Find(section, key, &value))
      value = {};
    value = value.substr(0, value.find('\0'));
    text += ' ';
    text += value;
    if (value.empty())
      return text;
  }
  return text + ' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  veldrano::fuzz::FuzzInput input(data, size);
  const uint8_t control = input.TakeByte();
  const bool backslashEscapes = (control & 1) != 0;
  const bool debugMode = (control & 2) != 0;
  // Up to 127 parameters, so that positions from 100 on are reached too.
  const int parameterCount = control >> 1 & 0x7f;
  const std::string section(input.TakeText());
  veldrano::ParameterList parameters;
  for (int i = 0; i < parameterCount; ++i) {
    // Command-line arguments end at their first NUL.
    const std::string_view value = input.TakeText();
    veldrano::AddParameter(&parameters, value.substr(0, value.find('\0')));
  }

  veldrano::ProfileFile file{std::string(input.Rest())};
  std::string statement = "left over";
  std::FILE* console = std::fopen("/dev/null", "w");
  FUZZ_CHECK(console != nullptr);
  const int status = veldrano::GetIniValues(section, &file, debugMode, console, &statement);
  std::fclose(console);
  FUZZ_CHECK(status == 0 || status == 3);
  FUZZ_CHECK(!statement.empty() && statement.front() == ' ');
  FUZZ_CHECK(status == 0 || statement == " ");
  // The re-reading with a growing buffer must give every line whole.
  FUZZ_CHECK(statement == JoinedLines(file, section));
  veldrano::SubstituteParameters(parameters, ReferenceQuoting(backslashEscapes), &statement);

  // The quoted-placeholder check, when no value holds a placeholder of its own (a value may
  // receive a later value through a placeholder it holds; that is intended).
  parameters.resize(3);
  for (const std::string& value : parameters) {
    if (value.find("$parm") != std::string::npos)
      return 0;
  }
  CheckQuotedValuesStayLiterals(parameters, backslashEscapes);
  return 0;
}
